#pragma once
// Lays text out into lines and glyph quads with a fixed glyph metric, so that measuring is exact
// and the same on every machine (no font file is read; a font only stands in its own size for a
// font size of 0):
//
//   - advance: 1 em (the glyph's size) for wide characters (Hangul Jamo U+1100..U+115F,
//     U+2E80..U+A4CF, Hangul syllables U+AC00..U+D7A3, U+F900..U+FAFF, U+FE30..U+FE4F,
//     full-width forms U+FF00..U+FF60 and U+FFE0..U+FFE6, U+1F300..U+1FAFF, U+20000..U+3FFFD),
//     half an em for every other character; line breaks and other control characters take none;
//   - a glyph's box is its advance wide and its size tall, standing on the bottom of its line;
//   - a line is as tall as its tallest glyph (the font size for a line without glyphs); each line
//     starts lineSpacing × the height of the line above below that line's top, so n lines of one
//     size are (1 + (n - 1) × lineSpacing) em tall;
//   - with rich text on, the tags <b> <i> <color=…> <size=…> <material=…> and their closing
//     forms take no room: <color=#RRGGBB>, <color=#RRGGBBAA> or a colour name colours the glyphs
//     up to its </color> (the settings' colour otherwise), <size=N> sets the size of the glyphs up
//     to its </size>; <b>, <i> and <material> change nothing here. A picture tag <quad … size=S …>
//     is one glyph S wide and S tall (the current size without a size);
//   - wrapping (horizontal Wrap with a width above 0): greedy, breaking after spaces and around
//     wide characters, and inside a word only when the word alone is wider than the line; the
//     spaces at which a line wraps count for no width;
//   - vertical Truncate with a height: only the lines that fit whole are placed (a height of 0
//     places none); Overflow places them all;
//   - best fit: the largest size from the maximum down to the minimum at which every line is
//     placed (and, without wrapping, no line is wider than the extents); the minimum when none.
//
// A bitmap (not dynamic) font's glyphs have its own size, and its quads are laid out in pixels
// (the extents times the scale factor) and not scaled again.
//
// Glyph quads: four vertices per glyph, top left, top right, bottom right, bottom left, in the
// glyph's colour, placed in the rectangle of the extents around the pivot (x to the right, y up)
// by the anchor, and scaled by the scale factor. Spaces (U+0020, tab, U+00A0, U+3000) and line
// breaks give none; zero-width characters (U+200B..U+200D, U+2060, U+FEFF) give a quad whose four
// corners are one point. Each character's texture coordinates are a cell of a 64 × 64 grid.
//
// Indices into the text are given in UTF-16 units (as the engine's strings count) and, for C++
// callers, in UTF-8 bytes; the visible character count counts code points without tags.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Font;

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
    std::shared_ptr<Font> font;
    Color color = Color::White();
    int fontSize = 14;
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool updateBounds = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents;
    Vector2 pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;
};

class TextGenerator {
public:
    struct Line {
        int startCharIdx = 0;  // UTF-16 units
        int startByte = 0;     // UTF-8 bytes
        float width = 0;
        float height = 0;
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
    // Code points of the placed lines that are not part of a tag (a picture counts one).
    int visibleCharacterCount() const { return m_VisibleChars; }
    // Characters of the whole text, tags included (UTF-16 units).
    int characterCount() const { return m_TotalUnits; }
    // Width of the widest placed line and height of the placed lines.
    Vector2 size() const { return m_Size; }
    // The glyph quads of the placed lines, four vertices each.
    const std::vector<UIVertex>& verts() const { return m_Verts; }
    int vertexCount() const { return static_cast<int>(m_Verts.size()); }
    // The size the text was laid out at (best fit's choice, else the settings' size).
    int fontSizeUsedForBestFit() const { return m_SizeUsed; }

    // Widest line without wrapping (explicit line breaks only); all lines.
    static float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    // Height of all lines wrapped at the settings' width (when wrapping), none truncated.
    static float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

    // Advance of one character at that font size.
    static float Advance(char32_t c, int fontSize);
    static bool IsWide(char32_t c);

private:
    // Lays out at one size; answers whether every line was placed and none is wider than the
    // extents where lines do not wrap.
    bool Layout(std::string_view text, const TextGenerationSettings& settings, int size);

    std::vector<Line> m_Lines;
    std::vector<UIVertex> m_Verts;
    int m_VisibleUnits = 0;
    int m_VisibleBytes = 0;
    int m_VisibleChars = 0;
    int m_TotalUnits = 0;
    int m_SizeUsed = 0;
    Vector2 m_Size;
};

}  // namespace engine
