// Sprites, references, grey materials, colours and photos on UI nodes from the scripts, on
// sprite and atlas bundles the tests write.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "resources/OVAssetsManager.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/OVUIManager.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using ovtest::MethodNode;

// The tests set images by name from scripts, step a few frames for the load, and then compare what
// the Image shows with the reference count of the bundle it came from. HoldLoad and ReleaseLoad
// keep a bundle on its way for as long as a test needs, to look at the state between request and
// arrival. Shown() and Refs() give a plain value in place of null, so a missing sprite or bundle
// fails a comparison and does not crash the test.
class UIImageMethods : public ovtest::UIMethodsTest {
protected:
    void SetUp() override {
        // Sprite bundles hold one sprite named as the bundle; the atlas two.
        for (const char* name : {"a", "b", "Aa", "BB"}) {
            engine::BundleWriter writer(name);
            writer.AddTexture(std::string(name) + "tex", 4, 4).AddSprite(name, std::string(name) + "tex", {0, 0, 4, 4});
            std::string file = name;
            // Only the file name is lowered, the sprite keeps its case: Aa is stored in
            // sprite/aa.bundle. The cast is needed because std::tolower is undefined for negative
            // char values.
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            WriteBundle(writer, "sprite/" + file + ".bundle");
        }
        engine::BundleWriter atlas("icons");
        // The two sprites differ in size, 4x4 and 4x8, and share one bundle, so changing between
        // them should leave the bundle's count as it is.
        atlas.AddTexture("iconstex", 8, 8)
            .AddSprite("shield", "iconstex", {0, 0, 4, 4})
            .AddSprite("sword", "iconstex", {4, 0, 4, 8});
        WriteBundle(atlas, "ui/icons.bundle");
        UIMethodsTest::SetUp();
    }
    // label has an image and a text, to show which of them GetAlpha reads. inner sits below a
    // RectMask2D for the grey material test, and plain has no graphic at all.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            MethodNode("icon", {{"Image", empty}}),
            MethodNode("label", {{"Image", empty}, {"Text", {{"text", "x"}}}}),
            MethodNode("plain"),
            MethodNode("masked", {{"RectMask2D", empty}}, {MethodNode("inner", {{"Image", empty}})}),
            MethodNode("photo", {{"Image", empty}, {"UIImagePhoto", empty}}),
            MethodNode("pop", {{"UIPopText", empty}, {"RawImage", empty}}),
        };
    }
    engine::Image* Img(const std::string& path) const { return Component<engine::Image>(path); }
    // Gives an empty string both for no Image and for an Image without a sprite.
    std::string Shown(const std::string& path) const {
        engine::Image* img = Img(path);
        return img && img->sprite() ? img->sprite()->GetName() : "";
    }
    // -1 means the bundle is not cached, while 0 means it is cached and nobody holds it. The tests
    // rely on telling these apart.
    static int Refs(const std::string& bundle) {
        const auto* cached = OVAssetsManager::Instance().GetCached(bundle);
        return cached ? cached->RefCount : -1;
    }
};

TEST_F(UIImageMethods, TheSameNameTwiceInARowIsIgnoredUntilClearImage) {
    Run("N('icon'):SetSprite('a')");
    Frames(3);
    ASSERT_EQ(Shown("icon"), "a");
    EXPECT_EQ(Eval("N('icon'):GetSpriteName()"), "a");
    // The sprite taken away behind the node's back: the same name again loads nothing.
    Img("icon")->SetSprite(nullptr);
    // The sprite was removed directly on the Image, so the node still remembers the name a and
    // ignores the request. ClearImage below makes it forget the name.
    Run("N('icon'):SetSprite('a')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "");
    Run("N('icon'):ClearImage() N('icon'):SetSprite('a')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "a");
    // The sprite was set twice, yet one reference is held: the first was given back, not added to.
    EXPECT_EQ(Refs("sprite/a.bundle"), 1);
}

TEST_F(UIImageMethods, NamesSharingAHashBothLoad) {
    // The two names are useful only while they collide. In a hash that multiplies by 31 both give
    // 2112: 65 * 31 + 97 and 66 * 31 + 66. If the hash changes, this stops the test before it
    // passes for nothing.
    ASSERT_EQ(OVUIManager::GetStringHashCode("Aa"), OVUIManager::GetStringHashCode("BB"));
    Run("N('icon'):SetSprite('Aa')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "Aa");
    // A check that compared hashes alone would take BB for the name already set and load nothing.
    Run("N('icon'):SetUIImage('BB')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "BB");
}

// While b is held, the image goes on showing a and so must keep a's reference. Only on b's arrival
// do both change together: a drops to 0 and b rises to 1.
TEST_F(UIImageMethods, TheReferenceMovesOnlyWhenTheNewSpriteArrives) {
    Run("N('icon'):SetSprite('a')");
    Frames(3);
    ASSERT_EQ(Refs("sprite/a.bundle"), 1);
    HoldLoad("sprite/b.bundle");
    Run("N('icon'):SetSprite('b')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "a");
    EXPECT_EQ(Refs("sprite/a.bundle"), 1);
    ReleaseLoad("sprite/b.bundle");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "b");
    // 0 and not -1: the bundle is released but still cached.
    EXPECT_EQ(Refs("sprite/a.bundle"), 0);
    EXPECT_EQ(Refs("sprite/b.bundle"), 1);
    engine::Object::Destroy(Object("icon"));
    // Destroy takes effect with the frame, so the reference is checked only after it.
    Frames(1);
    EXPECT_EQ(Refs("sprite/b.bundle"), 0);
}

TEST_F(UIImageMethods, ADetachedLoadNeverChangesTheImageButFillsTheCache) {
    HoldLoad("sprite/b.bundle");
    // Both calls run before any frame, so the load has begun but its result is no longer wanted
    // when it arrives.
    Run("N('icon'):SetSprite('b') N('icon'):ClearImage()");
    Frames(2);
    ReleaseLoad("sprite/b.bundle");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "");
    EXPECT_NE(OVAssetsManager::Instance().GetCached("sprite/b.bundle"), nullptr);
    // A newer name wins over a pending one.
    HoldLoad("sprite/b.bundle");
    Run("N('label'):SetSprite('b') N('label'):SetSprite('a')");
    ReleaseLoad("sprite/b.bundle");
    Frames(4);
    EXPECT_EQ(Shown("label"), "a");
    // A node destroyed with a load pending is not called back.
    HoldLoad("sprite/aa.bundle");
    Run("N('photo'):SetSprite('Aa')");
    Frame();
    engine::Object::DestroyImmediate(Object("photo"));
    // The load finishes only now, with its node gone. Nothing is compared afterwards; the frames
    // just have to pass without a callback into the destroyed node.
    ReleaseLoad("sprite/aa.bundle");
    Frames(3);
}

TEST_F(UIImageMethods, AtlasSprites) {
    Run("N('icon'):SetSprite('icons:sword')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "sword");
    EXPECT_EQ(Refs("ui/icons.bundle"), 1);
    // Already shown: nothing starts, the reference stays one.
    Run("N('icon'):SetAtlasSprite('icons', 'sword')");
    Frames(2);
    EXPECT_EQ(Refs("ui/icons.bundle"), 1);
    // Another sprite from the same bundle: taking the new reference and giving back the old one
    // leaves the count at 1.
    Run("N('icon'):SetAtlasSprite('icons', 'shield')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "shield");
    EXPECT_EQ(Refs("ui/icons.bundle"), 1);
    // A sprite the atlas does not hold changes nothing.
    Run("N('icon'):SetSprite('icons:axe')");
    Frames(3);
    EXPECT_EQ(Shown("icon"), "shield");
    // Nothing on nodes without an image, nor for an empty name.
    Run("N('plain'):SetSprite('a') N('plain'):SetAtlasSprite('icons', 'sword') N('plain'):ClearImage() "
        "N('icon'):SetSprite('')");
    EXPECT_EQ(Eval("N('plain'):GetSpriteName()"), "");
}

TEST_F(UIImageMethods, GreyAndBackDependsOnAMaskAbove) {
    OVUIManager& ui = OVUIManager::Instance();
    // The test's base bundles carry no grey material: lend the manager one for the test.
    const auto savedGray = ui.matImageGray;
    const auto savedDef = ui.matDefUI;
    ui.matImageGray = std::make_shared<engine::Material>("imagegray");
    if (!ui.matDefUI) ui.matDefUI = std::make_shared<engine::Material>("uidefmat");
    Run("N('icon'):SetImageGray(true) N('masked/inner'):SetImageGray(true)");
    EXPECT_EQ(Img("icon")->material(), ui.matImageGray);
    // Without a mask the image simply loses its own material; below a RectMask2D it is given
    // matDefUI instead.
    Run("N('icon'):SetImageGray(false) N('masked/inner'):SetImageGray(false)");
    EXPECT_FALSE(Img("icon")->hasCustomMaterial());
    EXPECT_EQ(Img("masked/inner")->material(), ui.matDefUI);
    // Not grey already: nothing changes.
    Run("N('icon'):SetImageGray(false)");
    EXPECT_FALSE(Img("icon")->hasCustomMaterial());
    ui.matImageGray = savedGray;
    ui.matDefUI = savedDef;
}

TEST_F(UIImageMethods, ColoursAndAlpha) {
    // The digits are red, green, blue and alpha, with or without a leading 0x. FF000080 is full
    // red with alpha 80 hex, which is 128 of 255 or about 0.5.
    Run("N('label'):SetColor('FF000080') N('pop'):SetColor('0x00FF00FF')");
    const engine::Color red = Img("label")->color();
    EXPECT_FLOAT_EQ(red.r, 1);
    EXPECT_NEAR(red.a, 128.0 / 255, 1e-3);
    EXPECT_EQ(Component<engine::Text>("label")->color(), red);
    EXPECT_FLOAT_EQ(Component<UIPopText>("pop")->color().g, 1);
    EXPECT_FLOAT_EQ(Component<engine::RawImage>("pop")->color().g, 1);
    // Gives the text another alpha than the image, so that the first case shows which one is read.
    Component<engine::Text>("label")->SetColor({1, 1, 1, 0.25f});
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Run from top to bottom: the first must read 0.25 before the last sets 0.75. Setters are
    // wrapped in a function called on the spot, since Eval needs an expression.
    const Case cases[] = {
        {"N('label'):GetAlpha()", "0.25"},  // the text before the image
        {"(function() N('icon'):SetNativeColor(0, 0, 1, 0.5) return N('icon'):GetAlpha() end)()", "0.5"},
        {"N('plain'):GetAlpha()", "1"},
        {"(function() N('label'):SetAlpha(0.75) return N('label'):GetAlpha() end)()", "0.75"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FLOAT_EQ(Img("label")->color().a, 0.75f);
    EXPECT_FLOAT_EQ(Img("label")->color().r, 1);  // colour kept
    Run("N('icon'):SetImageEnable(false) N('plain'):SetColor('FF0000FF')");
    EXPECT_FALSE(Img("icon")->IsEnabled());
}

TEST_F(UIImageMethods, NativeSizeWaitsForASprite) {
    // There is no sprite to take a size from, so the width stays 100 and the request is
    // remembered. The sword, 4 by 8, changes it on arrival without a second call.
    Run("N('icon'):SetNativeSize(true)");
    EXPECT_FLOAT_EQ(Size("icon").x, 100);
    Run("N('icon'):SetSprite('icons:sword')");
    Frames(3);
    ASSERT_EQ(Shown("icon"), "sword");
    EXPECT_NE(Size("icon").x, 100);
}

TEST_F(UIImageMethods, APhotoThatCannotBeShownIsLoggedAndTheImageStays) {
    Run("N('photo'):SetSprite('a')");
    Frames(3);
    ASSERT_EQ(Shown("photo"), "a");
    // A file that exists but cannot be decoded, beside one that cannot be opened: the two ways to
    // fail.
    dir.WriteFile("notapng.png", "plain text");
    const std::string missing = dir.Join("missing.png");
    const std::string broken = dir.Join("notapng.png");
    for (const std::string& file : {missing, broken}) {
        Run("N('photo'):SetImagePhoto('" + file + "')");
        Frames(2);  // the photo is read and decoded by the widget's per-frame step
        EXPECT_EQ(Shown("photo"), "a") << file;
        EXPECT_TRUE(Logged(file)) << file;
    }
    // No path, a node without the photo widget, and a stop: none of them may touch the image that
    // is shown.
    Run("N('photo'):SetImagePhoto(nil) N('plain'):SetImagePhoto('x.png') N('photo'):StopLoadingImagePhoto()");
    EXPECT_EQ(Shown("photo"), "a");
    Run("N('photo'):SetImagePhotoActive(false)");
    EXPECT_FALSE(Component<UIImagePhoto>("photo")->IsEnabled());
}

}  // namespace
