// Dialogs driven from C++: the notices of every road through the states, the bundle references
// of their dependencies, preloading, timers, full-screen switching and refused script names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/OVTimerManager.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Dlg = OVDlgBase<OVMonoDlg>;

// The only bundle of the manifest entry that remains in the dialog's own dependency list, and the
// one whose reference count the tests follow.
constexpr const char* kDepend = "ui/atlas_bag.bundle";

// Runs one dialog, "uibag", with one real dependency through its states. A test calls the C++
// methods, steps frames, and then compares the recorded Lua notices, the dependency's reference
// count and the children of the canvas. In the notices, states 0, 2 and 3 are E_NEW, E_LOADED and
// E_INITED, and 1 is the loading state between the first two.
class DialogTest : public ovtest::FirstSceneTest {
protected:
    // The bundles must be on disk before the manager's Init, and the manager must have its
    // resources before scripts start. A fatal failure here keeps the test body from running.
    void SetUp() override {
        FirstSceneTest::SetUp();
        // The table filters the base bundles and shader bundles out of the manifest's lists.
        ovtest::WriteUIBaseBundles(dir, {{"ui/uibag.ui", {"ui/ui.bundle", kDepend, "shader/ui.bundle"}}});
        WriteDependency(kDepend);
        WriteDialog({.name = "uibag"});
        OVUIManager::Instance().Init();
        for (int i = 0; i < 20 && !OVUIManager::Instance().ResourcePrepared; ++i) Frame();
        ASSERT_TRUE(OVUIManager::Instance().ResourcePrepared);
        StartScripts({"uibag"});
    }

    static std::shared_ptr<Dlg> Get(const std::string& name) {
        return std::dynamic_pointer_cast<Dlg>(OVUIManager::GetUIDlgByLuaName(name));
    }
    // Frames until the dialog reaches the state (at most 30).
    void FramesUntil(const std::shared_ptr<Dlg>& dlg, OVDlgBaseState state) {
        // Stops at the first frame that shows the state, so a passing state such as E_LOADED can
        // be caught before the next frame moves on to E_INITED.
        for (int i = 0; i < 30 && dlg->GetState() != state; ++i) Frame();
        // A fatal assertion leaves only this helper. The calling test goes on with its next line.
        ASSERT_EQ(dlg->GetState(), state);
    }
    // Gives -1 when the bundle is not in the cache and 0 when it is cached without users. A test
    // expecting 0 therefore also needs the entry to be still there.
    static int DependRefs() {
        const auto* cached = OVAssetsManager::Instance().GetCached(kDepend);
        return cached ? cached->RefCount : -1;
    }
    // Counts direct children of the canvas only, so a dialog's root is found but nothing below it.
    static int ObjectsNamed(const std::string& name, int canvasType = 0) {
        engine::Transform* canvas = OVUIManager::Instance().GetCanvas(canvasType)->GetTransform();
        int n = 0;
        for (int i = 0; i < canvas->childCount(); ++i)
            if (canvas->GetChild(i)->GetGameObject()->GetName() == name) ++n;
        return n;
    }
};

TEST_F(DialogTest, ShownFromNewTellsEveryStepInOrder) {
    auto dlg = Get("uibag");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->GetResFileName(), "ui/uibag.ui");
    dlg->SetShow(true);
    // The load has begun but nothing is visible yet, which is why the show notice carries false.
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 1)", "uibag.onDlgShow(uibag, false)"));
    ASSERT_NE(dlg->GetCustomDepends(), nullptr);
    EXPECT_THAT(*dlg->GetCustomDepends(), ElementsAre(kDepend));

    ClearCalls();
    FramesUntil(dlg, E_LOADED);
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 2)"));
    ASSERT_NE(dlg->GetRoot(), nullptr);
    engine::GameObject* root = dlg->GetRoot()->GetGameObject();
    EXPECT_EQ(root->GetName(), "uibag");
    EXPECT_EQ(root->GetTransform()->GetParent(), OVUIManager::Instance().GetCanvas(0)->GetTransform());
    EXPECT_EQ(DependRefs(), 1);
    // The ID goes back to 0 once the screen has arrived, so a non-zero ID means a request is still
    // open.
    EXPECT_EQ(dlg->GetLoadAssetID(), 0u);

    ClearCalls();
    // Loading and initialising are separate steps, and one more frame takes the dialog from
    // E_LOADED to E_INITED.
    Frame();
    EXPECT_EQ(dlg->GetState(), E_INITED);
    EXPECT_TRUE(dlg->IsShow());
    // The order is part of the contract: state first, then the visible flag, then onInit before
    // onShow, and the manager's notice last.
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 3)", "uibag.onDlgShow(uibag, true)", "uibag.onInit()",
                                     "uibag.onShow()", "UIManager.onDlgShow(uibag)"));

    // A second show of a shown dialog does nothing and tells nothing.
    ClearCalls();
    dlg->SetShow(true);
    Frame();
    EXPECT_THAT(Calls(), IsEmpty());

    dlg->SetShow(false);
    EXPECT_FALSE(dlg->IsShow());
    // Hiding sends no state notice, unlike unloading, which reports state 0.
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgShow(uibag, false)", "uibag.onHide()", "UIManager.onDlgHide(uibag)"));
}

TEST_F(DialogTest, HideBeforeTheScreenArrivesCancelsAndGivesTheReferencesBack) {
    // Keeps the screen from arriving, so the hide below falls between the loaded dependency and
    // the pending screen.
    HoldLoad("ui/uibag.ui");
    auto dlg = Get("uibag");
    dlg->SetShow(true);
    // An index of 1 means the only dependency has been loaded and the screen itself is now being
    // requested.
    for (int i = 0; i < 20 && dlg->GetCustomDependLoadIndex() < 1; ++i) Frame();
    ASSERT_EQ(dlg->GetCustomDependLoadIndex(), 1);
    EXPECT_EQ(DependRefs(), 1);
    EXPECT_TRUE(OVAssetsManager::Instance().IsLoading(dlg->GetLoadAssetID()));

    dlg->SetShow(false);
    EXPECT_EQ(dlg->GetState(), E_NEW);
    // The bundle is still cached but nobody holds it, so the count is 0 and not -1.
    EXPECT_EQ(DependRefs(), 0);
    EXPECT_EQ(dlg->GetLoadAssetID(), 0u);
    // Lets the held load finish after the cancel. The late answer must neither change the state
    // nor put a root on the canvas.
    ReleaseLoad("ui/uibag.ui");
    Frames(5);
    EXPECT_EQ(dlg->GetState(), E_NEW);
    EXPECT_EQ(dlg->GetRoot(), nullptr);
    EXPECT_EQ(ObjectsNamed("uibag"), 0);
    // The dialog never reached its init step, so only the return to state 0 is told and no destroy
    // notice follows.
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 1)", "uibag.onDlgShow(uibag, false)",
                                     "uibag.onDlgState(uibag, 0)"));
}

TEST_F(DialogTest, CancelDetachesTheScreenRequestWhenTheDependencyAnsweredInsideTheCall) {
    auto dlg = Get("uibag");
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    // This first round exists only to leave the dependency in the cache without a user.
    dlg->Unload();
    Frame();
    // The dependency stays cached for a while: the next show has it answered inside the request,
    // and the screen request made from that answer is the one to detach.
    HoldLoad("ui/uibag.ui");
    dlg->SetShow(true);
    // No frame has run since SetShow, so index 1 shows that the dependency was answered inside
    // that call.
    EXPECT_EQ(dlg->GetCustomDependLoadIndex(), 1);
    // The ID must belong to the nested screen request. If the outer dependency request overwrote
    // it on returning, the hide below would detach the wrong load.
    ASSERT_NE(dlg->GetLoadAssetID(), 0u);
    EXPECT_TRUE(OVAssetsManager::Instance().IsLoading(dlg->GetLoadAssetID()));
    dlg->SetShow(false);
    EXPECT_EQ(DependRefs(), 0);
    ReleaseLoad("ui/uibag.ui");
    Frames(5);
    EXPECT_EQ(dlg->GetState(), E_NEW);
    EXPECT_EQ(ObjectsNamed("uibag"), 0);
}

TEST_F(DialogTest, UnloadFromInitedCallsOnlyTheDestroyNoticesAndNoHide) {
    struct Case {
        bool withCommonDestroy;
        const char* destroyCall;
    };
    for (const Case& c : {Case{true, "uibag.onCommonDestroy()"}, Case{false, "uibag.onDestroy()"}}) {
        SCOPED_TRACE(c.destroyCall);
        // MakeDlg's second argument picks the destroy notice: true leads to onCommonDestroy, false
        // to onDestroy.
        Run(std::string("MakeDlg('uibag', ") + (c.withCommonDestroy ? "true" : "false") + ")");
        auto dlg = Get("uibag");
        dlg->SetShow(true);
        FramesUntil(dlg, E_INITED);
        // Follows the game object past Unload. The dialog drops its root pointer at once, but the
        // object itself is only checked as gone after the next frame.
        engine::Ref<engine::GameObject> root(dlg->GetRoot()->GetGameObject());
        ClearCalls();
        dlg->Unload();
        EXPECT_EQ(dlg->GetState(), E_NEW);
        EXPECT_EQ(dlg->GetRoot(), nullptr);
        // The dialog was visible, yet neither onHide nor the manager's hide notice appears, so
        // scripts must do their clean-up in the destroy notice.
        EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 0)", "uibag.onDlgShow(uibag, false)", c.destroyCall));
        EXPECT_EQ(DependRefs(), 0);
        Frame();
        EXPECT_FALSE(root);
    }
}

TEST_F(DialogTest, PreloadThenShow) {
    auto dlg = Get("uibag");
    dlg->Preload();
    FramesUntil(dlg, E_LOADED);
    // Extra frames prove that a preloaded dialog stays in E_LOADED. Its root is inactive, and the
    // init step waits for a show.
    Frames(2);
    EXPECT_EQ(dlg->GetState(), E_LOADED);
    EXPECT_FALSE(dlg->IsShow());
    ASSERT_NE(dlg->GetRoot(), nullptr);
    EXPECT_FALSE(dlg->GetRoot()->GetGameObject()->ActiveSelf());
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 1)", "uibag.onDlgShow(uibag, false)",
                                     "uibag.onDlgState(uibag, 2)"));
    ClearCalls();
    dlg->SetShow(true);
    EXPECT_TRUE(dlg->GetRoot()->GetGameObject()->ActiveSelf());
    // Showing a preloaded dialog only activates the root within the call. The notices come with
    // the next frame.
    EXPECT_THAT(Calls(), IsEmpty());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 3)", "uibag.onDlgShow(uibag, true)", "uibag.onInit()",
                                     "uibag.onShow()", "UIManager.onDlgShow(uibag)"));
}

TEST_F(DialogTest, DialogTimersAreDroppedOnceTheirDialogIsUnloaded) {
    auto dlg = Get("uibag");
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    int fired = 0;
    const auto channel = OVTimerManager::ETimerChannel::UI;
    // The two callbacks add different amounts, so the total tells which ran: 1 is a single tick of
    // the first timer, while 100 or more would mean the late one fired.
    const std::int32_t ticking = dlg->StartTimer(
        0.1f, [&] { ++fired; }, false);
    const std::int32_t late = dlg->StartTimer(
        1.0f, [&] { fired += 100; }, true);
    EXPECT_GT(late, ticking);
    Frame();
    EXPECT_EQ(fired, 1);
    // The first timer has fired and is still counted, so passing false lets it go on after a tick.
    EXPECT_EQ(OVTimerManager::Instance().TimerCount(channel), 2u);
    dlg->Unload();
    // The timers are checked after one frame, not directly after Unload.
    Frame();
    EXPECT_EQ(OVTimerManager::Instance().TimerCount(channel), 0u);
    // Showing the same dialog again must not bring its old timers back, so the total stays at 1
    // through 15 more frames.
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    Frames(15);
    EXPECT_EQ(fired, 1);
}

TEST_F(DialogTest, DeferredActionsWaitForTheScreen) {
    auto dlg = Get("uibag");
    std::vector<int> ran;
    // Without a loaded screen the actions are queued, not run.
    dlg->doSafeFunc([&] { ran.push_back(1); });
    dlg->doSafeFunc([&] { ran.push_back(2); });
    EXPECT_THAT(ran, IsEmpty());
    dlg->SetShow(true);
    FramesUntil(dlg, E_LOADED);
    // With the screen there, a passed action runs at once and leaves the two queued ones waiting.
    dlg->doSafeFunc([&] { ran.push_back(3); });
    EXPECT_THAT(ran, ElementsAre(3));
    // The call without an argument runs the queue in the order it was filled, which gives 3, 1, 2.
    dlg->doSafeFunc();
    EXPECT_THAT(ran, ElementsAre(3, 1, 2));
}

TEST_F(DialogTest, AFailedLoadGivesTheLoadedDependenciesBack) {
    // The second dependency does not exist: the first one's reference goes back.
    auto dlg = Get("uibag");
    // Order matters: the existing bundle comes first, so its reference is already held when the
    // second one fails.
    dlg->AddCustomDepend(kDepend);
    dlg->AddCustomDepend("ui/missing.bundle");
    dlg->SetShow(true);
    // SetShow has already left E_NEW, so seeing that state again means the load has failed.
    for (int i = 0; i < 20 && dlg->GetState() != E_NEW; ++i) Frame();
    EXPECT_EQ(dlg->GetState(), E_NEW);
    EXPECT_EQ(dlg->GetLoadAssetID(), 0u);
    EXPECT_EQ(DependRefs(), 0);
    // A failed load returns to E_NEW without a state 0 notice, unlike a cancel by hiding.
    EXPECT_THAT(Calls(), ElementsAre("uibag.onDlgState(uibag, 1)", "uibag.onDlgShow(uibag, false)"));

    // Without the missing one the dialog loads and holds its dependency once.
    dlg->RemoveCustomDepend();
    // The list was cleared first, so it holds one entry. A count of 1 afterwards also shows that
    // the failed try left no reference behind.
    dlg->AddCustomDepend(kDepend);
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    EXPECT_EQ(DependRefs(), 1);
}

TEST_F(DialogTest, RootDestroyedByOtherMeansRunsTheDestroyStepsAndGivesTheReferenceBack) {
    auto dlg = Get("uibag");
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    ClearCalls();
    // Goes round the dialog's own Unload. The dialog must notice the loss of its root by itself,
    // and it has done so after the next frame.
    engine::Object::Destroy(dlg->GetRoot()->GetGameObject());
    Frame();
    EXPECT_EQ(dlg->GetState(), E_NEW);
    EXPECT_EQ(dlg->GetRoot(), nullptr);
    EXPECT_EQ(DependRefs(), 0);
    // These are the notices Unload gives, so scripts need not care how the root went away.
    EXPECT_THAT(Calls(),
                ElementsAre("uibag.onDlgState(uibag, 0)", "uibag.onDlgShow(uibag, false)", "uibag.onCommonDestroy()"));
    // Shown again, it loads from the start and takes one reference.
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    EXPECT_EQ(DependRefs(), 1);
}

TEST_F(DialogTest, FakeHidingMovesTheRootAwayAndKeepsItShown) {
    auto dlg = Get("uibag");
    dlg->SetFakeHidden(true);  // not loaded: nothing
    EXPECT_FALSE(dlg->IsFakeHidden());
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    engine::GameObject* root = dlg->GetRoot()->GetGameObject();
    dlg->SetFakeHidden(true);
    EXPECT_TRUE(dlg->IsFakeHidden());
    EXPECT_TRUE(dlg->IsShow());
    // The dialog is moved far off and put on another layer instead of being deactivated, so IsShow
    // stays true and no hide is needed.
    EXPECT_EQ(root->GetTransform()->localPosition().x, -100000.0f);
    EXPECT_EQ(root->GetLayer(), 18);
    dlg->SetFakeHidden(false);
    EXPECT_FALSE(dlg->IsFakeHidden());
    // Layer 5 is the value the root goes back to when the fake hiding ends.
    EXPECT_EQ(root->GetLayer(), 5);
}

TEST_F(DialogTest, PanelOperationsNeedTheRoot) {
    WriteDialog({.name = "uishop", .layer = 1300, .canvasType = 3});
    Run("MakeDlg('uishop')");
    auto dlg = Get("uishop");
    // The screen was written with layer 1300 and canvas 3, but both answers come from the root, so
    // they are 0 until it exists.
    EXPECT_EQ(dlg->GetPanelLayer(), 0);
    EXPECT_EQ(dlg->GetCanvasType(), 0);
    dlg->SetCanvasAlpha(0.5f);  // nothing without a root
    dlg->SetShow(true);
    FramesUntil(dlg, E_INITED);
    EXPECT_EQ(dlg->GetPanelLayer(), 1300);
    EXPECT_EQ(dlg->GetCanvasType(), 3);
    EXPECT_EQ(ObjectsNamed("uishop", 3), 1);
    // Changing the type moves the existing root under the other canvas, where it is found once.
    dlg->SetCanvasType(4);
    EXPECT_EQ(ObjectsNamed("uishop", 4), 1);
    dlg->SetCanvasAlpha(0.25f);
    // The alpha is kept in a CanvasGroup on the root object.
    auto* group = dlg->GetRoot()->GetGameObject()->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
}

// Records each SetShow argument before passing it on, so repeated calls that would change nothing
// on the screen are seen too.
class FakeScreen : public Dlg {
public:
    void SetShow(bool b) override {
        shows.push_back(b);
        Dlg::SetShow(b);
    }
    std::vector<bool> shows;
};

TEST_F(DialogTest, FullScreenDialogsSwitchTheMainCameraAndTheFakeScreen) {
    WriteDialog({.name = "uifull1", .fullScreen = true});
    WriteDialog({.name = "uifull2", .fullScreen = true});
    WriteDialog({.name = "uifakescreen", .canvasType = 5});
    Run("MakeDlg('uifull1') MakeDlg('uifull2')");
    auto fake = OVUIManager::CreateDlg<FakeScreen>();
    fake->SetResFileName("ui/uifakescreen.ui");
    // Must be set before the first full-screen dialog comes up, because the manager shows this
    // dialog at that moment.
    OVUIManager::SetFakeScreenDlg(fake);
    OVUIManager& ui = OVUIManager::Instance();
    engine::Camera* main = ui.MainCamera();
    ASSERT_NE(main, nullptr);
    engine::Transform* world = ui.GetCanvas(1)->GetTransform();
    auto a = Get("uifull1");
    auto b = Get("uifull2");

    a->SetShow(true);
    FramesUntil(a, E_INITED);
    EXPECT_FALSE(main->IsEnabled());
    EXPECT_THAT(fake->shows, ElementsAre(true));
    // While a full-screen dialog is up, canvas 1 hangs below the hidden node. It gets its empty
    // parent back at the end.
    EXPECT_EQ(world->GetParent(), ui.transUIHidden.Get());
    b->SetShow(true);
    FramesUntil(b, E_INITED);
    EXPECT_EQ(OVUIManager::GetFullScreenDlgs().size(), 2u);
    // The second full-screen dialog joins the list without another show of the fake screen.
    EXPECT_THAT(fake->shows, ElementsAre(true));

    a->SetShow(false);
    // One of two is gone, so the camera stays off. Only the last one to leave switches everything
    // back.
    EXPECT_FALSE(main->IsEnabled());
    EXPECT_THAT(fake->shows, ElementsAre(true));
    // The last one leaves by Unload instead of a hide, and that road must clear the list as well.
    b->Unload();
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_THAT(fake->shows, ElementsAre(true, false));
    EXPECT_EQ(world->GetParent(), nullptr);
    EXPECT_TRUE(OVUIManager::GetFullScreenDlgs().empty());

    // Shown again and hidden through RemoveFullScreen, the list forgets it once.
    a->SetShow(true);
    // The dialog was only hidden and is still loaded, so one frame is enough.
    Frame();
    EXPECT_FALSE(main->IsEnabled());
    a->RemoveFullScreen();
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(OVUIManager::GetFullScreenDlgs().empty());
}

TEST_F(DialogTest, AScriptNameThatIsNotAnIdentifierNeverRunsAsCode) {
    // Pasted into Lua source as it stands, this name would call uibag and then set marker to 1.
    const std::string evil = "uibag(); marker = 1; x";
    WriteDialog({.name = evil});
    auto dlg = Get(evil);
    dlg->SetShow(true);
    for (int i = 0; i < 10; ++i) Frame();
    // Refusing the name costs only the script notices. The screen itself still loads and
    // initialises.
    EXPECT_EQ(dlg->GetState(), E_INITED);
    EXPECT_EQ(Eval("marker"), "nil");
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_TRUE(Logged("is not a Lua identifier"));
}

}  // namespace
