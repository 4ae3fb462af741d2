// The number conversions the script bindings and the voxel records share: truncation, the
// values that read 0, wrapping to 32 bits, and rounding halves to even.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "script/OVNumberConvert.h"

namespace {

namespace nc = OVNumberConvert;

TEST(NumberConvert, IntegersTruncateWrapAndReadZeroWhenUnrepresentable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int64_t i64;
        std::int32_t i32;
        std::uint32_t u32;
    };
    const Case cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, 4294967294u},
        {-1, -1, -1, 4294967295u},
        {-0.5, 0, 0, 0},
        {4294967295.0, 4294967295, -1, 4294967295u},
        {4294967296.0, 4294967296, 0, 0},
        {2147483648.0, 2147483648, -2147483647 - 1, 2147483648u},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min(), 0, 0},  // lowest int64 is in
        {9223372036854775808.0, 0, 0, 0},                                          // 2^63 is out
        {1e300, 0, 0, 0},
        {-1e300, 0, 0, 0},
        {nan, 0, 0, 0},
        {inf, 0, 0, 0},
        {-inf, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nc::ToInt64(c.in), c.i64) << c.in;
        EXPECT_EQ(nc::ToInt32(c.in), c.i32) << c.in;
        EXPECT_EQ(nc::ToUInt32(c.in), c.u32) << c.in;
    }
}

TEST(NumberConvert, RoundingTakesHalvesToTheEvenNeighbour) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4},   {0.5, 0},
                          {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.4, -0.0}, {7, 7}};
    for (const Case& c : cases) EXPECT_EQ(nc::RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(nc::RoundToInt32(4294967296.5), 0);  // 2^32 after rounding, then wrapped
    EXPECT_TRUE(std::isnan(nc::RoundHalfEven(std::nan(""))));

    // Another rounding mode left set by someone else gives the same answers.
    const int mode = std::fegetround();
    std::fesetround(FE_UPWARD);
    for (const Case& c : cases) EXPECT_EQ(nc::RoundHalfEven(c.in), c.out) << "upward mode, " << c.in;
    std::fesetround(mode);
}

}  // namespace
