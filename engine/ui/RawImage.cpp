/*
 * Holds the picture as two pointers, one per texture kind; each setter drops the other kind, so at
 * most one is set. Changes go through setters that mark the graphic dirty, and native sizing reads
 * the same pair.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

std::shared_ptr<Asset> RawImage::texture() const {
    if (m_Texture) return m_Texture;
    return m_RenderTexture;
}

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    // Null passed while a render texture is shown does not stop here, so it clears that one.
    if (m_Texture == texture && !m_RenderTexture) return;
    m_Texture = std::move(texture);
    m_RenderTexture.reset();
    SetAllDirty();
}

void RawImage::SetTexture(std::shared_ptr<RenderTexture> texture) {
    if (m_RenderTexture == texture && !m_Texture) return;
    m_RenderTexture = std::move(texture);
    m_Texture.reset();
    SetAllDirty();
}

void RawImage::ClearTexture() {
    if (!m_Texture && !m_RenderTexture) return;
    m_Texture.reset();
    m_RenderTexture.reset();
    SetAllDirty();
}

Vector2 RawImage::textureSize() const {
    if (m_Texture) return {static_cast<float>(m_Texture->width), static_cast<float>(m_Texture->height)};
    if (m_RenderTexture)
        return {static_cast<float>(m_RenderTexture->width()), static_cast<float>(m_RenderTexture->height())};
    return {};
}

void RawImage::SetUvRect(const Rect& r) {
    if (m_UvRect == r) return;
    m_UvRect = r;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    if (!texture()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vector2 size = textureSize();
    // With the anchors collapsed, sizeDelta is the whole size: 256 by 128 pixels under a uv
    // rectangle 0.5 wide and 1 high give 128 by 128.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({std::round(size.x * m_UvRect.width), std::round(size.y * m_UvRect.height)});
    SetAllDirty();
}

}  // namespace engine
