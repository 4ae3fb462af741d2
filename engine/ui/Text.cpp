#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Text::SetText(std::string text) {
    if (text == m_Text) return;
    m_Text = std::move(text);
    SetVerticesDirty();
}

void Text::SetFontSize(int size) {
    if (size == m_FontSize) return;
    m_FontSize = size;
    SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor anchor) {
    if (anchor == m_Alignment) return;
    m_Alignment = anchor;
    SetVerticesDirty();
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
    TextGenerationSettings s;
    s.fontSize = m_FontSize;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.fontStyle = fontStyle;
    s.textAnchor = m_Alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.generationExtents = extents;
    return s;
}

float Text::preferredWidth() const { return TextGenerator::GetPreferredWidth(m_Text, GetGenerationSettings({})); }

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    const float width = rt ? rt->rect().width : 0;
    return TextGenerator::GetPreferredHeight(m_Text, GetGenerationSettings({width, 0}));
}

}  // namespace engine
