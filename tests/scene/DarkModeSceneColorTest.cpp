// The dark mode the scripts switch ("CS_SetSceneDarkModeOpen", "CS_ClearSceneDarkMode") as the
// scene manager's frame step ramps it, and the scene colour taken at the end of a scene load and
// faded by the same step; both stand still after "CS_SetSceneLoadFlag", and a scene change ends
// the dark mode at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "core/OVInternalConfig.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVArtComponents.h"
#include "scene/OVSceneColorManager.h"
#include "scene/OVSceneManager.h"
#include "tests/support/ScriptTree.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovtest::ScriptTree;
using Dark = OVSceneManager::DarkState;

// Stands in for the game's main loop: each engine step runs events, then assets, then the scene
// manager, so ramps, fades and scene loads move on only while Frames is called.
class LoopDriver : public engine::Behaviour {
public:
    void Update() override {
        OVEventManager::Instance().DoEventUpdate();
        OVAssetsManager::Instance().Update();
        OVSceneManager::Instance().Update();
    }
};

class DarkModeSceneColorTest : public ::testing::Test {
protected:
    // The dark settings are chosen for easy sums: over 0.5 s grey goes from 0 to 1 and the forced
    // colour from 1 to 0.5. One frame of 0.125 s is then 0.25 of grey and 0.125 of each colour
    // channel.
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        RegisterArtComponentTypes();
        OVInternalConfig& config = OVInternalConfig::Instance();
        config.SceneDarkChangeTime = 0.5f;
        config.SceneDarkAmbientColor = {0.5f, 0.5f, 0.5f, 1};
        engine::GameObject* host = engine::GameObject::Create("loop");
        host->AddComponent<LoopDriver>();
        // The driver must outlive CS_ChangeScene. If it went with the old scene, nothing would
        // step the load that LoadYard waits for.
        engine::Object::DontDestroyOnLoad(host);
        OVVoxelManager::Instance().Init();
    }

    // The default step of 0.125 s is exact in binary, so four frames add up to exactly 0.5 s and
    // the end of a ramp falls on a known frame.
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Step(dt);
    }
    static float Gray() { return engine::Shader::GetGlobalFloat("_SceneGray"); }
    static float UseForce() { return engine::Shader::GetGlobalFloat("_UseForceSceneColor"); }
    static std::vector<float> Force() {
        const auto c = engine::Shader::GetGlobalColor("_ForceSceneColor");
        return {c[0], c[1], c[2], c[3]};
    }
    // The size check comes first because the loop indexes both vectors. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "channel " << i;
    }

    // Puts a scene at the path the archive manager gives for the bundle, making the folders on the
    // way. The names in materialNames are what the "$ref" entries of the nodes point at, so a
    // node's material has to be listed there.
    void WriteBundle(const std::string& res, const std::string& scene, const std::vector<engine::PrefabNode>& roots,
                     const std::vector<std::string>& materialNames = {}) {
        engine::BundleWriter w(res);
        for (const std::string& m : materialNames) w.AddMaterial(m, "Custom/Scene/Diffuse");
        w.AddScene(scene, roots);
        const std::string path = OVArchiveManager::GetBundlePath(res);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string error;
        ASSERT_TRUE(w.Write(path, error)) << error;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a bad node is
    // reported and still returned.
    static engine::PrefabNode Node(const std::string& json) {
        engine::PrefabNode n;
        std::string error;
        EXPECT_TRUE(engine::PrefabNode::FromJson(nlohmann::json::parse(json), n, error)) << error;
        return n;
    }
    // A yard whose first root has a reddish config and the second, later, a grey one; one
    // renderer lies under an inactive object.
    void WriteYard() {
        WriteBundle("scene/empty.bundle", "empty", {Node(R"({"name": "blank"})")});
        // The second config sits on a child of "b", so finding it takes a search below the roots.
        // The differing colours of the two configs show which one was used.
        WriteBundle("scene/yard.bundle", "yard",
                    {Node(R"({"name": "a", "components": [
                         {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "m1"}]}},
                         {"type": "OVSceneColorConfig", "fields": {"DefaultColor": [0.8, 0.2, 0.2, 1]}}]})"),
                     Node(R"({"name": "b", "components": [
                         {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "m2"}]}}],
                       "children": [
                         {"name": "off", "active": false, "components": [
                             {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "m3"}]}}]},
                         {"name": "cfg", "components": [
                             {"type": "OVSceneColorConfig", "fields": {"DefaultColor": [0.5, 0.5, 0.5, 1]}}]}]})")},
                    {"m1", "m2", "m3"});
    }
    // Waits at most 40 frames, 5 s of game time, and stops as soon as the load is over. The
    // bundles have to be on disk before the script asks for the scene.
    void LoadYard() {
        WriteYard();
        ScriptTree::Run("CS_ChangeScene('yard')");
        for (int i = 0; i < 40 && OVSceneManager::Instance().IsSceneLoading(); ++i) Frames(1);
        ASSERT_FALSE(OVSceneManager::Instance().IsSceneLoading());
    }
    // Without a child name this gives the root's own renderer; with one it searches below the
    // root, inactive objects included, so that "off" can be found. It returns null when nothing
    // matches, and the callers do not check, so the names must exist in the yard.
    static engine::Renderer* RendererAt(const std::string& root, const std::string& child = "") {
        for (engine::GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (go->GetName() != root) continue;
            if (child.empty()) return go->GetComponent<engine::Renderer>();
            for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(true))
                if (r->GetGameObject()->GetName() == child) return r;
        }
        return nullptr;
    }
    // Reads through sharedMaterial() so that looking at the colour does not itself give the
    // renderer a copy of its material.
    static std::vector<float> WeatherColorOf(engine::Renderer* r) {
        const auto c = r->sharedMaterial()->GetColor("_WeatherColor");
        return {c[0], c[1], c[2], c[3]};
    }

    ScriptTree tree;
};

TEST_F(DarkModeSceneColorTest, TheDefaultRampTakesHalfASecondEachWay) {
    ScriptTree::Run("CS_SetSceneDarkModeOpen(true)");
    Frames(2);
    // After 0.25 s of the 0.5 s ramp the grey is 0.25 / 0.5 = 0.5, and each channel has gone half
    // of its way from 1 to 0.5, which is 0.75.
    EXPECT_FLOAT_EQ(Gray(), 0.5f);
    EXPECT_EQ(UseForce(), 1.0f);
    ExpectNear(Force(), {0.75f, 0.75f, 0.75f, 1});
    Frames(2);
    EXPECT_EQ(Gray(), 1.0f);
    ExpectNear(Force(), {0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(OVSceneManager::Instance().CurDarkState(), Dark::Keep);
    Frames(4);  // held
    EXPECT_EQ(Gray(), 1.0f);
    EXPECT_EQ(UseForce(), 1.0f);

    ScriptTree::Run("CS_SetSceneDarkModeOpen(false)");
    Frames(2);
    EXPECT_FLOAT_EQ(Gray(), 0.5f);
    // The forced colour stays in use on the way back too. It is dropped only once the grey has
    // reached 0, so the scene does not jump to its normal colour halfway.
    EXPECT_EQ(UseForce(), 1.0f);
    Frames(2);
    EXPECT_EQ(Gray(), 0.0f);
    EXPECT_EQ(UseForce(), 0.0f);
    ExpectNear(Force(), {1, 1, 1, 1});
    EXPECT_EQ(OVSceneManager::Instance().CurDarkState(), Dark::None);
}

TEST_F(DarkModeSceneColorTest, TheRatesFollowTheConfiguration) {
    struct Case {
        const char* what;
        float changeTime;
        OVInternalConfig::Color dark;
        int framesToFull;                  // frames of 0.125 s until the grey is 1
        // With no change time, green falls by (1 - 0.25) a second, so after 0.25 s it is 1 - 0.75
        // * 0.25 = 0.8125. With a time of 0.5 s and a dark value of 0.5 it falls by 0.5 / 0.5 = 1
        // a second, giving 0.75.
        std::vector<float> afterTwoFrames;  // the forced colour after 0.25 s
    } cases[] = {
        // A channel of 0 ramps at 0.5 a second and snaps to 0 with the grey.
        {"a black red", 0.5f, {0, 0.5f, 0.5f, 1}, 4, {0.875f, 0.75f, 0.75f, 1}},
        // No positive change time: grey 1 a second, the channels (1 - dark) a second.
        {"no change time", 0, {0.5f, 0.25f, 0.5f, 1}, 8, {0.875f, 0.8125f, 0.875f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OVInternalConfig::Instance().SceneDarkChangeTime = c.changeTime;
        OVInternalConfig::Instance().SceneDarkAmbientColor = c.dark;
        // The case before leaves the scene fully dark. Clearing first puts grey and colour back to
        // their start, so that each case measures a whole ramp.
        ScriptTree::Run("CS_ClearSceneDarkMode() CS_SetSceneDarkModeOpen(true)");
        Frames(2);
        ExpectNear(Force(), c.afterTwoFrames);
        // Stops one frame short of the end: 2 + 1 = 3 of 4 frames in the first case, 2 + 5 = 7 of
        // 8 in the second. The next frame must then complete the ramp.
        Frames(c.framesToFull - 3);
        EXPECT_LT(Gray(), 1.0f);
        Frames(1);
        EXPECT_EQ(Gray(), 1.0f);
        // The black red gets here by the snap: at 0.5 a second it would have come down only to
        // 0.75 after 0.5 s.
        ExpectNear(Force(), {c.dark.r, c.dark.g, c.dark.b, 1});
    }
}

TEST_F(DarkModeSceneColorTest, ClearingEndsTheRampAtOnce) {
    ScriptTree::Run("CS_SetSceneDarkModeOpen(true)");
    Frames(1);
    ScriptTree::Run("CS_ClearSceneDarkMode()");
    // No frame has run since the call, so the globals were reset by the call itself and not by the
    // next step.
    EXPECT_EQ(Gray(), 0.0f);
    EXPECT_EQ(UseForce(), 0.0f);
    ExpectNear(Force(), {1, 1, 1, 1});
    // More frames show that the ramp was ended and not merely set back, since a live one would
    // raise the grey again.
    Frames(3);
    EXPECT_EQ(Gray(), 0.0f);
    // A scene change mid-ramp does the same, in the call.
    ScriptTree::Run("CS_SetSceneDarkModeOpen(true)");
    Frames(1);
    EXPECT_GT(Gray(), 0.0f);
    WriteYard();
    ScriptTree::Run("CS_ChangeScene('yard')");
    EXPECT_EQ(Gray(), 0.0f);
    EXPECT_EQ(UseForce(), 0.0f);
    EXPECT_EQ(OVSceneManager::Instance().CurDarkState(), Dark::None);
}

TEST_F(DarkModeSceneColorTest, TheLoadEndGivesTheLastConfigsColourToActiveRenderers) {
    LoadYard();
    OVSceneColorManager& colors = OVSceneColorManager::Instance();
    // Only m1 and m2 are counted; m3 hangs on the inactive "off".
    EXPECT_EQ(colors.SceneMaterialCount(), 2u);
    // "a" carries the reddish config itself and still shows the grey of the later one: one colour
    // holds for the whole scene.
    ExpectNear(WeatherColorOf(RendererAt("a")), {0.5f, 0.5f, 0.5f, 1});
    ExpectNear(WeatherColorOf(RendererAt("b")), {0.5f, 0.5f, 0.5f, 1});
    // The renderer now has its own copy, so the colour is written there and not into the bundle's
    // material.
    EXPECT_EQ(RendererAt("a")->sharedMaterial()->GetName(), "m1 (Instance)");
    // The inactive renderer's material is not taken.
    ExpectNear(WeatherColorOf(RendererAt("b", "off")), {0, 0, 0, 0});

    // A 2 s fade to black: mid-grey at 1 s, black exactly at the end.
    colors.ChangeColor(engine::Color::Black(), -1);  // ignored
    EXPECT_FALSE(colors.IsFading());
    // A time of 0 sets the colour within the call; no frame is needed and no fade is left running.
    colors.ChangeColor(engine::Color::White(), 0);
    ExpectNear(WeatherColorOf(RendererAt("a")), {1, 1, 1, 1});
    colors.ChangeColor(engine::Color::Black(), 2);
    Frames(8);
    ExpectNear(WeatherColorOf(RendererAt("a")), {0.5f, 0.5f, 0.5f, 1});
    Frames(8);
    // Compared exactly: the last step must land on the target colour without a rounding rest.
    EXPECT_EQ(WeatherColorOf(RendererAt("b")), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_FALSE(colors.IsFading());
    // An author's set at once.
    RendererAt("b")->GetGameObject()->GetComponentInChildren<OVSceneColorConfig>()->ApplyColor();
    ExpectNear(WeatherColorOf(RendererAt("a")), {0.5f, 0.5f, 0.5f, 1});
}

TEST_F(DarkModeSceneColorTest, ACollectionTakesTheCurrentColourAndFollowsTheFade) {
    LoadYard();
    OVSceneColorManager& colors = OVSceneColorManager::Instance();
    engine::GameObject* model = engine::GameObject::Create("model");
    auto* body = model->AddComponent<engine::MeshRenderer>();
    body->SetSharedMaterial(std::make_shared<engine::Material>("body"));
    engine::GameObject* hidden = engine::GameObject::Create("cape", model);
    hidden->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>("cape"));
    // Unlike the scene load, a collection takes inactive renderers as well, so a part shown later
    // already has the right colour.
    hidden->SetActive(false);
    // Id 7 is used again on the next line, so an empty call must not keep the id from being
    // filled.
    colors.AddCollection(7, nullptr, nullptr);  // nothing to take
    colors.AddCollection(7, model, nullptr);
    ExpectNear(WeatherColorOf(body), {0.5f, 0.5f, 0.5f, 1});
    ExpectNear(WeatherColorOf(hidden->GetComponent<engine::Renderer>()), {0.5f, 0.5f, 0.5f, 1});
    colors.ChangeColor(engine::Color::Black(), 1);
    Frames(8);
    EXPECT_EQ(WeatherColorOf(body), (std::vector<float>{0, 0, 0, 1}));
    // Once removed, the model keeps the colour it had: it stays black while the scene's own
    // renderers turn white.
    colors.RemoveCollection(7);
    colors.ChangeColor(engine::Color::White(), 0);
    EXPECT_EQ(WeatherColorOf(body), (std::vector<float>{0, 0, 0, 1}));
    ExpectNear(WeatherColorOf(RendererAt("a")), {1, 1, 1, 1});
}

TEST_F(DarkModeSceneColorTest, ALoadFlagStopsTheRampAndTheFade) {
    LoadYard();
    OVSceneColorManager& colors = OVSceneColorManager::Instance();
    colors.ChangeColor(engine::Color::White(), 2);
    ScriptTree::Run("CS_SetSceneDarkModeOpen(true)");
    // One frame leaves both under way: the grey is at 0.25 and the colour has just left 0.5 on its
    // way to white.
    Frames(1);
    const float gray = Gray();
    const std::vector<float> color = WeatherColorOf(RendererAt("a"));
    ScriptTree::Run("CS_SetSceneLoadFlag()");
    // Ten frames are 1.25 s, long enough for the 0.5 s ramp to have finished had it gone on.
    Frames(10);
    EXPECT_EQ(Gray(), gray);
    EXPECT_EQ(WeatherColorOf(RendererAt("a")), color);
    // The fade is held, not cancelled: it still counts as running although its colour stands
    // still.
    EXPECT_TRUE(colors.IsFading());
}

}  // namespace
