// The media widgets on a dialog: photos through the shared photo cache, sprite-sequence
// animations from UI atlases, UI effects under a node, and screenshots saved as PNG.

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIDynamicEffect.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIImagePhoto.h"
#include "ui/widgets/UIImagePhotoManager.h"
#include "ui/widgets/UIScreenShot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ovtest::MethodNode;

// A w x h picture, top row first as files hold it: the bottom row blue, the rest grey.
Bytes Picture(int w, int h) {
    // Every byte starts at 128, so colour and alpha are the same grey until the loops below
    // rewrite some of them. Widening to size_t first keeps the whole product out of int.
    Bytes px(static_cast<std::size_t>(w) * h * 4, 128);
    for (int x = 0; x < w; ++x) {
        // Rows are stored top first, so row h - 1 is the bottom one: in an 8 x 8 picture the blue
        // starts at pixel 56, byte 224.
        std::uint8_t* p = &px[(static_cast<std::size_t>(h - 1) * w + x) * 4];
        p[0] = 0;
        p[1] = 0;
        p[2] = 255;
    }
    // Alpha is the fourth byte of each pixel, so the grey 128 left there would make the picture
    // half transparent.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Encodes the picture with libpng's simplified writer in two passes, one to learn the size and one
// to fill a buffer of that size.
std::string PngFile(int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.format = PNG_FORMAT_RGBA;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    const Bytes px = Picture(w, h);
    png_alloc_size_t size = 0;
    // With a null buffer nothing is written and only the needed size is stored. The row stride of
    // 0 tells libpng that the rows are packed without padding.
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
    // The second pass stores the number of bytes it really wrote, and the string is cut to that.
    out.resize(size);
    return out;
}

// The same picture as a JPEG. Sampling 4:4:4 keeps colour at full resolution, so the single blue
// row is not averaged with the grey one above it. The format is still lossy, and a reader can
// expect only nearly pure blue.
std::string JpegFile(int w, int h) {
    const Bytes px = Picture(w, h);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, px.data(), w, 0, h, TJPF_RGBA, &jpeg, &size, TJSAMP_444, 90, 0);
    // With a null buffer turbojpeg allocates the output itself, so the bytes are copied out before
    // tjFree gives them back.
    std::string out(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// The size of a PNG file as libpng reads it; 0 x 0 when it is none.
std::pair<int, int> PngSize(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure libpng has already released its own state, so this early return needs no
    // png_image_free.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
    const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
    // Only the header was read. Since the pixels are never fetched, the reader has to be freed by
    // hand here.
    png_image_free(&image);
    return size;
}

std::shared_ptr<engine::Texture> Capture(int w, int h) {
    auto t = std::make_shared<engine::Texture>("capture", w, h);
    t->format = "RGB24";
    t->pixels.assign(static_cast<std::size_t>(w) * h * 3, 200);
    return t;
}

class UIMediaWidgets : public ovtest::UIMethodsTest {
protected:
    // The bundles are written before the base SetUp builds and shows the dialog, because the icon
    // node names its sprite file in its own prefab data.
    void SetUp() override {
        engine::BundleWriter emoji("emoji");
        emoji.AddTexture("emojitex", 8, 8);
        // The names are out of order on purpose of the frame test: searching for "smile_" has to
        // drop cry_1, and Smile_0 for its capital, while xsmile_3 counts because the text may
        // stand anywhere in the name.
        for (const char* name : {"smile_2", "cry_1", "smile_10", "xsmile_3", "smile_1", "Smile_0"})
            emoji.AddSprite(name, "emojitex", {0, 0, 2, 2});
        WriteBundle(emoji, "ui/emoji.bundle");
        engine::PrefabNode ring;
        ring.name = "ring";
        ring.layer = 5;
        engine::BundleWriter fx("fx_ring");
        fx.AddPrefab("fx_ring", ring);
        WriteBundle(fx, "effect/fx_ring.bundle");
        engine::BundleWriter icon("sm");
        icon.AddTexture("smtex", 4, 4).AddSprite("sm", "smtex", {0, 0, 4, 4});
        WriteBundle(icon, "sprite/sm.bundle");
        UIMethodsTest::SetUp();
        // The photo cache is a single instance shared by the tests of this process. Releasing it
        // here lets the entry counts below start from this test's own requests.
        UIImagePhotoManager::Instance().Release();
    }
    void TearDown() override {
        // The source is static and may hold a lambda that refers to locals of the finished test,
        // so it must not outlive that test.
        UIScreenShot::SetCaptureSource(nullptr);
        UIMethodsTest::TearDown();
    }
    // Each widget that shows a picture sits beside the Image or RawImage it draws through. Only
    // photobig sets MaxSize1024, which gives it the larger limit and a cache entry of its own.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            MethodNode("photo1", {{"Image", empty}, {"UIImagePhoto", empty}}),
            MethodNode("photo2", {{"Image", empty}, {"UIImagePhoto", empty}}),
            MethodNode("photobig", {{"Image", empty}, {"UIImagePhoto", {{"MaxSize1024", true}}}}),
            MethodNode("frames", {{"Image", empty}, {"UIFrameAnimation", empty}}),
            MethodNode("fx", {{"UIDynamicEffect", empty}}),
            MethodNode("shot", {{"RawImage", empty}, {"UIScreenShot", empty}}),
            MethodNode("icon", {{"Image", empty}, {"UIIconLoader", {{"uiiconfile", "sm"}}}}),
        };
    }
    // Null has two meanings here, a node without an Image and an Image without a sprite, so tests
    // that expect a picture check for null before they read it.
    std::shared_ptr<engine::Sprite> ShownSprite(const std::string& path) const {
        engine::Image* img = Component<engine::Image>(path);
        return img ? img->sprite() : nullptr;
    }
    // The pointer belongs to the cache and is null when the key has no entry. After a purge the
    // tests ask again instead of using an earlier pointer.
    static const UIImagePhotoManager::TextureRef* Entry(const std::string& key) {
        return UIImagePhotoManager::Instance().Find(key);
    }
    // Counts lines rather than answering yes or no, so that an error logged again on a later
    // attempt is noticed.
    int ErrorsMentioning(const std::string& part) const {
        const auto lines = ErrorLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

TEST_F(UIMediaWidgets, TwoPhotosShareOneEntryUntilPurgedFiveSecondsAfterTheLastHandOut) {
    dir.WriteFile("me.png", PngFile(8, 8));
    const std::string file = dir.Join("me.png");
    Run("N('photo1'):SetImagePhoto('" + file + "') N('photo2'):SetImagePhoto('" + file + "')");
    Run("N('photobig'):SetImagePhoto('" + file + "')");
    Frame();
    // The first request loaded the picture and answered none; the next ones get it.
    Frame();
    const auto* entry = Entry(file);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsLoaded);
    EXPECT_EQ(entry->Count, 2);
    ASSERT_NE(ShownSprite("photo1"), nullptr);
    EXPECT_EQ(ShownSprite("photo1"), ShownSprite("photo2")) << "one sprite for both";
    // The cache key is the path alone for the ordinary limit and the path with "1" appended for
    // the 1024 limit, so one file can have two entries.
    ASSERT_NE(Entry(file + "1"), nullptr) << "the 1024 limit has its own entry";
    EXPECT_EQ(Entry(file + "1")->Count, 1);
    EXPECT_EQ(UIImagePhotoManager::Instance().EntryCount(), 2u);
    // This shared reference keeps the texture object readable after the cache drops its entry, so
    // IsAlive can still be asked at the end.
    std::shared_ptr<engine::Texture> texture = entry->TextureRes;

    Run("N('photo1'):StopLoadingImagePhoto() N('photo2'):StopLoadingImagePhoto()");
    // Stopping gives the count back at once, 2 to 0, but the entry itself waits for a purge.
    EXPECT_EQ(Entry(file)->Count, 0);
    EXPECT_EQ(ShownSprite("photo1"), nullptr);
    EXPECT_EQ(Component<UIImagePhoto>("photo1")->status(), UIImagePhoto::ImageStatus::Unload);
    Frames(45);  // 4.5 s: still kept for a dialog that opens again
    ASSERT_NE(Entry(file), nullptr);
    // A frame lasts 0.1 s unless a time is given, so 45 + 25 frames bring the wait to 7 s.
    Frames(25);  // past 5 s, and a purge pass has run since
    EXPECT_EQ(Entry(file), nullptr);
    EXPECT_FALSE(texture->IsAlive()) << "its texture destroyed";
    // photobig was never stopped, so its entry still has a count of 1 and the same purge passes it
    // by.
    ASSERT_NE(Entry(file + "1"), nullptr) << "the one still shown stays";
    EXPECT_EQ(UIImagePhotoManager::Instance().EntryCount(), 1u);
}

TEST_F(UIMediaWidgets, APhotoShowsItsLowerLeftPartUpToTheLimitUnscaled) {
    dir.WriteFile("wide.jpg", JpegFile(2000, 1500));
    dir.WriteFile("wide.png", PngFile(2000, 1500));
    dir.WriteFile("small.png", PngFile(300, 200));
    struct Case {
        const char* node;
        const char* file;
        float w, h;
    } cases[] = {
        {"photo1", "wide.jpg", 512, 512}, {"photo2", "wide.png", 512, 512}, {"photobig", "wide.png", 1024, 1024}};
    for (const Case& c : cases) Run(std::string("N('") + c.node + "'):SetImagePhoto('" + dir.Join(c.file) + "')");
    // The first frame's request loads a file without answering, and the second frame's request
    // receives the sprite.
    Frames(2);
    for (const Case& c : cases) {
        auto sprite = ShownSprite(c.node);
        ASSERT_NE(sprite, nullptr) << c.node;
        // The limit crops through the sprite's rectangle and leaves the texture alone: photo1
        // shows 512 x 512 of a texture that remains 2000 x 1500.
        EXPECT_EQ(sprite->rect, (engine::Sprite::Rect{0, 0, c.w, c.h})) << c.node;
        ASSERT_EQ(sprite->texture->width, 2000);
        EXPECT_EQ(sprite->texture->height, 1500);
        // Row 0 of the texture is the picture's bottom row (blue): the part shown is the lower left.
        const engine::Color corner = sprite->texture->GetPixel(0, 0);
        // Thresholds instead of exact values, since the JPEG case comes back only close to (0, 0,
        // 1).
        EXPECT_GT(corner.b, 0.9f) << c.node;
        EXPECT_LT(corner.r, 0.1f) << c.node;
    }
    Run("N('photo1'):SetImagePhoto('" + dir.Join("small.png") + "')");
    Frames(2);
    ASSERT_NE(ShownSprite("photo1"), nullptr);
    // Each side is the smaller of the picture's and the limit's: 300 and 200 are both under 512,
    // so nothing is cut off. The new file also replaces the one photo1 showed before.
    EXPECT_EQ(ShownSprite("photo1")->rect, (engine::Sprite::Rect{0, 0, 300, 200})) << "smaller: whole";
}

TEST_F(UIMediaWidgets, APhotoThatCannotBeShownStaysUnloadedAndIsLoggedOnce) {
    // The eight signature bytes are correct and only what follows is not a PNG chunk, so the file
    // looks like a PNG until it is decoded.
    dir.WriteFile("broken.png", "\x89PNG\r\n\x1a\nbroken");
    // One pixel over the limit in width alone; two rows keep the file small.
    dir.WriteFile("huge.png", PngFile(UIImagePhotoManager::MaxPhotoDimension + 1, 2));
    for (const char* name : {"broken.png", "huge.png"}) {
        const std::string file = dir.Join(name);
        Run("N('photo1'):SetImagePhoto('" + file + "')");
        Frames(70);  // past a purge and a fresh attempt: still one line
        EXPECT_EQ(ShownSprite("photo1"), nullptr) << name;
        // The widget remains in Loading because it goes on waiting for the cache, whose entry
        // exists but never becomes loaded.
        EXPECT_EQ(Component<UIImagePhoto>("photo1")->status(), UIImagePhoto::ImageStatus::Loading) << name;
        EXPECT_EQ(ErrorsMentioning(file), 1) << name;
        ASSERT_NE(Entry(file), nullptr);
        EXPECT_FALSE(Entry(file)->IsLoaded);
    }
    // A file that is not there yet shows once it arrives.
    const std::string later = dir.Join("later.png");
    Run("N('photo2'):SetImagePhoto('" + later + "')");
    Frames(3);
    // A missing file differs from a bad one: the status is Unload, not Loading, and the cache gets
    // no entry.
    EXPECT_EQ(Component<UIImagePhoto>("photo2")->status(), UIImagePhoto::ImageStatus::Unload);
    EXPECT_EQ(Entry(later), nullptr) << "nothing asked of the cache while the file is missing";
    dir.WriteFile("later.png", PngFile(4, 4));
    // No second SetImagePhoto is needed, as the widget notices the file by itself in a later
    // frame.
    Frames(2);
    EXPECT_NE(ShownSprite("photo2"), nullptr);
}

TEST_F(UIMediaWidgets, FrameAnimationTakesTheSpritesContainingTheNameInOrdinalOrder) {
    Run("N('frames'):SetUIFrameTime({0.75})");
    // The part before the colon names the bundle, here ui/emoji.bundle, and the part after it is
    // the text to look for in the sprite names.
    Run("N('frames'):SetUIFrame('emoji:smile_')");
    auto* anim = Component<UIFrameAnimation>("frames");
    EXPECT_EQ(anim->fileName, "ui/emoji.bundle");
    EXPECT_FALSE(Component<engine::Image>("frames")->IsEnabled()) << "hidden while loading";
    // Frames of zero length let the loading go on without moving the animation's clock, so the
    // timing below starts from 0.
    for (int i = 0; i < 20 && !anim->loaded(); ++i) Frame(0);
    ASSERT_TRUE(anim->loaded());
    std::vector<std::string> names;
    for (const auto& s : anim->frames()) names.push_back(s->GetName());
    // Ordinal order compares character by character, not by number: '1' sorts before '2', which
    // puts smile_10 ahead of smile_2.
    EXPECT_EQ(names, (std::vector<std::string>{"smile_1", "smile_10", "smile_2", "xsmile_3"}));
    EXPECT_TRUE(Component<engine::Image>("frames")->IsEnabled());
    EXPECT_EQ(ShownSprite("frames")->GetName(), "smile_1");

    // 0.75 s per frame (the short list repeats its value), stepped by 0.5 s: the leftover carries.
    std::vector<int> shown;
    // The clock reads 0.5 (frame 0), 1.0 (frame 1, 0.25 left), 0.75 (frame 2, 0 left), 0.5 (still
    // 2) and 1.0 (frame 3). Reaching 0.75 exactly is enough to advance.
    for (int i = 0; i < 5; ++i) {
        Frame(0.5f);
        shown.push_back(anim->currentFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 3}));
    // Ten seconds would cover 13 frame times, yet the animation moves a single step, from the last
    // frame, 3, round to 0.
    Frame(10.0f);
    EXPECT_EQ(anim->currentFrame(), 0) << "one frame per rendered frame, wrapping";

    Run("N('frames'):UnloadSprites()");
    EXPECT_EQ(ShownSprite("frames"), nullptr);
    EXPECT_TRUE(anim->frames().empty());
}

TEST_F(UIMediaWidgets, AnEffectAskedOnAnInactiveNodeLoadsWhenItIsActivated) {
    engine::GameObject* node = Object("fx");
    auto* fx = Component<UIDynamicEffect>("fx");
    // The node is switched off before the request, so the widget can only remember it; needLoad
    // stays true until activation picks it up.
    node->SetActive(false);
    fx->SetEffect("effect/fx_ring.bundle");
    Frames(5);
    EXPECT_TRUE(fx->needLoad());
    EXPECT_EQ(fx->effectObject(), nullptr);
    node->SetActive(true);
    // Loading may take several frames, so the loop waits for the object, but gives up after 20 and
    // lets the assertion fail.
    for (int i = 0; i < 20 && !fx->effectObject(); ++i) Frame();
    ASSERT_NE(fx->effectObject(), nullptr);
    engine::Transform* t = fx->effectObject()->GetTransform();
    EXPECT_EQ(t->parent(), node->GetTransform());
    EXPECT_EQ(t->localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(t->localScale(), (engine::Vector3{1, 1, 1}));

    // A Ref turns null when its object is destroyed, whereas a raw pointer would dangle and could
    // not be checked after Release.
    engine::Ref<engine::GameObject> first(fx->effectObject());
    fx->SetEffect("");  // ignored
    EXPECT_EQ(fx->effectObject(), first.Get());
    fx->Release();
    Frame();
    EXPECT_EQ(first.Get(), nullptr) << "destroyed";
    EXPECT_TRUE(fx->EffectPath.empty());
}

TEST_F(UIMediaWidgets, ScreenshotsSaveWholeOrResampledNeverEnlarged) {
    auto* shot = Component<UIScreenShot>("shot");
    Frame();
    EXPECT_FALSE(Component<engine::RawImage>("shot")->IsEnabled()) << "the preview hides until a capture";
    EXPECT_FALSE(shot->SaveToFile(dir.Join("none.png"))) << "no capture";
    std::string albumPath;
    EXPECT_FALSE(shot->SaveToAlbum(albumPath));

    bool askedUI = false;
    // Takes the place of the real screen and records the flag, which shows that ScreenShot passes
    // its argument on to the source.
    UIScreenShot::SetCaptureSource([&](bool includeUI) {
        askedUI = includeUI;
        return Capture(1920, 1080);
    });
    shot->ScreenShot(true);
    EXPECT_TRUE(askedUI);
    ASSERT_NE(shot->screenShot(), nullptr);
    EXPECT_TRUE(Component<engine::RawImage>("shot")->IsEnabled());
    EXPECT_EQ(Component<engine::RawImage>("shot")->texture2D(), shot->screenShot());

    // A request larger than the capture in both directions saves the capture as it is. Any other
    // is resampled to exactly the size asked: tall.png narrows from 1920 to 1280 while its height
    // goes from 1080 to 4096.
    struct Case {
        const char* file;
        int w, h, expectW, expectH;
    } cases[] = {
        {"big.png", 4096, 4096, 1920, 1080},   // larger both ways: the capture's own size
        {"tall.png", 1280, 4096, 1280, 4096},  // larger one way only: resampled
        {"small.png", 640, 360, 640, 360},
    };
    ASSERT_TRUE(shot->SaveToFile(dir.Join("whole.png")));
    EXPECT_EQ(PngSize(dir.Join("whole.png")), (std::pair<int, int>{1920, 1080}));
    for (const Case& c : cases) {
        ASSERT_TRUE(shot->CompressionAndSaveToFile(dir.Join(c.file), c.w, c.h)) << c.file;
        EXPECT_EQ(PngSize(dir.Join(c.file)), (std::pair<int, int>{c.expectW, c.expectH})) << c.file;
    }
    // A side of 0 is refused before any file is created.
    EXPECT_FALSE(shot->CompressionAndSaveToFile(dir.Join("zero.png"), 0, 10));
    EXPECT_FALSE(dir.Exists("zero.png"));
    // whole.png is a regular file, so nothing can be created beneath it, whatever the permissions
    // are.
    EXPECT_FALSE(shot->SaveToFile(dir.Join("whole.png") + "/inside-a-file.png")) << "a write failure is false";
}

TEST_F(UIMediaWidgets, AScreenshotOfARefusedSizeIsLoggedAndNeverResampled) {
    UIScreenShot::SetCaptureSource([](bool) { return Capture(1920, 1080); });
    Run("N('shot'):ScreenShot(false)");
    // The script methods accept only paths inside the writable folder, so the file lies there and
    // a "false" below comes from the size.
    const std::string file = OVArchiveManager::GetWritablePath("shots/refused.png");
    // The limit is 16384 a side. The cases go past it in both directions, in width and in height,
    // and then try 0 and a negative number.
    struct Case {
        int w, h;
    } cases[] = {
        {100000, 100000},  // larger than the capture both ways, and beyond the limit: no whole save either
        {100000, 100},     // would be resampled to 100000 wide
        {16385, 1080},    {1920, 16385}, {0, 1080}, {1920, -1},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_EQ(Eval("N('shot'):ScreenCompressionAndSaveToFile('" + file + "', " + std::to_string(c.w) + ", " +
                       std::to_string(c.h) + ")"),
                  "false")
            << size;
        EXPECT_TRUE(Logged("UIScreenShot.CompressionAndSaveToFile refused a picture of " + size)) << size;
        // The cases can share one file name because none of them may create it.
        EXPECT_FALSE(std::filesystem::exists(file)) << size;
    }
    // The limit itself is a size like any other.
    EXPECT_EQ(Eval("N('shot'):ScreenCompressionAndSaveToFile('" + file + "', 16384, 2)"), "true");
    EXPECT_EQ(PngSize(file), (std::pair<int, int>{16384, 2}));

    // A capture beyond the limit (handed in whole) is not encoded.
    Component<UIScreenShot>("shot")->SetCapture(Capture(16385, 1));
    EXPECT_EQ(Eval("N('shot'):ScreenSaveToFile('" + file + ".whole')"), "false");
    EXPECT_TRUE(Logged("UIScreenShot.Save refused a picture of 16385 x 1"));
}

TEST_F(UIMediaWidgets, AnIconLoaderShowsItsSpriteThroughTheNode) {
    for (int i = 0; i < 20 && !ShownSprite("icon"); ++i) Frame();
    ASSERT_NE(ShownSprite("icon"), nullptr);
    EXPECT_EQ(ShownSprite("icon")->GetName(), "sm");
    // The node's prefab lists no OVUIObject, yet one is there once the loader has run.
    EXPECT_NE(Component<OVUIObject>("icon"), nullptr);
}

// tm_year counts from 1900 and tm_mon from 0, so month 0 has to print as 01, and the 9 seconds are
// padded to 09.
TEST(UIScreenShotStamp, LocalTimeAsYearMonthDayUnderscoreTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 9;
    EXPECT_EQ(UIScreenShot::Stamp(t), "20240131_235909");
}

}  // namespace

namespace {

// A bridge of one platform whose writable folder and album lie in a test folder, recording what
// is handed to the album.
class AlbumBridge : public PlatformHelper {
public:
    // The list is borrowed, not owned, and has to outlive the bridge; the fixture holds it and
    // replaces the bridge in its TearDown.
    AlbumBridge(RuntimePlatform platform, std::string root, std::vector<std::string>* saved)
        : m_Platform(platform), m_Root(std::move(root)), m_Saved(saved) {}
    RuntimePlatform GetRuntimePlatform() override { return m_Platform; }
    std::string GetWritablePath(const std::string& r) override { return m_Root + "/" + r; }
    std::string GetAlbumPath() override { return m_Root + "/DCIM"; }
    void SaveFileToAlbum(const std::string& file) override { m_Saved->push_back(file); }

private:
    RuntimePlatform m_Platform;
    std::string m_Root;
    std::vector<std::string>* m_Saved;
};

class UIScreenShotAlbum : public ::testing::Test {
protected:
    // The engine is reset while the bridge is still in place. Then the factory is cleared and the
    // helper built anew, so no later test meets a bridge that points into this fixture.
    void TearDown() override {
        engine::Engine::Instance().Reset();
        PlatformHelper::SetFactory(nullptr);
        PlatformHelper::InitPlatformHelper();
    }
    // Switches the platform and returns a new widget that already holds a 64 x 36 capture. The
    // factory has to be set before InitPlatformHelper, which builds the helper from it.
    UIScreenShot* Use(PlatformHelper::RuntimePlatform platform) {
        PlatformHelper::SetFactory(
            [this, platform] { return std::make_unique<AlbumBridge>(platform, dir.Path(), &saved); });
        PlatformHelper::InitPlatformHelper();
        auto* shot = engine::GameObject::Create("shot")->AddComponent<UIScreenShot>();
        shot->SetCapture(Capture(64, 36));
        return shot;
    }
    static bool IsStampName(const std::string& name) {
        // YYYYMMDD_hhmmss.png
        if (name.size() != 19 || name[8] != '_' || name.substr(15) != ".png") return false;
        // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
            if (!std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(i)]))) return false;
        return true;
    }
    ovtest::TempDir dir;
    std::vector<std::string> saved;
};

TEST_F(UIScreenShotAlbum, EachPlatformItsFolderAndName) {
    using RP = PlatformHelper::RuntimePlatform;
    std::string path;
    ASSERT_TRUE(Use(RP::IPhonePlayer)->SaveToAlbum(path));
    EXPECT_EQ(path, dir.Join("tempdata/screenshot/tempscreenshot.png"));
    // Compared before the second save, which hands the same path over once more.
    EXPECT_EQ(saved, std::vector<std::string>{path}) << "handed to the album";
    ASSERT_TRUE(Use(RP::IPhonePlayer)->SaveToAlbum(path));
    EXPECT_EQ(dir.List("tempdata/screenshot").size(), 1u) << "one fixed file, overwritten";

    saved.clear();
    ASSERT_TRUE(Use(RP::Android)->SaveToAlbum(path));
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), dir.Join("DCIM"));
    EXPECT_TRUE(IsStampName(std::filesystem::path(path).filename().string())) << path;
    EXPECT_EQ(saved, std::vector<std::string>{path});
    // Reading the size back shows that a complete picture was written and not just a path
    // reported.
    EXPECT_EQ(PngSize(path), (std::pair<int, int>{64, 36}));

    saved.clear();
    ASSERT_TRUE(Use(RP::WindowsPlayer)->SaveToAlbum(path));
    // Same folder as on the iPhone, but with a stamped name instead of the fixed one.
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), dir.Join("tempdata/screenshot"));
    EXPECT_TRUE(IsStampName(std::filesystem::path(path).filename().string())) << path;
    EXPECT_TRUE(saved.empty()) << "nothing goes to an album elsewhere";
}

}  // namespace
