#pragma once
// Memory figures of engine objects. The engine does not measure objects itself:
// the code that owns a kind of asset knows what it holds and installs a provider
// that answers for every object. Without a provider every size is 0.

#include <cstdint>
#include <functional>

namespace engine {

class Object;

class Profiler {
public:
    using MemorySizeProvider = std::function<std::int64_t(const Object*)>;

    // Bytes the object takes at run time; 0 for null, without a provider, or when the
    // provider answers a negative number or throws (logged).
    static std::int64_t GetRuntimeMemorySize(const Object* obj);
    // Replaces the provider; an empty function removes it.
    static void SetMemorySizeProvider(MemorySizeProvider provider);
};

}  // namespace engine
