#include "engine/assets/Texture.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderTexture.h"

namespace engine {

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

std::int64_t Texture::PayloadSize() const {
    const std::int64_t device = static_cast<std::int64_t>(width) * height * BytesPerPixel();
    return device > static_cast<std::int64_t>(pixels.size()) ? device : static_cast<std::int64_t>(pixels.size());
}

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
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bpp));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int cols = static_cast<int>(w), rows = static_cast<int>(h);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int sx = x0 + col, sy = y0 + row, dx = destX + col, dy = destY + row;
            if (sx < 0 || sy < 0 || sx >= source->width() || sy >= source->height()) continue;
            if (dx < 0 || dy < 0 || dx >= width || dy >= height) continue;
            const Color c = source->GetPixel(sx, sy);
            auto byte = [](float v) {
                return static_cast<std::uint8_t>((v < 0 ? 0 : (v > 1 ? 1 : v)) * 255.0f + 0.5f);
            };
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(dy) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(dx)) *
                                      static_cast<std::size_t>(bpp)];
            if (argb) {
                p[0] = byte(c.a), p[1] = byte(c.r), p[2] = byte(c.g), p[3] = byte(c.b);
            } else {
                p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b);
                if (bpp == 4) p[3] = byte(c.a);
            }
        }
    }
}

void Texture::Apply(bool, bool) { ++m_ApplyCount; }

}  // namespace engine
