#pragma once
// Text handling every reader of the game's data shares: decoding file bytes as a stream reader
// does (UTF-8 unless a byte-order mark says otherwise), splitting into lines as a line reader does,
// splitting on a separator the way the class library's Split does (empty fields kept), and
// trimming the class library's white space. All texts are UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextUtil {
public:
    // The bytes as UTF-8 text. A leading byte-order mark picks the encoding and is dropped:
    // EF BB BF (UTF-8), FF FE 00 00 (UTF-32 little-endian), FF FE (UTF-16 little-endian),
    // FE FF (UTF-16 big-endian), 00 00 FE FF (UTF-32 big-endian). Without one the bytes are
    // UTF-8. Ill-formed sequences (stray continuation bytes, overlong forms, surrogates, unpaired
    // UTF-16 surrogates, a truncated last unit) each become U+FFFD, as the class library's
    // decoders replace them; decoding never fails.
    static std::string DecodeText(std::span<const std::uint8_t> bytes);
    static std::string DecodeText(std::string_view bytes);

    // The UTF-16 code units of UTF-8 text. Each byte that starts no well-formed sequence
    // (overlong forms, surrogates, values past U+10FFFF, truncated sequences) becomes one U+FFFD
    // and the bytes after it are read afresh; NUL is a character like any other.
    static std::u16string Utf16Units(std::string_view utf8);

    // The text without a leading UTF-8 byte-order mark (unchanged when it has none).
    static std::string_view StripUtf8Bom(std::string_view text);

    // Lines as a line reader returns them: a line ends at LF, CR or CR LF; the terminator is not
    // part of the line; a terminator at the very end does not start another line, so "a\n" is one
    // line, "a\n\n" two ("a" and "") and "" none.
    static std::vector<std::string> SplitLines(std::string_view text);

    // Fields between single separators, empty ones kept: "a  b" split on ' ' is "a", "", "b";
    // "" gives one empty field.
    static std::vector<std::string> Split(std::string_view text, char separator);
    // Split on single blanks (' ').
    static std::vector<std::string> SplitBlanks(std::string_view text);

    // The text without leading and trailing white space as the class library counts it
    // (U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
    // U+202F, U+205F, U+3000).
    static std::string_view Trim(std::string_view text);

    // Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
    static void AppendUtf8(std::string& out, char32_t codePoint);
};

}  // namespace engine
