#pragma once
// Lays text out into lines with a fixed glyph metric, so that measuring is exact and the same on
// every machine (no font file is read):
//
//   - advance: 1 em (the font size) for wide characters (Hangul Jamo U+1100..U+115F,
//     U+2E80..U+A4CF, Hangul syllables U+AC00..U+D7A3, U+F900..U+FAFF, U+FE30..U+FE4F,
//     full-width forms U+FF00..U+FF60 and U+FFE0..U+FFE6, U+1F300..U+1FAFF, U+20000..U+3FFFD),
//     half an em for every other character; line breaks and other control characters take none;
//   - line height: 1 em; lines follow each other at lineSpacing em, so n lines are
//     (1 + (n - 1) × lineSpacing) em tall;
//   - with rich text on, the tags <b> <i> <color=…> <size=…> <material=…> <quad …> and their
//     closing forms take no room (sizes in tags are not applied);
//   - wrapping (horizontal Wrap with a width above 0): greedy, breaking after spaces and around
//     wide characters, and inside a word only when the word alone is wider than the line; the
//     spaces at which a line wraps count for no width;
//   - vertical Truncate with a height: only the lines that fit whole are placed (a height of 0
//     places none); Overflow places them all.
//
// Indices into the text are given in UTF-16 units (as the engine's strings count) and, for C++
// callers, in UTF-8 bytes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Vector2.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextGenerationSettings {
    int fontSize = 14;
    float lineSpacing = 1;
    bool richText = true;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents;
    float scaleFactor = 1;
};

class TextGenerator {
public:
    struct Line {
        int startCharIdx = 0;  // UTF-16 units
        int startByte = 0;     // UTF-8 bytes
        float width = 0;
        float topY = 0;  // distance from the top of the text to the line's top
    };

    // Lays the text out; false only for a font size below 1 (nothing is placed).
    bool Populate(std::string_view text, const TextGenerationSettings& settings);

    // Of the last Populate: the lines placed.
    const std::vector<Line>& lines() const { return m_Lines; }
    int lineCount() const { return static_cast<int>(m_Lines.size()); }
    // The text covered by the placed lines, from its start: UTF-16 units, UTF-8 bytes.
    int characterCountVisible() const { return m_VisibleUnits; }
    int visibleByteCount() const { return m_VisibleBytes; }
    // Characters of the whole text, tags included (UTF-16 units).
    int characterCount() const { return m_TotalUnits; }
    // Width of the widest placed line and height of the placed lines.
    Vector2 size() const { return m_Size; }

    // Widest line without wrapping (explicit line breaks only); all lines.
    static float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    // Height of all lines wrapped at the settings' width (when wrapping), none truncated.
    static float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

    // Advance of one character at that font size.
    static float Advance(char32_t c, int fontSize);
    static bool IsWide(char32_t c);

private:
    std::vector<Line> m_Lines;
    int m_VisibleUnits = 0;
    int m_VisibleBytes = 0;
    int m_TotalUnits = 0;
    Vector2 m_Size;
};

}  // namespace engine
