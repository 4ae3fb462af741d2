/*
 * Turns integers and floating-point values into text under a standard format letter or a custom
 * picture. Both kinds first go through ParseSpecifier; D, X, B and an integer's G without a
 * precision are then written straight from the bits. The other formats reduce the value to a
 * Number, a digit string with a decimal scale, which StandardFormat or CustomFormat rounds in
 * place and lays out, so a Number serves one formatting only. Floating values are already rounded
 * when FormatFloating builds the Number, and its precision rules must therefore match those of
 * StandardFormat. Unsupported letters and oversized precisions end in a FormatError.
 */
#include "engine/text/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/text/Format.h"

namespace engine {

namespace {

constexpr const char* kBadSpecifier = "Format specifier was invalid.";

// Invariant culture symbols.
constexpr const char* kCurrencySymbol = "\xC2\xA4";  // U+00A4 CURRENCY SIGN
// Three bytes in UTF-8. IsPerMille compares three bytes and its callers skip two more after the
// one already read, so those numbers depend on this text's length.
constexpr const char* kPerMille = "\xE2\x80\xB0";    // U+2030 PER MILLE SIGN
constexpr int kGroupSize = 3;
// FormatFloating and StandardFormat both fall back to this and to the exponent default below. They
// have to agree, because StandardFormat does not round floating digits a second time.
constexpr int kDefaultDecimals = 2;        // number, currency and percent decimal digits
constexpr int kDefaultExponentDigits = 6;  // "E" without a precision
// Custom pictures see a double cut to this many significant digits first, which hides binary
// noise: 0.1 + 0.2 becomes the single digit "3" before the picture is applied.
constexpr int kDoubleCustomPrecision = 15;
constexpr int kSingleCustomPrecision = 7;
// With shortest digits, the scale up to which a double stays in plain notation: 1e16 has scale 17
// and prints in full, 1e17 has scale 18 and prints as "1E+17".
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kSingleRoundTripDigits = 9;
// Longest exact fixed text of a double: 309 integer digits, or "0." and 1074 fraction digits.
constexpr int kMaxExactChars = 1100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A decimal number as the formatters see it: value = 0.digits * 10^scale. No leading zeros,
// an empty digit string is zero.
struct Number {
    // ASCII digits, most significant first, without trailing zeros: 1500 is "15" with scale 4.
    // Writers supply '0' once the digits run out.
    std::string digits;
    // Position of the decimal point relative to the first digit: 12.5 is "125" with scale 2, 0.05
    // is "5" with scale -1. Once rounding leaves no digits it is 0.
    int scale = 0;
    bool negative = false;
    // Set for float and double. It keeps the sign of a zero, allows the R format, and tells
    // StandardFormat that the digits are already rounded.
    bool floating = false;

    char At(std::size_t i) const { return i < digits.size() ? digits[i] : '\0'; }
};

// The largest precision of a standard format, as the classic class library allows it (0 to 99).
// Later versions of that library take up to 999,999,999, which lets a format of a few bytes such
// as "X999999994" build a gigabyte of digits; a larger precision is refused instead.
constexpr int kMaxPrecision = 99;

// Splits a format into a standard specifier letter and its precision (-1 when absent). Returns
// '\0' for a custom picture format, 'G' for an empty one. A standard format with a precision past
// kMaxPrecision raises the format error.
char ParseSpecifier(std::string_view format, int& precision) {
    // A letter followed only by digits is a standard format: "F2" gives 'F' and 2, "F" gives 'F'
    // and -1. "F2x" has something after the digits and so is a custom picture. Whether the letter
    // is supported is left to the callers.
    if (!format.empty()) {
        const char c = format[0];
        if (IsLetter(c)) {
            int n = 0;
            std::size_t i = 1;
            bool any = false;
            while (i < format.size() && IsDigit(format[i])) {
                // Saturates: the digits may still turn out to belong to a custom format.
                if (n <= kMaxPrecision) n = n * 10 + (format[i] - '0');
                ++i;
                any = true;
            }
            // A NUL ends the format just as the end of the view does. The precision limit is
            // checked only here, when the text is known to be a standard format, so "A100b" stays
            // a valid picture.
            if (i >= format.size() || format[i] == '\0') {
                if (n > kMaxPrecision) throw FormatError(kBadSpecifier);
                precision = any ? n : -1;
                return c;
            }
        }
    }
    precision = -1;
    return (format.empty() || format[0] == '\0') ? 'G' : '\0';
}

// Rounds to pos digits, half up on the digit string, and drops trailing zeros. A number whose
// digits were already rounded at pos (floating point through a standard format) only gets trimmed.
void RoundNumber(Number& n, int pos, bool alreadyRounded) {
    // i becomes the number of digits kept. It stops at pos or at the end of the digits, and stays
    // 0 for a negative pos, which means the whole value lies below the last place shown and
    // becomes zero.
    int i = 0;
    const int count = static_cast<int>(n.digits.size());
    while (i < pos && i < count) ++i;
    if (i == pos && i < count && !alreadyRounded && n.digits[i] >= '5') {
        while (i > 0 && n.digits[i - 1] == '9') --i;
        // The loop above has dropped the nines that carry over. "1996" at pos 3 goes back to "1",
        // which becomes "2" with scale 4 still, giving 2000.
        if (i > 0) {
            ++n.digits[i - 1];
        } else {
            // The carry ran past the first digit, or pos was 0 and the first digit was at least 5.
            // "996" at pos 2 becomes "1" with scale 4, giving 1000; 0.6 at pos 0 becomes "1" with
            // scale 1.
            ++n.scale;
            n.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && n.digits[i - 1] == '0') --i;
    }
    if (i == 0) {
        // Integers have no negative zero; floating point keeps it.
        if (!n.floating) n.negative = false;
        // A zero must have scale 0, since the writers take a positive scale as a count of integer
        // digits to print.
        n.scale = 0;
    }
    n.digits.resize(static_cast<std::size_t>(i));
}

// The scale stays as it is while digits remain, because it counts from the front of the string:
// "1500" with scale 4 becomes "15" with scale 4.
void TrimTrailingZeros(Number& n) {
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    if (n.digits.empty()) n.scale = 0;
}

// Zero keeps an empty digit string and scale 0, the form the formatters recognise as zero.
Number IntegerNumber(std::uint64_t magnitude, bool negative) {
    Number n;
    n.negative = negative;
    if (magnitude != 0) {
        n.digits = std::to_string(magnitude);
        n.scale = static_cast<int>(n.digits.size());
        TrimTrailingZeros(n);
    }
    return n;
}

// Reads std::to_chars scientific output ("d.ddde+XX") of a positive value.
void ParseScientific(const char* first, const char* last, Number& n) {
    n.digits.clear();
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.') n.digits.push_back(*p);
    }
    int exponent = 0;
    if (p != last) {
        ++p;
        const bool negExp = (*p == '-');
        // The sign is taken off by hand because std::from_chars does not accept a leading '+'.
        if (*p == '+' || *p == '-') ++p;
        std::from_chars(p, last, exponent);
        if (negExp) exponent = -exponent;
    }
    // The text has one digit before its point while scale counts from before the first digit,
    // hence the extra one: "1.25e+02" becomes "125" with scale 3.
    n.scale = exponent + 1;
    TrimTrailingZeros(n);
}

// Reads std::to_chars fixed output ("ddd.ddd") of a positive value.
void ParseFixed(const char* first, const char* last, Number& n) {
    n.digits.clear();
    n.scale = 0;
    bool seenPoint = false;
    for (const char* p = first; p != last; ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        // Leading zeros are never stored, only counted when they follow the point: "0.05" ends as
        // "5" with scale -1, "12.5" as "125" with scale 2.
        if (n.digits.empty() && *p == '0') {
            if (seenPoint) --n.scale;  // leading zeros after the point
            continue;
        }
        n.digits.push_back(*p);
        if (!seenPoint) ++n.scale;
    }
    TrimTrailingZeros(n);
}

// Digits of a finite floating-point value. precision -1 asks for the shortest round-trip digits
// (of the float when single is set); otherwise the exact expansion rounded half away from zero to
// precision significant digits, or to precision digits after the point.
Number FloatingNumber(double value, bool single, int precision, bool significant) {
    Number n;
    n.floating = true;
    n.negative = std::signbit(value);
    // Both zeros leave here with no digits. The sign is already recorded, so -0.0 can still print
    // as "-0".
    if (value == 0.0) return n;
    const double magnitude = std::fabs(value);
    if (precision == -1) {
        char buf[64];
        // A float is narrowed back before asking for its shortest digits; 0.1f then gives "1",
        // where the widened double would need many more digits to round-trip.
        const auto res = single ? std::to_chars(buf, buf + sizeof(buf), static_cast<float>(magnitude),
                                                std::chars_format::scientific)
                                : std::to_chars(buf, buf + sizeof(buf), magnitude, std::chars_format::scientific);
        ParseScientific(buf, res.ptr, n);
        return n;
    }
    // The exact expansion of m * 2^e has -e digits after the point (none when e >= 0), so fixed
    // notation with exactly that precision is exact and no longer than it needs to be.
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    // frexp yields a fraction in [0.5, 1), and a double has at most 53 significant bits, so the
    // scaled value is a whole number and the cast loses nothing.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    binaryExponent -= 53;
    // Each trailing zero bit removed saves one fraction digit. 0.75 reduces to 3 * 2^-2, so two
    // digits after the point write it exactly.
    while (binaryExponent < 0 && (mantissa & 1) == 0) {
        mantissa >>= 1;
        ++binaryExponent;
    }
    const int fractionDigits = binaryExponent < 0 ? -binaryExponent : 0;
    char buf[kMaxExactChars];
    const auto res = std::to_chars(buf, buf + sizeof(buf), magnitude, std::chars_format::fixed, fractionDigits);
    ParseFixed(buf, res.ptr, n);
    // Rounding the exact expansion makes ties real ones: 0.125 to two decimals gives 0.13, while
    // 2.675, stored slightly below that value, gives 2.67. The sign is held apart, so negative
    // values round the same way, away from zero.
    RoundNumber(n, significant ? precision : n.scale + precision, false);
    return n;
}

// minDigits pads the exponent without counting its sign: -5 with a minimum of 3 gives "E-005".
// positiveSign only decides whether '+' is written; a minus always is.
void AppendExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
    out += expChar;
    if (value < 0) {
        out += '-';
        value = -value;
    } else if (positiveSign) {
        out += '+';
    }
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

// Digits beyond the requested decimals are cut, not rounded, so RoundNumber has to run first.
void AppendFixed(std::string& out, const Number& n, int decimals, bool grouped) {
    int digPos = n.scale;
    std::size_t dig = 0;
    if (digPos > 0) {
        std::string integral;
        integral.reserve(static_cast<std::size_t>(digPos));
        for (; digPos > 0; --digPos) integral += dig < n.digits.size() ? n.digits[dig++] : '0';
        if (grouped) {
            const std::size_t len = integral.size();
            for (std::size_t i = 0; i < len; ++i) {
                out += integral[i];
                // Digits still to come after this one. In 1234567 the comma follows the '1' with 6
                // left and the '4' with 3 left; with none left no comma is written.
                const std::size_t rest = len - i - 1;
                if (rest > 0 && rest % kGroupSize == 0) out += ',';
            }
        } else {
            out += integral;
        }
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        // A negative scale stands for zeros right after the point: 0.05 has scale -1 and writes
        // one zero before the '5'. The minimum keeps those zeros within the requested decimals.
        if (digPos < 0) {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        for (; decimals > 0; --decimals) out += dig < n.digits.size() ? n.digits[dig++] : '0';
    }
}

// Here digits counts all significant digits, the one before the point included, so a count of 1
// leaves out the point as well: 1234 under "E0" is "1E+003".
void AppendScientific(std::string& out, const Number& n, int digits, char expChar) {
    std::size_t dig = 0;
    out += dig < n.digits.size() ? n.digits[dig++] : '0';
    if (digits != 1) out += '.';
    while (--digits > 0) out += dig < n.digits.size() ? n.digits[dig++] : '0';
    // Zero has scale 0, which would otherwise give an exponent of -1.
    const int e = n.digits.empty() ? 0 : n.scale - 1;
    AppendExponent(out, e, expChar, 3, true);
}

void AppendGeneral(std::string& out, const Number& n, int maxDigits, char expChar) {
    int digPos = n.scale;
    bool scientific = false;
    // Plain notation is kept for scales from -3 to maxDigits. 0.0001 has scale -3 and prints as
    // is, 0.00001 has scale -4 and becomes "1E-05"; 1234567 under "G3" has scale 7 and becomes
    // "1.23E+06".
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    std::size_t dig = 0;
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out += dig < n.digits.size() ? n.digits[dig++] : '0';
    } else {
        out += '0';
    }
    if (dig < n.digits.size() || digPos < 0) {
        out += '.';
        for (; digPos < 0; ++digPos) out += '0';
        out.append(n.digits, dig, std::string::npos);
    }
    if (scientific) AppendExponent(out, n.scale - 1, expChar, 2, true);
}

std::string StandardFormat(Number& n, char format, int maxDigits) {
    // Floating digits were rounded from the exact value in FloatingNumber, so RoundNumber only
    // trims them here. Integers arrive unrounded and are rounded in the cases below.
    const bool rounded = n.floating;
    std::string out;
    switch (format) {
        case 'C':
        case 'c': {
            if (maxDigits < 0) maxDigits = kDefaultDecimals;
            RoundNumber(n, n.scale + maxDigits, rounded);
            // The sign is read after rounding, because RoundNumber clears it for an integer zero.
            // Currency shows it as parentheses: -1234.5 gives the symbol and "1,234.50" inside
            // them.
            if (n.negative) out += '(';
            out += kCurrencySymbol;
            AppendFixed(out, n, maxDigits, true);
            if (n.negative) out += ')';
            break;
        }
        case 'F':
        case 'f': {
            if (maxDigits < 0) maxDigits = kDefaultDecimals;
            RoundNumber(n, n.scale + maxDigits, rounded);
            // A floating value that rounds to zero keeps its sign, so -0.001 under "F2" prints
            // "-0.00".
            if (n.negative) out += '-';
            AppendFixed(out, n, maxDigits, false);
            break;
        }
        case 'N':
        case 'n': {
            if (maxDigits < 0) maxDigits = kDefaultDecimals;
            RoundNumber(n, n.scale + maxDigits, rounded);
            if (n.negative) out += '-';
            AppendFixed(out, n, maxDigits, true);
            break;
        }
        case 'E':
        case 'e': {
            if (maxDigits < 0) maxDigits = kDefaultExponentDigits;
            // The precision counts digits after the point; rounding and AppendScientific count the
            // leading digit too.
            ++maxDigits;
            RoundNumber(n, maxDigits, rounded);
            if (n.negative) out += '-';
            AppendScientific(out, n, maxDigits, format);
            break;
        }
        case 'G':
        case 'g': {
            if (maxDigits < 1) maxDigits = static_cast<int>(n.digits.size());
            RoundNumber(n, maxDigits, rounded);
            if (n.negative) out += '-';
            AppendGeneral(out, n, maxDigits, format == 'G' ? 'E' : 'e');
            break;
        }
        case 'P':
        case 'p': {
            if (maxDigits < 0) maxDigits = kDefaultDecimals;
            // Moving the scale multiplies by 100 without touching the digits. It has to come
            // before RoundNumber, which works from the new scale and also sets a zero's scale back
            // to 0; otherwise 0 would print two integer digits.
            n.scale += 2;
            RoundNumber(n, n.scale + maxDigits, rounded);
            if (n.negative) out += '-';
            AppendFixed(out, n, maxDigits, true);
            out += " %";
            break;
        }
        case 'R':
        case 'r':
            if (!n.floating) throw FormatError(kBadSpecifier);
            return StandardFormat(n, format == 'R' ? 'G' : 'g', maxDigits);
        default:
            throw FormatError(kBadSpecifier);
    }
    return out;
}

// Start of the requested section of a ';'-separated custom format; 0 when the section is absent
// or empty.
std::size_t FindSection(std::string_view format, int section) {
    // Separators are counted outside quotes and escapes. In "0;(0);zero" section 1 starts at
    // offset 2 and section 2 at offset 6. The result 0 also means "use the first section", which
    // is how absent sections fall back.
    if (section == 0) return 0;
    std::size_t src = 0;
    while (true) {
        if (src >= format.size()) return 0;
        const char ch = format[src++];
        switch (ch) {
            case '\'':
            case '"':
                while (src < format.size() && format[src] != '\0' && format[src++] != ch) {
                }
                break;
            case '\\':
                if (src < format.size() && format[src] != '\0') ++src;
                break;
            case ';':
                if (--section != 0) break;
                // An empty section, followed directly by another ';' or by the end, falls back to
                // the first one too.
                if (src < format.size() && format[src] != '\0' && format[src] != ';') return src;
                return 0;
            case '\0':
                return 0;
            default:
                break;
        }
    }
}

// A text shorter than three bytes from here simply compares unequal. at must not lie past the end
// of the format, or substr throws.
bool IsPerMille(std::string_view format, std::size_t at) {
    return format.substr(at, 3) == kPerMille;
}

// Works in two passes over the chosen section: the first counts placeholders and collects scaling,
// the second writes text and digits. Both must skip quotes, escapes and exponents alike, or the
// counts would not fit what is written.
std::string CustomFormat(Number& n, std::string_view format) {
    const std::size_t len = format.size();
    int digitCount = 0;
    int decimalPos = -1;
    int firstDigit = 0x7FFFFFFF;
    int lastDigit = 0;
    bool scientific = false;
    int thousandPos = -1;
    int thousandCount = 0;
    bool thousandSeps = false;
    int scaleAdjust = 0;
    // Zero asks for section 2, a negative value for section 1, a positive one for section 0.
    std::size_t section = FindSection(format, n.digits.empty() ? 2 : n.negative ? 1 : 0);
    std::size_t src = 0;

    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandSeps = false;
        scaleAdjust = 0;
        src = section;

        char ch = 0;
        while (src < len && (ch = format[src++]) != '\0' && ch != ';') {
            switch (ch) {
                case '#':
                    ++digitCount;
                    break;
                case '0':
                    // Records how many placeholders stand before the first '0'; lastDigit records
                    // how many there are up to and including the last '0'. "#,##0.00" gives 3 and
                    // 6, with decimalPos 4.
                    if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
                    ++digitCount;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) decimalPos = digitCount;
                    break;
                case ',':
                    // A comma counts only after a placeholder and before the point. Neighbouring
                    // commas share one position and are counted together; a later comma elsewhere
                    // turns the earlier ones into a request for grouping.
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            if (thousandPos == digitCount) {
                                ++thousandCount;
                                break;
                            }
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                        thousandCount = 1;
                    }
                    break;
                case '%':
                    scaleAdjust += 2;
                    break;
                case '\'':
                case '"':
                    while (src < len && format[src] != '\0' && format[src++] != ch) {
                    }
                    break;
                case '\\':
                    if (src < len && format[src] != '\0') ++src;
                    break;
                case 'E':
                case 'e':
                    // An E is an exponent only when a zero follows, directly or after a sign. The
                    // zeros are skipped here so that they do not count as digit placeholders.
                    if ((src < len && format[src] == '0') ||
                        (src + 1 < len && (format[src] == '+' || format[src] == '-') && format[src + 1] == '0')) {
                        while (++src < len && format[src] == '0') {
                        }
                        scientific = true;
                    }
                    break;
                default:
                    if (IsPerMille(format, src - 1)) {
                        scaleAdjust += 3;
                        src += 2;
                    }
                    break;
            }
        }

        // Without a point all placeholders belong to the integer part.
        if (decimalPos < 0) decimalPos = digitCount;

        if (thousandPos >= 0) {
            // Under "0,," both commas sit at position 1, which is also decimalPos, so the scale
            // drops by 6 and 1234567 prints as "1".
            if (thousandPos == decimalPos) {
                // Commas right before the decimal point divide by a thousand each.
                scaleAdjust -= thousandCount * 3;
            } else {
                thousandSeps = true;
            }
        }

        if (!n.digits.empty()) {
            n.scale += scaleAdjust;
            // A scientific picture keeps as many digits as it has placeholders; otherwise the
            // integer digits plus the decimal placeholders are kept. 3.14159 under "0.00" has
            // scale 1 and two decimals, so three digits remain.
            const int pos = scientific ? digitCount : n.scale + digitCount - decimalPos;
            RoundNumber(n, pos, false);
            if (n.digits.empty()) {
                // Rounded away to zero: the zero section applies, if there is one.
                const std::size_t zeroSection = FindSection(format, 2);
                // The scan starts over because the zero section has its own placeholders. It
                // repeats at most once, since the digits are now empty, and for that reason the
                // scale adjustment is not applied again either.
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!n.floating) n.negative = false;
            n.scale = 0;
        }
        break;
    }

    // Both bounds now count from the decimal point, positive to the left and negative to the
    // right. "#,##0.00" gives 1 and -2: at least one integer digit and two decimals. Without a '0'
    // both are 0 and nothing is forced.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos;
    int adjust;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        // digPos is the place of the next digit, 1 for the units and 0 for the first decimal.
        // adjust is the surplus of integer digits over placeholders: 123 under "0" gives 2, 42
        // under "0000" gives -2.
        digPos = n.scale > decimalPos ? n.scale : decimalPos;
        adjust = n.scale - decimalPos;
    }
    src = section;

    // Digit positions (counted from the decimal point leftwards) after which a group separator goes.
    std::vector<int> sepPos;
    if (thousandSeps) {
        // Comes to the number's own integer digits, without the unfilled placeholders, so 12 under
        // "#,##0" gets no comma. Forced zeros count through firstDigit.
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        const int numDigits = firstDigit > totalDigits ? firstDigit : totalDigits;
        for (int total = kGroupSize; numDigits > total; total += kGroupSize) sepPos.push_back(total);
    }
    // Separators are used from the leftmost inwards: 1234567 yields positions 3 and 6, and 6 is
    // written first, right after the '1'.
    int sepCtr = static_cast<int>(sepPos.size()) - 1;

    std::string out;
    // A negative value printed with its own section gets no sign, as that section's text has to
    // show it. Scale 0 is handled at the end, where it is known whether anything was written.
    if (n.negative && section == 0 && n.scale != 0) out += '-';

    bool decimalWritten = false;
    std::size_t cur = 0;
    // The separator test reads digPos as the place of the digit just written, so callers lower
    // digPos only afterwards.
    const auto appendDigit = [&](char d) {
        out += d;
        if (thousandSeps && digPos > 1 && sepCtr >= 0 && digPos == sepPos[static_cast<std::size_t>(sepCtr)] + 1) {
            out += ',';
            --sepCtr;
        }
    };

    char ch = 0;
    while (src < len && (ch = format[src++]) != '\0' && ch != ';') {
        // The point triggers this as well, so 12.5 under ".00" still writes its "12" first and
        // gives "12.50".
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: the first placeholder takes them all.
            while (adjust > 0) {
                appendDigit(cur < n.digits.size() ? n.digits[cur++] : '0');
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char d;
                // The placeholder lies left of the number's first digit, and only a place within
                // firstDigit prints a zero. This also makes the zeros after the point: 0.05 under
                // "0.00" starts at -2, writes "0", the point and "0", then takes the '5'.
                if (adjust < 0) {
                    ++adjust;
                    d = digPos <= firstDigit ? '0' : '\0';
                } else {
                    // Real digits come first; after them zeros are written only as far as the last
                    // '0' of the picture, so 5.2 under "0.0#" stays "5.2".
                    d = cur < n.digits.size() ? n.digits[cur++] : digPos > lastDigit ? '0' : '\0';
                }
                if (d != '\0') appendDigit(d);
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;
                // The point appears only if a decimal is sure to follow: "0.##" prints 5 as "5"
                // and 5.25 as "5.25".
                if (lastDigit < 0 || (decimalPos < digitCount && cur < n.digits.size())) {
                    out += '.';
                    decimalWritten = true;
                }
                break;
            case '%':
                out += '%';
                break;
            case ',':
                break;
            case '\'':
            case '"':
                while (src < len && format[src] != '\0' && format[src] != ch) out += format[src++];
                if (src < len && format[src] != '\0') ++src;
                break;
            case '\\':
                if (src < len && format[src] != '\0') out += format[src++];
                break;
            case 'E':
            case 'e': {
                bool positiveSign = false;
                int minDigits = 0;
                if (scientific) {
                    if (src < len && format[src] == '0') {
                        // The loop below steps over this zero before it starts counting, so it is
                        // counted here. After a sign the count starts at 0, because the step
                        // passes the sign instead.
                        ++minDigits;
                    } else if (src + 1 < len && format[src] == '+' && format[src + 1] == '0') {
                        positiveSign = true;
                    } else if (src + 1 < len && format[src] == '-' && format[src + 1] == '0') {
                        // "E-0" shows only negative exponent signs, like "E0".
                    } else {
                        out += ch;
                        break;
                    }
                    while (++src < len && format[src] == '0') ++minDigits;
                    if (minDigits > 10) minDigits = 10;
                    // The digits before the point take up decimalPos places of the scale: 12345
                    // under "0.00E+00" has scale 5 and decimalPos 1, giving "1.23E+04".
                    const int exp = n.digits.empty() ? 0 : n.scale - decimalPos;
                    AppendExponent(out, exp, ch, minDigits, positiveSign);
                    // Only the first exponent shows the value; a later one is copied as text, sign
                    // and zeros included.
                    scientific = false;
                } else {
                    out += ch;
                    if (src < len) {
                        if (format[src] == '+' || format[src] == '-') out += format[src++];
                        while (src < len && format[src] == '0') out += format[src++];
                    }
                }
                break;
            }
            default:
                if (IsPerMille(format, src - 1)) {
                    out += kPerMille;
                    src += 2;
                } else {
                    out += ch;
                }
                break;
        }
    }

    // Covers values such as -0.5, whose scale is 0, and negative floating zeros. Under "#" a zero
    // writes nothing, and no lone minus is left behind.
    if (n.negative && section == 0 && n.scale == 0 && !out.empty()) out.insert(out.begin(), '-');
    return out;
}

// The minimum applies to the digits without the sign, so -5 under "D3" is "-005". A precision of
// -1 pads nothing.
std::string DecimalText(std::uint64_t magnitude, bool negative, int minDigits) {
    std::string digits = std::to_string(magnitude);
    std::string out;
    if (negative) out += '-';
    if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out += digits;
    return out;
}

std::string RadixText(std::uint64_t bits, unsigned shift, bool upper, int minDigits) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    std::string digits;
    // Runs at least once, so zero gives "0". Digits come out lowest first, so the padding goes at
    // the end and the reversal puts it in front: 255 under "X4" builds "FF00" and returns "00FF".
    do {
        digits += alphabet[bits & mask];
        bits >>= shift;
    } while (bits != 0);
    if (static_cast<int>(digits.size()) < minDigits) digits.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return std::string(digits.rbegin(), digits.rend());
}

// magnitude and negative serve the decimal formats, while bits holds the two's complement pattern
// that X and B print, so those two never show a minus.
std::string FormatInteger(std::uint64_t magnitude, bool negative, std::uint64_t bits, std::string_view format) {
    int precision = -1;
    const char fmt = ParseSpecifier(format, precision);
    // Clears the ASCII case bit; the '\0' of a custom picture stays '\0'.
    const char upper = static_cast<char>(fmt & 0xDF);
    // G without a precision, or with 0, prints all digits like D. With one it goes through Number
    // and may turn scientific: 1234 under "G3" is "1.23E+03".
    if (upper == 'G' ? precision < 1 : upper == 'D') return DecimalText(magnitude, negative, precision);
    if (upper == 'X') return RadixText(bits, 4, fmt == 'X', precision);
    if (upper == 'B') return RadixText(bits, 1, true, precision);
    Number n = IntegerNumber(magnitude, negative);
    if (fmt != '\0') return StandardFormat(n, fmt, precision);
    return CustomFormat(n, format);
}

std::string FormatFloating(double value, bool single, std::string_view format) {
    // These values have no digits for FloatingNumber to expand. They return before the format is
    // parsed, so even an invalid format raises no error for them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    int precision = -1;
    const char fmt = ParseSpecifier(format, precision);
    if (fmt == '\0') {
        Number n = FloatingNumber(value, single, single ? kSingleCustomPrecision : kDoubleCustomPrecision, true);
        return CustomFormat(n, format);
    }

    // Keeps the precision as the caller wrote it, which StandardFormat expects; precision itself
    // is changed below into the digit count FloatingNumber needs.
    const int maxDigits = precision;
    bool significant = true;
    switch (fmt) {
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            if (precision == -1) precision = kDefaultDecimals;
            significant = false;
            break;
        case 'E':
        case 'e':
            if (precision == -1) precision = kDefaultExponentDigits;
            ++precision;
            break;
        case 'G':
        case 'g':
            if (precision == 0) precision = -1;
            break;
        case 'P':
        case 'p':
            if (precision == -1) precision = kDefaultDecimals;
            // A percentage is shown times 100, so two more decimals of the value itself are
            // needed: 0.125 under "P0" is rounded at two decimals to 0.13 and prints "13 %".
            precision += 2;
            significant = false;
            break;
        case 'R':
        case 'r':
            // R drops any precision given with it and uses the shortest digits.
            precision = -1;
            break;
        default:
            throw FormatError(kBadSpecifier);
    }

    Number n = FloatingNumber(value, single, precision, significant);
    int nMaxDigits = maxDigits;
    if (precision == -1) {
        // Shortest digits: keep plain notation up to the round-trip width so that "-60" does not
        // turn into "-6E+01".
        nMaxDigits = std::max(static_cast<int>(n.digits.size()), single ? kSingleRoundTripDigits : kDoubleRoundTripDigits);
    }
    return StandardFormat(n, fmt, nMaxDigits);
}

}  // namespace

std::string NumberFormat::Format(std::int64_t value, std::string_view format) {
    const bool negative = value < 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // 2^63 does not fit a signed integer.
    const std::uint64_t magnitude = negative ? ~bits + 1 : bits;
    return FormatInteger(magnitude, negative, bits, format);
}

std::string NumberFormat::Format(std::uint64_t value, std::string_view format) {
    return FormatInteger(value, false, value, format);
}

std::string NumberFormat::Format(double value, std::string_view format) {
    return FormatFloating(value, false, format);
}

std::string NumberFormat::Format(float value, std::string_view format) {
    // Widening a float is exact. The flag keeps its narrower digit limits and lets the shortest
    // digits be found for the float itself.
    return FormatFloating(static_cast<double>(value), true, format);
}

}  // namespace engine
