// The dialog script API: dialogs shown and hidden from Lua through CS_GetUIDlg and the
// "OVUIDlg" handle, argument reading of the animation methods, and the gone-handle answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"

namespace {

using ::testing::ElementsAre;
using Dlg = OVDlgBase<OVMonoDlg>;

// Gives each test a Lua state in which "uibag" can be requested, backed by a screen on canvas 3
// with layer 1200. The tests drive the dialog with Lua text, step frames until it has loaded, then
// compare Eval's answers as strings, so nil, "false" and "0" stay distinct.
class DialogScriptTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        ovtest::WriteUIBaseBundles(dir);
        WriteDialog({.name = "uibag", .layer = 1200, .canvasType = 3});
        StartScripts({"uibag"});
    }
    // Reads only the manager's list. The result is null when no entry has the name, and also when
    // the entry is not a Dlg, because the cast fails.
    static std::shared_ptr<Dlg> Registered(const std::string& name) {
        for (const auto& d : OVUIManager::GetUIDlgList())
            if (d->GetLuaName() == name) return std::dynamic_pointer_cast<Dlg>(d);
        return nullptr;
    }
};

TEST_F(DialogScriptTest, ShowAndHideThroughTheHandle) {
    Run("bag = CS_GetUIDlg('uibag') bag:SetShow(true)");
    auto dlg = Registered("uibag");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(OVUIManager::GetUIDlgList().size(), 1u);
    // The same dialog, by a new handle value holding the same number.
    Run("again = CS_GetUIDlg('uibag')");
    // Asking twice for one name must not add a second entry.
    EXPECT_EQ(OVUIManager::GetUIDlgList().size(), 1u);
    // SetShow has only started the load, and a live handle answers false here. A released handle
    // answers nil instead.
    EXPECT_EQ(Eval("bag:IsLoaded()"), "false");
    EXPECT_EQ(Eval("bag:GetUIObject('uibag')"), "nil");
    // The frame limit turns a load that never finishes into a failed assertion rather than an
    // endless loop.
    for (int i = 0; i < 20 && dlg->GetState() != E_INITED; ++i) Frame();
    ASSERT_EQ(dlg->GetState(), E_INITED);
    // Asked through the second handle although the show went through the first, so both must reach
    // one dialog.
    EXPECT_EQ(Eval("again:IsShow()"), "true");
    EXPECT_EQ(Eval("bag:GetPanelLayer()"), "1200");
    EXPECT_EQ(Eval("bag:GetCanvasType()"), "3");
    EXPECT_EQ(Eval("bag:IsFullScreen()"), "false");
    // Node look-ups answer nil here: this dialog sits on the HUD canvas.
    EXPECT_EQ(Eval("CS_GetUIObjectByPath('uibag')"), "nil");

    ClearCalls();
    Run("bag:SetShow(false)");
    EXPECT_FALSE(dlg->IsShow());
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgShow(uibag, false)", "uibag.onHide()", "UIManager.onDlgHide(uibag)"));
    // The fractional layer only has to be accepted, since nothing reads it back. Unload then takes
    // the hidden dialog to E_NEW.
    Run("bag:SetPanelLayer(1500.9) bag:Unload(true)");
    EXPECT_EQ(dlg->GetState(), E_NEW);
}

TEST_F(DialogScriptTest, AnimationArgumentsAreReadByPosition) {
    Run("bag = CS_GetUIDlg('uibag') bag:SetShow(true)");
    auto dlg = Registered("uibag");
    for (int i = 0; i < 20 && dlg->GetState() != E_INITED; ++i) Frame();
    ASSERT_EQ(dlg->GetState(), E_INITED);
    auto* anim = dlg->GetRoot()->GetGameObject()->AddComponent<engine::Animation>();
    auto clip = std::make_shared<engine::AnimationClip>("open");
    clip->length = 2.0f;
    anim->AddClip(clip, "open");

    EXPECT_EQ(Eval("bag:GetAnimationLength('open')"), "2");
    EXPECT_EQ(Eval("bag:GetAnimationLength('')"), "0");
    // The expected times tell the flags apart: without flags the time stays at 0.5, a true third
    // argument moves it to 1, and a true fourth argument moves it to 0. The nil in the second call
    // keeps the fourth argument in its place.
    struct Case {
        const char* call;
        float normalizedTime;
        int layer;
    };
    // Started at half its length, then played with the flags as the arguments say.
    for (const Case& c :
         {Case{"bag:PlayAnimation('open', 3)", 0.5f, 3}, Case{"bag:PlayAnimation('open', 4, nil, true)", 0.0f, 4},
          Case{"bag:PlayAnimation('open', 5, true)", 1.0f, 5}}) {
        SCOPED_TRACE(c.call);
        anim->Play("open");
        anim->GetState("open")->SetNormalizedTime(0.5f);
        // Read after the set-up calls, so that the single extra sample below belongs to the script
        // call alone.
        const int samples = anim->sampleCount();
        Run(c.call);
        EXPECT_FLOAT_EQ(anim->GetState("open")->normalizedTime(), c.normalizedTime);
        EXPECT_EQ(anim->GetState("open")->layer, c.layer);
        EXPECT_EQ(anim->sampleCount(), samples + 1);
    }
}

TEST_F(DialogScriptTest, AReleasedHandleGivesTheGoneResults) {
    Run("bag = CS_GetUIDlg('uibag')");
    // Empties the manager's list while Lua still holds bag, which leaves a handle without a
    // dialog.
    OVUIManager::Instance().ReleaseUIDlg();
    EXPECT_TRUE(OVUIManager::GetUIDlgList().empty());
    struct Case {
        const char* expression;
        const char* result;
    };
    // The gone answer depends on the method: nil, 0 or false. The last case counts the returned
    // values, because no result at all gives 0 where a returned nil would give 1.
    for (const Case& c : {Case{"bag:IsLoaded()", "nil"}, Case{"bag:IsShow()", "nil"}, Case{"bag:IsFakeHidden()", "nil"},
                          Case{"bag:GetUIObject('x')", "nil"}, Case{"bag:GetUIObjectByIndex(0)", "nil"},
                          Case{"bag:GetUIObjectByPath('a/b')", "nil"}, Case{"bag:GetPanelLayer()", "0"},
                          Case{"bag:GetAnimationLength('open')", "0"}, Case{"bag:GetCanvasType()", "0"},
                          Case{"bag:IsFullScreen()", "false"}, Case{"select('#', bag:IsPlayingAnimator('x'))", "0"}}) {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    }
    // Methods without results do nothing, and nothing is loaded.
    Run("bag:SetShow(true) bag:Preload() bag:SetPanelLayer(3) bag:PlayAnimation('open', 1, true, true) "
        "bag:PlayAnimator('idle', 1, 0.5) bag:SetCanvasAlpha(0.5) bag:RemoveFullScreen() bag:Unload()");
    // Gives a load started by mistake time to arrive before the list and the canvas are checked.
    Frames(5);
    EXPECT_TRUE(OVUIManager::GetUIDlgList().empty());
    engine::Transform* hud = OVUIManager::Instance().GetCanvas(3)->GetTransform();
    // The message expression runs only on failure, when there is a child to name.
    EXPECT_EQ(hud->childCount(), 0) << hud->GetChild(0)->GetGameObject()->GetName();
    // A new request makes a new dialog with a new handle.
    Run("fresh = CS_GetUIDlg('uibag')");
    EXPECT_EQ(Eval("fresh:IsLoaded()"), "false");
    // The new dialog has the same name, yet the old handle stays gone.
    EXPECT_EQ(Eval("bag:IsLoaded()"), "nil");
}

}  // namespace
