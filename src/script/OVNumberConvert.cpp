#include "script/OVNumberConvert.h"

#include <cfenv>
#include <cmath>

namespace OVNumberConvert {

std::int64_t ToInt64(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    // [-2^63, 2^63): both bounds are exact doubles.
    constexpr double kLow = -9223372036854775808.0;
    constexpr double kHigh = 9223372036854775808.0;
    if (t < kLow || t >= kHigh) return 0;
    return static_cast<std::int64_t>(t);
}

std::uint32_t ToUInt32(double value) {
    // Unsigned arithmetic wraps by definition.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ToInt64(value)));
}

std::int32_t ToInt32(double value) {
    // Conversion of an out-of-range unsigned value to a signed type is modular since C++20.
    return static_cast<std::int32_t>(ToUInt32(value));
}

double RoundHalfEven(double value) {
    if (std::fegetround() == FE_TONEAREST) return std::nearbyint(value);
    // Another rounding mode set by someone else: do it by hand rather than change it.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::int32_t RoundToInt32(double value) { return ToInt32(RoundHalfEven(value)); }

}  // namespace OVNumberConvert
