/*
 * Builds a polygon's mesh around the local origin, which is the pivot, by walking the rim in equal
 * angle steps and joining each point to the one before. Texture coordinates follow from each
 * vertex's offset in proportion to the rectangle. Setting a different sprite marks the graphic
 * dirty, so that it is built again.
 */
#include "ui/widgets/UICircleImage.h"

#include <cmath>
#include <numbers>

#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

void UICircleImage::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
    if (m_Sprite == sprite) return;
    m_Sprite = std::move(sprite);
    SetAllDirty();
}

std::shared_ptr<engine::Texture> UICircleImage::graphicTexture() const {
    return m_Sprite ? m_Sprite->texture : nullptr;
}

void UICircleImage::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    engine::RectTransform* rt = rectTransform();
    if (!rt) return;
    const float w = rt->rect().width, h = rt->rect().height;
    // The minus sign puts angle 0 on the left: pivot x 0.5 and width 100 give r = -50, so the
    // first rim point is at x = -50. With pivot x 0 the polygon shrinks to a point.
    const float r = -rt->pivot().x * w;
    // The sprite's rectangle in texture units, else the whole texture.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (m_Sprite && m_Sprite->texture && m_Sprite->texture->width > 0 && m_Sprite->texture->height > 0) {
        const float tw = static_cast<float>(m_Sprite->texture->width);
        const float th = static_cast<float>(m_Sprite->texture->height);
        u0 = m_Sprite->rect.x / tw;
        v0 = m_Sprite->rect.y / th;
        u1 = (m_Sprite->rect.x + m_Sprite->rect.width) / tw;
        v1 = (m_Sprite->rect.y + m_Sprite->rect.height) / th;
    }
    // Centre and span of the sprite in texture units. A sprite at x 64, 128 wide, in a texture 256
    // wide has u from 0.25 to 0.75, so cu = 0.5 and su = 0.5; a vertex at x = -50 in a width of
    // 100 then gets u = 0.25, the sprite's left edge.
    const float cu = (u0 + u1) / 2, cv = (v0 + v1) / 2, su = u1 - u0, sv = v1 - v0;
    // The mesh was cleared above, so a negative count draws nothing.
    if (segments < 0) return;
    const engine::Color32 colour = engine::Color32::From(color());
    auto vertex = [&](float x, float y) {
        engine::UIVertex v;
        v.position = {x, y, 0};
        v.color = colour;
        // A rectangle of no width or height maps everything onto the centre.
        v.uv0 = {cu + (w != 0 ? su * x / w : 0), cv + (h != 0 ? sv * y / h : 0)};
        return v;
    };
    double theta = InitAngle / 180.0 * std::numbers::pi;
    // Zero segments draw one quad of zero area at the pivot (the step is not used then).
    const double step = segments > 0 ? 2 * std::numbers::pi / segments : 0;
    float qx = 0, qy = 0;
    // The extra pass closes the rim: 6 segments step by 60 degrees, and the seventh point falls on
    // the first.
    for (std::int32_t i = 0; i <= segments; ++i) {
        const float px = static_cast<float>(r * std::cos(theta)), py = static_cast<float>(r * std::sin(theta));
        const engine::UIVertex quad[4] = {vertex(qx, qy), vertex(px, py), vertex(0, 0), vertex(0, 0)};
        vh.AddUIVertexQuad(quad);
        qx = px;
        qy = py;
        theta += step;
    }
}
