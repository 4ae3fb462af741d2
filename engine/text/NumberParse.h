#pragma once
// Number parsing as the class library's Parse does it in the invariant culture.
//
// Integers (Int32, Int64): optional leading and trailing white space (U+0009 to U+000D and
// U+0020), one optional leading sign ("+" or "-", no white space after it), decimal digits. No
// decimal point, exponent, group separator or hexadecimal form.
//
// Floating point (Single, Double): the same white space and sign, decimal digits with "," group
// separators allowed among the integer digits once one digit was seen ("1,000.5" is 1000.5), an
// optional "." with more digits, and an optional exponent ("e" or "E", optional sign, digits).
// At least one digit is needed (".5" and "5." are numbers, "." is not). When the text is not a
// number in that form but, trimmed, is exactly "Infinity", "-Infinity" or "NaN", it parses as
// that value. A magnitude past the type's range is an overflow; one too small for the type
// becomes zero. Negative zero reads as zero. Single values are read as a double first and then
// narrowed, as the class library does.
//
// Trailing NUL characters after the number (and its trailing white space) are ignored, as the
// class library ignores them.

#include <cstdint>
#include <string_view>

namespace engine {

class NumberParse {
public:
    enum class Status {
        Ok,
        Format,    // not a number in the accepted form (the class library's FormatException)
        Overflow,  // a number outside the type's range (OverflowException)
    };

    // Each leaves `out` unchanged unless the answer is Ok.
    static Status ParseInt32(std::string_view text, std::int32_t& out);
    static Status ParseInt64(std::string_view text, std::int64_t& out);
    static Status ParseSingle(std::string_view text, float& out);
    static Status ParseDouble(std::string_view text, double& out);

    // TryParse forms: true when the text parsed.
    static bool TryParseInt32(std::string_view text, std::int32_t& out) { return ParseInt32(text, out) == Status::Ok; }
    static bool TryParseInt64(std::string_view text, std::int64_t& out) { return ParseInt64(text, out) == Status::Ok; }
    static bool TryParseSingle(std::string_view text, float& out) { return ParseSingle(text, out) == Status::Ok; }
    static bool TryParseDouble(std::string_view text, double& out) { return ParseDouble(text, out) == Status::Ok; }
};

}  // namespace engine
