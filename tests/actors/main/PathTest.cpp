// The local player's paths: a path walk request, corner progress, following an actor to cast a
// skill (out of reach and in reach, full and light NPCs), and the refusals.

#include <gtest/gtest.h>

#include "actors/OVActorEvents.h"
#include "actors/OVActorLight.h"
#include "actors/OVEventClimb.h"
#include "behaviour/OVStateJump.h"
#include "engine/navigation/NavMeshAgent.h"
#include "scene/OVSceneManager.h"
#include "tests/actors/main/LocalPlayerFixture.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelManager.h"

namespace {

using engine::Vector3;
using S = OVStateBase;

// An L of three rectangles sharing whole edges: from (1, 1) to (9, 9) the path turns at the
// inner corner (2, 8).
const std::vector<ovtest::NavRect> kL = {{0, 2, 0, 8}, {0, 2, 8, 10}, {2, 10, 8, 10}};

class Paths : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        Floor();
        InstallFloor();
        InstallMesh(kL);
    }
};

TEST_F(Paths, APathWalkQueuesPathFindToTheLastCornerAndProgressSkipsPastEachCorner) {
    OVActorMain& p = Player({1, 0, 1});
    ASSERT_TRUE(p.FindNavPathTo({9, 0, 9}, true));
    const OVEventMove* m = OneMove(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MoveType, EMoveType::PathFind);
    EXPECT_NEAR(m->TargetPos.x, 9, 1e-4f);
    EXPECT_NEAR(m->TargetPos.z, 9, 1e-4f);
    EXPECT_TRUE(p.TurnFaceWhenStartNav());
    EXPECT_NEAR(p.Dir().x, std::sqrt(0.5f), 1e-4f);  // faced the destination once

    // Right after the query: index 0, the current corner is corner 0 (the start).
    EXPECT_EQ(p.PathNodeIndex(), 0);
    Vector3 c;
    ASSERT_TRUE(p.GetNextNavPathPoint(0, c));
    EXPECT_NEAR(c.x, 1, 1e-4f);
    ASSERT_TRUE(p.GetNextNavPathPoint(2, c));
    EXPECT_NEAR(c.x, 9, 1e-4f);
    EXPECT_FALSE(p.GetNextNavPathPoint(3, c));
    EXPECT_EQ(c, (Vector3{}));
    EXPECT_FALSE(p.GetNextNavPathPoint(-1, c));

    // Standing on the start: the first update takes corner 0 and points one past it.
    p.UpdateRoleMove();
    EXPECT_EQ(p.PathNodeIndex(), 1);
    ASSERT_TRUE(p.GetNextNavPathPoint(0, c));
    EXPECT_NEAR(c.z, 8, 1e-3f);  // the turn is next
    // 0.4 or more from the current corner (the start) nothing advances (1.4 - 1 falls under 0.4
    // in floats) ...
    p.SetPos({1, 0, 1.41f});
    p.UpdateRoleMove();
    EXPECT_EQ(p.PathNodeIndex(), 1);
    // ... just under it does.
    p.SetPos({1, 0, 1.39f});
    p.UpdateRoleMove();
    EXPECT_EQ(p.PathNodeIndex(), 2);
    EXPECT_NEAR(p.CurrentPathTarget().z, 8, 1e-3f);
}

TEST_F(Paths, RefusedWhileLoadingDuringASpecialMoveAndWithoutAPath) {
    OVActorMain& p = Player({1, 0, 1});
    EXPECT_FALSE(p.FindNavPathTo({30, 0, 30}, false));  // off the mesh
    EXPECT_TRUE(p.ActorEvents()->Events().empty());
    p.ActorStates()->GetState(S::EStateType_SpecialMove)->SetFinished(false);
    EXPECT_FALSE(p.FindNavPathTo({9, 0, 9}, false));
    p.ActorStates()->StopWork(S::EStateType_SpecialMove);
    engine::NavMesh::Clear();
    EXPECT_FALSE(p.FindNavPathTo({9, 0, 9}, false));
    EXPECT_TRUE(p.ActorEvents()->Events().empty());
    EXPECT_EQ(p.PathNodeIndex(), 0);
    Vector3 c;
    EXPECT_FALSE(p.GetNextNavPathPoint(0, c));
}

TEST_F(Paths, ClimbingTurnsTheClimbTowardTheDestinationFirst) {
    OVActorMain& p = Player({1, 0, 1});
    p.ActorStates()->GetState(S::EStateType_Climb)->SetFinished(false);
    ASSERT_TRUE(p.FindNavPathTo({1, 3, 5}, false));
    const auto& events = p.ActorEvents()->Events();
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[0]->EventType, OVEventBase::Climb);
    EXPECT_EQ(static_cast<const OVEventClimb*>(events[0])->Dir, (Vector3{0, 0, 1}));
    EXPECT_EQ(events[1]->EventType, OVEventBase::Move);
}

TEST_F(Paths, FollowingRepathsBeyondOneUnitInXZOnlyAndMovesToCornerOneWithTheSkill) {
    OVActorMain& p = Player({1, 0, 1});
    OVActor* m = Other(50, EActorType::Monster, {1, 7, 2});  // 1.0 away, far above: height does not count
    OVActorEvents::SkillCsvData.Reset();
    OVActorEvents::SkillCsvData.SkillID = 77;
    OVActorEvents::SkillCsvData.ClientRange = 2.5f;
    p.FollowActor(50, 77);
    EXPECT_EQ(p.FollowActorId(), 50u);
    EXPECT_EQ(p.CastSkillCsv().SkillID, 77);
    EXPECT_TRUE(Moves(p).empty());
    p.Update();
    EXPECT_TRUE(Moves(p).empty());

    m->SetPos({1, 0, 2.01f});  // 1.01 away: a fresh path and Move event every frame
    for (int frame = 1; frame <= 3; ++frame) {
        p.UpdateFollowActor();
        auto moves = Moves(p);
        ASSERT_EQ(moves.size(), static_cast<std::size_t>(frame));
        const OVEventMove* e = moves.back();
        EXPECT_EQ(e->MoveType, EMoveType::CastSkill);
        EXPECT_EQ(e->SkillTargetID, 50u);
        EXPECT_EQ(e->SkillID(), 77);
        EXPECT_FLOAT_EQ(e->SkillCsvDataRef().ClientRange, 2.5f);
        EXPECT_NEAR(e->TargetPos.z, 2.01f, 1e-3f);  // corner 1: a straight path's end
    }

    p.ClearFollowActor();
    EXPECT_EQ(p.FollowActorId(), 0u);
    EXPECT_EQ(p.FollowSkillId(), 0);
    EXPECT_EQ(p.CastSkillCsv().SkillID, 0);
}

TEST_F(Paths, FollowingAnNpcFullOrLightGivesReqNpcMoves) {
    OVActorMain& p = Player({1, 0, 1});
    Other(60, EActorType::NPC, {1, 0, 5});
    OVActorLight* light = OVActorLightManager::Instance().AddActor(61, static_cast<std::int32_t>(EActorType::NPC));
    light->SetPos({1, 0, 6});
    OVActorLight* lightMonster =
        OVActorLightManager::Instance().AddActor(62, static_cast<std::int32_t>(EActorType::Monster));
    lightMonster->SetPos({1, 0, 7});
    struct Case {
        std::uint32_t id;
        EMoveType want;
    };
    for (const Case c : {Case{60, EMoveType::ReqNpc}, Case{61, EMoveType::ReqNpc}, Case{62, EMoveType::CastSkill}}) {
        SCOPED_TRACE(c.id);
        p.ActorEvents()->Release();
        p.FollowActor(c.id, 5);
        const OVEventMove* e = OneMove(p);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->MoveType, c.want);
        EXPECT_EQ(e->SkillTargetID, c.id);
    }
    // An id neither registry holds does nothing.
    p.ActorEvents()->Release();
    p.FollowActor(99, 5);
    EXPECT_TRUE(p.ActorEvents()->Events().empty());
}

TEST_F(Paths, FollowingAMonsterRaisesTheRoadCostForThatQueryOnly) {
    // The right arm of the L is a road (area 3).
    InstallMesh({{0, 2, 0, 8}, {0, 2, 8, 10}, {2, 10, 8, 10, 3}}, {{3, "Road", 1}});
    const int road = engine::NavMesh::GetAreaFromName("Road");
    ASSERT_EQ(road, 3);
    OVActorMain& p = Player({1, 0, 1});
    Other(50, EActorType::Monster, {9, 0, 9});
    Other(51, EActorType::NPC, {9, 0, 9});
    OVActorLight* lightMonster =
        OVActorLightManager::Instance().AddActor(52, static_cast<std::int32_t>(EActorType::Monster));
    lightMonster->SetPos({9, 0, 9});
    struct Step {
        std::uint32_t follow;  // 0: a plain path walk
        float cost;
    };
    // A monster, then a plain walk, an NPC, a light monster (not a registered full monster).
    for (const Step s : {Step{50, 5}, Step{0, 1}, Step{50, 5}, Step{51, 1}, Step{52, 1}}) {
        SCOPED_TRACE(s.follow);
        p.ActorEvents()->Release();
        if (s.follow) {
            p.FollowActor(s.follow, 1);
        } else {
            p.ClearFollowActor();
            EXPECT_TRUE(p.FindNavPathTo({9, 0, 9}, false));
        }
        EXPECT_EQ(engine::NavMesh::GetAreaCost(road), s.cost);
        EXPECT_EQ(Moves(p).size(), 1u);
    }
}

TEST_F(Paths, FindPathToKeepsToAreasZeroAndThreeAndQueuesNothing) {
    // A strip of area 2 ("Jump") between two walkable rectangles.
    InstallMesh({{0, 2, 0, 2}, {2, 4, 0, 2, 2}, {4, 10, 0, 2}});
    OVActorMain& p = Player({1, 0, 1});
    p.FindPathTo({9, 0, 1});
    EXPECT_TRUE(p.ActorEvents()->Events().empty());
    Vector3 last;
    ASSERT_TRUE(p.GetNextNavPathPoint(0, last));
    EXPECT_NEAR(last.x, 1, 1e-4f);  // corner 0, the start
    int corners = 1;
    for (Vector3 c; p.GetNextNavPathPoint(corners, c); ++corners) last = c;
    EXPECT_GE(corners, 2);
    EXPECT_LE(last.x, 2.0f + 1e-4f);  // the strip is not crossed

    // The path walk crosses every area.
    ASSERT_TRUE(p.FindNavPathTo({9, 0, 1}, false));
    const OVEventMove* m = OneMove(p);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->TargetPos.x, 9, 1e-4f);
}

TEST_F(Paths, StopMoveClearsTheFollow) {
    OVActorMain& p = Player({1, 0, 1});
    p.FollowActor(12345, 3);
    p.StopMove();
    EXPECT_EQ(p.FollowActorId(), 0u);
    EXPECT_EQ(p.FollowSkillId(), 0);
}

}  // namespace

namespace {

struct DynamicCells final : OVVoxelFloorMap::Objects {
    std::vector<OVVoxelFloorMap::Footprint> cells;
    std::optional<std::int32_t> GetChannelDesignID(float, float) const override { return std::nullopt; }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const override {
        out.insert(out.end(), cells.begin(), cells.end());
    }
};

// Every downward ray meets a dangerous object.
struct DangerEverywhere final : OVVoxelManager::RaySeam {
    std::optional<float> RaycastDown(const Vector3&, float, int) override { return std::nullopt; }
    std::optional<bool> FirstObjectDanger(const Vector3&, float, int) override { return true; }
};

TEST_F(Paths, EnteringAndLeavingADangerousAreaTellsTheScriptsOnce) {
    auto objects = std::make_shared<DynamicCells>();
    objects->cells = {{2, 2, 2, 2}};  // cells 2 and 3 on both axes: x and z from 1 to 2
    floor->floor->SetObjects(objects);
    floor->floor->CheckDynamicFlagData();
    OVVoxelManager::Instance().SetRaySeam(std::make_shared<DangerEverywhere>());
    OVActorMain& p = Player({1.25f, 0, 1.25f});
    ClearCalls();
    p.Update();
    EXPECT_TRUE(p.IsInDangerousArea());
    p.UpdateDangerousArea();
    p.SetPos({1.5f, 0, 1.75f});
    p.UpdateDangerousArea();
    EXPECT_EQ(Calls(), "dangerourAreaChange true");
    p.SetPos({5, 0, 5});
    p.UpdateDangerousArea();
    p.UpdateDangerousArea();
    EXPECT_FALSE(p.IsInDangerousArea());
    EXPECT_EQ(Calls(), "dangerourAreaChange true,dangerourAreaChange false");
    OVVoxelManager::Instance().SetRaySeam(std::make_shared<OVVoxelManager::PhysicsRays>());
}

TEST_F(Paths, ThePointThePlayerHeadsForClampedIntoTheFloor) {
    OVActorMain& p = Player({1, 0, 1});
    p.SetDir({0, 0, 1});
    EXPECT_EQ(p.GetNextPathPoint(), (Vector3{1, 0, 1}));  // standing: its own position

    // Jumping: the jump's target, clamped by the floor (0 to its map size, 40).
    p.ActorStates()->Get<OVStateJump>(S::EStateType_Jump)->SetTargetPos({-3, 0, 45});
    p.ActorStates()->GetState(S::EStateType_Jump)->SetFinished(false);
    EXPECT_EQ(p.GetNextPathPoint(), (Vector3{0, 0, 40}));
    p.ActorStates()->StopWork(S::EStateType_Jump);

    // Walking a path with the agent: half a unit beyond the agent's next position.
    engine::NavMeshAgent* a = p.navMeshAgent();
    ASSERT_NE(a, nullptr);
    a->GetTransform()->SetPosition({1, 0, 1});
    a->SetEnabled(true);
    ASSERT_TRUE(a->SetDestination({1, 0, 5}));
    a->Move({0, 0, 1});  // the agent's own position is now (1, 0, 2)
    const Vector3 n = p.GetNextPathPoint();
    EXPECT_NEAR(n.x, 1, 1e-4f);
    EXPECT_NEAR(n.z, 2.5f, 1e-4f);
}

}  // namespace
