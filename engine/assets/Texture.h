#pragma once
// A 2D texture: its size, its pixel format and, when the bundle carries them, its pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Texture final : public Asset {
public:
    explicit Texture(std::string name = {}, int width = 0, int height = 0) : Asset(std::move(name)), width(width), height(height) {}

    int width = 0;
    int height = 0;
    std::string format = "RGBA32";
    std::vector<std::uint8_t> pixels;  // empty when the bundle carries none

    // Bytes per pixel of the format (4 for an unknown one).
    int BytesPerPixel() const;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    // The texture's memory as the device holds it: every pixel, whether or not the bundle carried them.
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
