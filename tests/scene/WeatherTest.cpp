// The weather as the scripts change it ("CS_ChangeWeather"): the rain effect started in the call
// and stopped by the next change, and a scene's OVSceneObjectOptimize (built from its bundle
// form) turning each announcement into its colour globals, fog and light, frame by frame; and
// the pruning at creation by the graphic level the scripts set ("CS_SetSceneGraphic").

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "engine/assets/ComponentContext.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVArtComponents.h"
#include "scene/OVSceneManager.h"
#include "scene/OVSceneObjectOptimize.h"
#include "tests/support/ScriptTree.h"
#include "world/OVWorld.h"

namespace {

using ovtest::ScriptTree;

// The effect manager's plays and stops of the rain, by configuration and instance id.
class RecordingEffects final : public OVEffectService {
public:
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, float, float, const engine::Vector3&, bool,
                            std::uint32_t, float) override {
        return Other();
    }
    // The rain uses this overload, and its arguments are recorded as "id/caster/target". A refused
    // play is recorded too, but it returns the error id and uses up no instance number. The first
    // accepted play returns 101, because the counter is raised from 100 before it is returned.
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t caster, std::uint32_t target) override {
        plays.push_back(std::to_string(id) + "/" + std::to_string(caster) + "/" + std::to_string(target));
        return refuse ? ErrorEffectId : ++next;
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, const engine::Vector3&, float, bool, float) override {
        return Other();
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, const engine::Vector3&, bool) override {
        return Other();
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, const engine::Vector3&, float, float, bool,
                            float, bool, bool) override {
        return Other();
    }
    void StopEffect(std::int32_t id) override { stops.push_back(id); }
    void StopEffectByActorId(std::uint32_t, bool) override {}
    void StopActorEffect(std::uint32_t, std::int32_t) override {}
    void SetActorEffect(std::uint32_t, bool) override {}
    void SetParticleSystemEmission(std::int32_t, bool) override {}
    void SetEffectDir(std::int32_t, const engine::Vector3&) override {}
    void PlayAnimationByActor(std::uint32_t, const std::string&, int, int, float, float) override {}

    std::vector<std::string> plays;
    std::vector<std::int32_t> stops;
    bool refuse = false;
    int otherPlays = 0;

private:
    // Plays through the other overloads are only counted, and -1 is returned to the caller.
    std::int32_t Other() { return ++otherPlays, -1; }
    std::int32_t next = 100;
};

// The main loop's share of a frame: the event delivery first, then the scene manager.
class LoopDriver : public engine::Behaviour {
public:
    void Update() override {
        OVEventManager::Instance().DoEventUpdate();
        OVSceneManager::Instance().Update();
    }
};

// A scene object with the component over its effect, skinned, water and waterfall groups and
// the player light.
constexpr const char* kScene = R"({"name": "level", "components": [
    {"type": "OVSceneObjectOptimize", "fields": {
        "EffectParent": "effects", "SkinnedMeshParent": "skinned", "WaterParent": "water",
        "WaterFallParent": "falls", "WaterMatLow": {"$ref": "waterlow"}, "PlayerLight": "light"}}],
  "children": [
    {"name": "effects", "children": [{"name": "fx1"}, {"name": "fx2", "children": [{"name": "deep"}]}]},
    {"name": "skinned", "children": [{"name": "body"}]},
    {"name": "water", "children": [
        {"name": "pond", "children": [{"name": "surface", "active": false, "components": [
            {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "waterhigh"}]}}]}]},
        {"name": "bare"}]},
    {"name": "falls", "children": [{"name": "fall", "components": [
        {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "fallhigh"}]}}]}]},
    {"name": "light", "components": [{"type": "Light", "fields": {"color": [0.9, 0.8, 0.7, 1]}}]}]})";

// SetUp prepares the script host, the effect recorder, the scene manager and the loop object, but
// no level. Each test builds its own when it needs it, since what happens depends on whether the
// weather or graphic level was set before or after the scene came. Scripts change the manager's
// state within the call, and the level hears of it when a frame delivers the event.
class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's start needs a client script, so a minimal one with an empty init is written
        // first.
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        RegisterArtComponentTypes();
        engine::RegisterLightComponentType();
        OVWorld::SetEffects(&effects);
        OVSceneManager::Instance().Init();
        engine::GameObject* host = engine::GameObject::Create("loop");
        host->AddComponent<LoopDriver>();
        // The fog gets known values before a level is built. They are the scene's own values,
        // which the weather of no type has to leave alone or bring back.
        engine::RenderSettings::ResetForTests();
        engine::RenderSettings::SetFogColor({0.1f, 0.1f, 0.1f, 1});
        engine::RenderSettings::SetFogStartDistance(20);
        engine::RenderSettings::SetFogEndDistance(200);
        for (const char* name : {"waterlow", "waterhigh", "fallhigh"})
            materials[name] = std::make_shared<engine::Material>(name);
        materials["fallhigh"]->SetShader(std::make_shared<engine::Shader>("Custom/Water"));
    }
    // The recorder is a member of the fixture, so the world must stop pointing to it before the
    // fixture is destroyed.
    void TearDown() override { OVWorld::SetEffects(nullptr); }

    engine::GameObject* BuildLevel() {
        engine::PrefabNode node;
        std::string error;
        // The level is built from its serialised form, so the field names, object paths and
        // material references are tested along with the component. The pruning by graphic level
        // already takes place during Build, without a frame.
        EXPECT_TRUE(engine::PrefabNode::FromJson(nlohmann::json::parse(kScene), node, error)) << error;
        // References are resolved by name in the fixture's own map, and an unknown name gives
        // null. Tests can therefore compare a renderer's material with the map's entry by
        // identity.
        engine::ComponentContext ctx([this](std::string_view name) -> std::shared_ptr<engine::Asset> {
            auto it = materials.find(std::string(name));
            return it == materials.end() ? nullptr : it->second;
        });
        level = node.Build(nullptr, ctx);
        return level;
    }
    // Paths are relative to the level's root, so a level must have been built. Inactive objects
    // are found as well, which the hidden water surface needs.
    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* t = engine::ObjectPath::Resolve(level->GetTransform(), path);
        return t ? t->GetGameObject() : nullptr;
    }
    engine::Light* Light() const { return Find("light")->GetComponent<engine::Light>(); }
    // The default step of 0.125 s is exact in binary, so eight frames are exactly one second and
    // the half-way points of a blend can be checked closely.
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Step(dt);
    }
    static float Global(const char* name) { return engine::Shader::GetGlobalFloat(name); }
    static std::vector<float> WeatherGlobals() {
        return {Global("_WeatherColorR"), Global("_WeatherColorG"), Global("_WeatherColorB")};
    }
    static std::vector<float> Rgb(const engine::Color& c) { return {c.r, c.g, c.b}; }
    // The five fog values are returned as one list, the three colour channels, then the start and
    // the end distance, so that one comparison covers them all.
    static std::vector<float> Fog() {
        const engine::Color c = engine::RenderSettings::fogColor();
        return {c.r, c.g, c.b, engine::RenderSettings::fogStartDistance(), engine::RenderSettings::fogEndDistance()};
    }

    ScriptTree tree;
    RecordingEffects effects;
    std::map<std::string, std::shared_ptr<engine::Material>> materials;
    engine::GameObject* level = nullptr;
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // A difference in length leaves only this helper, since a fatal check returns from the
    // function it stands in. It also keeps the loop from reading past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "value " << i;
}

// (type, duration, scene 0.5 grey, fog (0.2, 0.3, 0.4) from 10 to 50, light red, rim blue)
std::string Change(int type, const std::string& duration) {
    return "CS_ChangeWeather(" + std::to_string(type) + ", " + duration +
           ", 0.5, 0.5, 0.5, 0.2, 0.3, 0.4, 10, 50, 1, 0, 0, 0, 0, 1)";
}

// The test follows one change through its two stages. The rain effect, the weather type and the
// rim light change within the script call, while the globals, the fog and the light wait for the
// next frame's event delivery. A second change then does the same with a duration.
TEST_F(WeatherTest, AnInstantRainStartsInTheCallAndAppliesAtTheNextDelivery) {
    BuildLevel();
    Frames(1);  // the first frame: Sunshine from Init, white colours, fog from 0 to 0
    const std::vector<std::string> none;
    EXPECT_EQ(effects.plays, none);

    ScriptTree::Run(Change(1, "0"));
    const OVSceneManager& scenes = OVSceneManager::Instance();
    EXPECT_EQ(effects.plays, std::vector<std::string>{"10035/0/0"});
    EXPECT_EQ(scenes.RainEffectInstId(), 101);
    EXPECT_EQ(scenes.CurWeatherType(), EWeatherType::LightRain);
    ExpectNear(Rgb(scenes.RimLightColor), {0, 0, 1});
    EXPECT_EQ(scenes.RimLightColor.a, 1.0f);
    ExpectNear(WeatherGlobals(), {1, 1, 1});  // nothing before the delivery
    // With a duration of 0 the first delivery already brings the final values, without a blend.
    Frames(1);
    ExpectNear(WeatherGlobals(), {0.5f, 0.5f, 0.5f});
    ExpectNear(Fog(), {0.2f, 0.3f, 0.4f, 10, 50});
    ExpectNear(Rgb(Light()->color), {1, 0, 0});

    // Over 2 s to sunshine: the rain stopped, nothing new started, half-way at 1 s.
    ScriptTree::Run("CS_ChangeWeather(0, 2, 1, 1, 1, 0.6, 0.7, 0.8, 30, 90, 0, 0, 1, 0, 0, 0)");
    EXPECT_EQ(effects.stops, std::vector<std::int32_t>{101});
    EXPECT_EQ(effects.plays.size(), 1u);
    // Eight frames are 1 s of the 2 s. The grey goes from 0.5 to 1 and stands at 0.75, the fog's
    // red goes from 0.2 to 0.6 and stands at 0.4, and the light is half red and half blue. The fog
    // distances are not blended: 30 and 90 are there already.
    Frames(8);
    ExpectNear(WeatherGlobals(), {0.75f, 0.75f, 0.75f});
    ExpectNear(Fog(), {0.4f, 0.5f, 0.6f, 30, 90});
    ExpectNear(Rgb(Light()->color), {0.5f, 0, 0.5f});
    Frames(8);
    ExpectNear(WeatherGlobals(), {1, 1, 1});
    ExpectNear(Rgb(Light()->color), {0, 0, 1});
    // Past the end nothing is written any more.
    Frames(2);
    // A value written by hand serves as a marker. If the finished blend still wrote its end value
    // each frame, the 0.25 would be back at 1.
    engine::Shader::SetGlobalFloat("_WeatherColorR", 0.25f);
    Frames(2);
    EXPECT_EQ(Global("_WeatherColorR"), 0.25f);
}

TEST_F(WeatherTest, NoneWithADurationMovesOnlyTheFogDistances) {
    BuildLevel();
    // The scene's fog and light must be recorded in this frame before the first weather overwrites
    // them, or there would be nothing to restore at the end of the test.
    Frames(1);
    ScriptTree::Run(Change(2, "0"));
    Frames(1);
    // All the colours passed here differ from the present ones, so any use of them would show.
    // Only the distances 5 and 15 are taken, and they apply in the first frame.
    ScriptTree::Run("CS_ChangeWeather(5, 2, 0, 0, 0, 0, 0, 0, 5, 15, 0, 1, 0, 0, 0, 0)");
    Frames(1);
    ExpectNear(Fog(), {0.2f, 0.3f, 0.4f, 5, 15});
    // Together with the frame above this makes 2.625 s, more than the 2 s duration, so a colour
    // change at the end of the blend would be seen as well.
    Frames(20);
    ExpectNear(WeatherGlobals(), {0.5f, 0.5f, 0.5f});
    ExpectNear(Fog(), {0.2f, 0.3f, 0.4f, 5, 15});
    ExpectNear(Rgb(Light()->color), {1, 0, 0});
    // None at once: the scene's own values, recorded on the first frame, come back.
    ScriptTree::Run("CS_ChangeWeather(5, 0, 0, 0, 0, 0, 0, 0, 5, 15, 0, 1, 0, 0, 0, 0)");
    // Without a duration the same type restores everything: the passed distances 5 and 15 are
    // ignored in favour of the recorded 20 and 200, and the light returns to the colour in its
    // bundle.
    Frames(1);
    ExpectNear(WeatherGlobals(), {1, 1, 1});
    ExpectNear(Fog(), {0.1f, 0.1f, 0.1f, 20, 200});
    ExpectNear(Rgb(Light()->color), {0.9f, 0.8f, 0.7f});
}

TEST_F(WeatherTest, TheWeatherNoneOnTheFirstFrameLeavesFogAndLight) {
    // No level exists yet, so no component can hear this announcement. The component has to ask
    // the manager for the current weather on its first frame. The grey of 0.5 is not used for this
    // type, and the globals become white.
    ScriptTree::Run("CS_ChangeWeather(5, 0, 0.5, 0.5, 0.5, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0)");
    BuildLevel();
    Frames(1);
    ExpectNear(WeatherGlobals(), {1, 1, 1});
    ExpectNear(Fog(), {0.1f, 0.1f, 0.1f, 20, 200});
    ExpectNear(Rgb(Light()->color), {0.9f, 0.8f, 0.7f});
    // A weather set before the scene came applies on its first frame, fog and light included.
    engine::Object::DestroyImmediate(level);
    // The 3 s duration has no effect on a level that arrives later: its first frame shows the
    // final values at once, with no blend from the scene's own.
    ScriptTree::Run(Change(4, "3"));
    BuildLevel();
    Frames(1);
    ExpectNear(WeatherGlobals(), {0.5f, 0.5f, 0.5f});
    ExpectNear(Fog(), {0.2f, 0.3f, 0.4f, 10, 50});
    ExpectNear(Rgb(Light()->color), {1, 0, 0});
}

// Only the manager is involved here, so no level is built. A stop is owed only for an instance
// that really started, and the stored error id must never be passed to the effect service.
TEST_F(WeatherTest, AFailedRainIsNeverStopped) {
    effects.refuse = true;
    ScriptTree::Run(Change(2, "0"));
    EXPECT_EQ(OVSceneManager::Instance().RainEffectInstId(), OVEffectService::ErrorEffectId);
    effects.refuse = false;
    // The play count stays at 1, the refused attempt, which was recorded even though it produced
    // no instance.
    ScriptTree::Run(Change(3, "0"));  // snow starts nothing and has nothing to stop
    EXPECT_TRUE(effects.stops.empty());
    EXPECT_EQ(effects.plays.size(), 1u);
    // A type outside the list is kept as it is and starts nothing.
    ScriptTree::Run(Change(9, "0"));
    // The number from the script is stored without a range check, so code that reads the type must
    // be ready for values outside the enumeration.
    EXPECT_EQ(static_cast<int>(OVSceneManager::Instance().CurWeatherType()), 9);
    EXPECT_EQ(effects.plays.size(), 1u);
}

TEST_F(WeatherTest, TheListenerGoesWithTheComponent) {
    // Other listeners may be registered already, so the test compares with this count and not with
    // 0.
    const std::size_t before = OVEventManager::Instance().onEvent.Count();
    BuildLevel();
    Frames(1);
    EXPECT_EQ(OVEventManager::Instance().onEvent.Count(), before + 1);
    engine::Object::Destroy(level);
    // Destroy takes effect in the course of a frame, so the listener count is read only after one
    // has run.
    Frames(1);
    EXPECT_EQ(OVEventManager::Instance().onEvent.Count(), before);
    // A listener left behind would now be called for a component that no longer exists.
    ScriptTree::Run(Change(1, "0"));
    Frames(2);  // delivered to nobody
}

// Pruning hides the direct children of the effect and skinned groups, gives the water its low
// material and puts the diffuse shader on the waterfall's material. The graphic level is read when
// the level is created, so it must be set before BuildLevel.
TEST_F(WeatherTest, OnlyTheLowGraphicLevelPrunes) {
    auto diffuse = std::make_shared<engine::Shader>("Custom/Diffuse");
    OVAssetsManager::Instance().ShaderDiffuse = diffuse;
    struct Case {
        const char* level;  // the script's argument
        bool pruned;
    };
    // The script's number is cut to a whole number, not rounded: 1.7 counts as 1 and prunes, while
    // rounding would give 2 and leave the scene as it is.
    for (const Case& c : {Case{"2", false}, Case{"3", false}, Case{"1.7", true}}) {
        SCOPED_TRACE(c.level);
        // The waterfall's material lives in the fixture and its shader is replaced in place, so
        // each round has to start by putting the original shader back.
        materials["fallhigh"]->SetShader(std::make_shared<engine::Shader>("Custom/Water"));
        ScriptTree::Run(std::string("CS_SetSceneGraphic(") + c.level + ")");
        BuildLevel();
        EXPECT_EQ(Find("effects/fx1")->ActiveSelf(), !c.pruned);
        EXPECT_EQ(Find("effects/fx2")->ActiveSelf(), !c.pruned);
        EXPECT_TRUE(Find("effects/fx2/deep")->ActiveSelf());  // direct children only
        EXPECT_EQ(Find("skinned/body")->ActiveSelf(), !c.pruned);
        auto* surface = Find("water/pond/surface")->GetComponent<engine::MeshRenderer>();
        // The surface is inactive in the bundle, so the swap must also reach renderers on hidden
        // objects.
        EXPECT_EQ(surface->sharedMaterial() == materials["waterlow"], c.pruned);
        auto* fall = Find("falls/fall")->GetComponent<engine::MeshRenderer>();
        // The waterfall differs from the water here: it keeps the same material object in every
        // case, and only the shader inside it changes.
        EXPECT_EQ(fall->sharedMaterial(), materials["fallhigh"]);
        EXPECT_EQ(fall->sharedMaterial()->shader == diffuse, c.pruned);
        engine::Object::DestroyImmediate(level);
    }
    // The assets manager is a singleton, and a diffuse shader left in it would be seen by later
    // tests.
    OVAssetsManager::Instance().ShaderDiffuse = nullptr;
}

}  // namespace
