#pragma once
// Actor models for the full-actor tests: a bundle "actor/<name>.bundle" whose prefab root carries
// a legacy animation with the given clips (each 0.5 s, or 1 s for "dead"), an optional capsule or
// box collider, the stride and attack-timing components and a carry point; clips for on-demand
// loading in "anim/<skeleton>_<clip>.bundle".

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/render/BuiltinObjects.h"
#include "tests/support/AssetsFixture.h"

namespace ovtest {

struct ModelSpec {
    std::vector<std::string> clips{"idle", "u_idle", "dead", "run"};
    nlohmann::json collider = {{"type", "CapsuleCollider"}, {"fields", {{"radius", 0.4}, {"height", 2}}}};
    bool stride = true;
    bool attacks = true;
    bool animation = true;
    // A child "body" with a skinned renderer whose material's shader declares "_DyeColor1"
    // (or, with false, a shader without it).
    std::optional<bool> dyeShader = std::nullopt;
    // Clip lengths other than the defaults, by clip name.
    std::map<std::string, float> lengths = {};
    // Further components of the root (a nav-mesh agent of its own, say).
    std::vector<engine::PrefabComponent> components = {};
    // A child "blade" with a mesh renderer of the body's material (with dyeShader set).
    bool blade = false;
};

class ActorFixture : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        engine::PrefabNode plane;
        plane.name = "shadow_plane";
        engine::BuiltinObjects::Register("shadow_plane", std::make_shared<engine::Prefab>("shadow_plane", plane));
        OVActorManager::Instance().Init();
    }
    void TearDown() override {
        OVActorManager::Instance().Release();
        engine::BuiltinObjects::Clear();
        AssetsFixture::TearDown();
    }

    void WriteActorModel(const std::string& name, const ModelSpec& spec = {}) {
        const std::string file = "actor/" + name + ".bundle";
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        if (spec.animation) {
            nlohmann::json clips = nlohmann::json::array();
            for (auto& c : spec.clips) clips.push_back({{"$ref", c}});
            root.components.push_back({"Animation", {{"clips", clips}, {"playAutomatically", false}}});
        }
        if (spec.collider.is_object()) root.components.push_back({spec.collider["type"], spec.collider["fields"]});
        if (spec.stride) root.components.push_back({"OVAnimationConfig", {{"MoveStep", 1.5}}});
        if (spec.attacks)
            root.components.push_back({"OVAttackAnimationParamList",
                                       {{"AnimationInfoList",
                                         {{{"actionName", "attack"}, {"hitPoint", 30}, {"startAttackPoint", 15}},
                                          {{"actionName", "smash"}, {"hitPoint", 12}}}}}});
        if (spec.dyeShader) {
            engine::PrefabNode body;
            body.name = "body";
            body.components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "skin"}}}}}});
            root.children.push_back(body);
            if (spec.blade) {
                engine::PrefabNode blade;
                blade.name = "blade";
                blade.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "skin"}}}}}});
                root.children.push_back(blade);
            }
        }
        for (const auto& c : spec.components) root.components.push_back(c);
        engine::PrefabNode carry;
        carry.name = "bao_point";
        root.children.push_back(carry);
        w.AddPrefab(name, root);  // the first object is the model
        if (spec.dyeShader) {
            nlohmann::json props = nlohmann::json::array();
            if (*spec.dyeShader)
                for (const char* p : {"_DyeColor1", "_DyeColor2", "_DyeColor3"})
                    props.push_back({{"name", p}, {"type", "Color"}});
            w.AddObject({{"type", "shader"}, {"name", "Custom/Actor/Kestrin_DyeColor"}, {"properties", props}});
            w.AddMaterial("skin", "Custom/Actor/Kestrin_DyeColor");
        }
        for (auto& c : spec.clips)
            w.AddAnimationClip(c,
                               spec.lengths.contains(c) ? spec.lengths.at(c) : c == "dead" ? 1.0f : 0.5f,
                               c == "dead" ? engine::WrapMode::Once : engine::WrapMode::Loop);
        Write(w, file);
    }

    void WriteClipBundle(const std::string& skeleton, const std::string& clip, float length,
                         engine::WrapMode wrap = engine::WrapMode::Once) {
        const std::string file = "anim/" + skeleton + "_" + clip + ".bundle";
        engine::BundleWriter w(file);
        w.AddAnimationClip(clip, length, wrap);
        Write(w, file);
    }

    // Adds an actor of that kind with that model and runs its updates until the model is there.
    OVActor* Arrive(std::uint32_t id, EActorType type, const std::string& model,
                    OVActor::EActorState state = OVActor::EActorState::Normal) {
        OVActor* a = OVActorManager::Instance().AddActor(id, type, state);
        if (!a) return nullptr;
        a->ModelFile = "actor/" + model + ".bundle";
        Load(a);
        return a;
    }
    void Load(OVActor* a) {
        a->Update();
        for (int i = 0; i < 50 && a->Loading; ++i) Frame();
        EXPECT_TRUE(a->ActorObject) << a->ModelFile << " "
                                    << ::testing::PrintToString(OVLogManager::Instance().GetUILog()->GetLines());
    }
};

}  // namespace ovtest
