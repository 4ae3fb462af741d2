/*
 * Adds a black rim to the triangle stream that ModifyMesh reads from the mesh and hands back.
 * Outline relies on whole groups of six vertices in a fixed order, since the place in the group
 * alone decides which way a corner moves.
 */
#include "ui/widgets/UIShaderOutline.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

EUIGraphicLevel UIShaderOutline::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

void UIShaderOutline::MarkGraphic() const {
    if (engine::Graphic* g = GetComponent<engine::Graphic>()) g->SetVerticesDirty();
}

void UIShaderOutline::Outline(std::vector<engine::UIVertex>& verts, float o) {
    const std::size_t n = verts.size();
    verts.reserve(2 * n);
    // Corner offsets by the vertex's place in its quad's six.
    static constexpr float kDx[6] = {-1, 1, 1, 1, -1, -1};
    static constexpr float kDy[6] = {1, 1, -1, -1, -1, 1};
    // n was taken before the loop, so the copies appended behind it are not outlined in turn.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = i % 6;
        // Vertices 0 and 2 are opposite corners, so equal y means no height.
        if (k == 0 && i + 2 < n && verts[i].position.y == verts[i + 2].position.y) {
            i += 5;  // the loop's step makes it i + 6
            continue;
        }
        // Pushing may move the storage: copy the vertex first.
        const engine::UIVertex original = verts[i];
        verts.push_back(original);
        engine::UIVertex& v = verts[i];
        // With o 2 a top left corner at (10, 30) goes to (8, 32).
        v.position.x += kDx[k] * o;
        v.position.y += kDy[k] * o;
        v.color = {0, 0, 0, 255};
    }
}

void UIShaderOutline::ModifyMesh(engine::VertexHelper& vh) {
    if (!IsActiveAndEnabled() || !IsOn()) return;
    vh.GetUIVertexStream(m_Verts);
    Outline(m_Verts, static_cast<float>(OutlineXY));
    vh.AddUIVertexTriangleStream(m_Verts);
}
