#pragma once
// Numeric ToString(format) in the invariant culture: the standard formats (B, C, D, E, F, G, N, P,
// R, X with an optional precision) and the custom picture formats ("0.00", "#,##0", "0%",
// "0.0;-0.0;zero", "0.###E+000").
//
// Floating point is formatted from the exact binary value: standard formats round the exact
// decimal expansion half away from zero (2.675 "F2" -> "2.67", 0.125 "F2" -> "0.13"); the shortest
// round-trip text is the default. Custom formats first take 15 significant digits (7 for float)
// and round those again, as the class library does, so 2.675 "0.00" gives "2.68".
// Negative zero keeps its sign ("-0", "-0.00").
//
// Every integer is formatted at its 64-bit width: "X" of -1 gives sixteen F's, also for values that
// came from a plain int.
//
// A standard format's precision is 0 to 99, as the classic class library allows; "D100" raises
// FormatError("Format specifier was invalid."). Letters followed by digits and more text ("X100a")
// are custom formats and unaffected.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class NumberFormat {
public:
    // Each raises engine::FormatError("Format specifier was invalid.") for a format the type
    // does not support (D or X on floating point, R on integers, an unknown letter).
    static std::string Format(std::int64_t value, std::string_view format);
    static std::string Format(std::uint64_t value, std::string_view format);
    static std::string Format(double value, std::string_view format);
    static std::string Format(float value, std::string_view format);
};

}  // namespace engine
