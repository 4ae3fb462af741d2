#pragma once
// Textures decoded from JPEG files (through TurboJPEG), as RGBA32 with the rows bottom first like
// every texture.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Texture.h"

namespace engine {

class JpegTexture {
public:
    // Pictures larger than this in either dimension are refused before any pixel is decoded.
    static constexpr int MaxDimension = 8192;

    // True when the bytes begin with the JPEG start-of-image marker.
    static bool IsJpeg(const std::uint8_t* data, std::size_t size);
    // The texture of the bytes, named `name`; null with the reason in `error`.
    static std::shared_ptr<Texture> Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                           std::string& error);
};

// A PNG or JPEG picture by its first bytes; null with the reason for anything else.
std::shared_ptr<Texture> DecodeImage(const std::uint8_t* data, std::size_t size, const std::string& name,
                                     std::string& error);

}  // namespace engine
