// Light actors: the registry and its pool, straight walks with and without ground checks, the
// NPC's arrival call, facing, the terrain snap, the selection mark. Frames step the engine with
// an exact dt, then the registry's step, as the main loop does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/OVActorLightManager.h"
#include "core/OVDefine.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::Vector3;
using ovtest::ScriptTree;

OVActorLightManager& Lights() { return OVActorLightManager::Instance(); }
constexpr std::int32_t FarmAnimal = 6, NPC = 3, Player = 1;

class ActorLight : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
OVActorHandler = { onActorMoveEnd = function(kind, id) calls[#calls + 1] = kind .. ":" .. id end }
)");
        ScriptTree::StartHost();
    }
    void TearDown() override {
        Lights().RemoveAll();
        ovtest::FakeFloor::Remove();
        engine::Engine::Instance().Reset();
    }
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        Lights().Update();
    }
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }
    ScriptTree tree;
};

TEST_F(ActorLight, AWalkAdvancesSpeedTimesTimeAndANpcReportsItsArrivalOnce) {
    OVActorLight* a = Lights().AddActor(3, NPC, 0);
    a->MoveTo({3, 0, 0});
    Frame(0.1f);
    EXPECT_NEAR(a->Pos().x, 0.15f, 1e-5f);
    EXPECT_EQ(a->Dir(), (Vector3{1, 0, 0})) << "facing the target";
    int frames = 1;
    while (a->IsMoving() && frames < 100) {
        Frame(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 21) << "20 steps of 0.15 (the last snaps), ended in the next";
    EXPECT_EQ(a->Pos(), (Vector3{3, 0, 0}));
    EXPECT_EQ(Calls(), "3:3");
    Frame(0.1f);
    EXPECT_EQ(Calls(), "3:3");
}

TEST_F(ActorLight, ATargetATenthAwayIsReachedAtOnceAndOtherKindsEndSilently) {
    OVActorLight* a = Lights().AddActor(4, Player, 0);
    a->MoveTo({0.1f, 0, 0});
    Frame(0.1f);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->Pos(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Calls(), "");
}

TEST_F(ActorLight, GroundChecksStopAtUnwalkableCellsAndWaitAtSteps) {
    auto floor = std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1);
    floor->SetCell(2, 0, 0, 0);  // x 1.0-1.5, z 0-0.5: not walkable
    floor->SetCell(2, 2, 1, 1);  // x 1.0-1.5, z 1.0-1.5: a step of 1
    ovtest::FakeFloor::Install(floor);

    OVActorLight* wall = Lights().AddActor(10, FarmAnimal, 0);
    wall->SetPos({0.9f, 0, 0.25f});
    wall->MoveTo({3, 0, 0.25f});
    Frame(0.1f);
    EXPECT_FALSE(wall->IsMoving()) << "the next cell is not walkable";
    EXPECT_NEAR(wall->Pos().x, 0.9f, 1e-5f);

    OVActorLight* step = Lights().AddActor(11, FarmAnimal, 0);
    step->SetPos({0.9f, 0, 1.25f});
    step->SetDir({0, 0, -1});
    step->MoveTo({3, 0, 1.25f});
    Frame(0.1f);
    EXPECT_TRUE(step->IsMoving()) << "waiting at the step while the way is walkable";
    EXPECT_NEAR(step->Pos().x, 0.9f, 1e-5f);
    EXPECT_EQ(step->Dir(), (Vector3{1, 0, 0})) << "a refused step still faces the target";

    OVActorLight* fast = Lights().AddActor(12, FarmAnimal, 0);
    fast->SetPos({0.9f, 0, 0.25f});
    fast->SetDir({0, 0, -1});
    fast->MoveTo({3, 0, 0.25f}, OVActorLight::EMoveType::FastMove, 2);
    Frame(0.1f);
    EXPECT_NEAR(fast->Pos().x, 1.1f, 1e-5f) << "a fast move ignores the ground";
    EXPECT_EQ(fast->Dir(), (Vector3{0, 0, -1})) << "and keeps its facing";
}

TEST_F(ActorLight, TheTerrainSnapKeepsTheHeightWhereTheFloorKnowsNone) {
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(4, 4, 0.5f, 1));
    OVActorLight* a = Lights().AddActor(5, Player, 0);
    a->SetPos({0.5f, 3, 0.5f});
    Frame(0.1f);
    EXPECT_FLOAT_EQ(a->Pos().y, 0.5f);
    a->SetPos({50, 3, 50});
    Frame(0.1f);
    EXPECT_FLOAT_EQ(a->Pos().y, 3) << "off the floor: kept, not -99999";
}

TEST_F(ActorLight, AKnownIdKeepsItsKindAndAZeroLookAtKeepsTheFacing) {
    OVActorLight* a = Lights().AddActor(6, NPC, 0);
    EXPECT_EQ(Lights().AddActor(6, Player, 1), a);
    EXPECT_EQ(a->Type, NPC);
    EXPECT_FALSE(a->Dead);
    a->SetDir({1, 0, 0});
    a->LookAt(a->Pos() + Vector3{0, 5, 0});
    EXPECT_EQ(a->Dir(), (Vector3{1, 0, 0}));
    EXPECT_TRUE(Lights().AddActor(7, Player, 1)->Dead) << "state 1 is dead";
}

TEST_F(ActorLight, LayersFollowTheKindAndHidden) {
    struct Case {
        std::int32_t type;
        bool hidden;
        int layer;
    } cases[] = {{2, false, 11}, {7, false, 12}, {0, false, 22}, {3, false, 10}, {6, false, 10}, {2, true, 18}};
    OVActorLight a;
    for (const Case& c : cases) {
        a.Type = c.type;
        a.IsHidden = c.hidden;
        EXPECT_EQ(a.Layer(), c.layer) << c.type;
    }
}

TEST_F(ActorLight, TheFiftyFirstRemovalIsDroppedAndAReusedOneIsReset) {
    for (std::uint32_t id = 1; id <= 51; ++id) Lights().AddActor(id, Player, 0)->MoveSpeed = 9;
    for (std::uint32_t id = 1; id <= 51; ++id) Lights().RemoveActor(id);
    EXPECT_EQ(Lights().IdleCount(), 50);
    EXPECT_EQ(Lights().Count(), 0);
    OVActorLight* again = Lights().AddActor(100, NPC, 0);
    EXPECT_EQ(again->Id, 100u);
    EXPECT_EQ(again->MoveSpeed, 1.5f) << "reset in the pool";
    EXPECT_EQ(again->Dir(), (Vector3{0, 0, 1}));
    EXPECT_EQ(Lights().IdleCount(), 49);
}

TEST_F(ActorLight, RemovingTheSelectionClearsIt) {
    Lights().AddActor(8, NPC, 0);
    Lights().SelectActor(99, true);
    EXPECT_EQ(Lights().SelectActorId, 0u) << "an unknown id changes nothing";
    Lights().SelectActor(8, true);
    EXPECT_EQ(Lights().SelectActorId, 8u);
    Lights().RemoveActor(8);
    EXPECT_EQ(Lights().SelectActorId, 0u);
    EXPECT_EQ(Lights().SelectEffectId, -1);
}

TEST_F(ActorLight, ThePlaceholderIsFoundByItsObject) {
    OVActorLight* a = Lights().AddActor(9, NPC, 0);
    engine::GameObject* stand = engine::GameObject::Create("shadow_player");
    a->ActorObject = stand;
    EXPECT_EQ(Lights().FindActorByObject(stand), a);
    EXPECT_EQ(Lights().FindActorByObject(nullptr), nullptr);
    a->SetDir({1, 0, 0});
    a->SetPos({2, 0, 3});
    Frame(0.1f);
    EXPECT_EQ(stand->GetTransform()->position(), (Vector3{2, 0, 3}));
    EXPECT_NEAR(stand->GetTransform()->localEulerAngles().y, 90, 1e-3f);
    Lights().RemoveActor(9);
    EXPECT_EQ(stand->GetTransform()->position(), OVActorLight::UnVisiblePos) << "parked while idle";
}

}  // namespace
