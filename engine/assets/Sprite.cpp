/*
 * Creates sprites over a checked rectangle of a texture and clones them; a sprite shares its
 * texture and never copies pixels.
 */
#include "engine/assets/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture>& texture, const Rect& rect, float pivotX,
                                       float pivotY, float pixelsPerUnit) {
    // A rectangle may touch the edge: on a texture 64 wide, x 32 with width 32 passes, x 33 gives
    // 65 and is refused.
    if (!texture || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > static_cast<float>(texture->width) ||
        rect.y + rect.height > static_cast<float>(texture->height))
        return nullptr;
    auto sprite = std::make_shared<Sprite>(texture->GetName());
    sprite->texture = texture;
    sprite->rect = rect;
    sprite->pivotX = pivotX;
    sprite->pivotY = pivotY;
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::shared_ptr<Asset> Sprite::CloneAsset() const {
    auto copy = std::make_shared<Sprite>(GetName());
    copy->texture = texture;
    copy->rect = rect;
    copy->pivotX = pivotX;
    copy->pivotY = pivotY;
    copy->pixelsPerUnit = pixelsPerUnit;
    return copy;
}

}  // namespace engine
