/*
 * Keeps the description, created flag and CPU-side pixels of render textures, and lends temporary
 * ones from one static pool. GetTemporary looks for an idle entry with an equal description and
 * otherwise makes a texture and adds it already lent. ReleaseTemporary only clears the lent mark,
 * so the texture stays in the pool until ReleaseIdleTemporaries destroys it. Textures destroyed
 * elsewhere are dropped before the entries are read. Pixels are independent of the created flag:
 * Fill allocates them, and SetPixel has no effect before that.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {

bool ValidSamples(int samples) { return samples == 1 || samples == 2 || samples == 4 || samples == 8; }

// Rounds a requested depth up to one that is stored: 1 to 16 give 16 and anything above gives 24,
// so requests for 24 and 32 compare equal in the pool.
int NormalisedDepth(int depth) {
    if (depth <= 0) return 0;
    if (depth <= 16) return 16;
    return 24;
}

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool lent = false;
};

std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> s_pool;
    return s_pool;
}

// Textures destroyed by other means leave the pool.
void DropDead() {
    // Erasing moves the entries, so callers run this before they take a reference or iterator to
    // one.
    auto& pool = Pool();
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.texture->IsAlive(); }),
               pool.end());
}

}  // namespace

// The size is not checked here; Create refuses one that is not positive.
RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Asset("RenderTexture"), m_Width(width), m_Height(height), m_Depth(NormalisedDepth(depth)), m_Format(format) {}

void RenderTexture::SetAntiAliasing(int samples) {
    if (!ValidSamples(samples)) {
        Engine::LogError("RenderTexture anti-aliasing must be 1, 2, 4 or 8, not " + std::to_string(samples));
        return;
    }
    m_AntiAliasing = samples;
}

bool RenderTexture::Create() {
    if (m_Width <= 0 || m_Height <= 0) {
        Engine::LogError("RenderTexture.Create failed: width & height must be larger than 0 (" +
                         std::to_string(m_Width) + "x" + std::to_string(m_Height) + ")");
        return false;
    }
    // Only the flag changes; PayloadSize reads it to decide whether the texture counts as device
    // memory.
    m_Created = true;
    return true;
}

void RenderTexture::Release() { m_Created = false; }

int RenderTexture::BytesPerPixel() const {
    int colour = 4;
    switch (m_Format) {
        case RenderTextureFormat::Depth:
            colour = 0;
            break;
        case RenderTextureFormat::ARGBHalf:
            colour = 8;
            break;
        case RenderTextureFormat::RGB565:
        case RenderTextureFormat::ARGB4444:
        case RenderTextureFormat::RHalf:
            colour = 2;
            break;
        case RenderTextureFormat::ARGBFloat:
            colour = 16;
            break;
        case RenderTextureFormat::RFloat:
            colour = 4;
            break;
        case RenderTextureFormat::R8:
            colour = 1;
            break;
        case RenderTextureFormat::DefaultHDR:
            colour = 8;
            break;
        default:
            colour = 4;
            break;
    }
    // A depth buffer counts 4 bytes, the 16-bit one too: ARGBHalf with depth 24 gives 8 + 4 = 12.
    return colour + (m_Depth == 0 ? 0 : 4);
}

// The copy starts out not created, so its PayloadSize is 0 until Create is called on it.
std::shared_ptr<Asset> RenderTexture::CloneAsset() const {
    auto copy = std::make_shared<RenderTexture>(m_Width, m_Height, m_Depth, m_Format);
    copy->m_AntiAliasing = m_AntiAliasing;
    copy->filterMode = filterMode;
    copy->SetName(GetName());
    return copy;
}

std::int64_t RenderTexture::PayloadSize() const {
    if (!m_Created) return 0;
    // The cast comes first so that the whole product is worked out in 64 bits. A created 256x256
    // ARGB32 texture with depth 24 and 4 samples counts 65536 * 8 * 4 = 2097152 bytes.
    return static_cast<std::int64_t>(m_Width) * m_Height * BytesPerPixel() * m_AntiAliasing;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format, int antiAliasing) {
    if (width <= 0 || height <= 0) {
        Engine::LogError("RenderTexture.GetTemporary: width & height must be larger than 0 (" + std::to_string(width) +
                         "x" + std::to_string(height) + ")");
        return nullptr;
    }
    if (!ValidSamples(antiAliasing)) {
        Engine::LogError("RenderTexture.GetTemporary: anti-aliasing must be 1, 2, 4 or 8, not " +
                         std::to_string(antiAliasing) + "; 1 is used");
        antiAliasing = 1;
    }
    DropDead();
    // Textures store the rounded depth, so the request is rounded before comparing; a request for
    // 32 would otherwise never match a stored 24.
    const int depth = NormalisedDepth(depthBuffer);
    for (PoolEntry& e : Pool()) {
        RenderTexture& t = *e.texture;
        if (!e.lent && t.m_Width == width && t.m_Height == height && t.m_Depth == depth && t.m_Format == format &&
            t.m_AntiAliasing == antiAliasing) {
            e.lent = true;
            // A borrower may have called Release on it before giving it back.
            if (!t.m_Created) t.Create();
            return e.texture;
        }
    }
    auto texture = AssetStore::Create<RenderTexture>(width, height, depth, format);
    texture->m_AntiAliasing = antiAliasing;
    // The number comes from the current pool size, so it can repeat once the pool has shrunk;
    // names do not identify an entry.
    texture->SetName("TempBuffer " + std::to_string(Pool().size() + 1) + " " + std::to_string(width) + "x" +
                     std::to_string(height));
    texture->Create();
    Pool().push_back({texture, true});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    DropDead();
    for (PoolEntry& e : Pool()) {
        if (e.texture != texture) continue;
        if (!e.lent) {
            Engine::LogError("RenderTexture.ReleaseTemporary: '" + texture->GetName() + "' was given back already");
            return;
        }
        e.lent = false;
        return;
    }
    // A texture destroyed while lent has just left the pool through DropDead, so giving it back
    // ends here too.
    Engine::LogError("RenderTexture.ReleaseTemporary: '" + texture->GetName() + "' is not a temporary render texture");
}

int RenderTexture::TemporaryActiveCount() {
    DropDead();
    return static_cast<int>(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.lent; }));
}

int RenderTexture::TemporaryPoolCount() {
    DropDead();
    return static_cast<int>(Pool().size());
}

int RenderTexture::ReleaseIdleTemporaries() {
    DropDead();
    int released = 0;
    auto& pool = Pool();
    for (auto it = pool.begin(); it != pool.end();) {
        if (it->lent) {
            ++it;
            continue;
        }
        // Keeps the texture alive through the erase, which drops the pool's own reference. The
        // erase answers the next entry, so this branch does not advance the iterator itself.
        std::shared_ptr<RenderTexture> t = it->texture;
        it = pool.erase(it);
        t->Release();
        Object::DestroyImmediate(t.get(), true);
        ++released;
    }
    return released;
}

namespace {
// The slot owns a reference, so the active texture object stays in memory until SetActive puts
// another one, or null, in its place.
std::shared_ptr<RenderTexture>& ActiveSlot() {
    static std::shared_ptr<RenderTexture> s_active;
    return s_active;
}
std::uint8_t ToByte(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 127.5 + 0.5 = 128, and 1
    // becomes 255.5, cut to 255.
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}
}  // namespace

void RenderTexture::Fill(const Color& color) {
    if (m_Width <= 0 || m_Height <= 0) return;
    const std::uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    // Four bytes per pixel whatever the colour format, so this size is unrelated to BytesPerPixel.
    m_Pixels.resize(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 4);
    for (std::size_t i = 0; i < m_Pixels.size(); i += 4)
        std::copy(px, px + 4, m_Pixels.begin() + static_cast<std::ptrdiff_t>(i));
}

Color RenderTexture::GetPixel(int x, int y) const {
    if (m_Pixels.empty() || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
    // Rows follow one another without padding: in a texture 10 wide, pixel (3, 2) starts at byte
    // (2 * 10 + 3) * 4 = 92.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    return {m_Pixels[at] / 255.0f, m_Pixels[at + 1] / 255.0f, m_Pixels[at + 2] / 255.0f, m_Pixels[at + 3] / 255.0f};
}

void RenderTexture::SetPixel(int x, int y, const Color& color) {
    if (m_Pixels.empty() || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    m_Pixels[at] = ToByte(color.r);
    m_Pixels[at + 1] = ToByte(color.g);
    m_Pixels[at + 2] = ToByte(color.b);
    m_Pixels[at + 3] = ToByte(color.a);
}

bool RenderTexture::CopyPixelsFrom(const RenderTexture& other) {
    if (other.m_Width != m_Width || other.m_Height != m_Height) return false;
    // Formats are not compared. A source that was never filled has no pixels, and copying it
    // leaves this texture unfilled as well.
    m_Pixels = other.m_Pixels;
    return true;
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return ActiveSlot(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { ActiveSlot() = std::move(texture); }

}  // namespace engine
