/*
 * Decodes JPEG bytes into a texture through TurboJPEG, and chooses between the PNG and JPEG
 * decoders by signature. Decode checks the signature, reads the header, tests the dimensions, and
 * only then allocates and fills the pixels. A failure gives a null texture and a reason in error.
 */
#include "engine/assets/JpegTexture.h"

#include <turbojpeg.h>

#include "engine/assets/PngTexture.h"

namespace engine {

bool JpegTexture::IsJpeg(const std::uint8_t* data, std::size_t size) {
    // The size is tested before the bytes are read, so null or fewer than three bytes simply
    // answers false.
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::shared_ptr<Texture> JpegTexture::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                             std::string& error) {
    if (!IsJpeg(data, size)) {
        error = "not a JPEG file";
        return nullptr;
    }
    tjhandle handle = tjInitDecompress();
    if (!handle) {
        error = "the JPEG decoder could not start";
        return nullptr;
    }
    // From here on the handle must be released, so the failures below set error and fall through
    // to tjDestroy instead of returning early.
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::shared_ptr<Texture> texture;
    if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = std::string("not a readable JPEG file: ") + tjGetErrorStr2(handle);
    } else if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) {
        error = "JPEG picture of " + std::to_string(width) + " x " + std::to_string(height) + " exceeds the limit of " +
                std::to_string(MaxDimension);
    } else {
        texture = std::make_shared<Texture>(name, width, height);
        texture->format = "RGBA32";
        // Four bytes per pixel, multiplied as size_t: 640 x 480 needs 1,228,800 bytes.
        texture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // Bottom-up keeps the picture's lowest row first, as textures hold it.
        if (tjDecompress2(handle, data, static_cast<unsigned long>(size), texture->pixels.data(), width, 0, height,
                          TJPF_RGBA, TJFLAG_BOTTOMUP) != 0 &&
            tjGetErrorCode(handle) == TJERR_FATAL) {
            error = std::string("JPEG decoding failed: ") + tjGetErrorStr2(handle);
            texture.reset();
        }
    }
    tjDestroy(handle);
    return texture;
}

std::shared_ptr<Texture> DecodeImage(const std::uint8_t* data, std::size_t size, const std::string& name,
                                     std::string& error) {
    // The signature alone decides: a damaged PNG reports the PNG decoder's error and is not tried
    // as a JPEG.
    if (PngTexture::IsPng(data, size)) return PngTexture::Decode(data, size, name, error);
    if (JpegTexture::IsJpeg(data, size)) return JpegTexture::Decode(data, size, name, error);
    error = "neither a PNG nor a JPEG file";
    return nullptr;
}

}  // namespace engine
