/*
 * Recolours a graphic's finished mesh. ModifyMesh reads the mesh out as a triangle stream,
 * Gradient overwrites the vertex colours in place and the stream goes back; MarkGraphic asks for a
 * rebuild on enabling and disabling, so the effect comes and goes with the component.
 */
#include "ui/widgets/UIShaderGradient.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

EUIGraphicLevel UIShaderGradient::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

namespace {
// Channel by channel, truncated as an 8-bit colour blend is.
engine::Color32 Lerp(engine::Color32 a, engine::Color32 b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        // The difference is taken as int, so falling channels work too: 200 to 100 at t 0.25 gives
        // 175.
        return static_cast<std::uint8_t>(static_cast<float>(x) + static_cast<float>(y - x) * t);
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}
}  // namespace

void UIShaderGradient::MarkGraphic() const {
    if (engine::Graphic* g = GetComponent<engine::Graphic>()) g->SetVerticesDirty();
}

void UIShaderGradient::Gradient(std::vector<engine::UIVertex>& verts, engine::Color32 bottom, engine::Color32 top) {
    if (verts.empty()) return;
    float minY = verts[0].position.y, maxY = minY;
    for (const engine::UIVertex& v : verts) {
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    const float span = maxY - minY;
    for (engine::UIVertex& v : verts) {
        const float t = span > 0 ? std::clamp((v.position.y - minY) / span, 0.0f, 1.0f) : 0.0f;
        // The vertex's former colour is replaced, alpha included, not multiplied.
        v.color = Lerp(bottom, top, t);
    }
}

void UIShaderGradient::ModifyMesh(engine::VertexHelper& vh) {
    if (!IsActiveAndEnabled() || !IsOn()) return;
    vh.GetUIVertexStream(m_Verts);
    Gradient(m_Verts, bottomColor, topColor);
    vh.AddUIVertexTriangleStream(m_Verts);
}
