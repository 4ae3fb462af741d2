// What a model brings and what the scripts then see, on a bare interpreter with the actor binding:
// a model's own nav-mesh agent walks its paths, dye and rim colours reach the body's material
// only, a model change shows the old model untinted, a reused actor numbers its tints from 1, and
// an effect that follows its actors' hiding moves to the hidden layer with them. Last, where the
// main camera shows a full or a light actor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "core/OVDefine.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Screen.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/render/Camera.h"
#include "resources/OVGameObjectPoolManager.h"
#include "tests/actors/LuaActorFixture.h"

namespace {

using Color = OVActorBase::Color;
constexpr const char* kEffectPath = "effect/fx.bundle";

class LuaActorArrival : public ovtest::LuaActorFixture {
protected:
    void SetUp() override {
        LuaActorFixture::SetUp();
        WriteActorModel("a");
    }
    void TearDown() override {
        OVEffectManager::Instance().Release();
        OVGameObjectPoolManager::Instance().Release();
        LuaActorFixture::TearDown();
    }
    // Effect records as the configuration table; each plays one object of kEffectPath.
    void LoadEffects(const std::string& effects) {
        dir.WriteFile("gameconfig/oveffect.cfg", "<r>" + effects + "</r>");
        ASSERT_TRUE(OVEffectManager::Instance().LoadFromXml(dir.Join("gameconfig/oveffect.cfg")));
        OVEffectManager::Instance().IsVisible = true;
    }
    static std::string Effect(int id, const std::string& children, const std::string& instance = "") {
        return "<Effect><ID>" + std::to_string(id) + "</ID><ForceToPlay>1</ForceToPlay>" + children +
               "<Instance><Path>" + kEffectPath + "</Path>" + instance + "</Instance></Effect>";
    }
    // The object the next play of kEffectPath takes from the pool.
    static engine::GameObject* NextEffectObject() {
        engine::GameObject* go = engine::GameObject::Create("fx");
        OVGameObjectPoolManager::Instance().PutGameObject(go, kEffectPath);
        return go;
    }
};

TEST_F(LuaActorArrival, AModelWithItsOwnAgentWalksPathsWithItAndOneWithoutGetsOne) {
    engine::RegisterNavigationComponentTypes();
    WriteActorModel("walker", {.components = {{"NavMeshAgent", {{"enabled", false}, {"speed", 4}}}}});
    WriteActorModel("plain");
    struct Case {
        std::uint32_t id;
        const char* model;
        float speed;  // of the agent the path uses
    };
    for (const Case& c : {Case{1, "walker", 4}, Case{2, "plain", 3.5f}}) {
        SCOPED_TRACE(c.model);
        OVActor* a = Arrive(c.id, EActorType::NPC, c.model);
        Run("CS_FindPath(" + std::to_string(c.id) + ", 3, 3)");
        const auto agents = a->ActorObject->GetComponents<engine::NavMeshAgent>();
        ASSERT_EQ(agents.size(), 1u);
        EXPECT_EQ(a->navMeshAgent(), agents[0]);
        EXPECT_FLOAT_EQ(agents[0]->speed, c.speed);
    }
}

TEST_F(LuaActorArrival, DyeAndRimColoursGoToTheBodysMaterialOnly) {
    WriteActorModel("armed", {.dyeShader = true, .blade = true});
    OVActor* a = Arrive(1, EActorType::Player, "armed");
    Run("h = CS_AddActor(1, 0, 0) h:ChangeDyeColor(2, 'FF0000FF') h:ChangeRimColor('00FF00FF')");
    auto body = a->SkinnedMeshRenderer->material();
    auto blade = a->ActorObject->GetTransform()->Find("blade")->GetGameObject()->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(body && blade && blade->material());
    EXPECT_EQ(body->GetColor("_DyeColor2"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(body->GetColor("_RimColor"), (Color{0, 1, 0, 1}));
    EXPECT_NE(blade->material()->GetColor("_DyeColor2"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(blade->material()->colors.contains("_RimColor"));
}

TEST_F(LuaActorArrival, AChangedModelShowsTheOldOneUntintedWhileTheNewOneLoads) {
    WriteActorModel("skinned", {.dyeShader = true});
    WriteActorModel("next");
    OVActor* a = Arrive(1, EActorType::Monster, "skinned");
    Run("h = CS_AddActor(1, 0, 0)");
    a->SetAddColor({1, 0, 0, 1}, 0, 0);
    a->Update();
    Frame();  // the tint is on at full strength: later steps leave it as painted
    auto body = a->SkinnedMeshRenderer->material();
    ASSERT_EQ(body->GetColor("_AddColor"), (Color{1, 0, 0, 1}));
    HoldLoad("actor/next.bundle");
    Run("h:SetModelFile('actor/next.bundle')");
    a->Update();
    EXPECT_TRUE(a->Loading);
    EXPECT_EQ(body->GetColor("_AddColor"), OVActorBase::BlackColor);
    ReleaseLoad("actor/next.bundle");
    Load(a);
    EXPECT_EQ(a->ModelFileWithoutExtension(), "next");
}

TEST_F(LuaActorArrival, AReusedActorNumbersItsTintsFromOneAgain) {
    LoadEffects(Effect(700, "", "<AddColor>255 0 0</AddColor>"));
    OVActorMain::Instance().Id = 1;
    OVActor* a = Handle("h", 7, EActorType::Monster, "a");
    Run("h:SetOwnerId(1)");
    for (int i = 0; i < 2; ++i) {
        NextEffectObject();
        Run("h:PlayEffect(700, 0, 1)");
    }
    ASSERT_EQ(a->AddColorInfos.size(), 2u);
    EXPECT_EQ(a->AddColorInfos[1].ID, 2);

    Run("CS_RemoveActor(7) h = CS_AddActor(8, 2, 0) h:SetModelFile('actor/a.bundle') h:SetOwnerId(1)");
    ASSERT_EQ(OVActorManager::Instance().FindActor(8), a);  // the same actor, back from its pool
    Load(a);
    NextEffectObject();
    Run("h:PlayEffect(700, 0, 1)");
    ASSERT_EQ(a->AddColorInfos.size(), 1u);
    EXPECT_EQ(a->AddColorInfos[0].ID, 1);
}

TEST_F(LuaActorArrival, AnEffectThatFollowsItsActorsHidingMovesToTheHiddenLayerAndBack) {
    LoadEffects(Effect(701, "<FollowActorHide>1</FollowActorHide>") + Effect(702, ""));
    Handle("h", 7, EActorType::Monster, "a");
    Handle("g", 9, EActorType::NPC, "a");
    struct Case {
        const char* play;
        int hiddenLayer;  // while h is hidden
    };
    const Case cases[] = {
        {"h:PlayEffect(701, 0, 1)", OVDefine::LayerHidden},  // h casts it
        {"g:PlayEffect(701, 7, 1)", OVDefine::LayerHidden},  // h is its target
        {"h:PlayEffect(702, 0, 1)", OVDefine::LayerEffect},  // the record does not follow
        {"g:PlayEffect(701, 0, 1)", OVDefine::LayerEffect},  // h takes no part
    };
    std::vector<engine::GameObject*> objects;
    for (const Case& c : cases) {
        objects.push_back(NextEffectObject());
        Run(c.play);
        EXPECT_EQ(objects.back()->GetLayer(), OVDefine::LayerEffect) << c.play;
    }
    Run("h:CS_SetHidden(true)");
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->GetLayer(), cases[i].hiddenLayer) << cases[i].play;
    Run("h:CS_SetHidden(false)");
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->GetLayer(), OVDefine::LayerEffect) << cases[i].play;
}

// No part of the framework asks for the screen position yet and the script classes carry no row
// for it, so the test asks the actors themselves.
TEST_F(LuaActorArrival, TheMainCameraShowsAFullAndALightActorWhereTheyStand) {
    engine::Screen::SetResolution(1920, 1080, false);
    engine::Camera* camera = engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
    OVActor* full = Arrive(1, EActorType::NPC, "a");
    OVActorLight* light = OVActorLightManager::Instance().AddActor(2, 1, 0);
    ASSERT_TRUE(light);
    struct Case {
        engine::Vector3 screen;  // pixels and depth
    };
    for (const Case& c : {Case{{960, 540, 10}}, Case{{1440, 270, 6}}}) {
        const engine::Vector3 world = camera->ScreenToWorldPoint(c.screen);
        full->SetPos(world);
        light->SetPos(world);
        for (const engine::Vector3& got : {full->GetModelScreenPos(), light->GetModelScreenPos()}) {
            EXPECT_NEAR(got.x, c.screen.x, 1e-2);
            EXPECT_NEAR(got.y, c.screen.y, 1e-2);
            EXPECT_NEAR(got.z, c.screen.z, 1e-3);
        }
    }
    OVActorLightManager::Instance().RemoveActor(2);
}

}  // namespace
