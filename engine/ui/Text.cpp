#include "engine/ui/Text.h"

#include "engine/assets/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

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

float Text::pixelsPerUnit() const {
    if (font && !font->dynamic) {
        if (m_FontSize <= 0 || font->fontSize <= 0) return 1;
        return static_cast<float>(font->fontSize) / static_cast<float>(m_FontSize);
    }
    const Canvas* c = canvas();
    if (!c) return 1;
    const float s = c->rootCanvas()->scaleFactor();
    return s > 0 ? s : 1;
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
    TextGenerationSettings s;
    s.font = font;
    s.color = color();
    s.fontSize = m_FontSize;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.scaleFactor = pixelsPerUnit();
    s.fontStyle = fontStyle;
    s.textAnchor = m_Alignment;
    s.alignByGeometry = alignByGeometry;
    s.resizeTextForBestFit = resizeTextForBestFit;
    s.resizeTextMinSize = resizeTextMinSize;
    s.resizeTextMaxSize = resizeTextMaxSize;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.generationExtents = extents;
    if (RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
    return s;
}

std::shared_ptr<Texture> Text::graphicTexture() const {
    if (!font) return nullptr;
    const auto mat = font->material();
    auto it = mat->textures.find("_MainTex");
    return it == mat->textures.end() ? nullptr : it->second;
}

Vector2 Text::RectSize() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect().size() : Vector2{0, 0};
}

Vector2 Text::RoundingOffset(const std::vector<UIVertex>& verts, float unitsPerPixel) const {
    if (verts.empty()) return {0, 0};
    const Vector2 p{verts[0].position.x * unitsPerPixel, verts[0].position.y * unitsPerPixel};
    return PixelAdjustPoint(p) - p;
}

void Text::AddQuads(const std::vector<UIVertex>& verts, float unitsPerPixel, const Vector2& offset, VertexHelper& vh) {
    const bool shift = !(offset == Vector2{0, 0});
    UIVertex quad[4];
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            quad[k] = verts[i + k];
            quad[k].position *= unitsPerPixel;
            if (shift) {
                quad[k].position.x += offset.x;
                quad[k].position.y += offset.y;
            }
        }
        vh.AddUIVertexQuad(quad);
    }
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    SuppressFontRebuilt(true);
    m_Generator.Populate(m_Text, GetGenerationSettings(RectSize()));
    vh.Clear();
    const float unitsPerPixel = 1 / pixelsPerUnit();
    AddQuads(m_Generator.verts(), unitsPerPixel, RoundingOffset(m_Generator.verts(), unitsPerPixel), vh);
    SuppressFontRebuilt(false);
}

void Text::FontTextureChanged() {
    if (m_DisableFontTextureRebuiltCallback) return;
    if (!IsActiveAndEnabled()) return;
    SetAllDirty();
}

void Text::RebuildForFont(const Font* f) {
    if (!f) return;
    for (Graphic* g : Graphic::allGraphics())
        if (auto* t = dynamic_cast<Text*>(g); t && t->font.get() == f) t->FontTextureChanged();
}

void Text::SetAllTextsVerticesDirty() {
    for (Graphic* g : Graphic::allGraphics())
        if (auto* t = dynamic_cast<Text*>(g)) t->SetVerticesDirty();
}

float Text::preferredWidth() const { return TextGenerator::GetPreferredWidth(m_Text, GetGenerationSettings({})); }

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    const float width = rt ? rt->rect().width : 0;
    return TextGenerator::GetPreferredHeight(m_Text, GetGenerationSettings({width, 0}));
}

}  // namespace engine
