#pragma once
// Textures read from PNG files (through libpng), as RGBA32 with the file's rows top first.

#include <memory>
#include <string>

#include "engine/assets/Texture.h"

namespace engine {

class PngTexture {
public:
    // The texture of the file, named after the file's name without folder and extension; null
    // with the reason in `error` when the file is missing, is no PNG or cannot be decoded.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);
    // False when the program was built without libpng (every Load then fails with a reason).
    static bool Available();
};

}  // namespace engine
