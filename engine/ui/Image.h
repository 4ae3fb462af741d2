#pragma once
// A graphic that shows a sprite: simple, sliced, tiled or filled (fill method, amount, origin and
// direction are kept for the caller; nothing is drawn). Its natural size is the sprite's rectangle
// in pixels scaled by the canvas's reference pixels per unit over the sprite's pixels per unit.

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/FieldWatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Image() = default;

    const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    // The sprite's texture, or null.
    std::shared_ptr<Texture> mainTexture() const { return m_Sprite ? m_Sprite->texture : nullptr; }

    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1
    bool fillClockwise = true;
    int fillOrigin = 0;
    float alphaHitTestMinimumThreshold = 0;

    // Sprite pixels per UI unit.
    float pixelsPerUnit() const;
    // Anchors collapsed to anchorMin and the size of the sprite; nothing without a sprite.
    void SetNativeSize() override;

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    bool LayoutInputsChanged() override;

private:
    FieldWatch<Type, const Sprite*, Sprite::Rect, float> m_Watch;
    std::shared_ptr<Sprite> m_Sprite;
    float m_FillAmount = 1;
};

}  // namespace engine
