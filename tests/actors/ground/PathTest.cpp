// Actors on the navigation mesh: the agent a path request adds, a path around a wall walked by
// the agent with one end call, ladders as goals, requests without a model or a path, and the
// logic following the model while the agent drives it.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateMove.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/actors/ground/GroundFixture.h"

namespace {

using engine::Vector3;
using S = OVStateBase;
using ovtest::GroundFixture;

// Five quads around a wall at x 4-6, z 0-8: the way from the left to the right leads over z 8-10.
engine::NavMeshData AroundTheWall() {
    engine::NavMeshData d;
    // Neighbouring quads name the same indices along their common edge. Vertices 2 (4, 8) and 6
    // (6, 8) are the two wall corners that a short path bends around.
    d.vertices = {{0, 0, 0}, {4, 0, 0},  {4, 0, 8}, {0, 0, 8},  {4, 0, 10}, {0, 0, 10},
                  {6, 0, 8}, {6, 0, 10}, {6, 0, 0}, {10, 0, 0}, {10, 0, 8}, {10, 0, 10}};
    // Polygon 2 is the strip over the wall, x 4-6 and z 8-10, and the one connection between left
    // and right. The road test below picks it by that index, so keep the order.
    d.polygons = {{{0, 1, 2, 3}, 0}, {{3, 2, 4, 5}, 0}, {{2, 6, 7, 4}, 0}, {{6, 10, 11, 7}, 0}, {{8, 9, 10, 6}, 0}};
    return d;
}

class Path : public GroundFixture {
protected:
    void SetUp() override {
        GroundFixture::SetUp();
        std::string error;
        // Install works on the one shared mesh, so this replaces whatever was there. A fatal
        // failure in SetUp makes gtest skip the test body, so no test runs on a missing mesh.
        ASSERT_TRUE(engine::NavMesh::Install(AroundTheWall(), error)) << error;
    }
    void TearDown() override {
        // The mesh is static and outlives the fixture object. It is cleared before the base
        // fixture goes, in the reverse order of SetUp.
        engine::NavMesh::Clear();
        GroundFixture::TearDown();
    }
    // An NPC with a bare model at pos.
    OVActor* Walker(std::uint32_t id, const Vector3& pos) {
        OVActor* a = Add(id, EActorType::NPC);
        a->ActorObject = engine::GameObject::Create("model" + std::to_string(id));
        // This radius comes back as the agent's radius in the first test, so the two values must
        // stay equal.
        a->ColliderRadius = 0.4f;
        a->SetPos(pos);
        a->UpdatePosAndFace(true);
        return a;
    }
    // Gives null when the queue is empty or its newest event is of another kind. Events are held
    // as base pointers, so the type tag has to be checked before the cast.
    static OVEventMove* LastMove(OVActor* a) {
        const auto& events = a->ActorEvents()->Events();
        return events.empty() || events.back()->EventType != OVEventBase::Move
                   ? nullptr
                   : static_cast<OVEventMove*>(events.back());
    }
};

TEST_F(Path, TheAgentAPathRequestAdds) {
    OVActor* a = Walker(1, {2, 0, 5});
    EXPECT_EQ(a->navMeshAgent(), nullptr);
    ASSERT_TRUE(a->TryAddNavMeshAgent());
    engine::NavMeshAgent* agent = a->navMeshAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetGameObject(), a->ActorObject.Get());
    EXPECT_EQ(agent->acceleration, FLT_MAX);
    EXPECT_EQ(agent->angularSpeed, FLT_MAX);
    EXPECT_EQ(agent->stoppingDistance, 0);
    EXPECT_FLOAT_EQ(agent->radius, 0.4f);
    EXPECT_EQ(agent->obstacleAvoidanceType, engine::ObstacleAvoidanceType::NoObstacleAvoidance);
    EXPECT_FALSE(agent->autoTraverseOffMeshLink);
    EXPECT_TRUE(agent->autoRepath);
    EXPECT_EQ(agent->baseOffset, 0);
    // 9 is 1 + 8, that is bits 0 and 3. Area 0 is the one the plain meshes here use and area 3 is
    // the one the road test names "Road".
    EXPECT_EQ(agent->areaMask, 9);
    EXPECT_FALSE(agent->IsEnabled());
    // A second call succeeds too, but hands back the agent that is already there, so callers may
    // ask before each request.
    EXPECT_TRUE(a->TryAddNavMeshAgent());
    EXPECT_EQ(a->navMeshAgent(), agent) << "one agent";
    // This actor has no ActorObject, so there is nothing to put an agent on. The path request has
    // to fail as well and leave the event queue empty.
    OVActor* bare = Add(2, EActorType::NPC);
    EXPECT_FALSE(bare->TryAddNavMeshAgent());
    EXPECT_FALSE(bare->FindNavPathTo({8, 0, 5}, false));
    EXPECT_EQ(bare->ActorEvents()->Events().size(), 0u);
}

TEST_F(Path, APathAroundTheWallIsWalkedByTheAgentWithOneEndCall) {
    OVActor* a = Walker(3, {2, 0, 5});
    a->MoveSpeed = 4;
    ASSERT_TRUE(a->FindNavPathTo({8, 0, 5}, false));
    OVEventMove* e = LastMove(a);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->MoveType, EMoveType::PathFind);
    EXPECT_NEAR(e->TargetPos.x, 8, 1e-3f);
    EXPECT_NEAR(e->TargetPos.z, 5, 1e-3f);
    const auto& corners = a->NavMeshPath().corners();
    // A straight way would have two corners, start and goal. A third one shows a bend.
    ASSERT_GE(corners.size(), 3u) << "the path bends around the wall";
    bool arrivedSeen = false;
    int frames = 0;
    // The way (2, 5), (4, 8), (6, 8), (8, 5) is about 3.6 + 2 + 3.6 = 9.2 long, so at speed 4 it
    // takes some 2.3 s or 23 steps. The cap of 200 just stops a walk that never ends. The test on
    // frames == 1 lets the loop go on even if the actor does not yet count as moving after the
    // first step.
    do {
        Step(0.1f, a);
        const Vector3 p = a->Pos();
        // The forbidden box is the wall shrunk by 0.05 on each side, so a walker that touches the
        // corner at (4, 8) does not fail.
        EXPECT_FALSE(p.x > 4.05f && p.x < 5.95f && p.z < 7.95f) << "through the wall at " << p.x << ", " << p.z;
        arrivedSeen = arrivedSeen || (std::fabs(p.x - 8) < 1e-3f && std::fabs(p.z - 5) < 1e-3f);
        ++frames;
    } while ((a->IsMoving() || frames == 1) && frames < 200);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_TRUE(arrivedSeen);
    EXPECT_NEAR(a->ActorObject->GetTransform()->position().x, 8, 1e-3f);
    EXPECT_FALSE(a->navMeshAgent()->IsEnabled()) << "the end switches the agent off";
    const std::string calls = Calls();
    // Position 0 means that the log begins with the end call. Entries are separated by commas, so
    // a log without one holds a single call.
    EXPECT_EQ(calls.find("end 3 3 @"), 0u) << calls;
    EXPECT_EQ(calls.find(','), std::string::npos) << "one end call: " << calls;
}

TEST_F(Path, NoPathQueuesNothing) {
    OVActor* a = Walker(4, {2, 0, 5});
    // The mesh ends at (10, 10), some 28 units short of this goal. The agent is there afterwards
    // although the request failed, so a failed search does not take it away again.
    EXPECT_FALSE(a->FindNavPathTo({30, 0, 30}, false)) << "the goal is far from every polygon";
    EXPECT_EQ(a->ActorEvents()->Events().size(), 0u);
    EXPECT_NE(a->navMeshAgent(), nullptr) << "the agent stays for the next request";
}

TEST_F(Path, ALadderGoalAimsAtItsNearerEndAndTheTopOnATie) {
    auto floor = Floor(20, 20, 0);
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z) floor->SetCell(x, z, 0, 1 | 4);
    Reinstall(floor);
    engine::GameObject* root = engine::GameObject::Create("ladder");
    engine::GameObject* foot = engine::GameObject::Create("foot");
    engine::GameObject* top = engine::GameObject::Create("top");
    foot->GetTransform()->SetPosition({1, 0, 2});
    top->GetTransform()->SetPosition({1, 0, 6});
    auto* link = root->AddComponent<engine::OffMeshLink>();
    link->SetStartTransform(foot->GetTransform());
    link->SetEndTransform(top->GetTransform());
    auto ladder = MakeObject(8, 0);
    ladder->gameObject = root;
    ladder->m_curVoxelState = OVVoxelBase::VoxelState::ENTERED;
    // All three goals below fall on this object, which is what makes the request look at the
    // ladder's ends instead of the goal itself.
    objects->Add(7, ladder, 0, 0, 4, 8);
    struct Case {
        Vector3 goal;
        Vector3 aimed;
    };
    // Goal (1.5, 3) is about 1.12 from the foot at (1, 2) and 3.04 from the top at (1, 6), so the
    // foot wins. Goal (1.5, 5) mirrors that for the top. Goal (1, 4) is 2 from both, and the tie
    // goes to the top.
    const Case cases[] = {{{1.5f, 0, 3}, {1, 0, 2}}, {{1.5f, 0, 5}, {1, 0, 6}}, {{1, 0, 4}, {1, 0, 6}}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        OVActor* a = Walker(id++, {8, 0, 5});
        ASSERT_TRUE(a->FindNavPathTo(c.goal, false));
        const Vector3 end = a->NavMeshPath().corners().back();
        EXPECT_NEAR(end.x, c.aimed.x, 1e-3f) << c.goal.z;
        EXPECT_NEAR(end.z, c.aimed.z, 1e-3f) << c.goal.z;
    }
    // With the state at LEFT the same goal as in the first case is kept as given: the path ends at
    // x 1.5 and not at the foot's x 1.
    ladder->m_curVoxelState = OVVoxelBase::VoxelState::LEFT;
    OVActor* a = Walker(20, {8, 0, 5});
    ASSERT_TRUE(a->FindNavPathTo({1.5f, 0, 3}, false));
    EXPECT_NEAR(a->NavMeshPath().corners().back().x, 1.5f, 1e-3f) << "a ladder not entered is no goal";
}

TEST_F(Path, APathRequestMakesTheRoadCostOne) {
    engine::NavMeshData d = AroundTheWall();
    d.areas = {{3, "Road", 5}};
    // The strip is the sole way across, so the path must use the road whatever it costs. The cost
    // is read from the mesh and not from the agent: the request changes it from 5 to 1 for
    // everyone.
    d.polygons[2].area = 3;
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(d, error)) << error;
    ASSERT_EQ(engine::NavMesh::GetAreaFromName("Road"), 3);
    EXPECT_EQ(engine::NavMesh::GetAreaCost(3), 5);
    OVActor* a = Walker(6, {2, 0, 5});
    ASSERT_TRUE(a->FindNavPathTo({8, 0, 5}, false));
    EXPECT_EQ(engine::NavMesh::GetAreaCost(3), 1);
}

TEST_F(Path, ADropDownLinkIsSlidAndJumpedDownAtTheEdge) {
    // An upper deck (y 2) at x 0-4 and the ground (y 0) at x 6-10, joined by a drop-down link.
    engine::NavMeshData d;
    d.vertices = {{0, 2, 0}, {4, 2, 0}, {4, 2, 4}, {0, 2, 4}, {6, 0, 0}, {10, 0, 0}, {10, 0, 4}, {6, 0, 4}};
    d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
    // The two polygons share no vertex, so this link alone joins them. Its lower end (6.2, 0, 2)
    // is the target expected of the jump.
    d.links = {{{3.8f, 2, 2}, {6.2f, 0, 2}, false, 1, 0}};
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(d, error)) << error;
    auto floor = Floor(20, 8, 0);
    // Floor cells are half a unit wide, so ten columns at height 2 reach to x 5, one unit past the
    // mesh's deck edge at x 4. The slide therefore goes on beyond the mesh, and the jump is
    // expected after x 5.
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 8; ++z) floor->SetCell(x, z, 2, 1);
    Reinstall(floor);
    OVActor* a = Walker(7, {1, 2, 2});
    a->MoveSpeed = 3;
    ASSERT_TRUE(a->FindNavPathTo({9, 0, 2}, false));
    OVStateMove& move = *a->ActorStates()->Get<OVStateMove>(S::EStateType_Move);
    const float dt = 1.0f / 30;
    OVEventJump* jump = nullptr;
    bool dropSeen = false;
    // Up to 4 s of steps. The loop ends in the frame that queues the jump, before another step
    // could take the event off the queue and leave the pointer dangling.
    for (int i = 0; i < 120 && !jump; ++i) {
        Step(dt, a);
        dropSeen = dropSeen || move.NavDrop();
        for (OVEventBase* e : a->ActorEvents()->Events())
            if (e->EventType == OVEventBase::Jump) jump = static_cast<OVEventJump*>(e);
    }
    ASSERT_TRUE(dropSeen) << "the agent reached the link";
    ASSERT_NE(jump, nullptr) << "no jump down at " << a->Pos().x;
    EXPECT_FALSE(a->navMeshAgent()->IsEnabled()) << "the slide is the state's, not the agent's";
    EXPECT_EQ(jump->TargetPos, (Vector3{6.2f, 0, 2}));
    EXPECT_FLOAT_EQ(jump->StartSpeed, 0.2f);
    EXPECT_EQ(jump->RandomRoll, 0);
    EXPECT_FALSE(jump->DirMode);
    EXPECT_FALSE(jump->NetJump);
    EXPECT_GT(a->Pos().x, 5) << "pushed once the ground below fell away";
    EXPECT_EQ(a->Pos().y, 2) << "still at the deck's height";
}

// The local player's agent stops on an authored link (a ladder from the yard up to a loft): it
// climbs along the path, unless its destination lies on the ladder's own square.
class LadderLink : public Path {
protected:
    void SetUp() override {
        Path::SetUp();
        engine::NavMeshData d;
        // The yard ends at z 10 and the loft begins at z 14, three units higher. With no shared
        // edge, the link is the one way up.
        d.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 10}, {0, 0, 10}, {0, 3, 14}, {4, 3, 14}, {4, 3, 20}, {0, 3, 20}};
        d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
        std::string error;
        ASSERT_TRUE(engine::NavMesh::Install(d, error)) << error;
        engine::GameObject* root = engine::GameObject::Create("ladder");
        engine::GameObject* foot = engine::GameObject::Create("foot");
        engine::GameObject* top = engine::GameObject::Create("top");
        foot->GetTransform()->SetPosition({2, 0, 9.8f});
        top->GetTransform()->SetPosition({2, 3, 14.2f});
        link = root->AddComponent<engine::OffMeshLink>();
        link->SetStartTransform(foot->GetTransform());
        link->SetEndTransform(top->GetTransform());
    }
    // The local player walking its path toward goal until its agent stands on the link.
    OVActor* Climber(const Vector3& goal) {
        OVActor* a = Add(30, EActorType::Main);
        a->ActorObject = engine::GameObject::Create("player");
        a->SetPos({2, 0, 2});
        a->UpdatePosAndFace(true);
        a->MoveSpeed = 4;
        Tick(0.1f);  // the link joins the mesh
        // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
        EXPECT_TRUE(a->FindNavPathTo(goal, false));
        // Its own climb check runs in each update: until a climb is queued or the walk ends.
        Step(0.1f, a);  // the move starts
        // From z 2 to the foot at z 9.8 is 7.8 units, about 2 s at speed 4, so 80 steps are ample.
        // Stopping as soon as the climb is queued keeps the event there for the test to look at.
        for (int i = 0; i < 80 && a->IsMoving() && !a->ActorEvents()->HasEvent(OVEventBase::Climb); ++i) Step(0.1f, a);
        return a;
    }
    engine::OffMeshLink* link = nullptr;
};

TEST_F(LadderLink, TheLocalPlayerClimbsAlongItsPath) {
    OVActor* a = Climber({2, 3, 18});
    ASSERT_TRUE(a->navMeshAgent()->isOnOffMeshLink());
    ASSERT_EQ(a->navMeshAgent()->currentOffMeshLinkData().offMeshLink, link);
    ASSERT_TRUE(a->ActorEvents()->HasEvent(OVEventBase::Climb));
    EXPECT_NEAR(a->Pos().z, 9.8f, 0.05f) << "at the ladder's foot";
    auto* e = static_cast<OVEventClimb*>(a->ActorEvents()->Events().back());
    EXPECT_EQ(e->offMeshLink.Get(), link);
    // The direction is level: from (2, 9.8) to (2, 14.2) it is purely along z. With the rise of 3
    // counted in, z would be 4.4 / 5.33, about 0.83.
    EXPECT_NEAR(e->Dir.z, 1, 1e-5f);
}

TEST_F(LadderLink, ADestinationOnTheLaddersSquareStopsInsteadOfClimbing) {
    // z 14.1 lies on the loft but still between the ladder's ends at 9.8 and 14.2, unlike the z 18
    // of the test above.
    OVActor* a = Climber({2, 3, 14.1f});
    EXPECT_FALSE(a->ActorEvents()->HasEvent(OVEventBase::Climb));
    EXPECT_FALSE(a->IsMoving());
    EXPECT_NEAR(a->Pos().z, 9.8f, 0.05f) << "stopped at the ladder's foot";
}

TEST_F(Path, WhileTheAgentDrivesTheLogicFollowsTheModelUnshakenAndUnturned) {
    OVActor* a = Walker(5, {2, 0, 5});
    ASSERT_TRUE(a->TryAddNavMeshAgent());
    a->navMeshAgent()->SetEnabled(true);
    a->ActorObject->GetTransform()->SetPosition({3, 0, 5});  // where the agent put it
    a->ActorObject->GetTransform()->SetLocalEulerAngles({0, 45, 0});
    // Each of these would show if it were applied: the shake would move the model to x 4, the
    // direction would turn it away from 45 degrees, and the logic position would pull it to (2, 0,
    // 6).
    a->ShakeOffset = {1, 0, 0};
    a->SetDir({1, 0, 0});
    a->SetPos({2, 0, 6});
    a->UpdatePosAndFace(false);
    EXPECT_EQ(a->Pos(), (Vector3{3, 0, 5}));
    EXPECT_EQ(a->ActorObject->GetTransform()->position(), (Vector3{3, 0, 5}));
    EXPECT_NEAR(a->ActorObject->GetTransform()->localEulerAngles().y, 45, 1e-3f);
    a->navMeshAgent()->SetEnabled(false);
    a->ShakeOffset = {};
}

}  // namespace
