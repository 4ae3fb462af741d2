// The system functions over the UI manager, called from Lua on the first scene: whole canvases
// shown and hidden, the size of the render textures lent to previews, and the main-UI flag.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/OVDefine.h"
#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/FirstScene.h"
#include "ui/OVUILog.h"
#include "ui/OVUIManager.h"

namespace {

// Runs the UI functions as Lua text on a started first scene, then reads the outcome straight from
// the UI manager, the canvas groups and the size fields of OVDefine. A test prepares its groups
// through Group or AddFades, calls Run and checks alpha, pointer blocking, the playing clip or the
// logged lines. The two size fields are static, so TearDown puts both back to 1024 before the base
// class tears the scene down; otherwise a size set by one test would still hold in the next.
OVUIManager& UI() { return OVUIManager::Instance(); }

// Must stay equal to the 3 in the Lua calls, because those chunks are literal text and do not use
// this constant.
constexpr int kHud = 3;

class SystemApiCanvas : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        StartScripts({});
    }
    void TearDown() override {
        OVDefine::UIRenderTextureWidth = 1024;
        OVDefine::UIRenderTextureHeight = 1024;
        FirstSceneTest::TearDown();
    }

    // Looks the group up again at each use. The check is an EXPECT because gtest's ASSERT macros
    // return void and cannot stand in a function that returns a reference, so callers must pass a
    // type that has a canvas.
    engine::CanvasGroup& Group(int type) const {
        engine::CanvasGroup* group = UI().GetCanvasComp(type);
        EXPECT_NE(group, nullptr);
        return *group;
    }
    // An animation on the canvas's group with both fade clips.
    engine::Animation& AddFades(int type) const {
        // The clip route needs this component on the group's object; a test that skips AddFades
        // gets the immediate change of alpha.
        auto* animation = Group(type).GetGameObject()->AddComponent<engine::Animation>();
        for (const char* name : {"fx_ui_come_onlyalpha", "fx_ui_go_onlyalpha"}) {
            auto clip = std::make_shared<engine::AnimationClip>(name);
            clip->length = 0.5f;
            animation->AddClip(clip, name);
        }
        return *animation;
    }
    // Counts lines, not occurrences: a line that holds the part twice adds one. An empty part
    // would match every line.
    int LinesWith(const std::string& part) const {
        int n = 0;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(SystemApiCanvas, HidingACanvasWithAnAnimationPlaysItsClipAndStopsPointerInput) {
    engine::Animation& animation = AddFades(kHud);
    Run("CS_SetCanvasEnable(3, false)");
    EXPECT_TRUE(animation.IsPlaying("fx_ui_go_onlyalpha"));
    EXPECT_FALSE(animation.IsPlaying("fx_ui_come_onlyalpha"));
    EXPECT_EQ(Group(kHud).alpha(), 1.0f) << "the clip fades it, not the call";
    // Pointer input ends with the call itself, while the fade out is still playing.
    EXPECT_FALSE(Group(kHud).blocksRaycasts);

    // Showing it again stops the fade out and plays the fade in.
    Run("CS_SetCanvasEnable(3, true)");
    EXPECT_TRUE(animation.IsPlaying("fx_ui_come_onlyalpha"));
    EXPECT_FALSE(animation.IsPlaying("fx_ui_go_onlyalpha"));
    EXPECT_TRUE(Group(kHud).blocksRaycasts);
}

TEST_F(SystemApiCanvas, ImmediateSetsTheAlphaWithoutAClip) {
    engine::Animation& animation = AddFades(kHud);
    Run("CS_SetCanvasEnable(3, false, true)");
    // The third argument wins over the animation that is present: alpha is already 0 when the call
    // returns.
    EXPECT_EQ(Group(kHud).alpha(), 0.0f);
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_FALSE(Group(kHud).blocksRaycasts);
    // A third argument of nil is passed and counts as false: the clip plays.
    Run("CS_SetCanvasEnable(3, true, nil)");
    EXPECT_TRUE(animation.IsPlaying("fx_ui_come_onlyalpha"));
    EXPECT_TRUE(Group(kHud).blocksRaycasts);
}

TEST_F(SystemApiCanvas, ACanvasWithoutAnAnimationTakesItsAlphaAtOnce) {
    // Starts from the hidden state, so both checks below can pass only if the call really writes
    // the two values.
    Group(kHud).SetAlpha(0.0f);
    Group(kHud).blocksRaycasts = false;
    Run("CS_SetCanvasEnable(3, true)");
    EXPECT_EQ(Group(kHud).alpha(), 1.0f);
    EXPECT_TRUE(Group(kHud).blocksRaycasts);
    Run("CS_SetCanvasEnable(0, false)");
    EXPECT_EQ(Group(0).alpha(), 0.0f);
    EXPECT_FALSE(Group(0).blocksRaycasts);
}

TEST_F(SystemApiCanvas, CanvasTypesOutsideTheSixChangeNothing) {
    // 0.5 is neither the shown alpha (1) nor the hidden one (0), and the calls below ask to show,
    // which would set blocksRaycasts to true. A write to a wrong canvas is therefore visible in
    // both values.
    for (int type = 0; type < OVUIManager::CanvasCount; ++type) {
        Group(type).SetAlpha(0.5f);
        Group(type).blocksRaycasts = false;
    }
    // 6 is one past the last type and -1 one before the first; -2147483648 is the lowest 32-bit
    // integer and 1e12 does not fit in 32 bits. The nil call must stay last: it changes canvas 0,
    // and the starting values are not set again between calls.
    for (const char* call :
         {"CS_SetCanvasEnable(6, true)", "CS_SetCanvasEnable(-1, true)", "CS_SetCanvasEnable(-2147483648, true)",
          "CS_SetCanvasEnable(1e12, true)", "CS_SetCanvasEnable(nil, true)"}) {
        Run(call);
        for (int type = 0; type < OVUIManager::CanvasCount; ++type) {
            // nil reads as 0, the Windows canvas; every other call names no canvas.
            if (std::string(call).find("nil") != std::string::npos && type == 0) continue;
            EXPECT_EQ(Group(type).alpha(), 0.5f) << call << " changed canvas " << type;
            EXPECT_FALSE(Group(type).blocksRaycasts) << call << " changed canvas " << type;
        }
    }
}

TEST_F(SystemApiCanvas, RenderTextureSizeSetsTheLentTextures) {
    Run("CS_SetRenderTextureSize(512, 512)");
    EXPECT_EQ(OVDefine::UIRenderTextureWidth, 512);
    EXPECT_EQ(OVDefine::UIRenderTextureHeight, 512);
    // The second argument is a width to height ratio: 512 * 1.5 gives the 768 expected below,
    // while the height stays 512.
    auto texture = UI().GetRenderTexture(false, 1.5f);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 768);
    EXPECT_EQ(texture->height(), 512);
    UI().PutRenderTexture(texture);
    EXPECT_EQ(LinesWith("CS_SetRenderTextureSize"), 0) << "a size in range is not logged";
}

TEST_F(SystemApiCanvas, RenderTextureSizeIsClampedWithOneLogLine) {
    struct Case {
        const char* call;
        int width;
        int height;
    };
    // Each side is clamped on its own to the range 2 to 8192: -5 rises to 2 while 100000 drops to
    // 8192 in the same call.
    const Case cases[] = {
        {"CS_SetRenderTextureSize(0, 0)", 2, 2},
        {"CS_SetRenderTextureSize(-5, 100000)", 2, 8192},
        {"CS_SetRenderTextureSize(9000, 1)", 8192, 2},
    };
    int lines = 0;
    for (const Case& c : cases) {
        Run(c.call);
        EXPECT_EQ(OVDefine::UIRenderTextureWidth, c.width) << c.call;
        EXPECT_EQ(OVDefine::UIRenderTextureHeight, c.height) << c.call;
        // The expected total grows 1, 2, 3. Every row has both sides out of range and still adds a
        // single line.
        EXPECT_EQ(LinesWith("CS_SetRenderTextureSize"), ++lines) << c.call;
    }
    // The smallest size still lends a texture at low resolution.
    Run("CS_SetRenderTextureSize(0, 0)");
    auto low = UI().GetRenderTexture(true, 1.0f);
    ASSERT_NE(low, nullptr);
    // Only a lower bound is checked: scaling down from 2 by 2 must not round a side to zero.
    EXPECT_GE(low->width(), 1);
    EXPECT_GE(low->height(), 1);
    UI().PutRenderTexture(low);
}

TEST_F(SystemApiCanvas, HideMainUIAndPreInitRenderTexture) {
    Run("CS_HideMainUI(true)");
    EXPECT_TRUE(UI().HideMainUI);
    Run("CS_HideMainUI(false)");
    EXPECT_FALSE(UI().HideMainUI);
    // select('#', ...) counts results, so "0" means that nothing is returned; a returned nil would
    // give "1".
    EXPECT_EQ(Eval("select('#', CS_PreInitRenderTexture())"), "0");
}

}  // namespace
