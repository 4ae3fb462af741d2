/*
 * Answers two memory questions: the size of one object, asked of a single replaceable callback,
 * and the resident size of the process, read from Linux procfs with getrusage as the fallback.
 */
#include "engine/core/Profiler.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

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
    // size keeps its 0 when the provider throws before the assignment.
    Engine::Guard("Profiler memory size provider", [&] { size = Provider()(obj); });
    return size < 0 ? 0 : size;
}

void Profiler::SetMemorySizeProvider(MemorySizeProvider provider) { Provider() = std::move(provider); }

std::int64_t Profiler::GetTotalAllocatedMemoryLong() {
    // statm: total program size, then resident pages, both in pages.
    std::ifstream statm("/proc/self/statm");
    long long total = 0, resident = 0;
    const long page = sysconf(_SC_PAGESIZE);
    // total is read only to reach the second field. With 4096-byte pages, 1000 resident pages give
    // 4096000 bytes.
    if (statm >> total >> resident && resident > 0 && page > 0) return static_cast<std::int64_t>(resident) * page;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > 0)
        return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    return 0;
}

}  // namespace engine
