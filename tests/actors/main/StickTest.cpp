// The local player's stick direction, stopping the stick, the grey view while dying and the
// wall cell drawn on the debug lines.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorMain.h"
#include "behaviour/OVStateClimb.h"
#include "behaviour/OVStateJump.h"
#include "behaviour/OVStateMove.h"
#include "engine/assets/Shader.h"
#include "engine/core/Application.h"
#include "engine/render/DebugDraw.h"
#include "tests/actors/ActorModels.h"
#include "tests/support/FakeFloor.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using S = OVStateBase;

// JoystickWorldDir is checked against stick.x times the camera's right plus stick.y times its
// forward, both flattened to the ground. With forward (1, 0, 0) the right is (0, 0, -1), so stick
// (1, 0) gives (0, 0, -1). The tilted forward (0, -0.5, 2) flattens to (0, 0, 2) and must come out
// with length 1.
TEST(StickDirection, TheTableAgainstACameraAlongZAndATurnedCamera) {
    // h is about 0.7071, so the diagonal stick (-h, h) already has length 1 and the wanted vector
    // needs no scaling.
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector2 stick;
        Vector3 forward;
        Vector3 want;
    };
    const Case cases[] = {
        {{0, 1}, {0, 0, 1}, {0, 0, 1}},      // up walks along the view
        {{1, 0}, {0, 0, 1}, {1, 0, 0}},      // right to the camera's right
        {{-1, 0}, {0, 0, 1}, {-1, 0, 0}},    // left
        {{0, -1}, {0, 0, 1}, {0, 0, -1}},    // down
        {{-h, h}, {0, 0, 1}, {-h, 0, h}},    // up-left
        {{0, 1}, {0, -0.5f, 2}, {0, 0, 1}},  // a tilted camera: only its ground direction counts
        {{0, 1}, {1, 0, 0}, {1, 0, 0}},      // camera along +x: up is +x ...
        {{1, 0}, {1, 0, 0}, {0, 0, -1}},     // ... and right is -z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.stick.x << "," << c.stick.y << " fwd " << c.forward.x << "," << c.forward.z);
        const Vector3 d = OVActorMain::JoystickWorldDir(c.stick, c.forward);
        EXPECT_NEAR(d.x, c.want.x, 1e-6f);
        // The height is compared exactly, unlike x and z: even a tilted camera must leave no trace
        // of its y in the direction.
        EXPECT_EQ(d.y, 0);
        EXPECT_NEAR(d.z, c.want.z, 1e-6f);
    }
}

TEST(StickDirection, ACameraLookingStraightDownGivesZeroNeverNaN) {
    // The second forward is not quite vertical: its ground part is only about 1.4e-7 long, and
    // normalising that would give a full-length direction out of rounding noise. It has to count
    // as zero, like the exact cases.
    for (const Vector3 fwd : {Vector3{0, -1, 0}, Vector3{1e-7f, -1, -1e-7f}, Vector3{}}) {
        const Vector3 d = OVActorMain::JoystickWorldDir({0.6f, 0.8f}, fwd);
        // NaN equals nothing, itself included, so these exact comparisons also fail on a NaN.
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.z, 0);
    }
    // A stick of NaNs gives zero too.
    const float nan = std::nanf("");
    const Vector3 n = OVActorMain::JoystickWorldDir({nan, nan}, {0, 0, 1});
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.z, 0);
    // A zero stick reads as straight up.
    const Vector3 d = OVActorMain::JoystickWorldDir({0, 0}, {0, 0, 1});
    // The result has full length, so the direction alone cannot tell a released stick from one
    // pushed up.
    EXPECT_NEAR(d.z, 1, 1e-6f);
}

// Debug lines, shader globals, the installed floor and the platform are static state shared by the
// tests of a process. SetUp clears the first two, since the tests count lines and look names up;
// TearDown restores the other two.
class LocalPlayer : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("hero");
        engine::DebugDraw::Clear();
        engine::Shader::ClearGlobals();
    }
    void TearDown() override {
        ovtest::FakeFloor::Remove();
        // The wall test ends with a phone platform set, under which ShowWall draws nothing; later
        // tests would inherit that.
        engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
        ActorFixture::TearDown();
    }
    // Adding an actor of type Main must hand out the OVActorMain singleton, so the returned
    // reference and the manager's actor are the same object.
    OVActorMain& Player() {
        OVActor* a = OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
        EXPECT_EQ(a, &OVActorMain::Instance());
        return OVActorMain::Instance();
    }
    template <class T>
    T* State(OVActor& a, S::EStateType type) {
        return a.ActorStates()->Get<T>(type);
    }
    // Makes a state count as working by clearing its finished flag directly, with no event queued
    // and no frame run. Whatever else the state holds, such as a move type, has to be set by the
    // test.
    void Work(OVActor& a, S::EStateType type) { a.ActorStates()->GetState(type)->SetFinished(false); }
    std::vector<OVEventBase::EEventType> Queued(OVActor& a) {
        std::vector<OVEventBase::EEventType> out;
        for (const OVEventBase* e : a.ActorEvents()->Events()) out.push_back(e->EventType);
        return out;
    }
};

TEST_F(LocalPlayer, DyingGreysTheWholeViewThroughTheGlobalFloat) {
    OVActorMain& p = Player();
    p.SetDying(true);
    EXPECT_TRUE(p.Dying());
    EXPECT_EQ(engine::Shader::GetGlobalFloat("_UseGlobalGray"), 1);
    p.SetDying(false);
    EXPECT_EQ(engine::Shader::GetGlobalFloat("_UseGlobalGray"), 0);
    // The name must still be in the table: switching the grey off writes 0 and does not remove the
    // entry.
    EXPECT_TRUE(engine::Shader::GlobalFloats().contains("_UseGlobalGray"));
}

TEST_F(LocalPlayer, ShowWallDrawsTheCellsFourEdgesAtItsHeightOffThePhones) {
    auto fake = std::make_shared<ovtest::FakeFloor>(8, 8, 0, 1);
    // Cells are half a unit wide: 1.9 / 0.5 = 3.8 falls in column 3 and 2.6 / 0.5 = 5.2 in row 5.
    // The cell therefore spans x 1.5 to 2.0 and z 2.5 to 3.0, the extremes expected below.
    fake->SetCell(3, 5, 0.75f, 129);
    ovtest::FakeFloor::Install(fake);
    OVActorMain::ShowWall(1.9f, 2.6f);  // cell (3, 5): centre (1.75, 2.75)
    const auto& lines = engine::DebugDraw::Lines();
    ASSERT_EQ(lines.size(), 4u);
    float minX = 99, maxX = -99, minZ = 99, maxZ = -99;
    for (const engine::DebugLine& l : lines) {
        EXPECT_EQ(l.color, (engine::Color{1, 0, 0, 1}));
        EXPECT_FLOAT_EQ(l.duration, 0.5f);
        EXPECT_FLOAT_EQ(l.start.y, 0.75f);
        EXPECT_FLOAT_EQ(l.end.y, 0.75f);
        for (const Vector3& v : {l.start, l.end}) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
        // Each edge runs along one axis.
        EXPECT_TRUE(l.start.x == l.end.x || l.start.z == l.end.z);
    }
    EXPECT_FLOAT_EQ(minX, 1.5f);
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    EXPECT_FLOAT_EQ(minZ, 2.5f);
    EXPECT_FLOAT_EQ(maxZ, 3.0f);

    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
        // Lines stay until cleared, so those of the previous ShowWall call would fail the empty
        // check.
        engine::DebugDraw::Clear();
        engine::Application::SetPlatform(platform);
        OVActorMain::ShowWall(1.9f, 2.6f);
        EXPECT_TRUE(engine::DebugDraw::Lines().empty());
    }
}

TEST_F(LocalPlayer, StopJoystickEndsAWalkButNotAFastMoveAndStopsClimbAndJumpDirections) {
    OVActorMain& p = Player();
    // A walking move stops (and clears the follow); queued climbs go.
    p.FollowActor(0, 0);
    Work(p, S::EStateType_Move);
    // StopJoystick decides by this type whether the move ends, and Work does not set it.
    State<OVStateMove>(p, S::EStateType_Move)->SetMoveType(EMoveType::Normal);
    auto* climb = OVActorEventManager::poolClimb.NewEvent();
    p.PushEvent(climb);
    p.StopJoystick();
    EXPECT_FALSE(p.IsMoving());
    EXPECT_TRUE(Queued(p).empty());

    // A fast move keeps going; queued moves other than fast moves are dropped.
    Work(p, S::EStateType_Move);
    State<OVStateMove>(p, S::EStateType_Move)->SetMoveType(EMoveType::FastMove);
    // No frame runs in this test, so events stay queued until StopJoystick or Release takes them
    // out. Of these two requests only the fast move may be left.
    p.MoveTo({1, 0, 1}, EMoveType::Normal);
    p.PushFastMoveEvent(0, 2, 2, 5, false);
    p.StopJoystick();
    EXPECT_TRUE(p.IsMoving());
    ASSERT_EQ(Queued(p).size(), 1u);
    EXPECT_EQ(static_cast<const OVEventMove*>(p.ActorEvents()->Events()[0])->MoveType, EMoveType::FastMove);
    // Empties the queue so that the two events counted at the end come from the last StopJoystick
    // alone.
    p.ActorEvents()->Release();

    // Climbing and jumping get a zero direction.
    p.ActorStates()->StopWork(S::EStateType_Move);
    Work(p, S::EStateType_Climb);
    Work(p, S::EStateType_Jump);
    p.StopJoystick();
    const auto& events = p.ActorEvents()->Events();
    // Stops the test before the indexing and casts below could read a missing or different event.
    // The order is fixed too: climb first, then jump.
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[0]->EventType, OVEventBase::Climb);
    EXPECT_EQ(static_cast<const OVEventClimb*>(events[0])->Dir, (Vector3{}));
    ASSERT_EQ(events[1]->EventType, OVEventBase::Jump);
    const auto* jump = static_cast<const OVEventJump*>(events[1]);
    EXPECT_TRUE(jump->DirMode);
    EXPECT_FALSE(jump->NetJump);
    EXPECT_EQ(jump->Dir, (Vector3{}));
}

}  // namespace
