/*
 * Checks number and composite formatting against exact expected text. Tables feed FormatComposite
 * with whole format strings and FormatValue with one value and one specifier, while the later
 * tests go through the variadic Format and the error paths. Syntax faults, bad indexes and bad
 * specifiers share one exception type, so the tests tell them apart by message.
 */
#include "engine/text/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* format;
    std::vector<engine::FormatArg> args;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class CompositeItems : public testing::TestWithParam<Case> {};

// The arguments go in as a vector, so one table can hold rows with different argument counts.
TEST_P(CompositeItems, FormatsAsTheClassLibrary) {
    const Case& c = GetParam();
    EXPECT_EQ(engine::FormatComposite(c.format, c.args), c.expected) << "format \"" << c.format << "\"";
}

// Doubled braces are consumed from the left: in "{{{0}}}" the first pair gives "{", then {0} gives
// 5, then the last pair gives "}". Alignment is applied after the item's format and is a minimum
// width: 1234.56 as N1 is "1,234.6", seven characters, so width 8 adds one space, while 12345 in
// width 2 is not cut. A negative width pads on the right, and spaces are accepted around the width
// but not before the index.
INSTANTIATE_TEST_SUITE_P(
    Items, CompositeItems,
    testing::Values(
        Case{"plain text", {}, "plain text"},
        Case{"", {}, ""},
        Case{"{0}", {5}, "5"},
        Case{"{0} and {1}", {"a", "b"}, "a and b"},
        Case{"{1}{0}{1}", {"x", "y"}, "yxy"},
        Case{"{0}{0}", {7}, "77"},
        Case{"{{0}}", {5}, "{0}"},
        Case{"{{{0}}}", {5}, "{5}"},
        Case{"}}{{", {}, "}{"},
        Case{"[{0,5}]", {42}, "[   42]"},
        Case{"[{0,-5}]", {42}, "[42   ]"},
        Case{"[{0,2}]", {12345}, "[12345]"},
        Case{"[{0 , -4 :D2}]", {7}, "[07  ]"},
        Case{"[{0,6:F1}]", {3.14159}, "[   3.1]"},
        Case{"[{0,-6:X4}]", {255}, "[00FF  ]"},
        Case{"[{0,8:N1}]", {1234.56}, "[ 1,234.6]"},
        Case{"[{0,4}]", {"\xC3\xA9"}, "[   \xC3\xA9]"},  // alignment counts characters, not bytes
        Case{"{0:}", {1.5}, "1.5"},
        Case{"{10}", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten"},
        // Non-numeric arguments: the item format does not apply.
        Case{"{0}|{1}", {true, false}, "True|False"},
        Case{"{0:X}", {true}, "True"},
        Case{"[{0}]", {nullptr}, "[]"},
        Case{"[{0,3}]", {engine::FormatArg()}, "[   ]"},
        Case{"{0:D5}", {"abc"}, "abc"},
        Case{"{0}", {'c'}, "c"},
        Case{"{0}", {std::string_view("view")}, "view"},
        Case{"{0}", {static_cast<const char*>(nullptr)}, ""},
        // Integers of every width.
        Case{"{0}", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        Case{"{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        Case{"{0} {1}", {static_cast<short>(-3), static_cast<unsigned char>(200)}, "-3 200"}));

// Standard and custom numeric formats, as ToString(format) gives them.
struct ValueCase {
    // The C++ type stored here selects the rules: 0.1f and 0.1 have different digits, and D is
    // valid for integers only.
    engine::FormatArg arg;
    // An empty string asks for the default text of the value.
    const char* format;
    std::string expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class NumericFormats : public testing::TestWithParam<ValueCase> {};

TEST_P(NumericFormats, MatchesInvariantCulture) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(engine::FormatValue(c.arg, c.format), c.expected) << "format \"" << c.format << "\"";
}

// The precision of D counts digits without the sign, so -7 as D4 is "-0007". G switches to an
// exponent when the number needs more digits than the precision: 99 fits G2, 100 becomes "1E+02".
// The smallest 64-bit integer is included because its magnitude does not fit the signed type, so
// simply negating it would overflow. The currency literals are split after \xA4 because a hex
// escape swallows every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    IntegerStandard, NumericFormats,
    testing::Values(ValueCase{7, "D4", "0007"}, ValueCase{-7, "D4", "-0007"}, ValueCase{0, "D", "0"},
                    ValueCase{5, "D0", "5"}, ValueCase{5u, "d3", "005"}, ValueCase{12345, "D3", "12345"},
                    ValueCase{std::numeric_limits<std::int64_t>::min(), "D", "-9223372036854775808"},
                    ValueCase{255, "X", "FF"}, ValueCase{255, "x", "ff"}, ValueCase{255, "X4", "00FF"},
                    // Plain int arguments are 64-bit, so their two's complement is 64 bits wide.
                    ValueCase{-1, "X", "FFFFFFFFFFFFFFFF"}, ValueCase{0u, "X", "0"},
                    ValueCase{3735928559u, "x8", "deadbeef"}, ValueCase{5, "B", "101"},
                    ValueCase{5, "B8", "00000101"}, ValueCase{5, "F", "5.00"}, ValueCase{5, "F0", "5"},
                    ValueCase{-12, "F3", "-12.000"}, ValueCase{1234567, "N", "1,234,567.00"},
                    ValueCase{-1234567, "N0", "-1,234,567"}, ValueCase{999, "N0", "999"},
                    ValueCase{1000, "n0", "1,000"}, ValueCase{1234, "E", "1.234000E+003"},
                    ValueCase{-1234, "e2", "-1.23e+003"}, ValueCase{5, "E0", "5E+000"},
                    ValueCase{0, "E", "0.000000E+000"}, ValueCase{123, "G", "123"},
                    ValueCase{12345, "G2", "1.2E+04"}, ValueCase{99, "G2", "99"}, ValueCase{100, "G2", "1E+02"},
                    ValueCase{123, "G5", "123"}, ValueCase{1, "P", "100.00 %"}, ValueCase{-1, "P0", "-100 %"},
                    ValueCase{1234, "C", "\xC2\xA4" "1,234.00"}, ValueCase{-5, "C", "(\xC2\xA4" "5.00)"},
                    ValueCase{12345, "", "12345"}));

// Sections stand for positive, negative and zero. A negative section prints the magnitude without
// a sign of its own, so -5 with "0;(0)" is "(5)"; if that section is empty, the first one is used
// and the sign returns. Without a third section, zero takes the first. For "0,,", 1234567890 is
// divided by a million and 1234.57 rounds to 1235. The largest unsigned value must keep all 20
// digits, which a detour through double would lose.
INSTANTIATE_TEST_SUITE_P(
    IntegerCustom, NumericFormats,
    testing::Values(ValueCase{5, "00", "05"}, ValueCase{123, "00", "123"}, ValueCase{-5, "000", "-005"},
                    ValueCase{1234567, "#,##0", "1,234,567"}, ValueCase{0, "#,##0", "0"},
                    ValueCase{-1234, "#,##0", "-1,234"}, ValueCase{1234567, "0,0", "1,234,567"},
                    ValueCase{0, "#", ""}, ValueCase{5, "#", "5"},
                    // Commas right before the decimal point scale by a thousand each.
                    ValueCase{1234567890, "0,,", "1235"}, ValueCase{1234567, "#,##0,K", "1,235K"},
                    ValueCase{5, "'#'0", "#5"}, ValueCase{5, "\\#0", "#5"}, ValueCase{3, "0 'units'", "3 units"},
                    ValueCase{3, "0 eggs", "3 eggs"}, ValueCase{12345, "0.###E+000", "1.235E+004"},
                    ValueCase{12345, "0.0e0", "1.2e4"}, ValueCase{5, "0.0;-0.0;zero", "5.0"},
                    ValueCase{-5, "0.0;-0.0;zero", "-5.0"}, ValueCase{0, "0.0;-0.0;zero", "zero"},
                    ValueCase{5, "00,000", "00,005"},
                    ValueCase{std::numeric_limits<std::uint64_t>::max(), "#,##0", "18,446,744,073,709,551,615"},
                    ValueCase{-5, "0;(0)", "(5)"}, ValueCase{0, "0;(0)", "0"}, ValueCase{-5, "0;;zero", "-5"}));

// The default text is the shortest that reads back as the same double, so 0.1 stays "0.1" while
// 0.1 + 0.2 needs 17 digits. The table pins both switches to an exponent: 1e16 is still written
// out but 1e17 is not, and 0.0001 is but 0.00001 is not. NaN and the infinities ignore the format,
// even a custom one.
INSTANTIATE_TEST_SUITE_P(
    DoubleDefault, NumericFormats,
    testing::Values(ValueCase{0.1, "", "0.1"}, ValueCase{1e20, "", "1E+20"}, ValueCase{0.000015, "", "1.5E-05"},
                    ValueCase{100.0, "", "100"}, ValueCase{-60.0, "", "-60"}, ValueCase{1.0 / 3, "", "0.3333333333333333"},
                    ValueCase{0.1 + 0.2, "", "0.30000000000000004"}, ValueCase{1e16, "", "10000000000000000"},
                    ValueCase{1e17, "", "1E+17"}, ValueCase{0.0001, "", "0.0001"}, ValueCase{0.00001, "", "1E-05"},
                    ValueCase{0.0, "", "0"}, ValueCase{-0.0, "", "-0"},
                    ValueCase{std::numeric_limits<double>::max(), "", "1.7976931348623157E+308"},
                    ValueCase{std::numeric_limits<double>::denorm_min(), "", "5E-324"},
                    ValueCase{std::nan(""), "", "NaN"}, ValueCase{std::nan(""), "F2", "NaN"},
                    ValueCase{std::numeric_limits<double>::infinity(), "", "Infinity"},
                    ValueCase{-std::numeric_limits<double>::infinity(), "0.00", "-Infinity"},
                    ValueCase{0.1, "R", "0.1"}, ValueCase{1e20, "r", "1e+20"}, ValueCase{0.1, "G", "0.1"},
                    ValueCase{0.1, "G0", "0.1"}));

// Shortest digits are judged at float precision: 123456789.0f is stored as 123456792, and eight
// digits suffice to identify it, hence "123456790". The exponent starts earlier than for double,
// at 1E+09. An explicit precision such as G9 or F10 brings out the stored binary value.
INSTANTIATE_TEST_SUITE_P(
    SingleDefault, NumericFormats,
    testing::Values(ValueCase{0.1f, "", "0.1"}, ValueCase{1.0f / 3, "", "0.33333334"},
                    ValueCase{16777216.0f, "", "16777216"}, ValueCase{123456789.0f, "", "123456790"},
                    ValueCase{1e9f, "", "1E+09"}, ValueCase{std::numeric_limits<float>::max(), "", "3.4028235E+38"},
                    ValueCase{-2.5f, "", "-2.5"}, ValueCase{0.1f, "R", "0.1"},
                    // The same value widened to double shows the float's binary error.
                    ValueCase{static_cast<double>(0.1f), "", "0.10000000149011612"},
                    ValueCase{0.1f, "G9", "0.100000001"}, ValueCase{0.1f, "E", "1.000000E-001"},
                    ValueCase{0.1f, "F2", "0.10"}, ValueCase{0.1f, "F10", "0.1000000015"},
                    ValueCase{std::numeric_limits<float>::infinity(), "F2", "Infinity"}));

// 2.675 is stored slightly below its decimal text and so gives "2.67", while 0.125 is exact, a
// true tie, and goes away from zero to "0.13". Rounding a shortened decimal instead would change
// the first result. A negative value that rounds to zero keeps its sign, as in "-0.00". The powers
// of two check that digits past the 17th are real ones, not zero filling.
INSTANTIATE_TEST_SUITE_P(
    DoubleStandard, NumericFormats,
    testing::Values(
        // Fixed point rounds the exact binary value, half away from zero.
        ValueCase{2.675, "F2", "2.67"}, ValueCase{0.125, "F2", "0.13"}, ValueCase{0.5, "F0", "1"},
        ValueCase{2.5, "F0", "3"}, ValueCase{-2.5, "F0", "-3"}, ValueCase{0.05, "F1", "0.1"},
        ValueCase{1.005, "F2", "1.00"}, ValueCase{3.14159, "F", "3.14"}, ValueCase{-0.001, "F2", "-0.00"},
        ValueCase{1e-10, "F3", "0.000"}, ValueCase{0.006, "F2", "0.01"}, ValueCase{9.995, "F2", "9.99"},
        ValueCase{9.9951, "F2", "10.00"}, ValueCase{999999.5, "N0", "1,000,000"}, ValueCase{0.1, "F20", "0.10000000000000000555"},
        ValueCase{1e21, "F", "1000000000000000000000.00"}, ValueCase{0.0, "f3", "0.000"},
        // Exact expansions, far from the shortest text.
        ValueCase{std::ldexp(1.0, 70), "F0", "1180591620717411303424"},
        ValueCase{std::ldexp(1.0, -30), "F30", "0.000000000931322574615478515625"},
        ValueCase{std::numeric_limits<double>::denorm_min(), "E3", "4.941E-324"},
        ValueCase{1234567.891, "N2", "1,234,567.89"}, ValueCase{0.5, "N", "0.50"},
        ValueCase{-1234.5, "N0", "-1,235"}, ValueCase{123.456, "N1", "123.5"},
        ValueCase{1234.5678, "E", "1.234568E+003"}, ValueCase{0.000123, "E2", "1.23E-004"},
        ValueCase{0.0, "e", "0.000000e+000"}, ValueCase{-1e100, "E3", "-1.000E+100"},
        ValueCase{12345.0, "E0", "1E+004"}, ValueCase{1234.5678, "G", "1234.5678"},
        ValueCase{1234.5678, "G3", "1.23E+03"}, ValueCase{0.0001234, "G3", "0.000123"},
        ValueCase{0.00001234, "g2", "1.2e-05"}, ValueCase{0.1, "G17", "0.10000000000000001"},
        ValueCase{0.125, "P", "12.50 %"}, ValueCase{0.125, "P0", "13 %"}, ValueCase{-0.5, "P1", "-50.0 %"},
        ValueCase{0.0, "P", "0.00 %"}, ValueCase{1234.567, "C", "\xC2\xA4" "1,234.57"}));

// The section is settled after rounding: 0.01 and -0.01 both become 0.0 under "0.0;-0.0;zero" and
// print "zero". 2.675 gives "2.68" here but "2.67" with F2, because cutting to 15 digits first
// turns it into an exact tie. A float is cut to fewer digits still: at 15, 0.1f would read
// 0.100000001490116 and end in 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    DoubleCustom, NumericFormats,
    testing::Values(ValueCase{3.14159, "0.00", "3.14"}, ValueCase{3.14159, "00.0", "03.1"},
                    ValueCase{0.5, "#.##", ".5"}, ValueCase{1.0, "0.#", "1"}, ValueCase{1.25, "0.#", "1.3"},
                    ValueCase{1.24, "0.#", "1.2"}, ValueCase{9.96, "0.0", "10.0"},
                    ValueCase{1e20, "#,##0", "100,000,000,000,000,000,000"}, ValueCase{1234.5, "#,##0", "1,235"},
                    ValueCase{1234.5, "#,##0.00", "1,234.50"}, ValueCase{1234567.891, "#,##0.00", "1,234,567.89"},
                    ValueCase{0.25, "0%", "25%"}, ValueCase{0.256, "0%", "26%"}, ValueCase{0.1234, "0.0%", "12.3%"},
                    ValueCase{0.0125, "0\xE2\x80\xB0", "13\xE2\x80\xB0"},  // per mille scales by 1000
                    ValueCase{0.000123, "0.0E0", "1.2E-4"}, ValueCase{1500.0, "0.0E+00", "1.5E+03"},
                    // Custom formats see 15 significant digits and round those again.
                    ValueCase{2.675, "0.00", "2.68"}, ValueCase{0.1 + 0.2, "0.##########", "0.3"},
                    ValueCase{0.1f, "0.000000000", "0.100000000"},
                    ValueCase{1.25, "0.0;-0.0;zero", "1.3"}, ValueCase{-1.25, "0.0;-0.0;zero", "-1.3"},
                    ValueCase{0.0, "0.0;-0.0;zero", "zero"}, ValueCase{0.01, "0.0;-0.0;zero", "zero"},
                    ValueCase{-0.01, "0.0;-0.0;zero", "zero"}, ValueCase{-2.5, "0.0;(0.0)", "(2.5)"},
                    // Negative zero keeps its sign, as the class library prints it.
                    ValueCase{-0.001, "0.00", "-0.00"}));

TEST(FormatTemplate, ForwardsEveryArgument) {
    EXPECT_EQ(engine::Format("{0} has {1} items at {2:F2} ({3})", "cart", 3, 9.5, true),
              "cart has 3 items at 9.50 (True)");
    EXPECT_EQ(engine::Format("no items"), "no items");
    const std::string name = "x";
    // The float must reach the formatter as a float; widened to double it would print
    // 0.10000000149011612.
    EXPECT_EQ(engine::Format("{0}={1}", name, 0.1f), "x=0.1");
}

TEST(FormatErrors, MalformedItemsRaiseFormatError) {
    // Index 0 has an argument, so the well-formed part of these strings cannot cause the error.
    // Numbers that are too long count as bad syntax: eight nines as an index fail here, while
    // seven nines are still read as a number and fail in the next test as an index past the
    // arguments.
    const char* malformed[] = {"{",     "{0",     "{0,",    "{0,5",  "{0:",    "{0:D2", "{a}",   "{-1}",
                               "{ 0}",  "}",      "a}b",    "{0,a}", "{0,- 5}", "{0:{}", "{0x}",  "{0,}",
                               "{0 1}", "{99999999}", "{0,99999999}", "x{"};
    for (const char* format : malformed) {
        // A try block is used instead of EXPECT_THROW because the message has to be read as well
        // as the type.
        try {
            engine::Format(format, 1);
            ADD_FAILURE() << "no error for \"" << format << "\"";
        } catch (const engine::FormatError& e) {
            EXPECT_STREQ(e.what(), "Input string was not in a correct format.") << format;
        }
    }
}

TEST(FormatErrors, IndexPastTheArgumentsRaisesFormatError) {
    // "{0}{2}" begins with a valid item, so a bad index further on must still fail the whole call
    // instead of returning partial text.
    for (const char* format : {"{1}", "{0}{2}", "{1,5:D2}", "{9999999}"}) {
        try {
            engine::Format(format, 1);
            ADD_FAILURE() << "no error for \"" << format << "\"";
        } catch (const engine::FormatError& e) {
            EXPECT_STREQ(e.what(),
                         "Index (zero based) must be greater than or equal to zero and less than the size of the "
                         "argument list.")
                << format;
        }
    }
    EXPECT_THROW(engine::Format("{0}"), engine::FormatError);
}

TEST(FormatErrors, UnsupportedSpecifierRaisesFormatError) {
    // The expected text stays empty since no call may return. R is refused for integers, and D, X
    // and B for floating point, although the same letters work for the other kind. "Z9" shows that
    // one letter followed only by digits is read as a specifier, not as custom text.
    const ValueCase invalid[] = {{5, "Q", ""},    {5, "R", ""},    {1.5, "D", ""}, {1.5, "X2", ""},
                                 {1.5f, "B", ""}, {5, "Z9", ""},   {1.5, "Q", ""}, {5, "D1000000000", ""}};
    for (const ValueCase& c : invalid) {
        try {
            engine::FormatValue(c.arg, c.format);
            ADD_FAILURE() << "no error for \"" << c.format << "\"";
        } catch (const engine::FormatError& e) {
            EXPECT_STREQ(e.what(), "Format specifier was invalid.") << c.format;
        }
    }
    // Inside a composite format the same error comes out.
    EXPECT_THROW(engine::Format("{0:D}", 1.5), engine::FormatError);
}

// Formats from outside (update texts) must not build huge texts from a few bytes: a precision
// past 99 and an alignment past 999 either way are format errors; the limits themselves work.
TEST(FormatLimits, PrecisionAndAlignmentAreBounded) {
    struct Limit {
        const char* format;
        std::vector<engine::FormatArg> args;
        std::size_t length;  // of the text; 0: the format error
    };
    // Lengths include everything around the digits. D99 of -7 is a sign and 99 digits, 100 in all;
    // E99 is "1.", 99 digits and "E+000", 106; P99 of 0.5 is "50.", 99 digits and " %", 104. G99
    // does not pad: 0.1 ends after its 55 exact decimals, which with "0." makes 57. Leading zeros
    // do not count against the limits, so F099 and 0999 are accepted.
    const Limit cases[] = {
        {"{0:X99}", {255}, 99},
        {"{0:D99}", {-7}, 100},
        {"{0:F99}", {1.5}, 101},
        {"{0:E99}", {1.5}, 106},
        {"{0:N99}", {1234.5}, 105},
        {"{0:P99}", {0.5}, 104},
        {"{0:G99}", {0.1}, 57},
        {"{0:F099}", {1.5}, 101},
        {"{0:X999999994}", {255}, 0},
        {"{0:X100}", {255}, 0},
        {"{0:D100}", {1}, 0},
        {"{0:F100}", {1.5}, 0},
        {"{0:E999999999}", {1.5}, 0},
        {"{0:N9999999999999999999}", {1.5}, 0},
        {"{0,999}", {1}, 999},
        {"{0,-999}", {1}, 999},
        {"{0,0999}", {1}, 999},
        {"{0,1000}", {1}, 0},
        {"{0,-1000}", {1}, 0},
        {"{0,999999:X99}", {1}, 0},
    };
    for (const Limit& c : cases) {
        // Zero can serve as the error marker because no row expects an empty text.
        if (c.length == 0) {
            EXPECT_THROW(engine::FormatComposite(c.format, c.args), engine::FormatError) << c.format;
        } else {
            EXPECT_EQ(engine::FormatComposite(c.format, c.args).size(), c.length) << c.format;
        }
    }
    // A refused precision gives the specifier error; a refused alignment the malformed-item one.
    try {
        engine::FormatValue(255, "X999999994");
        ADD_FAILURE() << "no error for a precision of 999999994";
    } catch (const engine::FormatError& e) {
        EXPECT_STREQ(e.what(), "Format specifier was invalid.");
    }
    try {
        engine::Format("{0,1000}", 1);
        ADD_FAILURE() << "no error for an alignment of 1000";
    } catch (const engine::FormatError& e) {
        EXPECT_STREQ(e.what(), "Input string was not in a correct format.");
    }
    // Digits after a letter that go on into more text are a custom format, however many.
    EXPECT_EQ(engine::FormatValue(5, "X1000a"), "X1005a");
    // The trailing letter makes these custom formats: X, 1 and a are copied, and the zeros are
    // digit places. In "X1000a" the value 5 fills three places as 005. Here it fills twelve, so
    // the result is as long as the format, 15 characters, and no precision limit applies.
    EXPECT_EQ(engine::FormatValue(5, "X1000000000000a").size(), 15u);
}

}  // namespace
