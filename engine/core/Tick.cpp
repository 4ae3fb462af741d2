/*
 * Reads two clocks: a steady one for elapsed milliseconds and the system one, shifted to local
 * time, for date-based ticks.
 */
#include "engine/core/Tick.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {

// Ticks from 0001-01-01 to the Unix epoch.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;

}  // namespace

std::int64_t TickCountMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t LocalClockTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    std::int64_t offsetSeconds = 0;
    // If the conversion fails the offset stays 0 and the result is in UTC; one hour east adds
    // 36000000000 ticks.
    if (localtime_r(&seconds, &local) != nullptr) offsetSeconds = local.tm_gmtoff;
    const std::int64_t utcTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    return kUnixEpochTicks + utcTicks + offsetSeconds * 10000000LL;
}

}  // namespace engine
