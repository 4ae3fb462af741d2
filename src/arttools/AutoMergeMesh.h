#pragma once
// The texture-atlas builder: packs the main textures of the mesh renderers under a few object
// trees into one square atlas and makes copies of their meshes whose first texture coordinates
// point into it. Nothing happens on its own; CombineTexture is the artists' button. The copies and
// the atlas stay in memory (CombinedMeshes, Atlas); nothing is written to disk.
//
// CombineTexture, in order:
//  1. Every mesh renderer under each config's PackObject (active ones) joins the group of its
//     shared material's main texture; the group's scale is the config's Scale (the last config
//     naming a texture wins) and its mesh list gets the object's shared mesh. A renderer without
//     a mesh filter or mesh writes "Combine Object Error! Have renderer but no Mesh! " and its
//     object's name to the engine console and is skipped; a renderer without a material or a
//     material without a main texture has nothing to pack and is skipped.
//  2. Groups are sorted by scaled area, largest first: scale² × width × height, truncated to an
//     integer (ties keep their order).
//  3. A group's size is (truncated width × scale, truncated height × scale); groups with a size
//     of 0 in either direction are left out.
//  4. PackRect places the sizes in a square; on failure nothing more happens.
//  5. Each group's meshes are copied with u' = r.x / S + u × r.w / S, v' = r.y / S + v × r.h / S
//     for its rectangle r in the square of side S; the other channels and sub-meshes as they are.
//  6. The atlas, S × S RGBA32 and transparent elsewhere, gets each group's texture resampled
//     bilinearly (at pixel centres) to its size at (r.x, r.y), read from the texture's own
//     pixels (a headless render target would hold only its clear colour).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"

struct AutoMergeConfig {
    engine::ObjectPathRef<engine::GameObject> PackObject;
    float Scale = 1;
};

class AutoMergeMesh final : public engine::Behaviour {
public:
    // A rectangle of the square in pixels, (x, y) its lower-left corner.
    struct RectInt {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const RectInt&) const = default;
    };
    struct Size {
        int width = 0, height = 0;
    };
    struct PackResult {
        bool ok = false;
        int sizeIndex = -1;  // into PackSize
        int size = 0;        // the square's side
        std::vector<RectInt> rects;  // one per size, in order
        std::vector<RectInt> freeRects;  // what stayed free, in list order
    };
    // The meshes that share one texture.
    struct TextureMeshs {
        std::shared_ptr<engine::Texture> texture;
        float scale = 1;
        std::vector<std::shared_ptr<engine::Mesh>> meshs;
    };

    static constexpr int PackSize[] = {128, 256, 512, 1024};
    static constexpr const char* CombineDir = "/Scene/combine/";
    static constexpr const char* CombineAssetsDir = "Assets/Scene/combine/";

    std::vector<AutoMergeConfig> PackConfigs;

    // Places the sizes, in order, into the smallest PackSize square strictly larger than the
    // larger side of the first size: each into the first free rectangle (in list order) that
    // holds it, at its lower-left corner; the rectangle's remainders above (x, y + h, W, H - h)
    // and to the right (x + w, y, W - w, h) are appended when at least 1 × 1. A size that fits
    // nowhere grows the square once to the next entry s' (from s), appending the strips
    // (0, s, s', s' - s) and (s, 0, s' - s, s), and is tried again. Fails with no square for the
    // first size, no larger entry to grow to, still no fit, or no sizes at all.
    static PackResult PackRect(const std::vector<Size>& sizes);

    void CombineTexture();

    // The results of the last successful CombineTexture (each group's copies in group order).
    const std::vector<std::shared_ptr<engine::Mesh>>& CombinedMeshes() const { return m_CombinedMeshes; }
    const std::shared_ptr<engine::Texture>& Atlas() const { return m_Atlas; }
    // The groups as packed, sorted, with their rectangles (for the artists' inspection).
    const std::vector<TextureMeshs>& Groups() const { return m_Groups; }
    const std::vector<RectInt>& GroupRects() const { return m_GroupRects; }

private:
    std::vector<RectInt> m_EmptyArea;
    int m_curPackSizeIndex = 1;
    std::vector<TextureMeshs> m_Groups;
    std::vector<RectInt> m_GroupRects;
    std::vector<std::shared_ptr<engine::Mesh>> m_CombinedMeshes;
    std::shared_ptr<engine::Texture> m_Atlas;
};
