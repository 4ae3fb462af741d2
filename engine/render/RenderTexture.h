#pragma once
// A texture that cameras would draw into, and the engine's pool of temporary ones. Nothing is
// drawn: a render texture has a size, a depth buffer, a colour format, anti-aliasing and
// filtering, and counts its device memory while it is created.
//
// The temporary pool lends a free texture of the same description (size, depth, format,
// anti-aliasing) when it has one and makes a new one otherwise; given back, a texture stays in
// the pool for the next borrower until ReleaseIdleTemporaries. Borrowers may rename what they
// were lent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/Color.h"

namespace engine {

enum class RenderTextureFormat {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    RGB565 = 4,
    ARGB4444 = 5,
    Default = 7,
    DefaultHDR = 9,
    ARGBFloat = 11,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
};

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class RenderTexture final : public Asset {
public:
    // A texture not yet created on the device (Create, or the first use, creates it).
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // Bits of the depth buffer: 0, 16 or 24 (24 also stands for 32, with stencil).
    int depth() const { return m_Depth; }
    RenderTextureFormat format() const { return m_Format; }
    int antiAliasing() const { return m_AntiAliasing; }
    // 1, 2, 4 or 8 samples; other values are refused with a log line.
    void SetAntiAliasing(int samples);
    FilterMode filterMode = FilterMode::Bilinear;

    // Creates the texture on the device; false (logged) for a size that is not positive.
    bool Create();
    // Frees the device memory; the object stays and can be created again.
    void Release();
    bool IsCreated() const { return m_Created; }

    // Bytes per pixel of the colour format plus the depth buffer's.
    int BytesPerPixel() const;

    // The colour a camera cleared it to, as 8-bit RGBA rows from the bottom; empty until then.
    const std::vector<std::uint8_t>& colorPixels() const { return m_Pixels; }
    void Fill(const Color& color);
    // The pixel at (x, y) from the bottom left; transparent black outside or before any fill.
    Color GetPixel(int x, int y) const;
    // Sets one pixel of a filled texture; nothing outside or before any fill.
    void SetPixel(int x, int y, const Color& color);
    // Takes another texture's pixels (both of one size); false when the sizes differ.
    bool CopyPixelsFrom(const RenderTexture& other);

    // The texture rendering and ReadPixels use when a camera has no target of its own; null is
    // the screen.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

    // Lends a texture of that description from the pool (created); null (logged) for a size that
    // is not positive. Anti-aliasing other than 1, 2, 4 or 8 is logged and taken as 1.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default,
                                                       int antiAliasing = 1);
    // Gives a lent texture back; null is ignored; a texture the pool did not lend, or one given
    // back already, is logged and left alone.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Lent and not yet given back.
    static int TemporaryActiveCount();
    // Every texture the pool holds, lent or idle.
    static int TemporaryPoolCount();
    // Destroys the idle textures of the pool; answers how many went.
    static int ReleaseIdleTemporaries();

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;

private:
    int m_Width;
    int m_Height;
    int m_Depth;
    RenderTextureFormat m_Format;
    int m_AntiAliasing = 1;
    bool m_Created = false;
    std::vector<std::uint8_t> m_Pixels;
};

}  // namespace engine
