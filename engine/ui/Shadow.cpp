#include "engine/ui/Shadow.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Outline.h"

namespace engine {

Graphic* Shadow::graphic() const { return GetComponent<Graphic>(); }

void Shadow::MarkGraphic() const {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::SetEffectColor(const Color& c) {
    if (m_EffectColor == c) return;
    m_EffectColor = c;
    MarkGraphic();
}

void Shadow::SetEffectDistance(const Vector2& d) {
    if (m_EffectDistance == d) return;
    m_EffectDistance = d;
    MarkGraphic();
}

void Shadow::OnEnable() { MarkGraphic(); }
void Shadow::OnDisable() { MarkGraphic(); }

std::vector<UIVertex>& Shadow::Scratch() {
    static std::vector<UIVertex> s_verts;
    return s_verts;
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, std::size_t start, std::size_t end, float x, float y) const {
    verts.reserve(verts.size() + (end - start));
    const Color32 tint = Color32::From(m_EffectColor);
    for (std::size_t i = start; i < end; ++i) {
        UIVertex v = verts[i];
        verts.push_back(v);
        v.position.x += x;
        v.position.y += y;
        Color32 c = tint;
        if (useGraphicAlpha) c.a = static_cast<std::uint8_t>(c.a * verts[i].color.a / 255);
        v.color = c;
        verts[i] = v;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    std::vector<UIVertex>& verts = Scratch();
    vh.GetUIVertexStream(verts);
    ApplyShadow(verts, 0, verts.size(), m_EffectDistance.x, m_EffectDistance.y);
    vh.AddUIVertexTriangleStream(verts);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    std::vector<UIVertex>& verts = Scratch();
    vh.GetUIVertexStream(verts);
    const float x = effectDistance().x, y = effectDistance().y;
    const float offsets[4][2] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
    // Each pass copies the vertices the last one appended, so the originals end up last.
    std::size_t start = 0;
    for (const auto& o : offsets) {
        const std::size_t end = verts.size();
        ApplyShadow(verts, start, end, o[0], o[1]);
        start = end;
    }
    vh.AddUIVertexTriangleStream(verts);
}

}  // namespace engine
