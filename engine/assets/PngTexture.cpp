#include "engine/assets/PngTexture.h"

#include <filesystem>

// The build defines OV_HAVE_PNG where it links libpng; without it every load reports that PNG
// files cannot be read.
#ifdef OV_HAVE_PNG
#include <png.h>
#endif

namespace engine {

#ifndef OV_HAVE_PNG

bool PngTexture::Available() { return false; }

std::shared_ptr<Texture> PngTexture::Load(const std::string&, std::string& error) {
    error = "PNG support is not built into this program";
    return nullptr;
}

#else

bool PngTexture::Available() { return true; }

std::shared_ptr<Texture> PngTexture::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file: " + path;
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = std::string("not a readable PNG file: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>(std::filesystem::path(path).stem().string(),
                                             static_cast<int>(image.width), static_cast<int>(image.height));
    texture->format = "RGBA32";
    texture->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), 0, nullptr)) {
        error = std::string("PNG decoding failed: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

#endif

}  // namespace engine
