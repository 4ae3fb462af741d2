#include "engine/text/Format.h"

#include "engine/text/NumberFormat.h"

namespace engine {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

// Item indices stop growing here; a longer number is a malformed item.
constexpr int kIndexLimit = 1000000;
// The widest alignment an item may ask for, either way. The class library reads alignments up to
// 999,999, but no text is laid out that wide, and texts from outside (update texts) pass through
// here: a few bytes of "{0,999999}" would each pad a megabyte. A wider alignment is a malformed
// item.
constexpr int kMaxAlignment = 999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Width of a UTF-8 text in UTF-16 code units, the unit alignment pads to.
std::size_t TextWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        width += byte >= 0xF0 ? 2 : 1;        // outside the BMP: a surrogate pair
    }
    return width;
}

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view itemFormat) {
    struct Visitor {
        std::string_view format;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(std::int64_t v) const { return NumberFormat::Format(v, format); }
        std::string operator()(std::uint64_t v) const { return NumberFormat::Format(v, format); }
        std::string operator()(float v) const { return NumberFormat::Format(v, format); }
        std::string operator()(double v) const { return NumberFormat::Format(v, format); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{itemFormat}, arg.value());
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    const std::size_t len = format.size();
    std::size_t pos = 0;

    // Next character of an item; an item cut off by the end of the text is malformed.
    const auto next = [&]() -> char {
        if (++pos >= len) throw FormatError(kBadFormat);
        return format[pos];
    };

    while (true) {
        // Literal text up to the next item.
        bool item = false;
        while (pos < len) {
            const char ch = format[pos];
            if (ch == '{') {
                if (pos + 1 < len && format[pos + 1] == '{') {
                    out += '{';
                    pos += 2;
                    continue;
                }
                item = true;
                break;
            }
            if (ch == '}') {
                if (pos + 1 < len && format[pos + 1] == '}') {
                    out += '}';
                    pos += 2;
                    continue;
                }
                throw FormatError(kBadFormat);
            }
            out += ch;
            ++pos;
        }
        if (!item) return out;

        // pos is on the '{' of "{index[,alignment][:format]}", spaces allowed after the index and
        // around the alignment.
        char ch = next();
        if (!IsDigit(ch)) throw FormatError(kBadFormat);
        int index = ch - '0';
        int width = 0;
        bool leftJustify = false;
        std::string_view itemFormat;

        ch = next();
        if (ch != '}') {
            while (IsDigit(ch) && index < kIndexLimit) {
                index = index * 10 + (ch - '0');
                ch = next();
            }
            while (ch == ' ') ch = next();

            if (ch == ',') {
                do {
                    ch = next();
                } while (ch == ' ');
                if (ch == '-') {
                    leftJustify = true;
                    ch = next();
                }
                if (!IsDigit(ch)) throw FormatError(kBadFormat);
                width = ch - '0';
                ch = next();
                while (IsDigit(ch)) {
                    width = width * 10 + (ch - '0');
                    if (width > kMaxAlignment) throw FormatError(kBadFormat);
                    ch = next();
                }
                while (ch == ' ') ch = next();
            }

            if (ch != '}') {
                if (ch != ':') throw FormatError(kBadFormat);
                const std::size_t start = pos + 1;
                while (true) {
                    ch = next();
                    if (ch == '}') break;
                    // Braces cannot be escaped inside an item format.
                    if (ch == '{') throw FormatError(kBadFormat);
                }
                itemFormat = format.substr(start, pos - start);
            }
        }
        ++pos;  // past the closing '}'

        if (static_cast<std::size_t>(index) >= args.size()) throw FormatError(kBadIndex);

        const std::string text = FormatValue(args[static_cast<std::size_t>(index)], itemFormat);
        const std::size_t textWidth = TextWidth(text);
        const std::size_t padding =
            static_cast<std::size_t>(width) > textWidth ? static_cast<std::size_t>(width) - textWidth : 0;
        if (!leftJustify) out.append(padding, ' ');
        out += text;
        if (leftJustify) out.append(padding, ' ');
    }
}

}  // namespace engine
