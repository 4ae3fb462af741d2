#pragma once
// Clock readings for code that measures elapsed time itself, outside the
// engine's frame clock.

#include <cstdint>

namespace engine {

// Milliseconds of a monotonic clock; it never goes back, its origin is arbitrary.
std::int64_t TickCountMs();

// 100-nanosecond ticks of the local wall clock counted from 0001-01-01 00:00,
// as the class library's local date-time counts them. The wall clock can be
// set back, so only differences over short spans mean anything.
std::int64_t LocalClockTicks();

}  // namespace engine
