/*
 * Feeds strings to the engine's number parser and checks two results per call: the returned status
 * and the number left in the output argument. The larger tests are tables of text, status and
 * value, run through one loop that also checks that a refused string leaves the output argument
 * untouched. Smaller tests cover what a table of equal values cannot show: embedded NULs, the sign
 * of zero, NaN, rounding of long input and the narrowing from double to float. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/text/NumberParse.h"

namespace {

using engine::NumberParse;
using Status = NumberParse::Status;

// The value counts only when status is Ok; the refused rows carry 0 as a filler that is never
// compared.
struct IntCase {
    std::string text;
    Status status;
    std::int64_t value;
};

TEST(NumberParseInt32, AcceptedAndRefusedForms) {
    const std::vector<IntCase> cases = {
        {"0", Status::Ok, 0},
        {"42", Status::Ok, 42},
        {"  \t-17\r\n", Status::Ok, -17},
        {"+5", Status::Ok, 5},
        {"-0", Status::Ok, 0},
        {"000000000000000000000123", Status::Ok, 123},
        {"2147483647", Status::Ok, 2147483647},
        {"-2147483648", Status::Ok, -2147483648LL},
        {"7\0\0", Status::Ok, 7},  // trailing NULs (the literal is cut at the first NUL: see below)
        {"2147483648", Status::Overflow, 0},
        {"-2147483649", Status::Overflow, 0},
        {"99999999999999999999", Status::Overflow, 0},
        {"", Status::Format, 0},
        {"   ", Status::Format, 0},
        {"-", Status::Format, 0},
        {"- 1", Status::Format, 0},
        {"+-1", Status::Format, 0},
        {"1.0", Status::Format, 0},
        {"1e3", Status::Format, 0},
        {"1,000", Status::Format, 0},
        {"0x10", Status::Format, 0},
        {"12a", Status::Format, 0},
        {"1 2", Status::Format, 0},
        {"\xC2\xA0"
         "1",
         Status::Format, 0},  // only ASCII white space is skipped
    };
    for (const IntCase& c : cases) {
        // -99 is a sentinel that no Ok row expects. "2147483648" must report Overflow and still
        // leave -99 here, so a parser that clamps or writes zero on failure is caught.
        std::int32_t out = -99;
        EXPECT_EQ(NumberParse::ParseInt32(c.text, out), c.status) << '"' << c.text << '"';
        EXPECT_EQ(out, c.status == Status::Ok ? c.value : -99) << '"' << c.text << '"';
    }
}

// NULs may follow trailing white space but not come before it or before the digits: "7 \0\0" reads
// as 7, while "7\0 " is refused.
TEST(NumberParseInt32, TrailingNulsAreIgnoredButNotBeforeWhiteSpace) {
    std::int32_t out = 0;
    // The explicit length keeps the NULs in the string; built from the bare literal it would end
    // at the first one.
    EXPECT_EQ(NumberParse::ParseInt32(std::string("7 \0\0", 4), out), Status::Ok);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(NumberParse::ParseInt32(std::string("7\0 ", 3), out), Status::Format);
    // The literal is split in two because "\07" would be read as a single octal escape instead of
    // a NUL followed by the digit 7.
    EXPECT_EQ(NumberParse::ParseInt32(std::string("\0"
                                                  "7",
                                                  2),
                                      out),
              Status::Format);
}

TEST(NumberParseInt64, Limits) {
    std::int64_t out = 0;
    EXPECT_EQ(NumberParse::ParseInt64("-9223372036854775808", out), Status::Ok);
    EXPECT_EQ(out, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(NumberParse::ParseInt64("9223372036854775807", out), Status::Ok);
    EXPECT_EQ(out, std::numeric_limits<std::int64_t>::max());
    // The same digits pass with a minus sign above, so the limit depends on the sign: the negative
    // range reaches one further than the positive.
    EXPECT_EQ(NumberParse::ParseInt64("9223372036854775808", out), Status::Overflow);
    // 3000000000 is beyond the 32-bit maximum of 2147483647, so this fails if the value passes
    // through a 32-bit integer on the way.
    EXPECT_TRUE(NumberParse::TryParseInt64(" 3000000000 ", out));
    EXPECT_EQ(out, 3000000000LL);
}

// NaN has no row here because it compares unequal even to itself, so the equality check in the
// loop would fail; it is tested after the loop.
struct FloatCase {
    std::string text;
    Status status;
    double value;
};

TEST(NumberParseDouble, AcceptedAndRefusedForms) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<FloatCase> cases = {
        {"0.5", Status::Ok, 0.5},
        {" -1.25 ", Status::Ok, -1.25},
        {"+3", Status::Ok, 3},
        {".5", Status::Ok, 0.5},
        {"5.", Status::Ok, 5},
        {"1e3", Status::Ok, 1000},
        {"1E+3", Status::Ok, 1000},
        {"2.5e-2", Status::Ok, 0.025},
        {"1,000.5", Status::Ok, 1000.5},
        {"1,5", Status::Ok, 15},  // the comma groups digits, it is no decimal separator
        {"1,,2", Status::Ok, 12},
        {"0.000", Status::Ok, 0},
        {"1e-400", Status::Ok, 0},  // too small: zero
        {"Infinity", Status::Ok, inf},
        {"  -Infinity ", Status::Ok, -inf},
        {"1e400", Status::Overflow, 0},
        {"-1e309", Status::Overflow, 0},
        {"", Status::Format, 0},
        {".", Status::Format, 0},
        {",5", Status::Format, 0},
        {"1.2.3", Status::Format, 0},
        {"1.5,0", Status::Format, 0},  // no group separator after the point
        {"1e", Status::Format, 0},
        {"1e+", Status::Format, 0},
        {"e5", Status::Format, 0},
        {"- 1", Status::Format, 0},
        {"1 .5", Status::Format, 0},
        {"infinity", Status::Format, 0},  // the symbols are matched exactly
        {"+Infinity", Status::Format, 0},
        {"0x1p3", Status::Format, 0},
        {"nan", Status::Format, 0},
    };
    for (const FloatCase& c : cases) {
        double out = -99;
        EXPECT_EQ(NumberParse::ParseDouble(c.text, out), c.status) << '"' << c.text << '"';
        EXPECT_EQ(out, c.status == Status::Ok ? c.value : -99) << '"' << c.text << '"';
    }
    double nan = 0;
    EXPECT_EQ(NumberParse::ParseDouble(" NaN", nan), Status::Ok);
    EXPECT_TRUE(std::isnan(nan));
}

// -0.0 == 0.0 holds, so an equality check would miss a negative zero; the sign bit has to be
// examined. The second input becomes zero by underflow and must lose its sign too.
TEST(NumberParseDouble, NegativeZeroReadsAsZero) {
    double out = 1;
    ASSERT_EQ(NumberParse::ParseDouble("-0.0", out), Status::Ok);
    EXPECT_FALSE(std::signbit(out));
    ASSERT_EQ(NumberParse::ParseDouble("-1e-400", out), Status::Ok);
    EXPECT_FALSE(std::signbit(out));
}

TEST(NumberParseDouble, CorrectlyRoundedForLongInput) {
    double out = 0;
    // These digits are the exact decimal expansion of the double nearest to 0.1, so parsing them
    // must give that very double.
    ASSERT_EQ(NumberParse::ParseDouble("0.1000000000000000055511151231257827021181583404541015625", out), Status::Ok);
    EXPECT_EQ(out, 0.1);
    // The largest double written out in full: 309 digits.
    ASSERT_EQ(NumberParse::ParseDouble("17976931348623157" + std::string(292, '0'), out), Status::Ok);
    // 17 digits and 292 zeros make 1.7976931348623157e308, which rounds to the largest double; a
    // long digit string is not an overflow in itself.
    EXPECT_EQ(out, std::numeric_limits<double>::max());
}

TEST(NumberParseSingle, NarrowsThroughDouble) {
    float out = 0;
    ASSERT_EQ(NumberParse::ParseSingle("0.1", out), Status::Ok);
    EXPECT_EQ(out, 0.1f);
    // As a double this is slightly above the largest float, yet it rounds to it. Overflow must
    // therefore be judged after rounding to float, not by comparing the double with the float
    // maximum.
    ASSERT_EQ(NumberParse::ParseSingle("3.4028235e38", out), Status::Ok);
    EXPECT_EQ(out, std::numeric_limits<float>::max());
    // 3.5e38 and 1e300 are ordinary doubles, so these overflows can arise only in the narrowing
    // step.
    EXPECT_EQ(NumberParse::ParseSingle("3.5e38", out), Status::Overflow);
    EXPECT_EQ(NumberParse::ParseSingle("1e300", out), Status::Overflow);
    ASSERT_EQ(NumberParse::ParseSingle("-Infinity", out), Status::Ok);
    EXPECT_EQ(out, -std::numeric_limits<float>::infinity());
    ASSERT_EQ(NumberParse::ParseSingle("1e-50", out), Status::Ok);
    EXPECT_EQ(out, 0.0f);
    // -1e-50 is a nonzero double and turns into zero only when narrowed, so the sign has to be
    // dropped after that step as well.
    ASSERT_EQ(NumberParse::ParseSingle("-1e-50", out), Status::Ok);
    EXPECT_FALSE(std::signbit(out));
    out = 7;
    EXPECT_FALSE(NumberParse::TryParseSingle("abc", out));
    EXPECT_EQ(out, 7);
}

}  // namespace
