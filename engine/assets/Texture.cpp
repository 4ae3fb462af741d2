#include "engine/assets/Texture.h"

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

}  // namespace engine
