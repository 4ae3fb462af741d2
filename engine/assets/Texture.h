#pragma once
// A 2D texture: its size, its pixel format and, when the bundle carries them, its pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/Color.h"

namespace engine {

class Texture final : public Asset {
public:
    explicit Texture(std::string name = {}, int width = 0, int height = 0) : Asset(std::move(name)), width(width), height(height) {}

    int width = 0;
    int height = 0;
    std::string format = "RGBA32";
    std::vector<std::uint8_t> pixels;  // empty when the bundle carries none

    bool mipChain = true;
    // Bytes per pixel of the format (4 for an unknown one).
    int BytesPerPixel() const;

    // Copies the rectangle (pixels from the bottom left) of the active render texture into
    // this texture at (destX, destY), in this texture's format (RGB24, RGBA32 or ARGB32; other
    // formats are refused with a log line). Parts outside either texture are skipped; without
    // an active render texture nothing is read. Pixels the render texture never got read as
    // transparent black.
    void ReadPixels(float x, float y, float width, float height, int destX, int destY);
    // Uploads the pixels (counted: nothing is on a device here).
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int applyCount() const { return m_ApplyCount; }
    // --- Sampling (RGB24 and RGBA32 textures holding their pixels; black otherwise) ---
    // The pixel at (x, y), row 0 being the lowest; outside the texture the nearest edge pixel.
    Color GetPixel(int x, int y) const;
    // The bilinear blend of the four pixels around the normalised position (u, v), (0, 0) being the
    // lower-left corner of the lower-left pixel; positions past the edges take the edge pixels.
    Color GetPixelBilinear(float u, float v) const;
    // Stores a colour at (x, y) (ignored outside the texture or without pixels).
    void SetPixel(int x, int y, const Color& color);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    // The texture's memory as the device holds it: every pixel, whether or not the bundle carried them.
    std::int64_t PayloadSize() const override;

private:
    int m_ApplyCount = 0;
};

}  // namespace engine
