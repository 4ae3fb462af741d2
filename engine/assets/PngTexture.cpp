#include "engine/assets/PngTexture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// The build defines OV_HAVE_PNG where it links libpng; without it every load reports that PNG
// files cannot be read.
#ifdef OV_HAVE_PNG
#include <png.h>
#endif

namespace engine {

bool PngTexture::IsPng(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

#ifndef OV_HAVE_PNG

bool PngTexture::Available() { return false; }

std::shared_ptr<Texture> PngTexture::Load(const std::string&, std::string& error) {
    error = "PNG support is not built into this program";
    return nullptr;
}

std::shared_ptr<Texture> PngTexture::Decode(const std::uint8_t*, std::size_t, const std::string&, std::string& error) {
    error = "PNG support is not built into this program";
    return nullptr;
}

bool PngTexture::Encode(const Texture&, std::vector<std::uint8_t>&, std::string& error) {
    error = "PNG support is not built into this program";
    return false;
}

#else

bool PngTexture::Available() { return true; }

namespace {

// Reads the image begun in `image` into a new RGBA32 texture whose rows run bottom first: a
// negative row stride has libpng write the file's first row last.
std::shared_ptr<Texture> FinishRead(png_image& image, const std::string& name, std::string& error) {
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>(name, static_cast<int>(image.width), static_cast<int>(image.height));
    texture->format = "RGBA32";
    texture->pixels.resize(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), stride, nullptr)) {
        error = std::string("PNG decoding failed: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

}  // namespace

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
    return FinishRead(image, std::filesystem::path(path).stem().string(), error);
}

std::shared_ptr<Texture> PngTexture::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                            std::string& error) {
    if (!IsPng(data, size)) {
        error = "not a PNG file";
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = std::string("not a readable PNG file: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return FinishRead(image, name, error);
}

bool PngTexture::Encode(const Texture& texture, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (texture.format == "RGB24")
        image.format = PNG_FORMAT_RGB;
    else if (texture.format == "RGBA32")
        image.format = PNG_FORMAT_RGBA;
    else {
        error = "cannot encode a texture of format " + texture.format + " as PNG";
        return false;
    }
    if (texture.width <= 0 || texture.height <= 0) {
        error = "cannot encode an empty texture as PNG";
        return false;
    }
    image.width = static_cast<png_uint_32>(texture.width);
    image.height = static_cast<png_uint_32>(texture.height);
    if (texture.pixels.size() < PNG_IMAGE_SIZE(image)) {
        error = "the texture does not hold all its pixels";
        return false;
    }
    // The texture's last row is the picture's top row, the file's first.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // One pass into a buffer of the largest size the picture can take: asking for the size first
    // would compress the whole picture twice.
    out.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.pixels.data(), stride, nullptr)) {
        error = std::string("PNG encoding failed: ") + image.message;
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

#endif

}  // namespace engine
