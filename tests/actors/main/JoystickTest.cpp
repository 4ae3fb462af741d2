// The stick on a test floor and nav mesh: a clear move, a wall cell under a clear ray, high
// steps, sliding along an edge, a zero edge normal, the carrier probe, the preconditions, the
// states that take the direction instead, and the nav-mesh reach test both ways.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVEventClimb.h"
#include "actors/OVEventJump.h"
#include "camera/OVCameraManager.h"
#include "engine/render/DebugDraw.h"
#include "tests/actors/main/LocalPlayerFixture.h"

namespace {

using engine::Vector3;
using S = OVStateBase;

// The mesh covers x and z from 0 to 10 of a floor 20 units square.
class Joystick : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        engine::DebugDraw::Clear();
        Floor();
    }
    void Ready() {
        InstallFloor();
        InstallMesh({{0, 10, 0, 10}});
    }
    // The cell holding the world point.
    static int Cell(float v) { return static_cast<int>(v * 2); }
    void Expect(OVActor& a, EMoveType type, const Vector3& target) {
        const OVEventMove* m = OneMove(a);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->MoveType, type);
        EXPECT_NEAR(m->TargetPos.x, target.x, 1e-4f);
        EXPECT_NEAR(m->TargetPos.z, target.z, 1e-4f);
    }
};

TEST_F(Joystick, AClearMoveRunsOneStepPastTheTargetAndTellsTheScripts) {
    Ready();
    OVActorMain& p = Player({5, 0, 5});
    p.MoveByJoystick(0, 1);
    Expect(p, EMoveType::Normal, {5, 0, 7});  // t = P + d, then one more d while walkable
    EXPECT_EQ(Calls(), "onJoystick");
    EXPECT_TRUE(engine::DebugDraw::Lines().empty());
}

TEST_F(Joystick, AWallCellStopsTheMoveEvenUnderAClearRay) {
    floor->SetCell(Cell(5), Cell(5.6f), 0, 129);
    Ready();
    OVActorMain& p = Player({5, 0, 5});
    p.MoveByJoystick(0, 1);
    Expect(p, EMoveType::OnlyAnimation, {5, 0, 6});
    EXPECT_EQ(engine::DebugDraw::Lines().size(), 4u);  // the wall cell shown
}

TEST_F(Joystick, AHighStepIsToleratedUntilTheTargetGroundIsTooHigh) {
    struct Case {
        float step;    // the crossed cell after the first
        float target;  // the ground at the target
        EMoveType want;
        float z;
    };
    const Case cases[] = {
        {0.49f, 0.0f, EMoveType::Normal, 7},
        {0.49f, 1.2f, EMoveType::Normal, 7},
        {0.49f, 1.225f, EMoveType::OnlyAnimation, 6},
        {0.0f, 1.3f, EMoveType::OnlyAnimation, 6},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.step << " " << c.target);
        floor->SetCell(Cell(5), Cell(5.6f), c.step, 1);
        floor->SetCell(Cell(5), Cell(6), c.target, 1);
        InstallFloor();
        if (first) InstallMesh({{0, 10, 0, 10}});
        first = false;
        OVActorMain& p = Player({5, 0, 5});
        p.MoveByJoystick(0, 1);
        Expect(p, c.want, {5, 0, c.z});
    }
}

TEST_F(Joystick, DiagonalIntoAnXNormalEdgeKeepsTheZComponentFromThePosition) {
    Ready();
    OVActorMain& p = Player({9.8f, 0, 5});
    const float h = std::sqrt(0.5f);
    p.MoveByJoystick(h, h);
    // d = (0, 0, 1) based at P: t = P + d r, then one more d.
    Expect(p, EMoveType::Normal, {9.8f, 0, 5 + 0.4f + 1});
}

TEST_F(Joystick, StraightIntoAnEdgeSlidesToNothingAndRunsOnTheSpot) {
    Ready();
    OVActorMain& p = Player({9.8f, 0, 5});
    p.MoveByJoystick(1, 0);  // d + n = 0: blocked
    Expect(p, EMoveType::OnlyAnimation, {10.8f, 0, 5});
}

TEST_F(Joystick, AZeroEdgeNormalGivesAnOnlyAnimationMoveTowardTheRawTarget) {
    Ready();
    // Standing off the mesh: the ray stops where it starts, with no edge to slide along.
    OVActorMain& p = Player({15, 0, 5});
    p.MoveByJoystick(0, 1);
    Expect(p, EMoveType::OnlyAnimation, {15, 0, 6});
}

TEST_F(Joystick, OnACarrierTheProbeAheadBlocksAtAQuarterUnitHigher) {
    struct Case {
        float probeHeight;
        std::int32_t probeMask;
        bool moves;
    };
    const Case cases[] = {{0.26f, 1, false}, {0.25f, 1, true}, {0.0f, 129, false}, {0.0f, 1, true}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.probeHeight << " " << c.probeMask);
        // The probe: P + d r 1.4 = (5, 5.56).
        floor->SetCell(Cell(5), Cell(5.56f), c.probeHeight, c.probeMask);
        InstallFloor();
        if (first) InstallMesh({{0, 10, 0, 10}});
        first = false;
        OVActorMain& p = Player({5, 0, 5});
        p.IsOnCarrier = true;
        p.MoveByJoystick(0, 1);
        if (c.moves)
            Expect(p, EMoveType::Normal, {5, 0, 6});  // straight to t, no walkable-position move
        else
            EXPECT_TRUE(p.ActorEvents()->Events().empty());
        p.IsOnCarrier = false;
    }
}

TEST_F(Joystick, JumpAndClimbTakeTheDirectionAndNothingElseIsQueued) {
    Ready();
    OVActorMain& p = Player({5, 0, 5});
    p.ActorStates()->GetState(S::EStateType_Jump)->SetFinished(false);
    p.MoveByJoystick(1, 0);
    ASSERT_EQ(p.ActorEvents()->Events().size(), 1u);
    const auto* jump = static_cast<const OVEventJump*>(p.ActorEvents()->Events()[0]);
    ASSERT_EQ(jump->EventType, OVEventBase::Jump);
    EXPECT_TRUE(jump->DirMode);
    EXPECT_FALSE(jump->NetJump);
    EXPECT_NEAR(jump->Dir.x, 1, 1e-6f);
    p.ActorEvents()->Release();
    p.ActorStates()->StopWork(S::EStateType_Jump);

    p.ActorStates()->GetState(S::EStateType_Climb)->SetFinished(false);
    p.MoveByJoystick(-1, 0);
    ASSERT_EQ(p.ActorEvents()->Events().size(), 1u);
    const auto* climb = static_cast<const OVEventClimb*>(p.ActorEvents()->Events()[0]);
    ASSERT_EQ(climb->EventType, OVEventBase::Climb);
    EXPECT_NEAR(climb->Dir.x, -1, 1e-6f);
}

TEST_F(Joystick, NothingHappensWhenAPreconditionFails) {
    Ready();
    OVActorMain& p = Player({5, 0, 5});
    struct Case {
        const char* what;
        std::function<void()> set, unset;
    };
    const Case cases[] = {
        {"joystick off", [&] { p.SetJoystickActive(false); }, [&] { p.SetJoystickActive(true); }},
        {"no speed", [&] { p.MoveSpeed = 0; }, [&] { p.MoveSpeed = OVActor::m_DefaultMoveSpeed; }},
        {"special move", [&] { p.ActorStates()->GetState(S::EStateType_SpecialMove)->SetFinished(false); },
         [&] { p.ActorStates()->StopWork(S::EStateType_SpecialMove); }},
        {"nonlinear camera",
         [&] { OVCameraManager::Instance().SetCameraMode(OVCameraManager::ECameraMode::Nonlinear); },
         [&] { OVCameraManager::Instance().SetCameraMode(OVCameraManager::ECameraMode::Follow); }},
        {"no model", [&] { p.ActorObject = nullptr; }, [&] { p.ActorObject = engine::GameObject::Create("player"); }},
        {"no floor", [&] { ovtest::FakeFloor::Remove(); }, [&] { InstallFloor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearCalls();
        c.set();
        p.MoveByJoystick(0, 1);
        EXPECT_TRUE(p.ActorEvents()->Events().empty());
        EXPECT_EQ(Calls(), "");
        c.unset();
    }
    p.MoveByJoystick(0, 1);
    EXPECT_EQ(Moves(p).size(), 1u);
}

TEST_F(Joystick, IsWalkableNavMeshPosIsTrueBehindAnEdgeAndFalseForAReachablePoint) {
    Ready();
    OVActorMain& p = Player({5, 0, 5});
    EXPECT_TRUE(p.IsWalkableNavMeshPos(12, 5));
    EXPECT_FALSE(p.IsWalkableNavMeshPos(7, 8));
}

}  // namespace
