// The effect components read from a bundle's object tree in the documented form: the binding
// table, the speed lists, the clip-bound effects and the billboard's camera each lead to the
// objects of their own copy, for copies of the prefab and copies of a live copy alike.

#include <gtest/gtest.h>

#include "actors/OVAnimationEffect.h"
#include "effects/OVEffectComponents.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponentTypes.h"

namespace {

// A model as a bundle's manifest writes it.
const char* const kModel = R"({
  "name": "model",
  "components": [
    {"type": "Animation", "fields": {"playAutomatically": false}},
    {"type": "OVEffectBindingConfig", "fields": {"EffectBindings": {
       "keys": ["gem", "hand", "gone", 5, "short"], "values": ["Bip01/gem", "Bip01/hand", null, "Bip01"]}}},
    {"type": "OVEffectComponents", "fields": {
       "ParticleSystems": ["spark", "fx#1", null], "Animators": [], "Animations": [""]}},
    {"type": "OVAnimationEffect", "fields": {
       "ActionNames": ["attack", "cast"], "Effects": ["spark", null], "MountPoints": ["Bip01/hand", "Bip01"]}}],
  "children": [
    {"name": "Bip01", "children": [{"name": "gem"}, {"name": "hand", "position": [0, 1, 0]}]},
    {"name": "spark", "active": false, "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]},
    {"name": "fx", "components": [{"type": "ParticleSystem", "fields": {}}]},
    {"name": "fx", "components": [{"type": "ParticleSystem", "fields": {}}]},
    {"name": "cam", "components": [{"type": "Camera", "fields": {}}]},
    {"name": "board", "components": [{"type": "OVBillBoard", "fields": {"targetCamera": "../cam"}}]}]
})";

// Parses the manifest above into one prefab per test. The tests copy that prefab, or a live copy
// of it, and compare object pointers, so a reference still leading to the original fails. The
// engine is a singleton and is reset on both sides of each test.
class EffectComponentBundles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // All four registrations come before the prefab is copied: the manifest names component
        // types by text, and each type must be known by then.
        engine::RegisterParticleComponentTypes();
        engine::RegisterAnimationComponentTypes();
        engine::RegisterRenderComponentTypes();
        RegisterEffectComponentTypes();
        engine::PrefabNode root;
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // prefab.
        ASSERT_TRUE(engine::PrefabNode::FromJson(nlohmann::json::parse(kModel), root, error)) << error;
        prefab = std::make_shared<engine::Prefab>("model", root);
    }
    void TearDown() override { engine::Engine::Instance().Reset(); }

    engine::GameObject* Copy(const engine::Object* original) {
        // Takes a prefab or a live object, since both are engine objects. The cast gives null if
        // the result is no GameObject, which is why the tests check the copy first.
        return dynamic_cast<engine::GameObject*>(engine::Instantiate(original));
    }
    // The path is relative to the copy's root, for example "Bip01/hand".
    static engine::Transform* At(engine::GameObject* go, const char* path) { return go->GetTransform()->Find(path); }
    // Children are taken by index because two of them are named "fx" and a path could not tell
    // them apart.
    static engine::ParticleSystem* Fx(engine::GameObject* go, int child) {
        return go->GetTransform()->GetChild(child)->GetGameObject()->GetComponent<engine::ParticleSystem>();
    }

    std::shared_ptr<engine::Prefab> prefab;
};

TEST_F(EffectComponentBundles, EveryCopyBindsToItsOwnBones) {
    engine::GameObject* a = Copy(prefab.get());
    engine::GameObject* b = Copy(prefab.get());
    engine::GameObject* c = Copy(a);  // a copy of a live copy
    for (engine::GameObject* go : {a, b, c}) {
        ASSERT_NE(go, nullptr);
        auto* cfg = go->GetComponent<OVEffectBindingConfig>();
        ASSERT_NE(cfg, nullptr);
        // Both sides are transforms of the same copy. A binding left on the prefab, or on the copy
        // it was made from, would be a different pointer.
        EXPECT_EQ(cfg->TryGet("gem"), At(go, "Bip01/gem"));
        EXPECT_EQ(cfg->TryGet("hand"), At(go, "Bip01/hand"));
        EXPECT_EQ(cfg->TryGet("gone"), nullptr) << "an empty value binds nothing";
        EXPECT_EQ(cfg->EffectBindings.count("short"), 0u) << "a key without a value is dropped";
        // Keys and values pair by position: the number 5 takes "Bip01" with it and "short" finds
        // no value left. That leaves gem, hand and gone, the last one bound to null.
        EXPECT_EQ(cfg->EffectBindings.size(), 3u) << "a key that is no text goes with its value";
    }
    // Only the second copy loses its bone. The table must notice the destroyed object rather than
    // hand out a stale pointer, and the first copy's binding must not change.
    engine::Object::DestroyImmediate(At(b, "Bip01/gem")->GetGameObject());
    EXPECT_EQ(b->GetComponent<OVEffectBindingConfig>()->TryGet("gem"), nullptr) << "a gone bone is no binding";
    EXPECT_EQ(a->GetComponent<OVEffectBindingConfig>()->TryGet("gem"), At(a, "Bip01/gem"));
}

TEST_F(EffectComponentBundles, SpeedListsReachOnlyTheirOwnCopy) {
    engine::GameObject* a = Copy(prefab.get());
    // Copied before the speed changes, so this copy starts at speed 1.
    engine::GameObject* b = Copy(a);
    // The list also holds a null, and Animations an empty path. Neither may stop the valid entries
    // from being set.
    a->GetComponent<OVEffectComponents>()->SetSpeed(2);
    // Children: Bip01 0, spark 1, fx 2, fx 3: the list names spark and the second fx.
    EXPECT_EQ(Fx(a, 1)->simulationSpeed, 2);
    // "fx#1" counts from zero among children of the same name, so it means child 3, and child 2
    // keeps its speed.
    EXPECT_EQ(Fx(a, 2)->simulationSpeed, 1);
    EXPECT_EQ(Fx(a, 3)->simulationSpeed, 2);
    for (int child : {1, 2, 3}) EXPECT_EQ(Fx(b, child)->simulationSpeed, 1) << child;
    // The same check the other way round: changing the copy must not reach back to the object it
    // was copied from.
    b->GetComponent<OVEffectComponents>()->SetSpeed(0.5f);
    EXPECT_EQ(Fx(b, 3)->simulationSpeed, 0.5f);
    EXPECT_EQ(Fx(a, 3)->simulationSpeed, 2);
}

TEST_F(EffectComponentBundles, ClipEffectsAndBillboardsUseTheirCopysObjects) {
    engine::GameObject* a = Copy(prefab.get());
    engine::GameObject* b = Copy(a);
    for (engine::GameObject* go : {a, b}) {
        auto* fx = go->GetComponent<OVAnimationEffect>();
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->ActionNames, (std::vector<std::string>{"attack", "cast"}));
        // The manifest does not set InScene, so this is the default: the effects wait for explicit
        // calls.
        EXPECT_FALSE(fx->InScene);
        fx->StartAnimation("attack");
        engine::GameObject* live = fx->PlayingEffect(0);
        ASSERT_NE(live, nullptr);
        // Effect and mount point were both given as paths, and each copy must resolve them inside
        // its own tree.
        EXPECT_EQ(live->GetTransform()->parent(), At(go, "Bip01/hand"));
        EXPECT_TRUE(live->GetComponent<engine::ParticleSystem>()->isPlaying());
        fx->StartAnimation("cast");  // an empty effect slot
        // Slot 1 has a valid mount point, so it is the null effect alone that keeps it empty.
        EXPECT_EQ(fx->PlayingEffect(1), nullptr);

        auto* board = At(go, "board")->GetGameObject()->GetComponent<OVBillBoard>();
        ASSERT_NE(board, nullptr);
        // "../cam" starts at the board itself: up to the model root, then down to its camera. Get
        // receives the board as the place to resolve from.
        EXPECT_EQ(board->targetCamera.Get(*board), At(go, "cam")->GetGameObject()->GetComponent<engine::Camera>());
    }
}

}  // namespace
