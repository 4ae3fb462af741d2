#pragma once
// A graphic that shows a text in a font at a size, aligned in its rectangle, wrapped or not, and
// laid out with TextGenerator's fixed glyph metric (see there): its mesh is the generator's
// glyph quads for its rectangle, scaled from the generator's pixels back to canvas units and, on
// a pixel-perfect canvas, moved so that the first glyph sits on a whole pixel.
//
// A text with a font is rebuilt when that font's atlas is rebuilt (RebuildForFont); while a text
// generates its own glyphs it ignores the notice (a generation may grow the atlas itself).

#include <memory>
#include <string>

#include "engine/assets/Font.h"
#include "engine/ui/FieldWatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Text : public Graphic, public ILayoutElement {
public:
    Text() = default;

    const std::string& text() const { return m_Text; }
    // Marks the graphic for rebuild only when the text changes. Text widgets with rules of
    // their own for a new text override it.
    virtual void SetText(std::string text);

    std::shared_ptr<Font> font;
    int fontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor anchor);
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Best fit: the generator picks the size between the limits (see TextGenerator).
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The settings this text lays itself out with, for a rectangle of that size.
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
    // Generator pixels per canvas unit: 1 without a canvas; the canvas's scale for no font or a
    // dynamic one; a bitmap font's own size over this text's size.
    float pixelsPerUnit() const;
    // The generator of the last mesh build.
    const TextGenerator& cachedTextGenerator() const { return m_Generator; }
    std::shared_ptr<Texture> graphicTexture() const override;

    // The font's atlas changed: lay out again (ignored while this text generates).
    void FontTextureChanged();
    // Every enabled text of that font lays itself out again.
    static void RebuildForFont(const Font* font);
    // Every enabled text on an active object is marked for a mesh rebuild (its mesh effects may
    // have been switched).
    static void SetAllTextsVerticesDirty();

    float minWidth() const override { return 0; }
    // The widest line without wrapping.
    float preferredWidth() const override;
    float minHeight() const override { return 0; }
    // The height of the text wrapped at the rectangle's current width.
    float preferredHeight() const override;
    bool LayoutInputsChanged() override {
        return m_Watch.Changed(m_Text, m_FontSize, m_Alignment, fontStyle, lineSpacing, supportRichText,
                               horizontalOverflow, verticalOverflow);
    }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    // Stores a text without marking anything.
    void StoreText(std::string text) { m_Text = std::move(text); }
    // The rectangle's size (0, 0 without one).
    Vector2 RectSize() const;
    // The offset that moves the first vertex onto the pixel grid: PixelAdjustPoint of its
    // position in canvas units minus that position; (0, 0) without vertices.
    Vector2 RoundingOffset(const std::vector<UIVertex>& verts, float unitsPerPixel) const;
    // The quads from generator pixels to canvas units (plus the offset when it is not zero).
    static void AddQuads(const std::vector<UIVertex>& verts, float unitsPerPixel, const Vector2& offset,
                         VertexHelper& vh);
    void SuppressFontRebuilt(bool on) { m_DisableFontTextureRebuiltCallback = on; }
    bool fontRebuiltSuppressed() const { return m_DisableFontTextureRebuiltCallback; }
    TextGenerator& generator() { return m_Generator; }

private:
    FieldWatch<std::string, int, TextAnchor, FontStyle, float, bool, HorizontalWrapMode, VerticalWrapMode> m_Watch;
    std::string m_Text;
    int m_FontSize = 14;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    TextGenerator m_Generator;
    bool m_DisableFontTextureRebuiltCallback = false;
};

}  // namespace engine
