// Bullets and loot drops on a started script host: the bullet table and pool, straight and
// homing flight and the arrival call; drop ids, the drop's clock from throw-out to pick-up, and
// clearing. Frames step the engine with an exact dt, then the managers' steps.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVCargoManager.h"
#include "core/OVInternalConfig.h"
#include "effects/OVBulletManager.h"
#include "effects/OVDropManager.h"
#include "effects/OVEffectComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::Vector3;
using ovtest::ScriptTree;

OVBulletManager& Bullets() { return OVBulletManager::Instance(); }
OVDropManager& Drops() { return OVDropManager::Instance(); }

class BulletDrop : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
OVBulletManager = { removeBullet = function(id) calls[#calls + 1] = "hit " .. id end }
OVDropManager = { onItemPicked = function(id) calls[#calls + 1] = "picked " .. id end }
)");
        ScriptTree::StartHost();
        OVInternalConfig::Instance().DropItemMinStayTime = 2;
    }
    void TearDown() override {
        Bullets().RemoveAll();
        Drops().ClearDrop(false);
        OVActorLightManager::Instance().RemoveAll();
        ovtest::FakeFloor::Remove();
        engine::Engine::Instance().Reset();
    }
    // A walkable floor at height 0 under everything (drops and cargo lie on the terrain).
    static void Ground() { ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(40, 40, 0.0f, 1)); }
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        Bullets().Update();
        Drops().Update();
    }
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }
    static OVBullet* Flying(std::uint32_t id, std::int32_t type, float speed) {
        OVBullet* b = Bullets().AddBullet(id);
        b->MoveType = type;
        b->MoveSpeed = speed;
        b->CanMove = true;
        return b;
    }
    // A drop of a box (no bundle behind it) that the test gives an object at once.
    std::int32_t Drop(std::uint32_t owner, float delay, float life, float flyInDist = 0) {
        const std::int32_t id = Drops().AddDrop(owner, 2, "", 1, 1, 0, 0, 1, 0, delay, life, "", 0, 1, 0.5f, flyInDist,
                                                "in", "out", "superout", "stay");
        engine::GameObject* model = engine::GameObject::Create("dropmodel");
        Drops().GetDrop(id)->DropObject = model;
        return id;
    }
    ScriptTree tree;
};

TEST_F(BulletDrop, ARepeatedBulletIdIsRefusedAndLogged) {
    OVBullet* first = Bullets().AddBullet(7);
    ASSERT_NE(first, nullptr);
    first->MoveSpeed = 3;
    EXPECT_EQ(Bullets().AddBullet(7), nullptr);
    EXPECT_EQ(Bullets().FindBullet(7), first);
    EXPECT_EQ(first->MoveSpeed, 3) << "the first bullet untouched";
    EXPECT_EQ(tree.LogLinesWith("AddBullet error : key 7 repeat").size(), 1u);
}

TEST_F(BulletDrop, ANewBulletHasNoDirectionAPooledOneFliesForward) {
    OVBullet* fresh = Flying(1, 1, 1);
    EXPECT_EQ(fresh->Scale, 0) << "a new bullet keeps the model's scale";
    Frame(1);
    EXPECT_EQ(fresh->Pos, (Vector3{0, 0, 0}));
    Bullets().RemoveBullet(1);
    EXPECT_EQ(Bullets().IdleCount(), 1);
    OVBullet* reused = Flying(2, 1, 1);
    EXPECT_EQ(reused, fresh) << "taken back from the pool";
    EXPECT_EQ(reused->Scale, 1);
    Frame(1);
    EXPECT_NEAR(reused->Pos.z, 1, 1e-5f);
}

TEST_F(BulletDrop, AStraightBulletUsesItsDirectionUnnormalised) {
    OVBullet* b = Flying(1, 1, 1.5f);
    b->Dir = {2, 0, 0};
    Frame(1);
    EXPECT_NEAR(b->Pos.x, 3, 1e-5f);
    b->MoveType = 5;
    Frame(1);
    EXPECT_NEAR(b->Pos.x, 3, 1e-5f) << "other kinds stand still";
}

TEST_F(BulletDrop, AHomingBulletReportsArrivalWithinOneStepEveryFrame) {
    OVActorLightManager::Instance().AddActor(30)->SetPos({0, 0, 1});
    OVBullet* b = Flying(5, 2, 10);
    b->TargetID = 30;
    int frames = 0;
    while (Calls().empty() && frames < 20) {
        Frame(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "five steps of 1/6, the sixth finds the goal within reach";
    EXPECT_NEAR(b->Pos.z, 5.0f / 6, 1e-4f) << "and does not move";
    Frame(1.0f / 60);
    EXPECT_EQ(Calls(), "hit 5,hit 5") << "again every frame while it stays";
    OVActorLightManager::Instance().RemoveActor(30);
    Frame(1.0f / 60);
    EXPECT_EQ(Calls(), "hit 5,hit 5") << "a vanished target: it flies on straight";
    EXPECT_GT(b->Pos.z, 5.0f / 6);
}

// The scripts remove bullets from inside the arrival call: here a test function that removes
// the given id and every bullet after it.
int RemoveFrom(lua_State* L) {
    const auto id = static_cast<std::uint32_t>(lua_tointeger(L, 1));
    for (std::uint32_t i = id; i < id + 3; ++i) Bullets().RemoveBullet(i);
    return 0;
}

TEST_F(BulletDrop, BulletsRemovedInsideTheArrivalCallAreNotVisitedAgain) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    lua_pushcfunction(L, RemoveFrom);
    lua_setglobal(L, "RemoveFrom");
    ScriptTree::Run("OVBulletManager.removeBullet = function(id) calls[#calls + 1] = 'hit ' .. id; RemoveFrom(id) end");
    OVActorLightManager::Instance().AddActor(30)->SetPos({0, 0, 0});
    for (std::uint32_t id : {1u, 2u, 3u}) Flying(id, 3, 1)->TargetID = 30;
    Frame(0.1f);
    EXPECT_EQ(Calls(), "hit 1") << "the later bullets went with the first";
    EXPECT_EQ(Bullets().Count(), 0);
    EXPECT_EQ(Bullets().IdleCount(), 3);
}

TEST_F(BulletDrop, TheFullEffectBudgetGivesAnEmptyStandIn) {
    OVBullet* b = Bullets().AddBullet(3);
    b->ModelFile = "effect/missing";
    b->CanMove = true;
    b->Load();
    EXPECT_FALSE(b->CanMove) << "the scripts start the motion afterwards";
    EXPECT_FALSE(b->NeedLoadModel) << "no effect budget in a bare test";
    EXPECT_NE(b->BulletObject.Get(), nullptr);
    b->ForceLoadModel = true;
    b->Load();
    EXPECT_TRUE(b->NeedLoadModel);
    Frame(0.1f);
    EXPECT_FALSE(b->NeedLoadModel) << "asked for in the step";
    Bullets().RemoveBullet(3);
    EXPECT_EQ(b->LoadTaskId(), 0u) << "a pending load is detached";
}

TEST_F(BulletDrop, AResetBulletLosesItsHandleAndItsStandInHasNoAttachPoints) {
    OVBullet* b = Bullets().AddBullet(4);
    const std::int32_t key = static_cast<std::int32_t>(b->GetLuaIntPtr());
    EXPECT_EQ(b->GetLuaIntPtr(), key) << "made once";
    b->EffectBindingConfig = engine::GameObject::Create("model")->AddComponent<OVEffectBindingConfig>();
    b->Load();  // no effect budget in a bare test: an empty stand-in
    EXPECT_EQ(b->EffectBindingConfig.Get(), nullptr);
    Bullets().RemoveBullet(4);
    EXPECT_FALSE(OVLuaHandleTable::Instance().Contains(key));
    OVBullet* again = Bullets().AddBullet(5);
    ASSERT_EQ(again, b);
    EXPECT_NE(again->GetLuaIntPtr(), key) << "a new key for the bullet handed out again";
}

TEST_F(BulletDrop, AnEffectBoundToABulletStartsWhereTheBulletIs) {
    effecttest::LoadXml(tree, effecttest::Effect(100));
    OVEffectManager::Instance().MaxSkillEffectCount = 10;
    OVBullet* b = Bullets().AddBullet(3);
    b->Pos = {1, 2, 3};
    const std::int32_t bound = OVEffectManager::Instance().PlayEffectByBullet(100, 3, 0, 1, true, 0);
    ASSERT_NE(bound, -1);
    EXPECT_EQ(OVEffectManager::Instance().GetEffect(bound)->BulletInitPos, (Vector3{1, 2, 3}));
    const std::int32_t unbound = OVEffectManager::Instance().PlayEffectByBullet(100, 99, 0, 1, true, 0);
    ASSERT_NE(unbound, -1) << "an unregistered bullet still starts the effect";
    EXPECT_EQ(OVEffectManager::Instance().GetEffect(unbound)->BulletInitPos, (Vector3{0, 0, 0}));
}

TEST_F(BulletDrop, ADropsSoundsFollowItAndStopWithIt) {
    OVActor* owner = OVActorManager::Instance().AddActor(9, EActorType::Monster, OVActor::EActorState::Normal);
    owner->SetPos({4, 0, 0});
    const std::int32_t id = Drop(9, 0, 0);
    OVDrop* d = Drops().GetDrop(id);
    OVAudioManager& audio = OVAudioManager::Instance();
    Frame(0.1f);
    ASSERT_EQ(d->State(), OVDrop::EDropState::Born);
    const std::int32_t landing = d->StartSoundID();
    ASSERT_NE(landing, 0);
    EXPECT_EQ(audio.LiveSounds().at(landing).name, OVDrop::StartSound);
    d->DropObject->GetTransform()->SetPosition({1, 2, 0});
    Frame(0.1f);
    EXPECT_EQ(audio.LiveSounds().at(landing).pos, (Vector3{1, 2, 0})) << "placed at the object while born";
    EXPECT_EQ(d->EndSoundID(), 0);
    while (d->State() != OVDrop::EDropState::FlyToActor) Frame(0.1f);
    Frame(0.1f);
    const std::int32_t pickup = d->EndSoundID();
    ASSERT_NE(pickup, 0);
    EXPECT_EQ(audio.LiveSounds().at(pickup).name, OVDrop::EndSound);
    EXPECT_EQ(audio.LiveSounds().at(pickup).casterId, 9u) << "played for the owner";
    Frame(0.1f);
    EXPECT_EQ(d->EndSoundID(), pickup) << "started once";
    EXPECT_EQ(audio.LiveSounds().at(pickup).pos, d->DropObject->GetTransform()->position());
    Drops().ClearDrop(false);
    EXPECT_FALSE(audio.IsPlaying(landing));
    EXPECT_FALSE(audio.IsPlaying(pickup));
    OVActorManager::Instance().RemoveActor(9);
}

TEST_F(BulletDrop, DropIdsCountOnAfterAClear) {
    EXPECT_EQ(Drop(0, 0, 1), 1);
    EXPECT_EQ(Drop(0, 0, 1), 2);
    Drops().ClearDrop(false);
    EXPECT_EQ(Calls(), "") << "a clear without pick-up tells nobody";
    EXPECT_EQ(Drop(0, 0, 1), 3);
}

TEST_F(BulletDrop, QualityOutsideOneToSixIsOne) {
    const std::int32_t id = Drops().AddDrop(0, 2, "icon", 1, 7, 0, 0, 0, 0, 0, 1, "", 0, 1, 0, 0, "", "", "", "");
    EXPECT_EQ(Drops().GetDrop(id)->Quality, 1);
    EXPECT_EQ(Drops().GetDrop(id)->RequestedModel(), "effect/common_itembox1.bundle");
}

TEST_F(BulletDrop, ADelayedDropShowsUpLiesAndFliesByItself) {
    const std::int32_t id = Drop(0, 1, 5);
    OVDrop* d = Drops().GetDrop(id);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(d->State(), OVDrop::EDropState::Init) << "not before the delay";
    Frame(0.1f);
    EXPECT_EQ(d->State(), OVDrop::EDropState::Born);
    Frame(0.8f);
    EXPECT_EQ(d->State(), OVDrop::EDropState::Born);
    Frame(0.1f);
    EXPECT_EQ(d->State(), OVDrop::EDropState::Stay);
    // life 5 + delay 1 + the minimum stay 2: it flies after 8 s, with no owner it is picked at once.
    while (d->State() == OVDrop::EDropState::Stay && engine::Time::time() < 20) Frame(0.1f);
    EXPECT_EQ(d->State(), OVDrop::EDropState::FlyToActor);
    EXPECT_GT(engine::Time::time(), 8.0f);
    EXPECT_LT(engine::Time::time(), 8.15f);
    EXPECT_EQ(Calls(), "");
    Frame(0.1f);
    EXPECT_EQ(Calls(), "picked " + std::to_string(id));
    EXPECT_NE(Drops().GetDrop(id), nullptr) << "removed in the next step";
    Frame(0.1f);
    EXPECT_EQ(Drops().GetDrop(id), nullptr);
    EXPECT_EQ(Calls(), "picked " + std::to_string(id));
}

TEST_F(BulletDrop, ThePlayerNearbyDrawsTheDropAfterTheMinimumStayOnly) {
    Ground();
    OVActorMain::Instance().SetPos({0.5f, 0, 0.5f});
    OVDrop* d = Drops().GetDrop(Drop(0, 0, 100, 3));
    while (d->State() != OVDrop::EDropState::FlyToActor && engine::Time::time() < 20) Frame(0.1f);
    EXPECT_GT(engine::Time::time(), 2.0f);
    EXPECT_LT(engine::Time::time(), 2.15f) << "not before the minimum stay of 2 s";
}

TEST_F(BulletDrop, AnOwnerDrawsItsDropInAndItIsPickedAfterItsFlight) {
    Ground();
    OVActor* owner = OVActorManager::Instance().AddActor(9, EActorType::Monster, OVActor::EActorState::Normal);
    owner->SetPos({4, 0, 0});
    owner->Height = 2;
    const std::int32_t id = Drop(9, 0, 0);
    OVDrop* d = Drops().GetDrop(id);
    while (d->State() != OVDrop::EDropState::FlyToActor) Frame(0.1f);
    Frame(0.33f);
    const Vector3 half = d->DropObject->GetTransform()->position();
    EXPECT_NEAR(half.x, 1 + (4 - 1) * 0.5f, 1e-3f) << "half way after half of 0.66 s";
    EXPECT_NEAR(half.y, 0.5f, 1e-3f) << "to half the owner's height";
    Frame(0.4f);
    EXPECT_NEAR(d->DropObject->GetTransform()->position().x, 4, 1e-3f) << "then it follows the owner";
    EXPECT_EQ(Calls(), "");
    Frame(0.5f);
    EXPECT_EQ(Calls(), "picked 1");
    OVActorManager::Instance().RemoveActor(9);
}

TEST_F(BulletDrop, ClearWithPickUpReportsEachUnpickedDropOnce) {
    Drop(0, 0, 0);
    Drop(0, 0, 0);
    ScriptTree::Run("OVDropManager.onItemPicked = function(id) calls[#calls + 1] = 'picked ' .. id end");
    Drops().ClearDrop(true);
    EXPECT_EQ(Calls(), "picked 1,picked 2");
    Drops().ClearDrop(true);
    EXPECT_EQ(Calls(), "picked 1,picked 2");
}

TEST_F(BulletDrop, ACargoPutDownIsReleasedInTheFirstStepThreeSecondsLater) {
    Ground();
    OVCargoManager& cargos = OVCargoManager::Instance();
    engine::GameObject* bone = engine::GameObject::Create("carry");
    const std::int32_t id = cargos.Create("model/box.bundle", bone->GetTransform(), 3);
    EXPECT_EQ(id, 1);
    auto original = std::shared_ptr<engine::GameObject>(engine::GameObject::Create("box"), [](engine::GameObject*) {});
    OVActorMain::Instance().SetPos({5, 0, 6});
    cargos.TryPutDown(id);
    // The model comes after the put-down: it lies at the put-down point, not on the bone.
    cargos.Find(id)->OnLoadModel(original, "model/box.bundle", AssetType::Other);
    engine::GameObject* model = cargos.Find(id)->ModelObj();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTransform()->parent(), nullptr);
    EXPECT_EQ(model->GetTransform()->position(), (Vector3{5, 0, 6}));
    for (int i = 0; i < 29; ++i) {
        engine::Engine::Instance().Step(0.1f);
        cargos.Update();
    }
    EXPECT_EQ(cargos.Count(), 1) << "2.9 s on the ground";
    engine::Engine::Instance().Step(0.11f);
    cargos.Update();
    EXPECT_EQ(cargos.Count(), 0);
    const std::int32_t next = cargos.Create("model/box.bundle", bone->GetTransform(), 3);
    cargos.Release(next);
    EXPECT_EQ(cargos.Count(), 0) << "a cancelled pick-up leaves nothing";
}

TEST_F(BulletDrop, ACarriedModelHangsOnItsBone) {
    OVCargoManager& cargos = OVCargoManager::Instance();
    engine::GameObject* bone = engine::GameObject::Create("carry");
    bone->GetTransform()->SetPosition({1, 2, 3});
    const std::int32_t id = cargos.Create("model/box.bundle", bone->GetTransform(), 3);
    auto original = std::shared_ptr<engine::GameObject>(engine::GameObject::Create("box"), [](engine::GameObject*) {});
    original->GetTransform()->SetLocalScale({4, 4, 4});
    cargos.Find(id)->OnLoadModel(original, "model/box.bundle", AssetType::Other);
    engine::Transform* t = cargos.Find(id)->ModelObj()->GetTransform();
    EXPECT_EQ(t->parent(), bone->GetTransform());
    EXPECT_EQ(t->localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(t->localPosition(), (Vector3{0, 0, 0}));
    const Vector3 e = t->localEulerAngles();
    EXPECT_NEAR(e.x, 270, 1e-3f);
    EXPECT_NEAR(e.y, 90, 1e-3f);
    cargos.Release();
}

}  // namespace
