// Light actors: the registry and its pool, straight walks with and without ground checks, the
// NPC's arrival call, facing, the terrain snap, the selection mark. Frames step the engine with
// an exact dt, then the registry's step, as the main loop does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "core/OVDefine.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "script/OVLuaHandleTable.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::Vector3;
using ovtest::ScriptTree;

OVActorLightManager& Lights() { return OVActorLightManager::Instance(); }
constexpr std::int32_t FarmAnimal = 6, NPC = 3, Player = 1;

// Each test works on shared singletons, so the engine is reset before and after it, and the
// actors, nav mesh and floor are taken away at the end. A test moves time with Frame and reads
// what the actors told the scripts through Calls.
class ActorLight : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // Both stubs append to one list, so Calls shows order as well as content. An arrival of
        // kind 3, id 3 is recorded as "3:3", and a closed channel with function 7 met by actor 20
        // as "channel 20:7".
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
OVActorHandler = { onActorMoveEnd = function(kind, id) calls[#calls + 1] = kind .. ":" .. id end }
OVVoxelManager = { onChannelClosed = function(id, f) calls[#calls + 1] = "channel " .. id .. ":" .. f end }
)");
        ScriptTree::StartHost();
    }
    void TearDown() override {
        // Removing an actor still moves its ActorObject to UnVisiblePos, so this comes before the
        // engine is reset.
        Lights().RemoveAll();
        engine::NavMesh::Clear();
        ovtest::FakeFloor::Remove();
        engine::Engine::Instance().Reset();
    }
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        Lights().Update();
    }
    // Joins the list inside Lua and reads it back as a string, empty when nothing was recorded.
    // The list is not cleared, so later calls return the earlier entries too.
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }
    ScriptTree tree;
};

// At the default speed of 1.5 a frame of 0.1 s covers 0.15, so 3 units take 20 frames. The 21st
// finds the actor on its target and ends the walk.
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

// Within a tenth the walk ends without a step, so the position stays at 0 and does not snap to
// 0.1. Kind 1 makes no arrival call, unlike the NPC.
TEST_F(ActorLight, ATargetATenthAwayIsReachedAtOnceAndOtherKindsEndSilently) {
    OVActorLight* a = Lights().AddActor(4, Player, 0);
    a->MoveTo({0.1f, 0, 0});
    Frame(0.1f);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->Pos(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Calls(), "");
}

TEST_F(ActorLight, GroundChecksStopAtUnwalkableCellsAndWaitAtSteps) {
    // The floor has 20 by 20 cells of 0.5 units, with height 0 and the walkable mask 1. SetCell
    // takes the x and z index, then height and mask, so index 2 covers 1.0 to 1.5.
    auto floor = std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1);
    floor->SetCell(2, 0, 0, 0);  // x 1.0-1.5, z 0-0.5: not walkable
    floor->SetCell(2, 2, 1, 1);  // x 1.0-1.5, z 1.0-1.5: a step of 1
    ovtest::FakeFloor::Install(floor);
    // A way over the whole floor, a step up from where the walker stands.
    engine::NavMeshData mesh;
    mesh.vertices = {{0, 1, 0}, {10, 1, 0}, {10, 1, 10}, {0, 1, 10}};
    mesh.polygons = {{{0, 1, 2, 3}, 0}};
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(mesh, error)) << error;

    OVActorLight* wall = Lights().AddActor(10, FarmAnimal, 0);
    wall->SetPos({0.9f, 0, 0.25f});
    // From 0.9 a step of 0.15 would lead to 1.05, inside the unwalkable cell. The step is refused
    // before the position changes, and the whole move ends with it.
    wall->MoveTo({3, 0, 0.25f});
    Frame(0.1f);
    EXPECT_FALSE(wall->IsMoving()) << "the next cell is not walkable";
    EXPECT_NEAR(wall->Pos().x, 0.9f, 1e-5f);

    OVActorLight* step = Lights().AddActor(11, FarmAnimal, 0);
    step->SetPos({0.9f, 0, 1.25f});
    step->SetDir({0, 0, -1});
    step->MoveTo({3, 0, 1.25f});
    // The next position, 1.05, lies on the raised cell. The nav mesh covers that spot at the same
    // height of 1, so the actor stays put but its move remains active.
    Frame(0.1f);
    EXPECT_TRUE(step->IsMoving()) << "waiting at the step while the way is walkable";
    EXPECT_NEAR(step->Pos().x, 0.9f, 1e-5f);
    EXPECT_EQ(step->Dir(), (Vector3{1, 0, 0})) << "a refused step still faces the target";

    // Without a way up the step ends the move, still facing the target.
    engine::NavMesh::Clear();
    OVActorLight* blocked = Lights().AddActor(13, FarmAnimal, 0);
    blocked->SetPos({0.9f, 0, 1.25f});
    blocked->SetDir({0, 0, -1});
    blocked->MoveTo({3, 0, 1.25f});
    Frame(0.1f);
    EXPECT_FALSE(blocked->IsMoving()) << "no way up the step";
    EXPECT_NEAR(blocked->Pos().x, 0.9f, 1e-5f);
    EXPECT_EQ(blocked->Dir(), (Vector3{1, 0, 0}));

    OVActorLight* fast = Lights().AddActor(12, FarmAnimal, 0);
    fast->SetPos({0.9f, 0, 0.25f});
    fast->SetDir({0, 0, -1});
    // The last argument is the speed of this move: 2 over 0.1 s gives 0.2, from 0.9 to 1.1, into
    // the very cell that stopped the first walker.
    fast->MoveTo({3, 0, 0.25f}, OVActorLight::EMoveType::FastMove, 2);
    Frame(0.1f);
    EXPECT_NEAR(fast->Pos().x, 1.1f, 1e-5f) << "a fast move ignores the ground";
    EXPECT_EQ(fast->Dir(), (Vector3{0, 0, -1})) << "and keeps its facing";
}

TEST_F(ActorLight, TheTerrainSnapKeepsTheHeightWhereTheFloorKnowsNone) {
    // The 4 by 4 cells make a floor of 2 by 2 units. The actor gets no MoveTo, so the drop from 3
    // to 0.5 comes from the per-frame snap.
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
    // For a registered id AddActor returns the existing actor and ignores the kind and state
    // passed, so neither Player nor the dead state 1 leaves a trace.
    EXPECT_EQ(Lights().AddActor(6, Player, 1), a);
    EXPECT_EQ(a->Type, NPC);
    EXPECT_FALSE(a->Dead);
    a->SetDir({1, 0, 0});
    // The target is straight above, so no horizontal direction is left to turn to, and the old
    // facing stays instead of becoming a zero vector.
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
    // This actor is not registered, since Layer needs just the two fields set below. Hidden
    // outranks the kind: type 2 gives 11 when shown and 18 when hidden.
    OVActorLight a;
    for (const Case& c : cases) {
        a.Type = c.type;
        a.IsHidden = c.hidden;
        EXPECT_EQ(a.Layer(), c.layer) << c.type;
    }
}

TEST_F(ActorLight, TheFiftyFirstRemovalIsDroppedAndAReusedOneIsReset) {
    // Indexed by id, so slot 0 stays unused. The numbers are noted now because the actor dropped
    // by the full pool can't be asked for its handle afterwards.
    std::int32_t handles[52] = {};
    for (std::uint32_t id = 1; id <= 51; ++id) {
        OVActorLight* a = Lights().AddActor(id, Player, 0);
        a->MoveSpeed = 9;
        handles[id] = static_cast<std::int32_t>(a->GetLuaIntPtr());
    }
    // Removal starts once 51 actors exist together; removing each straight after adding it would
    // recycle one object. In id order, 1 to 50 fill the pool and 51 finds it full.
    for (std::uint32_t id = 1; id <= 51; ++id) Lights().RemoveActor(id);
    OVLuaHandleTable& table = OVLuaHandleTable::Instance();
    for (std::uint32_t id = 1; id <= 50; ++id) EXPECT_TRUE(table.Contains(handles[id])) << "pooled " << id;
    EXPECT_FALSE(table.Contains(handles[51])) << "the dropped one's handle is freed";
    EXPECT_EQ(Lights().IdleCount(), 50);
    EXPECT_EQ(Lights().Count(), 0);
    OVActorLight* again = Lights().AddActor(100, NPC, 0);
    EXPECT_EQ(again->Id, 100u);
    EXPECT_EQ(again->MoveSpeed, 1.5f) << "reset in the pool";
    EXPECT_EQ(again->Dir(), (Vector3{0, 0, 1}));
    EXPECT_EQ(Lights().IdleCount(), 49);
}

TEST_F(ActorLight, AnNpcRemovedByItsOwnArrivalCallStaysParked) {
    ScriptTree::Run("OVActorHandler.onActorMoveEnd = function(kind, id) CS_RemoveActorLight(id) end");
    struct Case {
        int idle;  // light actors already waiting in the pool
        const char* what;
    } cases[] = {{0, "pooled"}, {OVActorLightManager::PoolSize, "dropped, the pool being full"}};
    for (const Case& c : cases) {
        OVActorLight* a = Lights().AddActor(40, NPC, 0);
        engine::GameObject* stand = engine::GameObject::Create("shadow_player");
        a->ActorObject = stand;
        a->SetPos({1, 0, 1});
        a->MoveTo({1.05f, 0, 1});
        // Actor 40 is already out of the pool here. The fillers are added in one loop and removed
        // in another, because doing both in turn would reuse a single actor and leave the pool
        // short.
        for (int i = 0; i < c.idle; ++i) Lights().AddActor(500 + i, Player, 0);
        for (int i = 0; i < c.idle; ++i) Lights().RemoveActor(500 + i);
        const int idleBefore = Lights().IdleCount();
        Frame(0.1f);  // arrives: the script removes it inside the step
        EXPECT_EQ(Lights().FindActor(40), nullptr) << c.what;
        if (c.idle == 0) {
            EXPECT_EQ(stand->GetTransform()->position(), OVActorLight::UnVisiblePos) << c.what;
            EXPECT_EQ(Lights().IdleCount(), idleBefore + 1) << c.what;
        } else {
            EXPECT_EQ(Lights().IdleCount(), OVActorLightManager::PoolSize) << c.what;
        }
        Frame(0.1f);
        Lights().RemoveAll();
    }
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
    // The frame copies position and facing to the object. Facing +x is a turn of 90 degrees about
    // y, counted from the default facing +z.
    a->SetDir({1, 0, 0});
    a->SetPos({2, 0, 3});
    Frame(0.1f);
    EXPECT_EQ(stand->GetTransform()->position(), (Vector3{2, 0, 3}));
    EXPECT_NEAR(stand->GetTransform()->localEulerAngles().y, 90, 1e-3f);
    Lights().RemoveActor(9);
    EXPECT_EQ(stand->GetTransform()->position(), OVActorLight::UnVisiblePos) << "parked while idle";
}

// The floor's chunks as the channel check sees them: one CHANNEL object over x 1-2.
struct OneChannel final : OVVoxelFloorMap::Objects {
    std::optional<std::int32_t> GetChannelDesignID(float x, float) const override {
        if (x >= 1 && x < 2) return 5;
        return std::nullopt;
    }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>&) const override {}
    std::int32_t GetChannelFunction(float, float) const override { return 7; }
};

TEST_F(ActorLight, EnteringAClosedChannelsCellTellsTheScriptsOnce) {
    auto fake = std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1);
    for (int cz = 0; cz < 20; ++cz) {
        fake->SetCell(2, cz, 0, 1 | 8);  // x 1.0-2.0: channel cells
        fake->SetCell(3, cz, 0, 1 | 8);
    }
    ovtest::FakeFloor::Install(fake);
    fake->floor->SetObjects(std::make_shared<OneChannel>());
    fake->floor->m_channelStates[5] = false;

    OVActorLight* a = Lights().AddActor(20, Player, 0);
    a->SetPos({0.5f, 0, 0.25f});
    a->SetSafeVoxelPos({0.5f, 0, 0.25f});
    // The 1.4 units fit into ten frames of 0.15. The fourth frame, at 1.1, enters whole unit 1;
    // passing 1.5 changes the half-unit cell but not the whole unit, so no second call follows.
    a->MoveTo({1.9f, 0, 0.25f});
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(Calls(), "channel 20:7") << "once, when the whole-unit cell changed";
    EXPECT_EQ(a->LastSafeVoxelPos(), (Vector3{0.5f, 0, 0.25f})) << "a channel cell is not safe";

    // An open channel says nothing.
    fake->floor->m_channelStates[5] = true;
    OVActorLight* b = Lights().AddActor(21, Player, 0);
    b->SetPos({0.5f, 0, 1.25f});
    b->MoveTo({1.9f, 0, 1.25f});
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(Calls(), "channel 20:7");
}

TEST_F(ActorLight, ParityOperationsAnswerAsALightActorAndRecordsAreKept) {
    OVActorLight* a = Lights().AddActor(30, NPC, 0);
    a->HitFly(2);
    a->HitFly(1);
    EXPECT_EQ(a->HitFlyHeight(), 2) << "the highest is kept";
    EXPECT_FALSE(a->IsHitFly());
    EXPECT_FALSE(a->RaiseObject(4)) << "no floor";
    a->SetMaterialColor("_Rim", {1, 0, 0, 1});
    a->SetMaterialFloat("", 3);  // no name, nothing recorded
    OVActorLight::Vector4 c{};
    // Starts at 5 so that the 0 checked below proves a failed lookup overwrites the result.
    float f = 5;
    EXPECT_TRUE(a->GetMaterialColor("_Rim", c));
    EXPECT_EQ(c, (OVActorLight::Vector4{1, 0, 0, 1}));
    EXPECT_FALSE(a->GetMaterialFloat("", f));
    EXPECT_EQ(f, 0);
    a->Dead = true;
    a->StartRimColorFlash({1, 1, 1, 1}, 1, 1, 1, 5);
    EXPECT_FALSE(a->IsFlashingRimColor()) << "a dead light actor does not flash";
    Lights().RemoveActor(30);
    OVActorLight* again = Lights().AddActor(31, NPC, 0);
    // This has to be the same object, or the next check would say nothing about surviving. The
    // pool's reset clears Dead but leaves the material overrides.
    ASSERT_EQ(again, a);
    EXPECT_TRUE(again->GetMaterialColor("_Rim", c)) << "overrides survive the pool";
    EXPECT_FALSE(again->Dead);
}

}  // namespace
