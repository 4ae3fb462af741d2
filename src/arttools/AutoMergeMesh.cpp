/*
 * Builds one square atlas from the textures of several object trees and remaps copies of their
 * meshes into it. CombineTexture gathers and sorts the groups, asks PackRect for a rectangle per
 * group, then fills meshes and pixels from those rectangles. Sizes, placed groups and rectangles
 * are parallel lists, tied together by index alone. The member results are replaced only after
 * packing has succeeded, so a failed run leaves the previous ones standing.
 */
#include "arttools/AutoMergeMesh.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>

#include "engine/assets/Material.h"
#include "engine/core/Console.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace {

constexpr int kPackSizeCount = static_cast<int>(std::size(AutoMergeMesh::PackSize));

// The first free rectangle that holds the size, or -1.
int FindFit(const std::vector<AutoMergeMesh::RectInt>& free, const AutoMergeMesh::Size& size) {
    // First fit, not best fit: list order decides, so the order in which PackRect appends
    // remainders shapes the layout.
    for (std::size_t i = 0; i < free.size(); ++i)
        if (size.width <= free[i].width && size.height <= free[i].height) return static_cast<int>(i);
    return -1;
}

// Truncation toward zero that stays defined for any scale an artist types: NaN reads 0, values
// beyond the range saturate (such a size cannot be packed anyway).
template <class I>
I Truncate(double v) {
    // NaN is the one value unequal to itself; it has to be caught before the comparisons below,
    // which are false for it and would let it reach the cast.
    if (!(v == v)) return 0;
    // For a 64-bit integer the maximum rounds up to 2^63 as a double, which no longer fits the
    // type, so the test must be >= and not >.
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

}  // namespace

// Worked example with 100 × 100 and then 60 × 60: the square starts at 128 and the first size
// leaves 128 × 28 above and 28 × 100 to the right. Neither holds 60 × 60, so the square grows to
// 256, adding 256 × 128 at (0, 128) and 128 × 128 at (128, 0). The second size lands at (0, 128).
AutoMergeMesh::PackResult AutoMergeMesh::PackRect(const std::vector<Size>& sizes) {
    PackResult result;
    if (sizes.empty()) return result;
    // Only the first size picks the starting square, which suits a list sorted largest first. The
    // side must be strictly larger: 100 starts at 128, 128 starts at 256, and 1024 finds no
    // square.
    const int first = std::max(sizes.front().width, sizes.front().height);
    int index = 0;
    while (index < kPackSizeCount && PackSize[index] <= first) ++index;
    if (index == kPackSizeCount) return result;
    int side = PackSize[index];
    std::vector<RectInt> free = {{0, 0, side, side}};
    for (const Size& size : sizes) {
        int at = FindFit(free, size);
        if (at < 0) {
            // Grow once to the next entry: a strip along the top and one along the right.
            if (index + 1 >= kPackSizeCount) return result;
            const int grown = PackSize[++index];
            free.push_back({0, side, grown, grown - side});
            free.push_back({side, 0, grown - side, side});
            side = grown;
            at = FindFit(free, size);
            if (at < 0) return result;
        }
        // Taken by value, because the erase below would leave a reference pointing at another
        // element.
        const RectInt r = free[static_cast<std::size_t>(at)];
        free.erase(free.begin() + at);
        result.rects.push_back({r.x, r.y, size.width, size.height});
        // The upper remainder takes the full width and the right one only the height of the placed
        // size, so the two never overlap.
        const RectInt above{r.x, r.y + size.height, r.width, r.height - size.height};
        const RectInt right{r.x + size.width, r.y, r.width - size.width, size.height};
        if (above.width >= 1 && above.height >= 1) free.push_back(above);
        if (right.width >= 1 && right.height >= 1) free.push_back(right);
    }
    result.ok = true;
    result.sizeIndex = index;
    result.size = side;
    result.freeRects = std::move(free);
    return result;
}

void AutoMergeMesh::CombineTexture() {
    // 1. Groups by main texture, in the order their textures are first met.
    std::vector<TextureMeshs> groups;
    // Holds indices, not pointers, since groups may move its elements as it grows. The raw texture
    // keys stay valid because each group owns its texture.
    std::map<const engine::Texture*, std::size_t> groupOf;
    for (AutoMergeConfig& config : PackConfigs) {
        engine::GameObject* root = config.PackObject.Get(*this);
        if (!root) continue;
        for (engine::MeshRenderer* renderer : root->GetComponentsInChildren<engine::MeshRenderer>()) {
            engine::GameObject* go = renderer->GetGameObject();
            auto* filter = go->GetComponent<engine::MeshFilter>();
            if (!filter || !filter->sharedMesh()) {
                engine::Console::Log("Combine Object Error! Have renderer but no Mesh! " + go->GetName());
                continue;
            }
            const std::shared_ptr<engine::Material> material = renderer->sharedMaterial();
            const std::shared_ptr<engine::Texture> texture = material ? material->mainTexture() : nullptr;
            if (!texture) continue;
            // groups.size() is read before the push, so for a new texture it is exactly the index
            // the group is about to get.
            auto [it, added] = groupOf.try_emplace(texture.get(), groups.size());
            if (added) groups.push_back({texture, 1, {}});
            TextureMeshs& group = groups[it->second];
            group.scale = config.Scale;
            // A mesh used by two renderers is listed twice and is therefore copied twice in step
            // 5.
            group.meshs.push_back(filter->sharedMesh());
        }
    }
    // 2. Largest scaled area first, compared as integers.
    auto area = [](const TextureMeshs& g) {
        return Truncate<std::int64_t>(static_cast<double>(g.scale) * g.scale * g.texture->width * g.texture->height);
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const TextureMeshs& a, const TextureMeshs& b) { return area(a) > area(b); });
    // 3. Sizes, truncated; a group with nothing to place is left out.
    std::vector<Size> sizes;
    std::vector<TextureMeshs> placed;
    for (TextureMeshs& g : groups) {
        // For example, a 256 × 128 texture at scale 0.3 gives 76.8 × 38.4, truncated to 76 × 38. A
        // negative scale has a positive area in the sort but a negative size here, and is dropped.
        const Size size{Truncate<int>(static_cast<float>(g.texture->width) * g.scale),
                        Truncate<int>(static_cast<float>(g.texture->height) * g.scale)};
        if (size.width <= 0 || size.height <= 0) continue;
        // Both lists grow together, so pack.rects[g] belongs to placed[g]. Skipping a group in
        // only one of them would shift every later texture.
        sizes.push_back(size);
        placed.push_back(std::move(g));
    }
    // 4. The square.
    PackResult pack = PackRect(sizes);
    if (!pack.ok) return;
    m_curPackSizeIndex = pack.sizeIndex;
    m_EmptyArea = pack.freeRects;
    const int side = pack.size;
    const float s = static_cast<float>(side);
    // 5. The meshes, their first set remapped into their group's rectangle.
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    for (std::size_t g = 0; g < placed.size(); ++g) {
        const RectInt& r = pack.rects[g];
        for (const std::shared_ptr<engine::Mesh>& source : placed[g].meshs) {
            // The source mesh is shared with the scene's objects, so only a clone may have its
            // coordinates rewritten.
            auto copy = std::static_pointer_cast<engine::Mesh>(source->Clone());
            // With the 60 × 60 rectangle at (0, 128) in a square of 256, (0.5, 0.5) becomes
            // (0.117, 0.617). Coordinates from 0 to 1 stay inside the group's rectangle.
            for (engine::Vector2& uv : copy->uv)
                uv = {static_cast<float>(r.x) / s + uv.x * static_cast<float>(r.width) / s,
                      static_cast<float>(r.y) / s + uv.y * static_cast<float>(r.height) / s};
            meshes.push_back(std::move(copy));
        }
    }
    // 6. The atlas.
    auto atlas = std::make_shared<engine::Texture>("atlas", side, side);
    atlas->format = "RGBA32";
    atlas->pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
    for (std::size_t g = 0; g < placed.size(); ++g) {
        const RectInt& r = pack.rects[g];
        const engine::Texture& texture = *placed[g].texture;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // The half-pixel offset samples at centres: for a width of 4, u runs 0.125, 0.375,
                // 0.625, 0.875.
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(r.width);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(r.height);
                atlas->SetPixel(r.x + x, r.y + y, texture.GetPixelBilinear(u, v));
            }
    }
    // The moves come last because the loops above still read placed and pack.rects.
    m_Groups = std::move(placed);
    m_GroupRects = std::move(pack.rects);
    m_CombinedMeshes = std::move(meshes);
    m_Atlas = std::move(atlas);
}
