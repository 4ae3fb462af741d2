#pragma once
// A graphic that shows a whole texture (a loaded one or a render texture), or the part of it that
// its normalised uv rectangle names.

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    RawImage() = default;

    // The texture shown, of either kind; null for none.
    std::shared_ptr<Asset> texture() const;
    std::shared_ptr<Texture> texture2D() const { return m_Texture; }
    std::shared_ptr<RenderTexture> renderTexture() const { return m_RenderTexture; }
    // Setting one kind clears the other; null clears the texture.
    void SetTexture(std::shared_ptr<Texture> texture);
    void SetTexture(std::shared_ptr<RenderTexture> texture);
    void ClearTexture();
    // Pixel size of the texture shown, (0, 0) without one.
    Vector2 textureSize() const;

    Rect uvRect() const { return m_UvRect; }
    void SetUvRect(const Rect& r);

    // Anchors collapsed to anchorMin and the texture's size times the uv rectangle's; nothing
    // without a texture.
    void SetNativeSize() override;

private:
    std::shared_ptr<Texture> m_Texture;
    std::shared_ptr<RenderTexture> m_RenderTexture;
    Rect m_UvRect{0, 0, 1, 1};
};

}  // namespace engine
