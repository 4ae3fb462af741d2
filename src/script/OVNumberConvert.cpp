#include "script/OVNumberConvert.h"

#include <cfenv>
#include <cmath>

namespace OVNumberConvert {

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
