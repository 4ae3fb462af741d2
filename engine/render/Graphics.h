#pragma once
// Full-screen copies between render textures. Nothing is drawn: a copy takes the source's colour
// pixels into the destination (nearest pixel when the sizes differ; a null destination is the
// screen, which keeps no pixels), and every copy is recorded with the material it went through,
// so the caller can see what a real engine would have drawn.

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/assets/Material.h"
#include "engine/render/RenderTexture.h"

namespace engine {

struct BlitRecord {
    std::weak_ptr<RenderTexture> source;
    std::weak_ptr<RenderTexture> dest;  // expired or null for the screen
    bool toScreen = false;
    std::weak_ptr<Material> material;  // null for a plain copy
    bool throughMaterial = false;
};

class Graphics {
public:
    // Copies source into dest (null: the screen), through material when given.
    static void Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& dest,
                     const std::shared_ptr<Material>& material = nullptr);

    // Copies made since the start (or the last ClearBlits), and the latest ones (at most 32).
    static std::int64_t blitCount();
    static const std::deque<BlitRecord>& recentBlits();
    static void ClearBlits();
};

}  // namespace engine
