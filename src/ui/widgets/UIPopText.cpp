/*
 * Draws one string with a font straight through a canvas renderer. Setters store values and raise
 * dirty flags; Update then does the work, geometry first, then material, then colour. Geometry
 * goes from the text generator through a vertex helper and a mesh that all instances share, so a
 * rebuild must fill them and hand the mesh to the renderer in one go, on one thread.
 */
#include "ui/widgets/UIPopText.h"

#include <cmath>

#include "engine/assets/AssetStore.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace {
engine::VertexHelper& SharedVertexHelper() {
    static engine::VertexHelper s_VertexHelper;
    return s_VertexHelper;
}
}  // namespace

const std::shared_ptr<engine::Mesh>& UIPopText::sharedMesh() {
    static std::shared_ptr<engine::Mesh> s_Mesh;
    if (!s_Mesh || !s_Mesh->IsAlive()) {
        // Hidden and never saved: not registered with the store, so nothing else finds it.
        s_Mesh = std::make_shared<engine::Mesh>("Shared UI Mesh");
    }
    return s_Mesh;
}

void UIPopText::SetText(std::string value) {
    if (value.empty()) {
        if (m_Text.empty()) return;
        m_Text.clear();
        m_VertsDirty = true;
        return;
    }
    if (value == m_Text) return;
    m_Text = std::move(value);
    m_VertsDirty = true;
}

// Both flags are needed: the glyph layout and the material with its texture come from the font.
void UIPopText::SetFont(std::shared_ptr<engine::Font> font) {
    if (m_font == font) return;
    m_font = std::move(font);
    m_VertsDirty = true;
    m_MaterialDirty = true;
}

void UIPopText::SetFontSize(int size) {
    if (size == m_fontsize) return;
    m_fontsize = size;
    m_VertsDirty = true;
}

void UIPopText::SetColor(const engine::Color& color) {
    // The alpha given here does not last, because Update overwrites it with Alpha: a colour with
    // alpha 0.5 while Alpha is 1 is sent as 1.
    m_Color = color;
    m_ColorDirty = true;
}

std::shared_ptr<engine::Material> UIPopText::defaultMaterial() const {
    static std::shared_ptr<engine::Material> s_DefaultUI;
    if (!s_DefaultUI || !s_DefaultUI->IsAlive()) s_DefaultUI = engine::Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

std::shared_ptr<engine::Material> UIPopText::material() const { return m_Material ? m_Material : defaultMaterial(); }

void UIPopText::SetMaterial(std::shared_ptr<engine::Material> material) {
    if (m_Material == material) return;
    m_Material = std::move(material);
    m_MaterialDirty = true;
}

std::shared_ptr<engine::Texture> UIPopText::mainTexture() const {
    if (!m_font) return nullptr;
    const auto mat = m_font->material();
    auto it = mat->textures.find("_MainTex");
    return it == mat->textures.end() ? nullptr : it->second;
}

engine::Canvas* UIPopText::canvas() const {
    for (engine::Transform* t = GetTransform(); t; t = t->parent())
        if (auto* c = t->GetGameObject()->GetComponent<engine::Canvas>()) return c;
    return nullptr;
}

float UIPopText::pixelsPerUnit() const {
    engine::Canvas* c = canvas();
    if (!c) return 1;
    if (!m_font || m_font->dynamic) return c->scaleFactor();
    // A font that is not dynamic is scaled from its own size: font size 32 shown at 16 gives 2,
    // and Populate then halves the vertex positions.
    if (m_fontsize > 0 && m_font->fontSize > 0)
        return static_cast<float>(m_font->fontSize) / static_cast<float>(m_fontsize);
    return 1;
}

int UIPopText::depth() const {
    engine::CanvasRenderer* cr = GetGameObject()->GetComponent<engine::CanvasRenderer>();
    return cr ? cr->absoluteDepth() : -1;
}

engine::RectTransform* UIPopText::rectTransform() const { return engine::RectTransform::Of(GetGameObject()); }

engine::CanvasRenderer* UIPopText::canvasRenderer() const { return engine::CanvasRenderer::Of(GetGameObject()); }

void UIPopText::OnEnable() {
    // OnDisable cleared the renderer, so mesh and material must be sent again.
    m_VertsDirty = true;
    m_MaterialDirty = true;
}

void UIPopText::OnDisable() {
    if (engine::CanvasRenderer* cr = GetGameObject()->GetComponent<engine::CanvasRenderer>()) cr->Clear();
}

void UIPopText::Update() {
    if (m_VertsDirty) {
        UpdateGeometry();
        m_VertsDirty = false;
    }
    if (m_MaterialDirty) {
        // The font's material takes the place of one set from outside. SetMaterial can raise
        // m_MaterialDirty again, so the flag is cleared last; clearing it first would cost another
        // pass in the next Update.
        SetMaterial(m_font ? m_font->material() : nullptr);
        if (engine::CanvasRenderer* cr = canvasRenderer()) cr->SetMaterial(material(), mainTexture());
        m_MaterialDirty = false;
    }
    // Alpha is polled before the colour is sent, so a change reaches the renderer in the same
    // Update without a mesh build.
    if (Alpha != m_Color.a) {
        m_Color.a = Alpha;
        m_ColorDirty = true;
    }
    if (m_ColorDirty) {
        if (engine::CanvasRenderer* cr = canvasRenderer()) cr->SetColor(m_Color);
        m_ColorDirty = false;
    }
}

void UIPopText::UpdateGeometry() {
    engine::VertexHelper& vh = SharedVertexHelper();
    engine::RectTransform* rt = rectTransform();
    // Populate uses the rectangle unchecked once there is a font, so this test must come first.
    // With no rectangle or a negative size, an empty mesh replaces the old text.
    if (rt && rt->rect().width >= 0 && rt->rect().height >= 0)
        Populate(vh);
    else
        vh.Clear();
    const std::shared_ptr<engine::Mesh>& mesh = sharedMesh();
    vh.FillMesh(*mesh);
    if (engine::CanvasRenderer* cr = canvasRenderer()) cr->SetMesh(*mesh);
    ++m_MeshBuilds;
}

void UIPopText::Populate(engine::VertexHelper& vh) {
    vh.Clear();
    if (!m_font) return;
    if (!m_TextCache) m_TextCache = std::make_unique<engine::TextGenerator>();
    engine::RectTransform* rt = rectTransform();
    const engine::Rect rect = rt->rect();
    const float ppu = pixelsPerUnit();
    engine::TextGenerationSettings s;
    s.font = m_font;
    // Vertex alpha stays 1 because the renderer's colour carries the transparency.
    s.color = {m_Color.r, m_Color.g, m_Color.b, 1};
    s.fontSize = m_font->dynamic ? m_font->fontSize : 0;
    s.lineSpacing = 0;
    s.richText = false;
    s.scaleFactor = ppu;
    s.fontStyle = engine::FontStyle::Normal;
    s.textAnchor = m_alignment;
    s.alignByGeometry = false;
    s.resizeTextForBestFit = false;
    s.resizeTextMinSize = m_font->dynamic ? 10 : 0;
    s.resizeTextMaxSize = m_font->dynamic ? 40 : 0;
    s.updateBounds = false;
    s.verticalOverflow = engine::VerticalWrapMode::Overflow;
    s.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    s.generationExtents = rect.size();
    s.pivot = rt->pivot();
    s.generateOutOfBounds = false;
    m_TextCache->Populate(m_Text, s);

    // The reference corner by the alignment, snapped on a pixel-perfect canvas.
    const int anchor = static_cast<int>(m_alignment);
    // Anchors count row by row, three to a row: 5 is column 2 of row 1, so pivotX is 1 and pivotY
    // 0.5. Middle values fall to xMin and yMax in the next line.
    const float pivotX = static_cast<float>(anchor % 3) / 2, pivotY = 1 - static_cast<float>(anchor / 3) / 2;
    const engine::Vector2 ref{pivotX == 1 ? rect.xMax() : rect.xMin(), pivotY == 0 ? rect.yMin() : rect.yMax()};
    engine::Vector2 r{0, 0};
    engine::Canvas* c = canvas();
    if (c && c->rootCanvas()->pixelPerfect) {
        const float scale = c->rootCanvas()->scaleFactor();
        // With scale 2, an x of 10.3 becomes 20.6, rounds to 21 and returns as 10.5, so r.x is
        // 0.2.
        if (scale > 0) r = engine::Vector2{std::round(ref.x * scale) / scale, std::round(ref.y * scale) / scale} - ref;
    }
    const float unitsPerPixel = ppu > 0 ? 1 / ppu : 1;
    const bool shift = !(r == engine::Vector2{0, 0});
    const auto& verts = m_TextCache->verts();
    engine::UIVertex quad[4];
    // Four vertices make a quad. Testing i + 3 avoids the unsigned wrap-around of size() - 3 on an
    // empty list and skips an incomplete last group: 10 vertices give two quads.
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            quad[k] = verts[i + k];
            quad[k].position *= unitsPerPixel;
            if (shift) {
                // Added after the scaling, since r is in the rectangle's units.
                quad[k].position.x += r.x;
                quad[k].position.y += r.y;
            }
        }
        vh.AddUIVertexQuad(quad);
    }
}
