#pragma once
// A rectangle of a texture with a pivot, as UI images show it.

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"

namespace engine {

class Sprite final : public Asset {
public:
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    explicit Sprite(std::string name = {}) : Asset(std::move(name)) {}

    // A sprite over `rect` of the texture (pixels, from the lower-left corner) with the pivot in
    // the rectangle's normalised units; null without a texture or with a rectangle that is empty
    // or reaches past the texture. Named after the texture.
    static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture>& texture, const Rect& rect, float pivotX,
                                          float pivotY, float pixelsPerUnit = 100.0f);

    std::shared_ptr<Texture> texture;
    Rect rect;
    float pivotX = 0.5f, pivotY = 0.5f;
    float pixelsPerUnit = 100.0f;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

}  // namespace engine
