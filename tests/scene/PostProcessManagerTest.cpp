// Post-processing switched from the scripts: the three "miscellaneous/" bundles built here and
// loaded through the asset manager, the rig's camera and the preview cameras, the depth of field
// driven from the rig's parameter, the UI volume pool and the release 5 s after a switch-off.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "core/OVInternalConfig.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVPostProcessManager.h"
#include "tests/scene/CutsceneViewFake.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"
#include "world/OVWorld.h"

namespace {

using engine::PostProcessLayer;
using engine::PostProcessVolume;
using json = nlohmann::json;
using ovtest::ScriptTree;

// The manager is one object for the whole process, so toggles and loaded objects would pass from
// test to test without the reset in TearDown.
OVPostProcessManager& Post() { return OVPostProcessManager::Instance(); }


// Assets are stepped before post-processing, so what arrives in a frame can be used by the manager
// in that same frame. The camera manager is not stepped, and the depth of field values a test
// writes into it stay as written.
class PostProcessDriver : public engine::Behaviour {
public:
    void Update() override {
        OVAssetsManager::Instance().Update();
        OVPostProcessManager::Instance().Update();
    }
};

// Builds a prefab of one object with a volume. The profile is referred to by name, so an object of
// that name must be in the same bundle. The layer decides which cameras see the volume: layer n
// matches bit n of a PostProcessLayer's mask.
json Prefab(const std::string& name, const std::string& profile, int layer) {
    return {
        {"type", "prefab"},
        {"name", name},
        {"root",
         {{"name", name},
          {"layer", layer},
          {"components", {{{"type", "PostProcessVolume"}, {"fields", {{"sharedProfile", {{"$ref", profile}}}}}}}}}}};
}

class PostProcess : public ::testing::Test {
protected:
    // The order matters: the engine is emptied before anything is created, the configuration file
    // is written before Init reads it, and the camera named "MainCamera" exists before the camera
    // manager's Init looks for it.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        ovtest::UseFolderBridge(tree.Root());
        engine::RegisterPostProcessTypes();
        // Sets the threshold the depth of field test works against: the rig's parameter has to be
        // above 0.5 to switch the effect on.
        tree.Write("gameconfig/ovinternal.cfg", "<internal><Dof MinStartParam=\"0.5\"/></internal>");
        ASSERT_TRUE(OVInternalConfig::Instance().Init());
        engine::GameObject::Create("driver")->AddComponent<PostProcessDriver>();
        rig = engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("CameraAttachPoint");
        OVCameraManager::Instance().ResetForTests();
        OVCameraManager::Instance().Init();
        WriteBundles();
    }
    // The manager lets go of its objects before the engine destroys them all. The pub flag and the
    // load hooks are process-wide as well; a hook left behind would hold up the same bundle in a
    // later test.
    void TearDown() override {
        Post().ResetForTests();
        OVPub::Instance().InPub = false;
        OVCameraManager::Instance().ResetForTests();
        engine::AssetBundle::ClearLoadHooks();
        engine::Engine::Instance().Reset();
    }

    void Write(const engine::BundleWriter& w, const std::string& relative) {
        tree.dir.MakeDir("miscellaneous");
        std::string error;
        ASSERT_TRUE(w.Write(tree.dir.Join(relative), error)) << error;
    }
    // The global profile holds three effects and the UI profile only bloom, so the tests may
    // follow the bloom pointer of either but the other two only on the global one. The layers 15
    // and 5 come back as the masks 0x8000 and 32.
    void WriteBundles() {
        engine::BundleWriter res(OVPostProcessManager::DefaultResourceBundle);
        res.AddObject({{"type", "postprocessresources"}, {"name", "defaultresources"}});
        Write(res, OVPostProcessManager::DefaultResourceBundle);
        engine::BundleWriter global(OVPostProcessManager::GlobalVolumeBundle);
        global.AddObject({{"type", "postprocessprofile"},
                          {"name", "world"},
                          {"depthOfField", {{"enabled", true}}},
                          {"bloom", {{"enabled", true}}},
                          {"ambientOcclusion", {{"enabled", true}}}});
        global.AddObject(Prefab("volume", "world", 15));
        Write(global, OVPostProcessManager::GlobalVolumeBundle);
        engine::BundleWriter ui(OVPostProcessManager::UIVolumeBundle);
        ui.AddObject({{"type", "postprocessprofile"}, {"name", "uibloom"}, {"bloom", {{"enabled", true}}}});
        ui.AddObject(Prefab("uivolume", "uibloom", 5));
        Write(ui, OVPostProcessManager::UIVolumeBundle);
    }
    // Keeps the load of one bundle from finishing until ReleaseLoad puts the default hook back. It
    // has to be set before the switch-on that starts the load.
    void HoldLoad(const std::string& relative) {
        engine::AssetBundle::SetLoadHook(tree.dir.Join(relative), {1, false, false, true});
    }
    void ReleaseLoad(const std::string& relative) { engine::AssetBundle::SetLoadHook(tree.dir.Join(relative), {}); }

    // At 0.1 s a frame, the manager's wait of 5 s is about 50 frames. Tests that need it to be
    // over run 52 or more, so that float rounding does not decide the result.
    void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames until everything has arrived (at most 30).
    void SwitchOnAndLoad() {
        ScriptTree::Run("CS_SetPostProcessOpen(true)");
        // The bundles arrive over several frames, so this steps until the manager is prepared. The
        // limit turns a load that hangs into a failure and not an endless loop.
        for (int i = 0; i < 30 && !Post()._IsPrepared(); ++i) Frame();
        ASSERT_TRUE(Post()._IsPrepared());
    }
    // Follows the volume, its profile and the effect without a check, so it may be called only
    // after SwitchOnAndLoad has succeeded.
    engine::DepthOfField& Dof() { return *Post().GlobalVolume()->profile()->depthOfField; }

    ScriptTree tree;
    // Owned by the engine; the pointer is dead after the reset in TearDown.
    engine::Camera* rig = nullptr;
};

TEST_F(PostProcess, SwitchingOnLoadsTheBundlesAndGivesTheRigCameraItsLayer) {
    // Asking within the same script shows that the switch starts the loads in the call, before any
    // frame has run.
    ScriptTree::Run("CS_SetPostProcessOpen(true) loading = CS_IsAssetLoading()");
    EXPECT_EQ(ScriptTree::Global("loading"), "true");
    // The two states differ: inited means that the loads were asked for, prepared that all of them
    // have arrived. Nothing is applied to a camera in between.
    EXPECT_TRUE(Post().IsInited());
    EXPECT_FALSE(Post()._IsPrepared());
    for (int i = 0; i < 30 && !Post()._IsPrepared(); ++i) Frame();
    ASSERT_TRUE(Post()._IsPrepared());

    engine::GameObject* global = engine::GameObject::Find("GlobalPostProcess");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global, Post().GlobalObject());
    EXPECT_EQ(global->GetLayer(), 15);
    EXPECT_TRUE(Post().GlobalVolume()->IsEnabled());
    auto* layer = rig->GetGameObject()->GetComponent<PostProcessLayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsEnabled());
    // The mask is the bit of the global volume's layer, 1 << 15 = 0x8000, so the rig's camera
    // takes up that volume and not the UI ones on layer 5.
    EXPECT_EQ(layer->volumeLayer, 0x8000);
    EXPECT_EQ(layer->volumeTrigger.Get(), rig->GetTransform());
    ASSERT_NE(layer->resources(), nullptr);
    EXPECT_EQ(layer->resources()->GetName(), "defaultresources");
    EXPECT_TRUE(rig->forceIntoRenderTexture);

    // Off: the volume, the layer and the forced texture go; on again within 5 s keeps it all.
    ScriptTree::Run("CS_SetPostProcessOpen(false)");
    EXPECT_FALSE(Post().GlobalVolume()->IsEnabled());
    EXPECT_FALSE(layer->IsEnabled());
    EXPECT_FALSE(rig->forceIntoRenderTexture);
    // Forty frames are 4 s, still inside the wait, so the second switch-on finds everything loaded
    // and is prepared without another frame.
    Frames(40);
    ScriptTree::Run("CS_SetPostProcessOpen(true)");
    EXPECT_TRUE(Post()._IsPrepared());
    EXPECT_EQ(engine::GameObject::Find("GlobalPostProcess"), global);
    EXPECT_TRUE(layer->IsEnabled());
    EXPECT_TRUE(rig->forceIntoRenderTexture);
}

TEST_F(PostProcess, FiveSecondsAfterASwitchOffEverythingIsReleasedAndTheTogglesStay) {
    SwitchOnAndLoad();
    ScriptTree::Run("CS_SetBloomOpen(false) CS_SetPostProcessOpen(false)");
    Frames(50);  // exactly 5 s: not yet (strictly more)
    EXPECT_TRUE(Post().IsInited());
    // Together with the 50 frames before, this makes 6.1 s since the switch-off.
    Frames(11);
    EXPECT_FALSE(Post().IsInited());
    EXPECT_EQ(engine::GameObject::Find("GlobalPostProcess"), nullptr);
    EXPECT_EQ(rig->GetGameObject()->GetComponent<PostProcessLayer>(), nullptr) << "removed at once";
    // The bundles' entries in the asset manager must go too, or they would stay in memory although
    // no object uses them.
    EXPECT_EQ(OVAssetsManager::Instance().GetEverlasting(OVPostProcessManager::DefaultResourceBundle), nullptr);
    EXPECT_EQ(OVAssetsManager::Instance().GetEverlasting(OVPostProcessManager::UIVolumeBundle), nullptr);
    EXPECT_FALSE(Post().IsBloomOpen());

    // A later switch-on loads everything again and applies the stored toggle.
    SwitchOnAndLoad();
    ASSERT_NE(Post().GlobalVolume(), nullptr);
    // The profile is a newly loaded one whose bloom is enabled in the bundle, so the false can
    // only come from the toggle kept through the release.
    EXPECT_FALSE(Post().GlobalVolume()->profile()->bloom->active);
    EXPECT_TRUE(Post().GlobalVolume()->profile()->depthOfField->active);
}

TEST_F(PostProcess, EachEffectSwitchSetsItsSettingsActiveFlag) {
    SwitchOnAndLoad();
    engine::PostProcessProfile* p = Post().GlobalVolume()->profile();
    struct Case {
        const char* call;
        bool dof, bloom, ao;
    };
    // The rows build on each other: each switches off one more effect and expects the earlier ones
    // to be off still, and the last row turns all three on again.
    for (const Case& c :
         {Case{"CS_SetDOFOpen(false)", false, true, true}, Case{"CS_SetBloomOpen(false)", false, false, true},
          Case{"CS_SetAOOpen(false)", false, false, false},
          Case{"CS_SetDOFOpen(true) CS_SetBloomOpen(true) CS_SetAOOpen(true)", true, true, true}}) {
        ScriptTree::Run(c.call);
        EXPECT_EQ(p->depthOfField->active, c.dof) << c.call;
        EXPECT_EQ(p->bloom->active, c.bloom) << c.call;
        EXPECT_EQ(p->ambientOcclusion->active, c.ao) << c.call;
        // A switch changes only active. The enabled value from the bundle is left as it was, so
        // switching back on needs nothing restored.
        EXPECT_TRUE(p->depthOfField->enabled) << "the parameter override stays: " << c.call;
    }
    // Before anything is loaded a switch is only stored.
    Post().ResetForTests();
    ScriptTree::Run("CS_SetAOOpen(false)");
    EXPECT_FALSE(Post().IsAOOpen());
    // Storing a toggle must not start the loads; that is left to CS_SetPostProcessOpen.
    EXPECT_FALSE(Post().IsInited());
}

TEST_F(PostProcess, DepthOfFieldFollowsTheRigsParameterAboveTheThreshold) {
    SwitchOnAndLoad();
    OVCameraManager& cam = OVCameraManager::Instance();
    struct Case {
        float p;
        bool active;
        float focus, aperture, focal;
    };
    // The first row sits exactly on the threshold and is still off. A larger parameter brings the
    // focus nearer, from 4.25 at 0.75 to 0.5 at 1.5, and the last row shows that the effect goes
    // off again after having been on.
    for (const Case& c : {Case{0.5f, false, 0, 0, 0}, Case{0.75f, true, 4.25f, 2.175f, 43.25f},
                          Case{1.5f, true, 0.5f, 1.65f, 33.5f}, Case{0.2f, false, 0, 0, 0}}) {
        cam.CameraDofParam = c.p;
        Frame();
        EXPECT_EQ(Dof().active, c.active) << c.p;
        // While the effect is off its numbers are of no interest, so they are not compared.
        if (!c.active) continue;
        EXPECT_NEAR(Dof().focusDistance, c.focus, 1e-5) << c.p;
        EXPECT_NEAR(Dof().aperture, c.aperture, 1e-5) << c.p;
        EXPECT_NEAR(Dof().focalLength, c.focal, 1e-4) << c.p;
    }
    // The rig's own values win over the parameter.
    cam.CameraDofParam = 0;
    // The parameter is 0, below the threshold, so the effect comes on through this flag alone and
    // takes the three values unchanged.
    cam.UseSpecialDofParam = true;
    cam.FocusDistance = 6;
    cam.Aperture = 1.5f;
    cam.FocalLength = 70;
    Frame();
    EXPECT_TRUE(Dof().active);
    EXPECT_FLOAT_EQ(Dof().focusDistance, 6);
    EXPECT_FLOAT_EQ(Dof().aperture, 1.5f);
    EXPECT_FLOAT_EQ(Dof().focalLength, 70);
    // While a cutscene plays it is off whatever the rig asks.
    CutsceneView view;
    view.main = rig;
    OVWorld::SetCamera(&view);
    Frame();
    // The view is a local object and must be taken out before the test ends. The flag read next
    // was set by the frame before, so it still shows the cutscene's effect.
    OVWorld::SetCamera(nullptr);
    EXPECT_FALSE(Dof().active);
    Frame();
    EXPECT_TRUE(Dof().active) << "the rig's own values again";
    // In the pub it is off whatever the rig asks.
    OVPub::Instance().InPub = true;
    Frame();
    EXPECT_FALSE(Dof().active);
    OVPub::Instance().InPub = false;
    cam.UseSpecialDofParam = false;
    // Switched off by the scripts, the step leaves it alone.
    ScriptTree::Run("CS_SetDOFOpen(false)");
    // 0.9 is above the threshold, so only the script's switch can be what keeps the effect off.
    cam.CameraDofParam = 0.9f;
    Frame();
    EXPECT_FALSE(Dof().active);
}

TEST_F(PostProcess, AUIVolumeIsReusedWithinFiveSecondsAndDestroyedAfter) {
    SwitchOnAndLoad();
    auto* preview = engine::GameObject::Create("preview")->AddComponent<engine::Camera>();
    Post().ApplyUIActorCamera(preview);
    EXPECT_FALSE(preview->allowHDR);
    auto* layer = preview->GetGameObject()->GetComponent<PostProcessLayer>();
    ASSERT_NE(layer, nullptr);
    // 1 << 5 = 32, the layer of the UI prefab, so a preview camera does not pick up the global
    // volume.
    EXPECT_EQ(layer->volumeLayer, 32);
    EXPECT_TRUE(layer->IsEnabled());
    engine::Transform* child = preview->GetTransform()->Find("UIPostProcess");
    ASSERT_NE(child, nullptr);
    engine::GameObject* volume = child->GetGameObject();
    EXPECT_EQ(volume->GetTransform()->localPosition(), (engine::Vector3{0, 0, 0}));

    // The UI bloom switch reaches the lent volume and its camera's layer.
    ScriptTree::Run("CS_SetUIBloomOpen(false)");
    EXPECT_FALSE(layer->IsEnabled());
    EXPECT_FALSE(volume->GetComponent<PostProcessVolume>()->profile()->bloom->active);
    ScriptTree::Run("CS_SetUIBloomOpen(true)");

    // Handing the camera back takes the volume off it and starts the volume's 5 s of waiting in
    // the pool.
    Post().collectUIActorCamera(preview);
    EXPECT_EQ(preview->GetTransform()->Find("UIPostProcess"), nullptr);
    Frames(30);
    auto* second = engine::GameObject::Create("preview2")->AddComponent<engine::Camera>();
    Post().ApplyUIActorCamera(second);
    ASSERT_NE(second->GetTransform()->Find("UIPostProcess"), nullptr);
    EXPECT_EQ(second->GetTransform()->Find("UIPostProcess")->GetGameObject(), volume) << "reused within 5 s";
    // Still one entry: the second camera was given the waiting volume and no new one was made.
    EXPECT_EQ(Post().UIObjects().size(), 1u);

    Post().collectUIActorCamera(second);
    // 5.2 s after the second return. The wait counts from the latest return, since the volume was
    // lent out again in between.
    Frames(52);
    EXPECT_TRUE(Post().UIObjects().empty());
    EXPECT_EQ(engine::GameObject::Find("UIPostProcess"), nullptr);
}

TEST_F(PostProcess, HDRAndAntiAliasingFollowTheirTogglesOnlyOnAChange) {
    SwitchOnAndLoad();
    // Written past the manager on purpose: the toggle is still on, so a call that changes nothing
    // must leave this false alone.
    rig->allowHDR = false;
    ScriptTree::Run("CS_SetHDROpen(true)");  // already on: nothing
    EXPECT_FALSE(rig->allowHDR);
    ScriptTree::Run("CS_SetHDROpen(false)");
    EXPECT_FALSE(rig->allowHDR);
    ScriptTree::Run("CS_SetHDROpen(true)");
    EXPECT_TRUE(rig->allowHDR);
    ScriptTree::Run("CS_SetMSAAOpen(false)");
    EXPECT_FALSE(rig->allowMSAA);

    // A preview camera's anti-aliasing follows the manager's toggle, not the caller's flag.
    auto* preview = engine::GameObject::Create("preview")->AddComponent<engine::Camera>();
    Post().ApplyUIActorCamera(preview);
    // The caller asks for HDR and anti-aliasing but no bloom. Anti-aliasing still ends up off,
    // because CS_SetMSAAOpen(false) was called above.
    Post().SetUICameraPostProcess(preview, true, true, false);
    EXPECT_TRUE(preview->allowHDR);
    EXPECT_FALSE(preview->allowMSAA);
    EXPECT_FALSE(preview->GetGameObject()->GetComponent<PostProcessLayer>()->IsEnabled());
    // The search includes inactive objects, so the volume is found whether or not switching its
    // bloom off also hid it.
    auto* volume = preview->GetGameObject()->GetComponentInChildren<PostProcessVolume>(true);
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(volume->profile()->bloom->active);
    // A lent volume's camera takes both toggles when one changes.
    ScriptTree::Run("CS_SetMSAAOpen(true)");
    EXPECT_TRUE(preview->allowMSAA);
    EXPECT_TRUE(preview->allowHDR);
}

TEST_F(PostProcess, ABundleThatNeverArrivesIsLetGoFiveSecondsAfterTheSwitchOff) {
    HoldLoad(OVPostProcessManager::GlobalVolumeBundle);
    ScriptTree::Run("CS_SetPostProcessOpen(true)");
    Frames(20);
    EXPECT_TRUE(Post().IsInited());
    // One missing bundle of the three is enough to keep the manager from being prepared, however
    // long it runs.
    EXPECT_FALSE(Post()._IsPrepared());
    EXPECT_EQ(engine::GameObject::Find("GlobalPostProcess"), nullptr);
    EXPECT_EQ(rig->GetGameObject()->GetComponent<PostProcessLayer>(), nullptr) << "not prepared: nothing applied";

    ScriptTree::Run("CS_SetPostProcessOpen(false)");
    // The wait runs from the switch-off even though the load never finished, so a stuck bundle
    // cannot keep the manager inited for good.
    Frames(52);
    EXPECT_FALSE(Post().IsInited());
    // The held bundle arrives after the release: its callback was detached.
    ReleaseLoad(OVPostProcessManager::GlobalVolumeBundle);
    // Gives the late bundle a second to arrive. A callback still attached would create the global
    // volume now, after the release.
    Frames(10);
    EXPECT_EQ(engine::GameObject::Find("GlobalPostProcess"), nullptr);
    EXPECT_FALSE(Post()._IsPrepared());
}

TEST_F(PostProcess, TheRigsInitHandsTheMainCameraToPostProcessing) {
    // Nothing is loaded here, so the toggles are only stored; the camera gets them when the rig's
    // Init hands it over.
    ScriptTree::Run("CS_SetHDROpen(false) CS_SetMSAAOpen(false)");
    // Renamed so that the lookup by name can find only the new camera. Both flags are then set to
    // true on the old one, which would show if it were touched.
    rig->GetGameObject()->SetName("OldCamera");
    rig->allowHDR = rig->allowMSAA = true;
    auto* other = engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
    OVCameraManager::Instance().ResetForTests();
    OVCameraManager::Instance().Init();
    EXPECT_FALSE(other->allowHDR);
    EXPECT_FALSE(other->allowMSAA);
    EXPECT_TRUE(rig->allowHDR) << "only the camera named MainCamera";
}

}  // namespace
