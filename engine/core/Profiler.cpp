#include "engine/core/Profiler.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
Profiler::MemorySizeProvider& Provider() {
    static Profiler::MemorySizeProvider s_provider;
    return s_provider;
}
}  // namespace

std::int64_t Profiler::GetRuntimeMemorySize(const Object* obj) {
    if (obj == nullptr || !Provider()) return 0;
    std::int64_t size = 0;
    Engine::Guard("Profiler memory size provider", [&] { size = Provider()(obj); });
    return size < 0 ? 0 : size;
}

void Profiler::SetMemorySizeProvider(MemorySizeProvider provider) { Provider() = std::move(provider); }

}  // namespace engine
