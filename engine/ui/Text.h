#pragma once
// A graphic that shows a text in a font at a size, aligned in its rectangle, wrapped or not, and
// measured with TextGenerator's fixed glyph metric (see there).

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
    // Marks the graphic for rebuild only when the text changes.
    void SetText(std::string text);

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
    // Kept for the caller; the size is not fitted.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The settings this text lays itself out with, for a rectangle of that size.
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;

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

private:
    FieldWatch<std::string, int, TextAnchor, FontStyle, float, bool, HorizontalWrapMode, VerticalWrapMode> m_Watch;
    std::string m_Text;
    int m_FontSize = 14;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
};

}  // namespace engine
