#pragma once
// An image drawn as a filled regular polygon (a disc for many segments) around its rectangle's
// pivot, the rim at pivot.x × width from it and turned by 180°: `segments` + 1 fan triangles
// from InitAngle, each a quad of the rim points and the pivot (the first of zero area), textured
// over the sprite's rectangle, or the whole texture without a sprite. It is a graphic of its own
// (not an image), and a UI node takes it as its image when the node has no plain image.

#include <cstdint>
#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

class UICircleImage : public engine::Graphic {
public:
    static constexpr const char* TypeName = "UICircleImage";
    UICircleImage() = default;

    std::int32_t segments = 6;
    std::int32_t InitAngle = 0;
    const std::shared_ptr<engine::Sprite>& sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite);
    std::shared_ptr<engine::Texture> graphicTexture() const override;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    std::shared_ptr<engine::Sprite> m_Sprite;
};
