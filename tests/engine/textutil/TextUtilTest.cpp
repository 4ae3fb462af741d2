#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/TextUtil.h"

namespace {

using engine::TextUtil;
using Lines = std::vector<std::string>;

std::string Decode(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> raw;
    for (int b : bytes) raw.push_back(static_cast<std::uint8_t>(b));
    return TextUtil::DecodeText(raw);
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TextUtilDecode, ByteOrderMarksPickTheEncodingAndAreDropped) {
    // "Aé" in every encoding a stream reader recognises by its mark.
    EXPECT_EQ(Decode({0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9}), "A\xC3\xA9");
    EXPECT_EQ(Decode({0xFF, 0xFE, 'A', 0, 0xE9, 0}), "A\xC3\xA9");
    EXPECT_EQ(Decode({0xFE, 0xFF, 0, 'A', 0, 0xE9}), "A\xC3\xA9");
    EXPECT_EQ(Decode({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0xE9, 0, 0, 0}), "A\xC3\xA9");
    EXPECT_EQ(Decode({0, 0, 0xFE, 0xFF, 0, 0, 0, 'A', 0, 0, 0, 0xE9}), "A\xC3\xA9");
    // Without a mark the bytes are UTF-8, kept as they are.
    EXPECT_EQ(Decode({'<', 'a', '/', '>'}), "<a/>");
    EXPECT_EQ(Decode({}), "");
    // Only a leading mark is one; a later U+FEFF is text.
    EXPECT_EQ(Decode({'a', 0xEF, 0xBB, 0xBF}), "a\xEF\xBB\xBF");
    EXPECT_EQ(Decode({0xEF, 0xBB, 0xBF}), "");
}

TEST(TextUtilDecode, Utf16SurrogatesAndTruncation) {
    // U+1F600 as a surrogate pair, then an unpaired high surrogate, then a lone low one.
    EXPECT_EQ(Decode({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Decode({0xFF, 0xFE, 0x3D, 0xD8, 'x', 0}), kReplacement + "x");
    EXPECT_EQ(Decode({0xFF, 0xFE, 0x00, 0xDE}), kReplacement);
    // An odd last byte is one replacement character.
    EXPECT_EQ(Decode({0xFF, 0xFE, 'a', 0, 'b'}), "a" + kReplacement);
}

TEST(TextUtilDecode, IllFormedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::vector<int> bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{0x80}, kReplacement},                                            // stray continuation byte
        {{0xC0, 0xAF}, kReplacement + kReplacement},                       // overlong "/"
        {{0xE0, 0x80, 0xAF}, kReplacement + kReplacement + kReplacement},  // overlong, second byte out of range
        {{0xED, 0xA0, 0x80}, kReplacement + kReplacement + kReplacement},  // encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, kReplacement + kReplacement + kReplacement + kReplacement},  // past U+10FFFF
        {{0xE2, 0x82}, kReplacement},                    // truncated at the end: one character
        {{0xE2, 0x82, 'x'}, kReplacement + "x"},         // truncated before ASCII
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},  // well-formed four-byte form
        {{0xFF}, kReplacement},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> raw(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(TextUtil::DecodeText(raw), c.expected)
            << "case of " << c.bytes.size() << " bytes, first " << c.bytes[0];
    }
}

TEST(TextUtilLines, SplitAtLfCrAndCrLf) {
    EXPECT_EQ(TextUtil::SplitLines(""), Lines{});
    EXPECT_EQ(TextUtil::SplitLines("a"), Lines{"a"});
    EXPECT_EQ(TextUtil::SplitLines("a\n"), Lines{"a"});
    EXPECT_EQ(TextUtil::SplitLines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(TextUtil::SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    // CR LF is one terminator, LF CR two.
    EXPECT_EQ(TextUtil::SplitLines("a\n\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(TextUtil::SplitLines("\r\n"), Lines{""});
    EXPECT_EQ(TextUtil::SplitLines("\r\r\n"), (Lines{"", ""}));
    EXPECT_EQ(TextUtil::SplitLines("x\r"), Lines{"x"});
}

TEST(TextUtilSplit, SingleSeparatorsKeepEmptyFields) {
    EXPECT_EQ(TextUtil::SplitBlanks(""), Lines{""});
    EXPECT_EQ(TextUtil::SplitBlanks("a b"), (Lines{"a", "b"}));
    EXPECT_EQ(TextUtil::SplitBlanks("a  b"), (Lines{"a", "", "b"}));
    EXPECT_EQ(TextUtil::SplitBlanks(" a "), (Lines{"", "a", ""}));
    // Only the blank separates; a tab stays inside its field.
    EXPECT_EQ(TextUtil::SplitBlanks("a\tb c"), (Lines{"a\tb", "c"}));
    EXPECT_EQ(TextUtil::Split("1,,2,", ','), (Lines{"1", "", "2", ""}));
}

TEST(TextUtilTrim, ClassLibraryWhiteSpace) {
    EXPECT_EQ(TextUtil::Trim(" \t\r\n a b \v\f"), "a b");
    EXPECT_EQ(TextUtil::Trim("\xC2\xA0x\xE3\x80\x80"), "x");      // no-break space, ideographic space
    EXPECT_EQ(TextUtil::Trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
    EXPECT_EQ(TextUtil::Trim("   "), "");
    EXPECT_EQ(TextUtil::Trim(""), "");
    EXPECT_EQ(TextUtil::Trim("\xC3\xA9 "), "\xC3\xA9");
    // A broken sequence at either end is kept, not trimmed through.
    EXPECT_EQ(TextUtil::Trim("\x80 x \xC3"), "\x80 x \xC3");
}

TEST(TextUtilBom, StripOnlyALeadingUtf8Mark) {
    EXPECT_EQ(TextUtil::StripUtf8Bom("\xEF\xBB\xBFx"), "x");
    EXPECT_EQ(TextUtil::StripUtf8Bom("x\xEF\xBB\xBF"), "x\xEF\xBB\xBF");
    EXPECT_EQ(TextUtil::StripUtf8Bom("\xEF\xBB"), "\xEF\xBB");
}

TEST(TextUtilUtf16, UnitsOfUtf8WithOneReplacementPerBadByte) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"ascii", "ab", u"ab"},
        {"two and three bytes", "\xC5\x81\xE5\x90\x8D", u"\u0141\u540D"},
        {"beyond U+FFFF as a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"overlong form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated before a letter", "\xE2\x82" "A", u"\uFFFD\uFFFDA"},
        {"stray continuation", "\x80z", u"\uFFFDz"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextUtil::Utf16Units(c.in), c.out) << c.name;
}

}  // namespace
