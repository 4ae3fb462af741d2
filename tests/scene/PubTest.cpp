// The pub driven as the game drives it: the scripts' pub globals and "OVActorPub" handles on a
// started host, bundles of a pub template (a camera under an inactive pivot with a 2 s clip
// "open", a listener, the light-map component on the root "pub"), its light-map bundle and pub
// actor models, and frames whose steps run in the main loop's order (input, assets, effects, the
// pub's update; the pub's after-frame step before the effect manager's).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "camera/OVInputManager.h"
#include "effects/OVEffectManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/input/FingerGestures.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Lightmap.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVGameObjectPoolManager.h"
#include "scene/OVLightMapExporter.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using ovtest::ScriptTree;

bool Near(const Vector3& a, const Vector3& b) { return (a - b).magnitude() < 1e-3f; }

// The main loop's order for what the pub meets in a frame.
class LoopSteps : public engine::Behaviour {
public:
    void Update() override {
        OVInputManager::Instance().Update();
        OVAssetsManager::Instance().Update();
        OVEffectManager::Instance().Update();
        OVPub::Instance().Update();
    }
    void LateUpdate() override {
        OVPub::Instance().LateUpdate();
        OVEffectManager::Instance().LateUpdate();
    }
};

constexpr const char* kScript = R"lua(
CALLS = {}
OVPub = {
    prepared = function() CALLS[#CALLS + 1] = "prepared" end,
    onScreenClick = function(id) CALLS[#CALLS + 1] = "click " .. tostring(id) end,
}
OVGameClient = { init = function() end }
)lua";

class PubTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        effecttest::LoadXml(tree, effecttest::Effect(
                                      700, 0, "<FollowActorHide>1</FollowActorHide>"
                                           "<Instance><Type>SpaceLink</Type><Path>effect/link.bundle</Path></Instance>"));
        tree.WriteScript("ovgameclient.lua", kScript);
        ScriptTree::StartHost();
        ScriptTree::Run(ScriptTree::PackFunction);
        ovtest::UseFolderBridge(tree.Root());
        engine::Screen::SetResolution(1280, 720, false);
        engine::Input::ResetForTests();
        engine::FingerGestures::Instance().ResetForTests();
        engine::Physics::ResetForTests();
        // The rig: its ears on the attach point, the camera below it.
        GameObject* attach = GameObject::Create("CameraAttachPoint");
        rigEars = attach->AddComponent<engine::AudioListener>();
        rig = GameObject::Create("MainCamera", attach)->AddComponent<engine::Camera>();
        OVCameraManager::Instance().ResetForTests();
        OVCameraManager::Instance().Init();
        OVInputManager::Instance().ResetForTests();
        OVInputManager::Instance().Init();
        OVActorManager::Instance().Init();
        GameObject::Create("loop")->AddComponent<LoopSteps>();
        WritePub("pub/pub.bundle", "pub", {0, 2, -10});
        WriteLightmaps("pub", {"Lightmap-0_comp_light"});
        WriteModel("actor/pubman.bundle", "pubman", true);
        WriteModel("actor/pubkid.bundle", "pubkid", false);
    }
    void TearDown() override {
        OVPub::Instance().Reset();
        OVActorManager::Instance().Release();
        OVInputManager::Instance().ResetForTests();
        OVCameraManager::Instance().ResetForTests();
        engine::AssetBundle::ClearLoadHooks();
        engine::Physics::ResetForTests();
        engine::Input::ResetForTests();
        engine::FingerGestures::Instance().ResetForTests();
        engine::LightmapSettings::Reset();
        engine::RenderSettings::ResetForTests();
        engine::Engine::Instance().Reset();
    }

    void Write(const engine::BundleWriter& w, const std::string& file) {
        const auto slash = file.rfind('/');
        if (slash != std::string::npos) tree.dir.MakeDir(file.substr(0, slash));
        std::string error;
        ASSERT_TRUE(w.Write(tree.dir.Join(file), error)) << error;
    }
    // A pub template: the root carries the light-map component (unless lightmaps is false); the camera (with its clip
    // "open") sits under an inactive pivot at the offset, the listener on a child of its own.
    void WritePub(const std::string& file, const std::string& name, const Vector3& cameraAt, bool lightmaps = true) {
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        if (lightmaps) root.components.push_back({"OVLightMapExporter", {{"mode", 1}}});
        engine::PrefabNode pivot;
        pivot.name = "pivot";
        pivot.active = false;
        engine::PrefabNode cam;
        cam.name = "pubcam";
        cam.position = cameraAt;
        cam.components.push_back({"Camera", nlohmann::json::object()});
        cam.components.push_back({"Animation", {{"clips", {{{"$ref", "open"}}}}, {"playAutomatically", false}}});
        pivot.children.push_back(cam);
        root.children.push_back(pivot);
        engine::PrefabNode ears;
        ears.name = "ears";
        ears.components.push_back({"AudioListener", nlohmann::json::object()});
        root.children.push_back(ears);
        w.AddPrefab(name, root);
        w.AddAnimationClip("open", 2, engine::WrapMode::Once);
        Write(w, file);
    }
    void WriteLightmaps(const std::string& name, const std::vector<std::string>& textures) {
        engine::BundleWriter w("actor/" + name + "_Lightmap.bundle");
        for (const std::string& t : textures) w.AddTexture(t, 2, 2);
        Write(w, "actor/" + name + "_Lightmap.bundle");
    }
    // An actor model 2 high with an idle clip and a child "hat"; the box collider sits on the
    // root, or (rootCollider false) on the hat.
    void WriteModel(const std::string& file, const std::string& name, bool rootCollider) {
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        root.components.push_back({"Animation", {{"clips", {{{"$ref", "idle"}}}}, {"playAutomatically", false}}});
        const nlohmann::json box = {{"size", {1, 2, 1}}, {"center", {0, 1, 0}}};
        engine::PrefabNode hat;
        hat.name = "hat";
        if (rootCollider)
            root.components.push_back({"BoxCollider", box});
        else
            hat.components.push_back({"BoxCollider", box});
        root.children.push_back(hat);
        w.AddPrefab(name, root);
        w.AddAnimationClip("idle", 0.5f, engine::WrapMode::Loop);
        Write(w, file);
    }

    void Frame() { engine::Engine::Instance().Step(0.1f); }
    // Frames until the scripts heard "OVPub.prepared" (at most 40); false when they did not.
    bool FramesUntilPrepared() {
        for (int i = 0; i < 40; ++i) {
            if (Calls().find("prepared") != std::string::npos) return true;
            Frame();
        }
        return Calls().find("prepared") != std::string::npos;
    }
    static std::string Eval(const std::string& expression) { return ScriptTree::Eval(expression); }
    static void Lua(const std::string& source) { ScriptTree::RunChecked(source); }
    // The callbacks the scripts got, "a;b;", emptied.
    static std::string Calls() { return Eval("table.concat(CALLS, ';')"); }
    static void ClearCalls() { Lua("CALLS = {}"); }

    // Prepares the pub at (100, 0, 100) with pub actor 5 (model pubman) in the global `a5`, and
    // waits for "OVPub.prepared".
    void PrepareWithActor() {
        Lua(R"(CS_PreparePub("pub/pub.bundle", 100, 0, 100)
               a5 = CS_AddActorPub(5)
               a5:SetModelFile("actor/pubman.bundle")
               a5:SetPos(100, 100))");
        ASSERT_EQ(Eval("CS_PubIsLoading()"), "true");
        ASSERT_TRUE(FramesUntilPrepared()) << ::testing::PrintToString(tree.LogLines());
        ClearCalls();
    }
    OVPub& Pub() { return OVPub::Instance(); }

    ScriptTree tree;
    engine::Camera* rig = nullptr;
    engine::AudioListener* rigEars = nullptr;
};

// ---------------------------------------------------------------- preparing

TEST_F(PubTest, PrepareLoadsTheTemplateItsCameraListenerLightMapsAndActorsThenReportsOnce) {
    // Before anything is loaded the camera globals answer their defaults.
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:0,0,0");
    EXPECT_EQ(Eval("pack(CS_GetPubCameraDir())"), "3:0,0,0");
    EXPECT_EQ(Eval("pack(CS_PlayPubCameraAnimation('open'))"), "2:false,0");
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "false");

    PrepareWithActor();
    EXPECT_FALSE(Pub().IsLoading());
    GameObject* pub = Pub().PubObject();
    ASSERT_NE(pub, nullptr);
    EXPECT_TRUE(Near(pub->GetTransform()->position(), {100, 0, 100}));
    EXPECT_TRUE(Near(pub->GetTransform()->rotation().eulerAngles(), {0, 0, 0}));

    // The camera under the inactive pivot: its object activated, the camera itself off, its
    // pose the template's shifted by the pub's position.
    engine::Camera* cam = Pub().PubCamera.Get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->GetGameObject()->GetName(), "pubcam");
    EXPECT_TRUE(cam->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(cam->IsEnabled());
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:100,2,90");
    ASSERT_NE(Pub().AudioListener(), nullptr);
    EXPECT_FALSE(Pub().AudioListener()->IsEnabled());
    OVLightMapExporter* exporter = Pub().LightmapExporter();
    ASSERT_NE(exporter, nullptr);
    ASSERT_EQ(exporter->GetLightmapData().size(), 8u);
    ASSERT_NE(exporter->GetLightmapData()[0].lightmapColor, nullptr);

    // The actor's whole model stands on layer 26 and draws its outline.
    OVActorPub* actor = Pub().FindActor(5);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->Type, EActorType::Pub);
    ASSERT_NE(actor->ActorObject.Get(), nullptr);
    EXPECT_EQ(actor->ActorObject->GetLayer(), 26);
    EXPECT_EQ(actor->ActorObject->GetTransform()->Find("hat")->GetGameObject()->GetLayer(), 26);
    EXPECT_TRUE(actor->RenderActorOutline());
    EXPECT_TRUE(Near(actor->ActorObject->GetTransform()->position(), {100, 0, 100}));

    // No second report without a second Prepare.
    Frame();
    Frame();
    EXPECT_EQ(Calls(), "");

    // The same path again: the object and its place stay (the position is ignored), and the
    // report comes at the next update.
    Lua(R"(CS_PreparePub("pub/pub.bundle", 7, 7, 7))");
    Frame();
    EXPECT_EQ(Calls(), "prepared");
    EXPECT_EQ(Pub().PubObject(), pub);
    EXPECT_TRUE(Near(pub->GetTransform()->position(), {100, 0, 100}));
}

TEST_F(PubTest, AnotherPathKeepsTheOldObjectUntilTheNewOneArrives) {
    PrepareWithActor();
    engine::Ref<GameObject> old = Pub().PubObject();
    WritePub("pub/pub2.bundle", "pub2", {0, 1, 0});
    engine::AssetBundle::SetLoadHook(tree.dir.Join("pub/pub2.bundle"), {1, false, false, true});
    Lua(R"(CS_PreparePub("pub/pub2.bundle", 0, 0, 50))");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "true");
    EXPECT_EQ(Pub().PubObject(), old.Get());
    EXPECT_TRUE(old);
    EXPECT_EQ(Calls(), "");

    engine::AssetBundle::SetLoadHook(tree.dir.Join("pub/pub2.bundle"), {});
    // Its light-map bundle is missing: the pub stays loading on the light maps alone.
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_NE(Pub().PubObject(), nullptr);
    EXPECT_EQ(Pub().PubObject()->GetName().rfind("pub2", 0), 0u);
    EXPECT_FALSE(old) << "destroyed once the new one is there";
    EXPECT_TRUE(Near(Pub().PubObject()->GetTransform()->position(), {0, 0, 50}));
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:0,1,50");
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "true");
    EXPECT_EQ(Calls(), "");

    // Back to the first template: it replaces the second and brings its light maps again.
    Lua(R"(CS_PreparePub("pub/pub.bundle", 100, 0, 100))");
    ASSERT_TRUE(FramesUntilPrepared());
    EXPECT_EQ(Pub().PubObject()->GetName().rfind("pub(", 0), 0u);
    EXPECT_FALSE(Pub().IsLoading());
    Lua("CS_ResetPub()");
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "false");
}

TEST_F(PubTest, PreparedWaitsOnlyForModelLoadsThatHaveStarted) {
    PrepareWithActor();
    // With the template in place, a Prepare and a new actor's model in one script: the test comes
    // before the actors' updates, which start the model load in the same frame.
    Lua(R"(CS_PreparePub("pub/pub.bundle", 100, 0, 100)
           a6 = CS_AddActorPub(6)
           a6:SetModelFile("actor/pubkid.bundle"))");
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "false") << "the load has not started yet";
    Frame();
    EXPECT_EQ(Calls(), "prepared");
    EXPECT_TRUE(Pub().FindActor(6)->Loading);
    EXPECT_EQ(Eval("CS_PubIsLoading()"), "true");

    // A Prepare while that load runs waits for it.
    ClearCalls();
    Lua(R"(CS_PreparePub("pub/pub.bundle", 0, 0, 0))");
    Frame();
    if (Pub().FindActor(6)->Loading) {
        EXPECT_EQ(Calls(), "");
    }
    ASSERT_TRUE(FramesUntilPrepared());
    EXPECT_FALSE(Pub().FindActor(6)->Loading);
    EXPECT_NE(Pub().FindActor(6)->ActorObject.Get(), nullptr);
}

TEST_F(PubTest, AFailedTemplateLogsAndKeepsThePubLoadingUntilReset) {
    struct Case {
        const char* name;
        std::string file;
        const char* line;
    };
    // A bundle whose first object is no scene object cannot be instantiated.
    engine::BundleWriter w("pub/flat.bundle");
    w.AddTextAsset("notes", "not a template");
    Write(w, "pub/flat.bundle");
    const Case cases[] = {
        {"missing bundle", "pub/none.bundle", "Load Pub Model pub/none.bundle failed!"},
        {"no template", "pub/flat.bundle", "Instantiate Pub Model pub/flat.bundle failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lua("CS_PreparePub('" + c.file + "', 1, 2, 3)");
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_EQ(tree.LogLinesWith(c.line).size(), 1u) << ::testing::PrintToString(tree.LogLines());
        EXPECT_EQ(Eval("CS_PubIsLoading()"), "true");
        EXPECT_EQ(Calls(), "");
        // The same path again changes nothing: the pub stays loading.
        Lua("CS_PreparePub('" + c.file + "', 1, 2, 3)");
        Frame();
        EXPECT_EQ(Eval("CS_PubIsLoading()"), "true");
        Lua("CS_ResetPub()");
        EXPECT_EQ(Eval("CS_PubIsLoading()"), "false");
        Frame();
        EXPECT_EQ(Calls(), "") << "Reset drops the waiting Prepare";
    }
}

TEST_F(PubTest, ResetLeavesForgetsAndKeepsTheObject) {
    PrepareWithActor();
    Lua("CS_EnterPub()");
    GameObject* pub = Pub().PubObject();
    engine::Camera* cam = Pub().PubCamera.Get();
    Lua("CS_ResetPub()");
    EXPECT_FALSE(Pub().InPub);
    EXPECT_TRUE(rig->IsEnabled());
    EXPECT_FALSE(cam->IsEnabled());
    EXPECT_EQ(Pub().PubCamera.Get(), nullptr);
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:0,0,0");
    EXPECT_EQ(Pub().ActorCount(), 0u);
    EXPECT_EQ(Pub().PubObjectPath(), "");
    Frame();
    EXPECT_TRUE(pub->IsAlive()) << "the object stays until a new pub replaces it";
    // The released actor's handle still addresses it (never freed memory).
    EXPECT_EQ(Eval("pack(a5:GetPos())"), "2:100,100");
    Lua("a5:SetPos(1, 2) a5:PlayAnimation('idle', 0, 2, true)");
    EXPECT_EQ(Eval("pack(a5:GetPos())"), "2:1,2");
}

// ---------------------------------------------------------------- in and out

TEST_F(PubTest, EnterAndExitSwapCamerasListenersLightMapsAndFogAndRestoreThem) {
    auto sceneMap = std::make_shared<engine::Texture>("scene_light");
    engine::LightmapSettings::lightmaps = {engine::LightmapData{sceneMap, nullptr}};
    engine::LightmapSettings::lightmapsMode = engine::LightmapsMode::NonDirectional;
    auto probes = std::make_shared<engine::LightProbes>("scene_probes");
    engine::LightmapSettings::lightProbes = probes;
    engine::RenderSettings::SetFog(true);

    // Exit without Enter only switches the cameras and listeners.
    PrepareWithActor();
    Lua("CS_ExitPub()");
    EXPECT_TRUE(rig->IsEnabled());
    EXPECT_TRUE(rigEars->IsEnabled());
    EXPECT_FALSE(Pub().PubCamera->IsEnabled());
    EXPECT_TRUE(engine::RenderSettings::fog());
    EXPECT_EQ(engine::LightmapSettings::lightmaps.size(), 1u);

    // Twice: the second Enter saves nothing again.
    Lua("CS_EnterPub() CS_EnterPub()");
    EXPECT_TRUE(Pub().InPub);
    EXPECT_FALSE(rig->IsEnabled());
    EXPECT_FALSE(rigEars->IsEnabled());
    EXPECT_TRUE(Pub().PubCamera->IsEnabled());
    EXPECT_TRUE(Pub().AudioListener()->IsEnabled());
    EXPECT_EQ(OVCameraManager::Instance().mainCamera(), Pub().PubCamera.Get());
    EXPECT_FALSE(engine::RenderSettings::fog());
    ASSERT_EQ(engine::LightmapSettings::lightmaps.size(), 8u);
    ASSERT_NE(engine::LightmapSettings::lightmaps[0].lightmapColor, nullptr);
    EXPECT_EQ(engine::LightmapSettings::lightmaps[0].lightmapColor->GetName(), "Lightmap-0_comp_light");
    EXPECT_EQ(engine::LightmapSettings::lightmapsMode, engine::LightmapsMode::CombinedDirectional);
    EXPECT_EQ(engine::LightmapSettings::lightProbes, probes) << "the probes are kept";

    Lua("CS_ExitPub()");
    EXPECT_FALSE(Pub().InPub);
    ASSERT_EQ(engine::LightmapSettings::lightmaps.size(), 1u);
    EXPECT_EQ(engine::LightmapSettings::lightmaps[0].lightmapColor, sceneMap);
    EXPECT_EQ(engine::LightmapSettings::lightmapsMode, engine::LightmapsMode::NonDirectional);
    EXPECT_EQ(engine::LightmapSettings::lightProbes, probes);
    EXPECT_TRUE(engine::RenderSettings::fog());
    EXPECT_TRUE(rig->IsEnabled());
    EXPECT_TRUE(rigEars->IsEnabled());
    EXPECT_FALSE(Pub().PubCamera->IsEnabled());
    EXPECT_FALSE(Pub().AudioListener()->IsEnabled());
    EXPECT_EQ(OVCameraManager::Instance().mainCamera(), rig);

    // The pub that lent its maps is replaced by one without light maps while inside: leaving
    // still gives the scene its own maps back.
    WritePub("pub/bare.bundle", "bare", {0, 1, 0}, false);
    Lua(R"(CS_EnterPub() CS_PreparePub("pub/bare.bundle", 0, 0, 0))");
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(Pub().PubObject()->GetName().rfind("bare", 0), 0u);
    Lua("CS_ExitPub()");
    ASSERT_EQ(engine::LightmapSettings::lightmaps.size(), 1u);
    EXPECT_EQ(engine::LightmapSettings::lightmaps[0].lightmapColor, sceneMap);
    EXPECT_TRUE(engine::RenderSettings::fog());
}

// ---------------------------------------------------------------- taps

TEST_F(PubTest, ATapOnAnActorsRootColliderReachesTheScripts) {
    PrepareWithActor();
    Lua(R"(a6 = CS_AddActorPub(6)
           a6:SetModelFile("actor/pubkid.bundle")
           a6:SetPos(103, 100))");
    for (int i = 0; i < 20 && !Pub().FindActor(6)->ActorObject; ++i) Frame();
    ASSERT_NE(Pub().FindActor(6)->ActorObject.Get(), nullptr);
    Lua("CS_EnterPub()");
    engine::Camera* cam = Pub().PubCamera.Get();
    auto tapAt = [&](const Vector3& world) {
        const Vector3 s = cam->WorldToScreenPoint(world);
        engine::Input::SetTouch(0, engine::TouchPhase::Began, {s.x, s.y});
        Frame();
        engine::Input::SetTouch(0, engine::TouchPhase::Ended, {s.x, s.y});
        Frame();
        return s;
    };
    struct Case {
        const char* name;
        Vector3 at;
        const char* calls;
        std::size_t successLines;  // "Raycast Success" lines so far
    };
    const Case cases[] = {
        {"actor 5's root collider", {100, 1, 100}, "click 5", 1},
        {"actor 6's child collider", {103, 1, 100}, "", 2},
        {"nothing", {97, 1, 100}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapAt(c.at);
        EXPECT_EQ(Calls(), c.calls);
        ClearCalls();
        EXPECT_EQ(tree.LogLinesWith("OVPub.OnScreenClick Raycast Success ").size(), c.successLines);
    }
    EXPECT_EQ(tree.LogLinesWith("OVPub.OnScreenClick Camera pubcam").size(), 3u);
    EXPECT_EQ(tree.LogLinesWith("OVPub.OnScreenClick Raycast Success pubman").size(), 1u);
    EXPECT_EQ(tree.LogLinesWith("OVPub.OnScreenClick Raycast Find Actor 5").size(), 1u);
    EXPECT_EQ(tree.LogLinesWith("OVPub.OnScreenClick (").size(), 3u);
}

// ---------------------------------------------------------------- the camera

TEST_F(PubTest, CameraGlobalsPlayClipsAndMoveTheCamera) {
    PrepareWithActor();
    EXPECT_EQ(Eval("pack(CS_PlayPubCameraAnimation('open'))"), "2:true,2");
    EXPECT_EQ(Eval("pack(CS_PlayPubCameraAnimation('nope'))"), "2:false,0");
    EXPECT_EQ(Eval("pack(CS_PlayPubCameraAnimation(''))"), "2:false,0");
    auto* anim = Pub().PubCamera->GetGameObject()->GetComponent<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying());
    Lua("CS_StopPubCameraAnimation()");
    EXPECT_FALSE(anim->isPlaying());

    Lua("CS_SetPubCameraPos(1, 2, 3) CS_SetPubCameraDir(0, 90, 0) CS_SetPubCameraFov(33)");
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:1,2,3");
    EXPECT_NEAR(Pub().PubCamera->GetTransform()->eulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(Pub().PubCamera->fieldOfView, 33);
    Lua("CS_ResetPubCamera()");
    EXPECT_EQ(Eval("pack(CS_GetPubCameraPos())"), "3:100,2,90");
    EXPECT_EQ(Eval("select('#', CS_GetPubCameraDir())"), "3");
    EXPECT_TRUE(Near(Pub().PubCamera->GetTransform()->eulerAngles(), {0, 0, 0}));
}

// ---------------------------------------------------------------- handles

TEST_F(PubTest, HandlesOfOneIdMoveOneActorAndKeepItsHeight) {
    PrepareWithActor();
    Lua(R"(b5 = CS_AddActorPub(5)
           a5:SetPosY(1.5)
           b5:SetPos(110, 120))");
    EXPECT_EQ(Pub().ActorCount(), 1u);
    EXPECT_NE(Eval("a5 == b5"), "true") << "a new userdata each time";
    EXPECT_EQ(Eval("pack(a5:GetPos())"), "2:110,120");
    EXPECT_EQ(Eval("a5:GetPosY()"), "1.5");
    // The model follows at the next update, not at once, for both setters.
    GameObject* model = Pub().FindActor(5)->ActorObject.Get();
    EXPECT_TRUE(Near(model->GetTransform()->position(), {100, 0, 100}));
    Lua("b5:SetPosImmediately(111, 121)");
    EXPECT_TRUE(Near(model->GetTransform()->position(), {100, 0, 100}));
    Frame();
    EXPECT_TRUE(Near(model->GetTransform()->position(), {111, 1.5f, 121}));

    // Facing: a zero vector is ignored, SetDirY is not normalised.
    Lua("a5:SetDir(0, 2)");
    EXPECT_EQ(Eval("pack(a5:GetDir())"), "2:0,1");
    Lua("a5:SetDir(0, 0)");
    EXPECT_EQ(Eval("pack(a5:GetDir())"), "2:0,1");
    Lua("a5:SetDirY(3)");
    EXPECT_TRUE(Near(Pub().FindActor(5)->Dir(), {0, 3, 1}));
    Lua("a5:SetLookAt(111, 100)");
    EXPECT_EQ(Eval("pack(a5:GetDir())"), "2:0,-1");

    // Animation: lengths by clip, 0 for a missing one.
    EXPECT_EQ(Eval("a5:GetAnimationLength('idle')"), "0.5");
    EXPECT_EQ(Eval("a5:GetAnimationLength('nope')"), "0");
    Lua("a5:PlayAnimation('idle', 0, 2, true)");
    EXPECT_TRUE(Pub().FindActor(5)->ActorAnimation->IsPlaying("idle"));
    EXPECT_GT(Pub().FindActor(5)->ActorAnimation->CrossFadeTime, 0) << "cross-fading on again";
    Lua("a5:StopAllAnimation()");
    EXPECT_FALSE(Pub().FindActor(5)->ActorAnimation->IsPlaying("idle"));
    EXPECT_EQ(Eval("pack(a5:GetHeadPos('x'))"), "3:111,3.5,121");
    Lua("a5:SetScale(2)");
    EXPECT_TRUE(Near(model->GetTransform()->localScale(), {2, 2, 2}));
}

TEST_F(PubTest, DeadHandlesGiveTheirFixedResults) {
    // A value that is no pub handle: another class's handle or none at all.
    Lua(R"(fake = CS_AddActorLight and CS_AddActorLight(9, 0, 0) or nil
           P = getmetatable(CS_AddActorPub(1)).__index)");
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"pack(P.GetPos(fake))", "1:nil"},     {"pack(P.GetDir(fake))", "2:1,0"},
        {"pack(P.GetPosY(fake))", "1:0"},      {"pack(P.GetHeadPos(fake))", "3:0,0,0"},
        {"pack(P.PlayEffect(fake))", "1:0"},   {"pack(P.GetAnimationLength(fake))", "1:0"},
        {"pack(P.SetPos(fake, 1, 2))", "0:"},  {"pack(P.SetModelFile(fake, 'x'))", "0:"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

// ---------------------------------------------------------------- effects

TEST_F(PubTest, AnInPubEffectStretchesBetweenPubActorsNotWorldActorsOfTheSameIds) {
    PrepareWithActor();
    Lua(R"(a6 = CS_AddActorPub(6)
           a6:SetModelFile("actor/pubkid.bundle")
           a6:SetPos(103, 100))");
    for (int i = 0; i < 20 && !Pub().FindActor(6)->ActorObject; ++i) Frame();
    ASSERT_NE(Pub().FindActor(6)->ActorObject.Get(), nullptr);
    // World actors under the same ids, far away.
    for (std::uint32_t id : {5u, 6u}) {
        OVActor* world = OVActorManager::Instance().AddActor(id, EActorType::Player, OVActor::EActorState::Normal);
        ASSERT_NE(world, nullptr);
        world->SetPos({static_cast<float>(id), 0, 0});
        world->IsHidden = true;
    }
    OVEffectManager::Instance().IsVisible = true;
    Lua("CS_SetMaxSkillEffectCount(10)");
    OVGameObjectPoolManager::Instance().PutGameObject(GameObject::Create("fxlink"), "effect/link.bundle");
    const std::string instance = Eval("a5:PlayEffect(700, 6, 1)");
    ASSERT_NE(instance, "-1");
    ASSERT_NE(instance, "0");
    OVEffect* e = OVEffectManager::Instance().GetEffect(std::stoi(instance));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->InPub);
    EXPECT_EQ(e->Caster(), Pub().FindActor(5));
    EXPECT_EQ(e->Target(), Pub().FindActor(6));
    Frame();
    GameObject* link = e->SubEffects()[0]->EffectObject();
    ASSERT_NE(link, nullptr);
    // From actor 5 (100, 0, 100) to actor 6 (103, 0, 100): centred, stretched to 3 / 3.
    EXPECT_TRUE(Near(link->GetTransform()->position(), {101.5f, 0, 100}));
    EXPECT_TRUE(Near(link->GetTransform()->localScale(), {1, 1, 1}));
    EXPECT_FALSE(e->IsHideByActorHide()) << "pub actors never hide it; the hidden world actors are not its actors";
}

}  // namespace
