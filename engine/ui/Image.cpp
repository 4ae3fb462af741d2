/*
 * Holds the sprite and fill amount of an image and derives its natural size for layout. The
 * setters mark the graphic for rebuild only on a real change, while type is a plain field whose
 * changes LayoutInputsChanged picks up by comparing with the values it last saw.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (m_Sprite == sprite) return;
    m_Sprite = std::move(sprite);
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == m_FillAmount) return;
    m_FillAmount = amount;
    SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
    const float spritePpu = m_Sprite && m_Sprite->pixelsPerUnit > 0 ? m_Sprite->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit : 100.0f;
    // Sprite pixels divided by this give UI units: at 50 pixels per unit on a canvas with
    // reference 100 the ratio is 0.5, so a 200 pixel sprite is 400 units wide.
    return spritePpu / reference;
}

void Image::SetNativeSize() {
    if (!m_Sprite) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const float ppu = pixelsPerUnit();
    // The anchors must meet first, because sizeDelta is the rectangle's size only when they
    // coincide.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({m_Sprite->rect.width / ppu, m_Sprite->rect.height / ppu});
    SetAllDirty();
}

bool Image::LayoutInputsChanged() {
    const Sprite* s = m_Sprite.get();
    // The sprite's rectangle and pixels per unit are compared as well as its pointer, so edits to
    // the same sprite are noticed.
    return m_Watch.Changed(type, s, s ? s->rect : Sprite::Rect{}, s ? s->pixelsPerUnit : 0.0f);
}

float Image::preferredWidth() const {
    if (!m_Sprite || type == Type::Sliced || type == Type::Tiled) return 0;
    return m_Sprite->rect.width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    if (!m_Sprite || type == Type::Sliced || type == Type::Tiled) return 0;
    return m_Sprite->rect.height / pixelsPerUnit();
}

}  // namespace engine
