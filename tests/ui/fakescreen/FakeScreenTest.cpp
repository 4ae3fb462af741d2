// The fake screen on its real screen: the still's texture for the screen's shape, its re-making
// on screen-size events, when a still is taken, the UI camera's clearing while it stands in for
// the 3D view, and its part in the full-screen switch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/OVEventManager.h"
#include "core/OVSettings.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/DemoScreens.h"
#include "tests/support/FirstScene.h"
#include "ui/OVLuaUIDlg.h"
#include "ui/OVUIFakescreen.h"
#include "ui/OVUIManager.h"

namespace {

// Runs the real fake screen dialog, a single instance reached through Fake(), on a screen that
// starts at 1920 × 1080. The tests change the size, show or hide the dialog, and compare the main
// camera's render count, the number of textures lent by the pool and the UI camera's clear flags.
// Most counts are taken as differences from a value read just before the step.
class FakeScreenTest : public ovtest::FirstSceneTest {
protected:
    // The screens must be packed and the size known before InitAllUIDlgs, which registers the fake
    // screen with the manager.
    void SetUp() override {
        FirstSceneTest::SetUp();
        ovtest::PackStartupScreens(dir.Path());
        SetScreen(1920, 1080);
        OVUIManager::Instance().InitAllUIDlgs();
    }

    static OVUIFakescreen& Fake() { return OVUIFakescreen::Instance(); }
    static engine::Camera* MainCamera() { return OVUIManager::Instance().MainCamera(); }
    static engine::Camera* UICamera() { return OVUIManager::Instance().UICamera(); }

    // The engine's screen and the size the settings last saw, as after a resize.
    static void SetScreen(int width, int height) {
        // The engine and the settings each keep a size of their own, so both are set together.
        engine::Screen::SetResolution(width, height, false);
        OVSettings::Instance().CurScreenWidth = width;
        OVSettings::Instance().CurScreenHeight = height;
    }
    // A screen-size change as the settings announce it, delivered as the main loop does.
    static void ScreenSizeChanged(int width, int height) {
        SetScreen(width, height);
        // The event is only queued here. DoEventUpdate delivers it, so the handlers have run when
        // this helper returns, and the new size must be in place before that.
        OVEventManager::Instance().PostEvent(GameEventType::Game_ScreenSizeChanged);
        OVEventManager::Instance().DoEventUpdate();
    }

    // Waits at most five frames for the screen. The assertions leave only this helper on failure,
    // so a test's later lines would still run.
    void ShowFake() {
        Fake().SetShow(true);
        for (int i = 0; i < 5 && !Fake().IsShow(); ++i) Frame(0);
        ASSERT_TRUE(Fake().IsShow()) << "the screen did not come up";
        ASSERT_NE(Fake().GetRoot(), nullptr);
        ASSERT_TRUE(Fake().GetRoot()->rawimage) << "the raw image is bound";
    }
    // What the raw image displays, as opposed to GetRT, which is what the dialog holds. The two
    // must agree after each re-make.
    static std::shared_ptr<engine::RenderTexture> Shown() { return Fake().GetRoot()->rawimage->renderTexture(); }
};

TEST(FakeScreenHeight, FollowsTheScreensShapeAtSixtyFourPixelsWide) {
    // The height is 64 × height / width, rounded up. For 1080 × 2340 that is 149760 / 1080 =
    // 138.67, so 139; for 1000 × 1001 it is 64.064, so 65, where rounding to nearest would give
    // 64.
    struct Case {
        int width, height, expected;
    } cases[] = {
        {1920, 1080, 36},   // exact
        {1080, 2340, 139},  // portrait, 138.67 rounds up
        {1280, 720, 36},    // same shape as 1920 × 1080
        {1000, 1001, 65},   // a hair above 64 rounds up
        {0, 1080, 0},       // not known yet: no texture rather than a division by zero
        {1920, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(OVUIFakescreen::TextureHeightFor(c.width, c.height), c.expected);
    }
}

TEST_F(FakeScreenTest, IsRegisteredAsTheManagersFakeScreenDialog) {
    EXPECT_EQ(Fake().GetLuaName(), "uifakescreen");
    EXPECT_EQ(Fake().GetResFileName(), "ui/uifakescreen.ui");
    bool registered = false;
    // Compares addresses, so the list must hold this very instance and not another dialog of the
    // same name.
    for (const auto& dlg : OVUIManager::GetUIDlgList()) registered = registered || dlg.get() == &Fake();
    EXPECT_TRUE(registered);
    EXPECT_EQ(OVUIManager::GetUIDlgByLuaName("uifakescreen").get(), &Fake());
}

TEST_F(FakeScreenTest, PortraitScreenGivesASixtyFourByOneThirtyNineTexture) {
    // The size is changed before the first show, because the texture is made while the screen
    // comes up.
    SetScreen(1080, 2340);
    // Other users may have textures on loan, so the test compares with this count instead of
    // expecting 1.
    const int lentBefore = engine::RenderTexture::TemporaryActiveCount();
    ShowFake();
    const auto rt = Fake().GetRT();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->width(), 64);
    EXPECT_EQ(rt->height(), 139);
    EXPECT_EQ(rt->depth(), 24);
    EXPECT_EQ(rt->format(), engine::RenderTextureFormat::Default);
    EXPECT_EQ(rt->GetName(), "fakescreen");
    EXPECT_EQ(Shown(), rt);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lentBefore + 1) << "borrowed from the pool";
}

TEST_F(FakeScreenTest, FirstShowTakesTheStillWhenTheRootStartsAndRestoresTheTarget) {
    engine::Camera* main = MainCamera();
    ASSERT_NE(main, nullptr);
    // A target of its own makes a proper restore distinguishable from merely resetting the camera
    // to no target.
    auto own = std::make_shared<engine::RenderTexture>(320, 180);
    main->targetTexture = own;
    ShowFake();
    const auto rt = Fake().GetRT();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->width(), 64);
    EXPECT_EQ(rt->height(), 36);
    // Coming up for the first time must cost one render, not one for the show and another for the
    // root's start.
    EXPECT_EQ(main->renderCount(), 1);
    EXPECT_EQ(main->lastRenderTarget(), rt) << "rendered into the still";
    EXPECT_EQ(main->targetTexture, own) << "the camera's own target is back";

    // Once loaded, every show takes a new still at once; a hide takes none.
    Fake().SetShow(false);
    EXPECT_EQ(main->renderCount(), 1);
    Fake().SetShow(true);
    // No frame lies between the show and this check, so the still is taken inside SetShow.
    EXPECT_EQ(main->renderCount(), 2);
    EXPECT_EQ(main->targetTexture, own);
}

TEST_F(FakeScreenTest, ScreenSizeEventKeepingTheShapeKeepsTheTexture) {
    ShowFake();
    const auto rt = Fake().GetRT();
    const int renders = MainCamera()->renderCount();
    const int lent = engine::RenderTexture::TemporaryActiveCount();
    // 64 × 720 / 1280 is 36 again, the height the texture already has, so there is nothing to
    // re-make.
    ScreenSizeChanged(1280, 720);
    EXPECT_EQ(Fake().GetRT(), rt);
    EXPECT_EQ(MainCamera()->renderCount(), renders) << "nothing re-rendered";
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lent);
}

TEST_F(FakeScreenTest, ScreenSizeEventWhileShownRemakesAndRendersAtOnce) {
    ShowFake();
    // Holding the old texture keeps its address in use, so the comparison below can't be fooled by
    // a new object placed there.
    const auto old = Fake().GetRT();
    const int renders = MainCamera()->renderCount();
    const int lent = engine::RenderTexture::TemporaryActiveCount();
    // Takes the height from 36 to 139, which forces a new texture.
    ScreenSizeChanged(1080, 2340);
    const auto rt = Fake().GetRT();
    ASSERT_TRUE(rt);
    EXPECT_NE(rt, old);
    EXPECT_EQ(rt->height(), 139);
    EXPECT_EQ(rt->GetName(), "fakescreen");
    EXPECT_EQ(Shown(), rt);
    // The new texture starts without the picture, so it needs a render at once while it is on
    // display.
    EXPECT_EQ(MainCamera()->renderCount(), renders + 1);
    EXPECT_EQ(MainCamera()->lastRenderTarget(), rt);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lent) << "the old texture went back";
}

TEST_F(FakeScreenTest, ScreenSizeEventWhileHiddenRemakesWithoutRenderingAndTheNextShowRenders) {
    ShowFake();
    Fake().SetShow(false);
    const int renders = MainCamera()->renderCount();
    const int lent = engine::RenderTexture::TemporaryActiveCount();
    // While hidden, the dialog still swaps the texture and binds it to the raw image, but it puts
    // off the costly render.
    ScreenSizeChanged(1080, 2340);
    const auto rt = Fake().GetRT();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->height(), 139);
    EXPECT_EQ(Shown(), rt);
    EXPECT_EQ(MainCamera()->renderCount(), renders) << "hidden: no still";
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lent);

    Fake().SetShow(true);
    // The show fills the texture made during the hidden time, so no picture of the old shape can
    // appear.
    EXPECT_EQ(MainCamera()->renderCount(), renders + 1);
    EXPECT_EQ(MainCamera()->lastRenderTarget(), rt);
}

TEST_F(FakeScreenTest, OtherEventsAndUnknownSizesLeaveTheTexture) {
    ShowFake();
    const auto rt = Fake().GetRT();
    // The handler must react to the size event alone, and not to whatever passes through the event
    // manager.
    OVEventManager::Instance().PostEvent(GameEventType::Scene_LoadFinish);
    OVEventManager::Instance().DoEventUpdate();
    EXPECT_EQ(Fake().GetRT(), rt);
    // A size of 0 gives a height of 0, which means unknown. Dropping the texture here would leave
    // the shown image empty.
    ScreenSizeChanged(0, 0);
    EXPECT_EQ(Fake().GetRT(), rt) << "a size not known keeps the still it has";
}

TEST_F(FakeScreenTest, UICameraClearsToBlackOnlyWhileShown) {
    engine::Camera* ui = UICamera();
    ASSERT_NE(ui, nullptr);
    // Clearing depth only keeps the 3D picture below the UI.
    EXPECT_EQ(ui->clearFlags, engine::CameraClearFlags::Depth);
    ShowFake();
    // With the fake screen standing in for the 3D view, the UI camera has to clear the colour
    // itself.
    EXPECT_EQ(ui->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(ui->backgroundColor, engine::Color::Black());
    Fake().SetShow(false);
    EXPECT_EQ(ui->clearFlags, engine::CameraClearFlags::Depth);
    Fake().SetShow(true);
    EXPECT_EQ(ui->clearFlags, engine::CameraClearFlags::SolidColor);
}

TEST_F(FakeScreenTest, UnloadGivesTheTextureBackAndStopsListening) {
    const int lentBefore = engine::RenderTexture::TemporaryActiveCount();
    ShowFake();
    // Unloaded while shown, without a hide first, so Unload must undo the camera flags and give
    // back the texture on its own.
    Fake().Unload();
    EXPECT_FALSE(Fake().GetRT());
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lentBefore);
    EXPECT_EQ(UICamera()->clearFlags, engine::CameraClearFlags::Depth);
    // This change of shape would make a 139 high texture if the dialog were still listening.
    ScreenSizeChanged(1080, 2340);
    EXPECT_FALSE(Fake().GetRT()) << "no longer subscribed";
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lentBefore);
}

TEST_F(FakeScreenTest, FullScreenDialogBringsTheFakeScreenWithAStillOfTheDisabledCamera) {
    // Only the bag is shown by the test. The fake screen must follow from the manager's
    // full-screen switch.
    WriteDialog({.name = "uibag", .fullScreen = true});
    auto bag = OVUIManager::GetUIDlgByLuaName("uibag");
    bag->SetShow(true);
    // The bag's screen, then the fake screen's (asked for once the bag is up), then its start.
    for (int i = 0; i < 10 && !Fake().IsShow(); ++i) Frame(0);
    ASSERT_TRUE(bag->IsShow());
    ASSERT_TRUE(Fake().IsShow());
    engine::Camera* main = MainCamera();
    EXPECT_FALSE(main->IsEnabled());
    // The manager has already disabled the main camera, so the still depends on an explicit render
    // call, which works regardless of the enabled flag.
    EXPECT_EQ(main->renderCount(), 1) << "rendered although disabled";
    EXPECT_EQ(main->lastRenderTarget(), Fake().GetRT());
    EXPECT_EQ(UICamera()->clearFlags, engine::CameraClearFlags::SolidColor);

    bag->SetShow(false);
    EXPECT_TRUE(main->IsEnabled());
    // Hiding the only full-screen dialog takes the fake screen down too. Its root stays, so the
    // next switch needs no new load.
    EXPECT_FALSE(Fake().IsShow());
    EXPECT_TRUE(Fake().IsLoaded()) << "left loaded";
    EXPECT_EQ(UICamera()->clearFlags, engine::CameraClearFlags::Depth);
}

TEST_F(FakeScreenTest, ScriptsAskForANewStill) {
    // No dialog scripts are needed, only the Lua state with its global functions.
    StartScripts({});
    // Scripts may call this at any time. Without a texture it must pass quietly and render
    // nothing.
    Run("CS_RenderFakeScreen()");
    EXPECT_EQ(MainCamera()->renderCount(), 0) << "no texture before the screen is up";
    ShowFake();
    // The show itself has taken a still, so the count is read again before the script asks for
    // another.
    const int renders = MainCamera()->renderCount();
    Run("CS_RenderFakeScreen()");
    EXPECT_EQ(MainCamera()->renderCount(), renders + 1);
    EXPECT_EQ(MainCamera()->lastRenderTarget(), Fake().GetRT());
}

}  // namespace
