// The local player leaving its path walk for a while: a jump and a balloon flight lift it off the
// mesh its agent holds it on and put it down again, and a climb its agent starts at a ladder
// takes the agent off the path and gives it back to the walk at the top.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/actors/main/PlayerRun.h"
#include "tests/behaviour/PlacedObjects.h"

namespace {

using engine::NavMeshAgent;
using engine::Vector3;
using S = OVStateBase;

class LeavingTheMesh : public ovtest::PlayerRun {};

struct LeaveCase {
    const char* name;
    const char* lua;
    S::EStateType state;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class RisingOffThePath : public LeavingTheMesh, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RisingOffThePath, RisesAboveTheMeshAndComesDown) {
    const LeaveCase& c = GetParam();
    Floor();
    InstallFloor();
    InstallMesh({{0, 10, 0, 10}});
    OVActorMain& p = Runner({2, 0, 2});
    NavMeshAgent* agent = WalkTo(p, 8, 2);
    ASSERT_NE(agent, nullptr);
    Lua(c.lua);
    Frame();
    ASSERT_TRUE(p.IsState(c.state));
    EXPECT_FALSE(agent->IsEnabled()) << "the agent lets go";
    float top = 0;
    for (int i = 0; i < 100 && p.IsState(c.state); ++i) {
        Frame();
        top = std::max(top, p.Pos().y);
        EXPECT_EQ(p.ActorObject->GetTransform()->position().y, p.Pos().y) << "the model goes along";
    }
    EXPECT_FALSE(p.IsState(c.state));
    EXPECT_GT(top, 1.5f);
    EXPECT_EQ(p.Pos().y, 0) << "back on the ground";
}

INSTANTIATE_TEST_SUITE_P(
    LocalPlayer, RisingOffThePath,
    ::testing::Values(
        LeaveCase{"Jump", "p:CS_Jump()", S::EStateType_Jump},
        // A balloon to (6, 2), 4 units a second, 3 high at the middle.
        LeaveCase{"Balloon", "p:CS_PushSpecialMoveEvent(1, 6, 2, 4, 3, 0, nil, 'mount/balloon.bundle', nil, nil, 0, 0)",
                  S::EStateType_SpecialMove}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A yard (x 0-4, z 0-10) at height 0 and a loft (z 14-20) at height 3, joined by a ladder whose
// foot is at (2, 0, 9.8) and whose top is at (2, 3, 14.2); its cells (x 1.5-2.5, z 9.5-14.5) are
// marked as a ladder's.
class LadderWalk : public LeavingTheMesh {
protected:
    void SetUp() override {
        LeavingTheMesh::SetUp();
        ovtest::FakeFloor& f = *Floor(8, 40);
        for (int cx = 0; cx < 8; ++cx)
            for (int cz = 28; cz < 40; ++cz) f.SetCell(cx, cz, 3, 1);
        for (int cx = 3; cx < 5; ++cx)
            for (int cz = 19; cz < 29; ++cz)
                f.SetCell(cx, cz, cz < 28 ? 0.0f : 3.0f, 1 | OVVoxelDefine::VOXEL_MASK_LADDER);
        InstallFloor();
        floor->floor->SetObjects(objects);
        objects->AddLadder(1.5f, 9.5f, 2.5f, 14.5f, {2, 0, 9.8f}, {2, 3, 14.2f});
        engine::NavMeshData d;
        d.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 10}, {0, 0, 10}, {0, 3, 14}, {4, 3, 14}, {4, 3, 20}, {0, 3, 20}};
        d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
        std::string error;
        ASSERT_TRUE(engine::NavMesh::Install(d, error)) << error;
        Frame();  // the ladder's link joins the mesh
    }
    std::shared_ptr<ovtest::PlacedObjects> objects = std::make_shared<ovtest::PlacedObjects>();
};

TEST_F(LadderWalk, AClimbTheAgentStartsTakesItOffThePathAndGivesItBackAtTheTop) {
    OVActorMain& p = Runner({2, 0, 2});
    ClearCalls();
    NavMeshAgent* agent = WalkTo(p, 2, 18);
    ASSERT_NE(agent, nullptr);
    for (int i = 0; i < 100 && !p.IsClimb(); ++i) Frame();
    ASSERT_TRUE(p.IsClimb()) << "at " << p.Pos().z;
    EXPECT_NEAR(p.Pos().z, 9.8f, 0.05f) << "at the ladder's foot";
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(agent->isStopped);
    EXPECT_TRUE(p.IsMoving()) << "the walk waits for the climb";

    float top = 0;
    for (int i = 0; i < 200 && p.IsClimb(); ++i) {
        Frame();
        top = std::max(top, p.Pos().y);
    }
    ASSERT_FALSE(p.IsClimb());
    EXPECT_FLOAT_EQ(top, 3) << "up the ladder";
    EXPECT_FALSE(agent->isStopped) << "given back";
    // The walk goes on with the agent to the goal on the loft.
    for (int i = 0; i < 100 && p.IsMoving(); ++i) Frame();
    EXPECT_NEAR(p.Pos().x, 2, 0.05f);
    EXPECT_NEAR(p.Pos().z, 18, 0.05f);
    EXPECT_FLOAT_EQ(p.Pos().y, 3);
    EXPECT_EQ(Calls(), "climbStart,climbEnd");
}

}  // namespace
