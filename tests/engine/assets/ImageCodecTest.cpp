// Pictures into textures and back: PNG and JPEG decoding with the rows bottom first, PNG encoding
// with the rows top first in the file, bilinear sampling and sprites over texture rectangles.

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/JpegTexture.h"
#include "engine/assets/PngTexture.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture whose top row is red and whose other rows are blue, as a file lists it (top first).
Bytes TopRedRgba(int w, int h) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = y == 0 ? 255 : 0;
            p[1] = 0;
            p[2] = y == 0 ? 0 : 255;
            p[3] = 255;
        }
    return px;
}

Bytes PngFileOf(const Bytes& topFirst, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.format = PNG_FORMAT_RGBA;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, topFirst.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, topFirst.data(), 0, nullptr));
    out.resize(size);
    return out;
}

Bytes JpegFileOf(const Bytes& topFirstRgba, int w, int h) {
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, topFirstRgba.data(), w, 0, h, TJPF_RGBA, &jpeg, &size, TJSAMP_444, 95, 0);
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(handle);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// The file's pixels as libpng reads them itself, top row first.
Bytes ReadPngTopFirst(const Bytes& file, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    image.format = PNG_FORMAT_RGBA;
    Bytes px(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return px;
}

TEST(ImageCodec, PngAndJpegDecodeWithTheLowestRowFirst) {
    const int w = 4, h = 3;
    const Bytes pixels = TopRedRgba(w, h);
    ovtest::TempDir dir;
    const Bytes png = PngFileOf(pixels, w, h);
    dir.WriteFile("pic.png", std::string(png.begin(), png.end()));
    std::string error;
    auto fromFile = engine::PngTexture::Load(dir.Join("pic.png"), error);
    ASSERT_NE(fromFile, nullptr) << error;
    EXPECT_EQ(fromFile->GetName(), "pic");
    auto fromPng = engine::DecodeImage(png.data(), png.size(), "p", error);
    const Bytes jpeg = JpegFileOf(pixels, w, h);
    auto fromJpeg = engine::DecodeImage(jpeg.data(), jpeg.size(), "j", error);
    ASSERT_NE(fromPng, nullptr) << error;
    ASSERT_NE(fromJpeg, nullptr) << error;
    for (const auto& t : {fromFile, fromPng, fromJpeg}) {
        ASSERT_EQ(t->width, w);
        ASSERT_EQ(t->height, h);
        EXPECT_EQ(t->format, "RGBA32");
        // Row 0 is the picture's bottom (blue), the last row its top (red).
        const engine::Color bottom = t->GetPixel(0, 0), top = t->GetPixel(w - 1, h - 1);
        EXPECT_GT(bottom.b, 0.8f) << t->GetName();
        EXPECT_LT(bottom.r, 0.2f) << t->GetName();
        EXPECT_GT(top.r, 0.8f) << t->GetName();
        EXPECT_LT(top.b, 0.2f) << t->GetName();
    }
}

TEST(ImageCodec, UnreadablePicturesAreRefusedWithAReason) {
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    Bytes truncatedPng = PngFileOf(TopRedRgba(8, 8), 8, 8);
    truncatedPng.resize(30);
    Bytes truncatedJpeg = JpegFileOf(TopRedRgba(8, 8), 8, 8);
    truncatedJpeg.resize(20);
    const Bytes huge =
        JpegFileOf(TopRedRgba(engine::JpegTexture::MaxDimension + 1, 2), engine::JpegTexture::MaxDimension + 1, 2);
    struct Case {
        const char* what;
        const Bytes& bytes;
    } cases[] = {
        {"text", text}, {"truncated PNG", truncatedPng}, {"truncated JPEG", truncatedJpeg}, {"oversized JPEG", huge}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(engine::DecodeImage(c.bytes.data(), c.bytes.size(), "x", error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_EQ(engine::DecodeImage(nullptr, 0, "x", error), nullptr);
}

TEST(ImageCodec, PngEncodingWritesTheTopRowFirstAndRoundTrips) {
    for (const char* format : {"RGB24", "RGBA32"}) {
        engine::Texture t("shot", 3, 2);
        t.format = format;
        t.pixels.assign(static_cast<std::size_t>(3 * 2 * t.BytesPerPixel()), 0);
        t.SetPixel(0, 0, {1, 0, 0, 1});  // bottom-left red
        t.SetPixel(2, 1, {0, 1, 0, 1});  // top-right green
        Bytes png;
        std::string error;
        ASSERT_TRUE(engine::PngTexture::Encode(t, png, error)) << error;
        int w = 0, h = 0;
        const Bytes topFirst = ReadPngTopFirst(png, w, h);
        ASSERT_EQ(w, 3);
        ASSERT_EQ(h, 2);
        // In the file the top row comes first: green at its end, red at the start of the second row.
        EXPECT_EQ(topFirst[2 * 4 + 1], 255) << format;
        EXPECT_EQ(topFirst[3 * 4 + 0], 255) << format;
        auto back = engine::PngTexture::Decode(png.data(), png.size(), "back", error);
        ASSERT_NE(back, nullptr) << error;
        EXPECT_EQ(back->GetPixel(0, 0), (engine::Color{1, 0, 0, 1})) << format;
        EXPECT_EQ(back->GetPixel(2, 1), (engine::Color{0, 1, 0, 1})) << format;
    }
}

TEST(ImageCodec, PngEncodingRefusesTexturesItCannotWrite) {
    engine::Texture half("h", 2, 2);
    half.format = "RGBAHalf";
    half.pixels.assign(32, 0);
    engine::Texture missing("m", 4, 4);  // no pixels carried
    engine::Texture empty("e", 0, 0);
    for (const engine::Texture* t : {&half, &missing, &empty}) {
        Bytes png;
        std::string error;
        EXPECT_FALSE(engine::PngTexture::Encode(*t, png, error)) << t->GetName();
        EXPECT_FALSE(error.empty()) << t->GetName();
        EXPECT_TRUE(png.empty());
    }
}

TEST(ImageCodec, BilinearSamplingBlendsPixelCentresAndClampsAtTheEdges) {
    // Two columns (black, white) and two rows (the upper one red-tinted).
    engine::Texture t("t", 2, 2);
    t.format = "RGB24";
    t.pixels.assign(12, 0);
    t.SetPixel(1, 0, {1, 1, 1, 1});
    t.SetPixel(0, 1, {1, 0, 0, 1});
    t.SetPixel(1, 1, {1, 1, 1, 1});
    struct Case {
        float u, v, r, g;
    } cases[] = {
        {0.25f, 0.25f, 0, 0},       // the centre of the lower-left pixel
        {0.75f, 0.25f, 1, 1},       // the centre of the lower-right pixel
        {0.5f, 0.25f, 0.5f, 0.5f},  // halfway between them
        {0.25f, 0.5f, 0.5f, 0},     // halfway up the left column
        {0.0f, 0.0f, 0, 0},         // the corner: clamped to the edge pixel
        {-3.0f, 9.0f, 1, 0},        // far outside: the nearest corner pixel (upper-left)
        {0.5f, 0.5f, 0.75f, 0.5f},  // the middle of all four
    };
    for (const Case& c : cases) {
        const engine::Color s = t.GetPixelBilinear(c.u, c.v);
        EXPECT_NEAR(s.r, c.r, 1e-3) << c.u << "," << c.v;
        EXPECT_NEAR(s.g, c.g, 1e-3) << c.u << "," << c.v;
        EXPECT_FLOAT_EQ(s.a, 1);
    }
    engine::Texture bare("bare", 2, 2);  // no pixels: black, no read past the end
    EXPECT_EQ(bare.GetPixelBilinear(0.5f, 0.5f), engine::Color::Black());
}

TEST(ImageCodec, SpritesCoverARectangleInsideTheirTexture) {
    auto texture = std::make_shared<engine::Texture>("photo", 2000, 1500);
    auto sprite = engine::Sprite::Create(texture, {0, 0, 512, 512}, 0.5f, 0.5f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetName(), "photo");
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect, (engine::Sprite::Rect{0, 0, 512, 512}));
    EXPECT_FLOAT_EQ(sprite->pivotX, 0.5f);
    EXPECT_NE(engine::Sprite::Create(texture, {0, 0, 2000, 1500}, 0, 0), nullptr) << "the whole texture";
    EXPECT_EQ(engine::Sprite::Create(texture, {1500, 0, 501, 10}, 0, 0), nullptr) << "past the right edge";
    EXPECT_EQ(engine::Sprite::Create(texture, {0, 0, 0, 10}, 0, 0), nullptr) << "empty";
    EXPECT_EQ(engine::Sprite::Create(nullptr, {0, 0, 1, 1}, 0, 0), nullptr);
}

}  // namespace
