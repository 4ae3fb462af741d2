/*
 * Converts raw bytes to UTF-8 text and offers splitting, trimming and UTF-16 conversion on such
 * text. DecodeText picks a decoder from the byte order mark, and the decoders send multi-byte code
 * points through AppendUtf8, which replaces values that are not valid code points. Ill-formed
 * input does not stop a conversion; it leaves U+FFFD in the output. Trim and StripUtf8Bom answer
 * views into the caller's storage, so that storage must outlive them, while the splitters copy
 * each piece.
 */
#include "engine/text/TextUtil.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends to `out` and copies ASCII bytes directly. Longer sequences are decoded and encoded
// again, so what reaches `out` is well-formed even when the input is not.
void DecodeUtf8(const std::uint8_t* p, std::size_t n, std::string& out) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b0 = p[i];
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out overlong forms,
        // surrogates and values past U+10FFFF), as in the Unicode table of well-formed sequences.
        std::size_t len = 0;
        // The bounds for the second byte change for four lead bytes: after E0 a byte below A0
        // would be an overlong form, after ED one above 9F a surrogate, after F0 one below 90
        // overlong, and after F4 one above 8F past U+10FFFF.
        std::uint8_t lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // The longest valid prefix of an ill-formed sequence becomes one replacement character.
        std::size_t k = 1;
        for (; k < len; ++k) {
            if (i + k >= n) break;
            const std::uint8_t b = p[i + k];
            const std::uint8_t min = k == 1 ? lo : 0x80;
            const std::uint8_t max = k == 1 ? hi : 0xBF;
            if (b < min || b > max) break;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k == len) {
            TextUtil::AppendUtf8(out, cp);
        } else {
            out += "\xEF\xBF\xBD";
        }
        // The byte that broke the sequence is not skipped: E2 82 41 stops with k at 2, gives one
        // U+FFFD, and 41 is then read as "A". k is at least 1, so the loop always advances.
        i += k;
    }
}

// Surrogates are combined or replaced here, because AppendUtf8 would turn each half of a pair into
// its own U+FFFD.
void DecodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian, std::string& out) {
    auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? static_cast<char32_t>((p[i] << 8) | p[i + 1])
                         : static_cast<char32_t>(p[i] | (p[i + 1] << 8));
    };
    std::size_t i = 0;
    while (i + 1 < n) {
        const char32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n) {
                const char32_t u2 = unit(i);
                if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A unit that is no low
                    // surrogate is not consumed, so it is decoded on the next turn after the
                    // U+FFFD for the lone high one.
                    TextUtil::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            TextUtil::AppendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            TextUtil::AppendUtf8(out, kReplacement);
        } else {
            TextUtil::AppendUtf8(out, u);
        }
    }
    // An odd last byte cannot form a unit and becomes one U+FFFD.
    if (i < n) TextUtil::AppendUtf8(out, kReplacement);
}

void DecodeUtf32(const std::uint8_t* p, std::size_t n, bool bigEndian, std::string& out) {
    std::size_t i = 0;
    for (; i + 3 < n; i += 4) {
        // Widened before shifting, since a byte of 0x80 or more shifted left by 24 would not fit a
        // signed int. Surrogates and values past U+10FFFF are left to AppendUtf8 to replace.
        const char32_t cp = bigEndian
                                ? (static_cast<char32_t>(p[i]) << 24) | (static_cast<char32_t>(p[i + 1]) << 16) |
                                      (static_cast<char32_t>(p[i + 2]) << 8) | p[i + 3]
                                : (static_cast<char32_t>(p[i + 3]) << 24) | (static_cast<char32_t>(p[i + 2]) << 16) |
                                      (static_cast<char32_t>(p[i + 1]) << 8) | p[i];
        TextUtil::AppendUtf8(out, cp);
    }
    // One to three leftover bytes together become a single U+FFFD.
    if (i < n) TextUtil::AppendUtf8(out, kReplacement);
}

// Decodes one UTF-8 code point at `pos` for trimming; answers its length (0 at an ill-formed byte).
std::size_t PeekUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
    // `pos` must be inside the text. `cp` may hold a partial value when the answer is 0, so
    // callers check the length first.
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + len > s.size()) return 0;
    cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(s[pos + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

bool IsWhiteSpace(char32_t c) {
    // The range ends at U+200A, so the zero width space U+200B is not trimmed, nor is the byte
    // order mark U+FEFF.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Start of the code point that ends just before `end` (a continuation byte run is walked back).
std::size_t PreviousStart(std::string_view s, std::size_t end) {
    // `end` must be above 0. The walk covers at most four bytes, the longest UTF-8 sequence, and
    // may stop on a continuation byte when the text is ill-formed.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80) --start;
    return start;
}

}  // namespace

std::string TextUtil::DecodeText(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::string out;
    out.reserve(n);
    // The order of the tests matters: the UTF-32 little-endian mark FF FE 00 00 begins with the
    // UTF-16 one, so it must be tried first. The mark itself is left out of the result, and bytes
    // without a mark are read as UTF-8.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        DecodeUtf8(p + 3, n - 3, out);
    } else if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
        DecodeUtf32(p + 4, n - 4, false, out);
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        DecodeUtf16(p + 2, n - 2, false, out);
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        DecodeUtf16(p + 2, n - 2, true, out);
    } else if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) {
        DecodeUtf32(p + 4, n - 4, true, out);
    } else {
        DecodeUtf8(p, n, out);
    }
    return out;
}

std::string TextUtil::DecodeText(std::string_view bytes) {
    // Viewed as unsigned bytes so that comparisons with values such as 0xEF work where char is
    // signed.
    return DecodeText(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string_view TextUtil::StripUtf8Bom(std::string_view text) {
    // Removes one mark at most; a second one stays in the text.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// Ends a line at "\n", "\r" or "\r\n", with the pair counting once. Blank lines are kept, but a
// terminator at the very end adds none: "a\r\n\r\nb\n" gives "a", "" and "b", and empty text gives
// no lines.
std::vector<std::string> TextUtil::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Answers one field more than there are separators, so empty text gives one empty field and
// "a,,b," split at "," gives "a", "", "b" and "".
std::vector<std::string> TextUtil::Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Runs of blanks are not merged: two blanks between words give an empty field. Tabs do not
// separate.
std::vector<std::string> TextUtil::SplitBlanks(std::string_view text) { return Split(text, ' '); }

std::string_view TextUtil::Trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp = 0;
        const std::size_t len = PeekUtf8(text, begin, cp);
        if (len == 0 || !IsWhiteSpace(cp)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = PreviousStart(text, end);
        char32_t cp = 0;
        const std::size_t len = PeekUtf8(text, start, cp);
        // The code point must end exactly at `end`. Otherwise a stray continuation byte after a
        // white space character would be cut off with it: for E2 80 80 80 the length is 3 but the
        // span is 4, so trimming stops.
        if (len != end - start || !IsWhiteSpace(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

void TextUtil::AppendUtf8(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so the output stays well-formed for any `cp`.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // The top bits go into the lead byte and six into each following one: U+20AC becomes E2 82
        // AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string TextUtil::Utf16Units(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit, four bytes give two,
    // and a bad byte gives one.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b0 = p[i];
        char32_t cp = 0;
        std::size_t len = 0;
        // The allowed range of the second byte rules out overlong forms, surrogates and values
        // past U+10FFFF.
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            len = 3;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            len = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes could be
        // read.
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const std::uint8_t b = p[i + k];
            const std::uint8_t min = k == 1 ? lo : 0x80;
            const std::uint8_t max = k == 1 ? hi : 0xBF;
            if (b < min || b > max) {
                ok = false;
            } else {
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        if (!ok) {
            // One replacement per byte that starts no well-formed sequence; the bytes after it
            // are looked at afresh.
            out.push_back(u'\uFFFD');
            // Differs from DecodeUtf8, which replaces a broken prefix as a whole: E2 82 41 gives
            // two U+FFFD and "A" here.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

}  // namespace engine
