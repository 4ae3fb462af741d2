#pragma once
// Textures read from and written to PNG (through libpng). Textures hold their rows bottom first,
// as the renderer reads them; PNG files hold them top first, so both directions flip.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

class PngTexture {
public:
    // The texture of the file (RGBA32), named after the file's name without folder and extension;
    // null with the reason in `error` when the file is missing, is no PNG or cannot be decoded.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);
    // The same from the bytes of a PNG file held in memory.
    static std::shared_ptr<Texture> Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                           std::string& error);
    // True when the bytes begin with the PNG signature.
    static bool IsPng(const std::uint8_t* data, std::size_t size);
    // The PNG file of an RGB24 or RGBA32 texture (top row first in the file); false with the reason
    // for another format, a texture without all its pixels, or an encoder failure.
    static bool Encode(const Texture& texture, std::vector<std::uint8_t>& out, std::string& error);
    // False when the program was built without libpng (every Load then fails with a reason).
    static bool Available();
};

}  // namespace engine
