#pragma once
// Memory figures: of engine objects, and of the process as a whole. The engine does not
// measure objects itself: the code that owns a kind of asset knows what it holds and installs
// a provider that answers for every object. Without a provider every size is 0.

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

    // The process's memory in bytes as the operating system holds it in RAM (the resident set):
    // the second field of /proc/self/statm (resident pages) times the page size. Where that file
    // cannot be read, the peak resident size getrusage reports (ru_maxrss, KiB on Linux), the
    // nearest figure left; 0 when neither answers. Read afresh on every call.
    static std::int64_t GetTotalAllocatedMemoryLong();
};

}  // namespace engine
