#include "engine/assets/Sprite.h"

namespace engine {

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
