/*
 * Gives textures their size accounting and CPU access to pixels. ReadPixels copies from the active
 * render texture into the byte buffer, allocating it as needed, while GetPixel, GetPixelBilinear
 * and SetPixel work on a buffer that must already be complete. They share Samplable as their guard
 * and BytesPerPixel for addressing, with rows stored one after another without padding.
 */
#include "engine/assets/Texture.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderTexture.h"
#include <algorithm>
#include <cmath>

namespace engine {

// A format not listed here counts as 4 bytes per pixel.
int Texture::BytesPerPixel() const {
    if (format == "Alpha8" || format == "R8") return 1;
    if (format == "RGB24") return 3;
    if (format == "RGBA32" || format == "ARGB32") return 4;
    if (format == "RGBAHalf") return 8;
    return 4;
}

std::shared_ptr<Asset> Texture::CloneAsset() const {
    auto copy = std::make_shared<Texture>(GetName(), width, height);
    copy->format = format;
    copy->pixels = pixels;
    return copy;
}

// Takes the larger of the computed size and the bytes held, so a 2 by 2 RGBA32 texture without
// pixels still counts 16. Widening before the multiplication keeps large sizes from overflowing
// int.
std::int64_t Texture::PayloadSize() const {
    const std::int64_t device = static_cast<std::int64_t>(width) * height * BytesPerPixel();
    return device > static_cast<std::int64_t>(pixels.size()) ? device : static_cast<std::int64_t>(pixels.size());
}

namespace {

// Must hold before a pixel is addressed: it proves that the buffer covers the full width and
// height. ARGB32 is refused because the accessors expect red in the first byte.
bool Samplable(const Texture& t) {
    if (t.width <= 0 || t.height <= 0) return false;
    if (t.format != "RGB24" && t.format != "RGBA32") return false;
    return t.pixels.size() >= static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) *
                                   static_cast<std::size_t>(t.BytesPerPixel());
}

// Clamps first, so out-of-range colours saturate, then rounds to nearest: 0.5 becomes 127.5 and is
// stored as 128.
std::uint8_t ToByte(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

void Texture::ReadPixels(float x, float y, float w, float h, int destX, int destY) {
    const std::shared_ptr<RenderTexture> source = RenderTexture::active();
    if (!source) return;
    const int bpp = BytesPerPixel();
    const bool argb = format == "ARGB32";
    if (format != "RGB24" && format != "RGBA32" && !argb) {
        Engine::LogError("Texture.ReadPixels: unsupported format " + format);
        return;
    }
    if (width <= 0 || height <= 0) return;
    // With the size unchanged the old pixels survive outside the copied rectangle; newly added
    // bytes are zero.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bpp));
    // The casts drop the fraction: 1.9 becomes 1.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int cols = static_cast<int>(w), rows = static_cast<int>(h);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int sx = x0 + col, sy = y0 + row, dx = destX + col, dy = destY + row;
            // Pixels outside the source or this texture are skipped, not clamped. With destX -1,
            // source column 0 is dropped and the next one lands in column 0.
            if (sx < 0 || sy < 0 || sx >= source->width() || sy >= source->height()) continue;
            if (dx < 0 || dy < 0 || dx >= width || dy >= height) continue;
            const Color c = source->GetPixel(sx, sy);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(dy) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(dx)) *
                                      static_cast<std::size_t>(bpp)];
            if (argb) {
                p[0] = ToByte(c.a), p[1] = ToByte(c.r), p[2] = ToByte(c.g), p[3] = ToByte(c.b);
            } else {
                p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
                if (bpp == 4) p[3] = ToByte(c.a);
            }
        }
    }
}

// Both arguments are ignored; only the number of calls is recorded.
void Texture::Apply(bool, bool) { ++m_ApplyCount; }

Color Texture::GetPixel(int x, int y) const {
    if (!Samplable(*this)) return Color::Black();
    // Coordinates outside the texture read the nearest edge pixel. Samplable has ruled out a zero
    // size, which would leave clamp with an upper bound below its lower one.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const int bpp = BytesPerPixel();
    // For example, x 1, y 2 in an RGB24 texture 4 wide starts at byte (2 * 4 + 1) * 3 = 27.
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * bpp;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bpp == 4 ? p[3] / 255.0f : 1.0f};
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (!Samplable(*this)) return Color::Black();
    // Pixel centres lie at half steps: the sample blends the two columns and rows around it.
    const float fx = u * static_cast<float>(width) - 0.5f;
    const float fy = v * static_cast<float>(height) - 0.5f;
    // With width 4, u 0.5 gives fx 1.5: columns 1 and 2, half each. At u 0, fx is -0.5 and floor
    // gives -1; GetPixel clamps both columns to 0, so the edge colour results. A plain cast would
    // give 0 and a negative weight.
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const Color a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0), c = GetPixel(x0, y0 + 1), d = GetPixel(x0 + 1, y0 + 1);
    auto mix = [&](float pa, float pb, float pc, float pd) {
        const float lower = pa + (pb - pa) * tx;
        const float upper = pc + (pd - pc) * tx;
        return lower + (upper - lower) * ty;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// Unlike GetPixel, a position outside the texture is ignored, so edge pixels are not overwritten
// by mistake. For RGB24 the alpha is dropped.
void Texture::SetPixel(int x, int y, const Color& color) {
    if (!Samplable(*this) || x < 0 || y < 0 || x >= width || y >= height) return;
    const int bpp = BytesPerPixel();
    std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * bpp;
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    if (bpp == 4) p[3] = ToByte(color.a);
}

}  // namespace engine
