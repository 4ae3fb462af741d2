/*
 * Turns text into 32-bit and 64-bit integers, doubles and floats, answering a status for malformed
 * or out-of-range input. The integer entry points share one template that walks the digits itself;
 * the double parser copies them into a cleaned buffer for std::from_chars, and the float parser
 * narrows the double parser's result. Form is judged before range, so a malformed number with too
 * many digits is Format, not Overflow.
 */
#include "engine/text/NumberParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "engine/text/TextUtil.h"

namespace engine {

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What is left after the number and its trailing white space must be NULs only.
bool OnlyNulsFrom(std::string_view text, std::size_t pos) {
    // Reaching the end of the text also succeeds. White space after a NUL does not: "12 \0"
    // passes, "12\0 " fails.
    for (; pos < text.size(); ++pos) {
        if (text[pos] != '\0') return false;
    }
    return true;
}

std::size_t SkipWhite(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsWhite(text[pos])) ++pos;
    return pos;
}

// Reads sign, digits and tail in that order and writes `out` as the last step. An empty digit run,
// as in "", "+" or "- 5", is Format.
template <class T>
NumberParse::Status ParseInteger(std::string_view text, T& out) {
    using Status = NumberParse::Status;
    std::size_t pos = SkipWhite(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsStart = pos;
    // Accumulated as a negative number so that the type's minimum fits.
    T value = 0;
    bool overflow = false;
    constexpr T kMin = std::numeric_limits<T>::min();
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        const T digit = static_cast<T>(text[pos] - '0');
        // Digits past the overflow are still consumed so that the tail check sees what follows the
        // whole run.
        if (overflow) continue;
        // Tested before multiplying, because signed overflow is undefined. Division truncates
        // toward zero, which gives the exact bound: for int32 at -214748364, digit 8 gives the
        // bound -214748364 and passes, digit 9 gives -214748363 and overflows.
        if (value < (kMin + digit) / 10) {
            overflow = true;
            continue;
        }
        value = static_cast<T>(value * 10 - digit);
    }
    if (pos == digitsStart) return Status::Format;
    pos = SkipWhite(text, pos);
    if (!OnlyNulsFrom(text, pos)) return Status::Format;
    if (overflow) return Status::Overflow;
    if (!negative) {
        // The minimum has no positive counterpart: an int32 takes "-2147483648" but not
        // "2147483648".
        if (value == kMin) return Status::Overflow;
        value = static_cast<T>(-value);
    }
    out = value;
    return Status::Ok;
}

}  // namespace

NumberParse::Status NumberParse::ParseInt32(std::string_view text, std::int32_t& out) {
    return ParseInteger<std::int32_t>(text, out);
}

NumberParse::Status NumberParse::ParseInt64(std::string_view text, std::int64_t& out) {
    return ParseInteger<std::int64_t>(text, out);
}

NumberParse::Status NumberParse::ParseDouble(std::string_view text, double& out) {
    std::size_t pos = SkipWhite(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The digits without group separators, a point and the exponent, in the form from_chars reads.
    std::string clean;
    bool anyDigit = false;
    bool nonZeroDigit = false;
    // Decimal position of the first significant digit relative to the point, for telling an
    // overflow from an underflow when the value is out of range.
    long long magnitude = 0;
    bool seenPoint = false;
    bool countingLeadingZeros = true;
    while (pos < text.size()) {
        const char c = text[pos];
        if (IsDigit(c)) {
            anyDigit = true;
            clean.push_back(c);
            if (c != '0') {
                nonZeroDigit = true;
                countingLeadingZeros = false;
            }
            // The value is 0.d1d2... times ten to this power: "123.4" gives 3, "0.00123" gives -2.
            if (!seenPoint && !countingLeadingZeros) ++magnitude;
            if (seenPoint && countingLeadingZeros) --magnitude;
            ++pos;
        } else if (c == ',' && anyDigit && !seenPoint) {
            // Dropped without a check of group sizes, so "1,2,3" reads as 123.
            ++pos;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            clean.push_back('.');
            ++pos;
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (anyDigit && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        bool expNegative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            expNegative = text[e] == '-';
            ++e;
        }
        if (e < text.size() && IsDigit(text[e])) {
            for (; e < text.size() && IsDigit(text[e]); ++e) {
                // Stops growing at six digits, so a long exponent cannot overflow the counter.
                if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
            }
            if (expNegative) exponent = -exponent;
            pos = e;
        }
        // An "e" without digits is left in place and fails the end check below.
    }
    pos = SkipWhite(text, pos);
    if (!anyDigit || !OnlyNulsFrom(text, pos)) {
        // Trim also removes Unicode white space but no NULs, so "NaN" followed by a NUL is Format.
        const std::string_view trimmed = TextUtil::Trim(text);
        if (trimmed == "Infinity") {
            out = std::numeric_limits<double>::infinity();
            return Status::Ok;
        }
        if (trimmed == "-Infinity") {
            out = -std::numeric_limits<double>::infinity();
            return Status::Ok;
        }
        if (trimmed == "NaN") {
            out = std::numeric_limits<double>::quiet_NaN();
            return Status::Ok;
        }
        return Status::Format;
    }
    // Answers zero whatever its sign or exponent, so "-0" and "0e999" give positive zero and the
    // range test below can rely on a nonzero digit.
    if (!nonZeroDigit) {
        out = 0.0;
        return Status::Ok;
    }
    if (exponent != 0) {
        clean.push_back('e');
        clean += std::to_string(exponent);
    }
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike, so the decimal position decides:
        // "1e400" gives 1 + 400 and overflows, "1e-400" gives 1 - 400 and becomes zero.
        if (magnitude + exponent > 0) return Status::Overflow;
        value = 0.0;
        negative = false;
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return Status::Format;
    }
    if (std::isinf(value)) return Status::Overflow;
    out = negative && value != 0.0 ? -value : value;
    return Status::Ok;
}

NumberParse::Status NumberParse::ParseSingle(std::string_view text, float& out) {
    double value = 0.0;
    const Status status = ParseDouble(text, value);
    if (status != Status::Ok) return status;
    float narrowed = static_cast<float>(value);
    // An infinite double here came from the "Infinity" symbols; a finite one that narrows to
    // infinity is beyond the float range.
    if (std::isinf(narrowed) && !std::isinf(value)) return Status::Overflow;
    // Turns -0.0f into +0.0f, as the two compare equal: "-1e-60" is a nonzero double that narrows
    // to -0.0f.
    if (narrowed == 0.0f) narrowed = 0.0f;
    out = narrowed;
    return Status::Ok;
}

}  // namespace engine
