// Actors on the ground: the terrain snap (no height, fly height, falls, the monster over a hole,
// forced snaps, moving platforms), the map-cell check, the jump and position requests, ladders,
// water, channels and falls, carriers and the model placement. Frames step the engine with an
// exact dt and then the actor, as the main loop does; script calls land in a real interpreter.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVStateBase.h"
#include "core/OVInternalConfig.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/render/BuiltinObjects.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/actors/ground/GroundFixture.h"
#include "tests/voxel/CarrierSupport.h"
#include "voxel/OVVoxelCarrier.h"

namespace {

using engine::Vector3;
using S = OVStateBase;
using ovtest::GroundFixture;

// Adds nothing to GroundFixture and only names the suite; Add, Floor, Reinstall, Step, Tick and
// Calls come from the base.
class Ground : public GroundFixture {};

// Returns the first Jump in the queue, or null when none waits. The cast relies on EventType
// naming the concrete class. The pointer is the one the queue holds, so read it before the event
// is cleared or run.
OVEventJump* QueuedJump(OVActor* a) {
    for (OVEventBase* e : a->ActorEvents()->Events())
        if (e->EventType == OVEventBase::Jump) return static_cast<OVEventJump*>(e);
    return nullptr;
}

// Counts the waiting events of one type, which lets a test tell a single request from a doubled
// one; QueuedJump would show the same result for both.
int Queued(OVActor* a, OVEventBase::EEventType type) {
    int n = 0;
    for (OVEventBase* e : a->ActorEvents()->Events())
        if (e->EventType == type) ++n;
    return n;
}

// ---- terrain snap -------------------------------------------------------------------------

TEST_F(Ground, TheSnapNeedsAFloorAndAHeight) {
    OVActor* a = Add(1, EActorType::NPC);
    a->SetPos({1, 5, 1});
    a->UpdateY(true);
    EXPECT_EQ(a->Pos().y, 5) << "no floor: the height the scripts gave";
    Floor(20, 20, 2);
    a->SetPos({1, 5, 1});
    // Forced, because the drop from 5 to 2 is large enough to be taken for a fall at a short frame
    // time, and a fall would leave the height at 5.
    a->UpdateY(true);
    EXPECT_EQ(a->Pos().y, 2);
    EXPECT_EQ(a->TerrainY(), 2);
    a->SetPos({-30, 5, 1});  // outside the map: no height known
    a->UpdateY(true);
    EXPECT_EQ(a->Pos().y, 5);
    EXPECT_EQ(a->TerrainY(), 2) << "-99999 leaves the last terrain height";
}

TEST_F(Ground, TheFlyHeightRisesAtItsSpeedAndEndsExactlyOnIt) {
    Floor(20, 20, 1);
    // The two speeds differ so that using the wrong one shows in the heights: 0.2 a frame going
    // up, 0.4 going down at dt 0.1.
    OVInternalConfig::Instance().FlyUpSpeed = 2;
    OVInternalConfig::Instance().FlyDownSpeed = 4;
    OVActor* a = Add(2, EActorType::NPC);
    a->SetPos({2, 1, 2});
    a->FlyHeight = 3;
    const float dt = 0.1f;
    float expected = 1;
    for (int i = 0; i < 20; ++i) {
        Step(dt, a);
        // Ground 1 plus fly height 3 gives the ceiling of 4. At 0.2 a frame the climb takes about
        // 15 of the 20 frames, so the remaining ones check that the actor holds the height.
        expected = std::min(4.0f, expected + 2 * dt);
        EXPECT_NEAR(a->Pos().y, expected, 1e-4f) << "frame " << i;
    }
    // Compared exactly, unlike the frames above: the last step has to land on the height itself
    // and not merely near it.
    EXPECT_EQ(a->Pos().y, 4.0f) << "exactly 3 above the ground, not past it";
    a->FlyHeight = 0;
    Step(dt, a);
    EXPECT_NEAR(a->Pos().y, 3.6f, 1e-4f) << "sinking at FlyDownSpeed";
    // The config is a singleton that outlives this test, so the speeds are set to 0 for the tests
    // that follow. These lines run even after a failed EXPECT, which does not leave the function.
    OVInternalConfig::Instance().FlyUpSpeed = 0;
    OVInternalConfig::Instance().FlyDownSpeed = 0;
}

TEST_F(Ground, AFastDropFallsUnlessForcedOrAMonsterOverAHole) {
    auto floor = Floor(20, 20, 0);
    floor->SetCell(10, 10, 0, 0);  // x 5.0-5.5, z 5.0-5.5: not walkable
    // The cell is changed after Floor() made the map, so the changed floor is installed again
    // before any actor is checked against it.
    Reinstall(floor);
    const float dt = 1.0f / 30;  // a fall needs more than 30 x dt = 1 unit
    struct Case {
        const char* what;
        EActorType type;
        Vector3 pos;
        bool force;
        bool jumpQueued;
        // Height expected after the call: 0 when the actor snapped to the floor, its starting
        // height when it fell or stayed. A fall only queues a jump event here, so the actor has
        // not come down yet.
        float y;
    };
    const Case cases[] = {
        {"1 above: a snap", EActorType::NPC, {1, 1, 1}, false, false, 0},
        {"1.5 above: a fall", EActorType::NPC, {1, 1.5f, 1}, false, true, 1.5f},
        {"forced: a snap", EActorType::NPC, {1, 10, 1}, true, false, 0},
        {"a monster over walkable ground falls", EActorType::Monster, {1, 10, 1}, false, true, 10},
        {"a monster over a hole stays", EActorType::Monster, {5.2f, 10, 5.2f}, false, false, 10},
    };
    // A fresh id per case gives each actor its own empty queue, so a jump left by one row cannot
    // answer for the next.
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        OVActor* a = Add(id++, c.type);
        a->SetPos(c.pos);
        // Only the engine is stepped, to set the frame time that the fall limit is built from.
        // Stepping the actor as well would run its own update before the call under test.
        engine::Engine::Instance().Step(dt);
        a->UpdateY(c.force);
        EXPECT_EQ(QueuedJump(a) != nullptr, c.jumpQueued) << c.what;
        EXPECT_EQ(a->Pos().y, c.y) << c.what;
        // A fall is an ordinary jump event with a small start speed, 0.2 against the 6 of a
        // requested jump, no roll and a zero direction, so the actor goes straight down. It is not
        // marked as a net jump.
        if (OVEventJump* j = QueuedJump(a)) {
            EXPECT_FLOAT_EQ(j->StartSpeed, 0.2f);
            EXPECT_TRUE(j->DirMode);
            EXPECT_FALSE(j->NetJump);
            EXPECT_EQ(j->RandomRoll, 0);
            EXPECT_EQ(j->Dir, Vector3{});
        }
    }
}

TEST_F(Ground, ForcedSnapsRunInEveryStateAndPlainOnesWaitForTheQueue) {
    Floor(20, 20, 0);
    Tick(0.1f);  // a drop of 0.5 is no fall at 30 x 0.1
    OVActor* a = Add(3, EActorType::NPC);
    // Clearing the finished flag makes the state count as working without running a jump event, so
    // no frame has to pass and nothing else moves the actor.
    a->ActorStates()->GetState(S::EStateType_Jump)->SetFinished(false);  // a jump works
    a->SetPos({1, 0.5f, 1});
    a->UpdateY(false);
    EXPECT_EQ(a->Pos().y, 0.5f) << "the jump carries the actor";
    a->UpdateY(true);
    EXPECT_EQ(a->Pos().y, 0);
    a->ActorStates()->GetState(S::EStateType_Jump)->SetFinished(true);
    // A queued climb event holds the snap; NeedUpdateY off holds it too.
    a->SetPos({1, 0.5f, 1});
    a->PushEvent(OVActorEventManager::poolClimb.NewEvent());
    a->UpdateY(false);
    EXPECT_EQ(a->Pos().y, 0.5f);
    // The climb event is taken out first, so that the next hold can come only from NeedUpdateY.
    a->ActorEvents()->ClearEvent(OVEventBase::Climb);
    a->NeedUpdateY = false;
    a->UpdateY(false);
    EXPECT_EQ(a->Pos().y, 0.5f);
    // With each hold lifted the same plain call snaps from 0.5 to 0, which shows that the holds,
    // and not the small drop, kept the height above.
    a->NeedUpdateY = true;
    a->UpdateY(false);
    EXPECT_EQ(a->Pos().y, 0);
}

TEST_F(Ground, NoSnapUnderAMovingPlatformUnlessForced) {
    Floor(20, 20, 0);
    // The lift hangs at height 2 and the actor stands below it at 0.5. The drop to the floor is
    // small enough to be a snap, so the lift is what keeps the plain call from making it.
    const ovtest::TestCarrier lift = ovtest::MakeCarrier("lift", {2, 2, 2}, 1, 4, 4, true);
    OVActor* a = Add(4, EActorType::NPC);
    a->SetPos({3, 0.5f, 3});
    a->UpdateY(false);
    EXPECT_EQ(a->Pos().y, 0.5f);
    a->UpdateY(true);
    EXPECT_EQ(a->Pos().y, 0);
    // The carrier lists are static. Cleared here, they do not offer this lift to a later test with
    // an actor in the same place.
    OVVoxelCarrier::ClearLists();
}

// ---- the map-cell check -------------------------------------------------------------------

TEST_F(Ground, TheCellCheckCountsWholeNumbersAndOnlyMaskOneIsSafe) {
    auto floor = Floor(20, 20, 0);
    floor->SetCell(4, 4, 0, 65);  // x 2.0-2.5: walkable and water
    Reinstall(floor);
    OVActor* a = Add(5, EActorType::NPC);
    // With cells of 0.5 this is cell (3, 0), plain ground with mask 1, so the position is recorded
    // as safe.
    a->SetPos({1.9f, 0, 0.2f});
    a->CheckVoxelPos();
    EXPECT_EQ(a->LastSafeVoxelPos(), (Vector3{1.9f, 0, 0.2f}));
    a->SetPos({2.0f, 0, 2.2f});  // 1.9 -> 2.0 is a new cell; mask 65 is not safe
    a->CheckVoxelPos();
    // The last position and the last safe position are kept apart: entering cell (4, 4) moves the
    // first and leaves the second at the plain cell before it.
    EXPECT_EQ(a->LastVoxelPos(), (Vector3{2.0f, 0, 2.2f}));
    EXPECT_EQ(a->LastSafeVoxelPos(), (Vector3{1.9f, 0, 0.2f}));
    // The same cell passes here and fails above: IsPosSafe accepts 65 because bit 1 is set (65 =
    // 64 + 1), while the recorded safe position asks for a mask of exactly 1.
    EXPECT_TRUE(a->IsPosSafe({2.2f, 0, 2.2f})) << "standing needs only the walkable bit";
    // On a carrier the check does not run.
    const ovtest::TestCarrier boat = ovtest::MakeCarrier("boat", {9, 0, 9}, 1, 1, 1, false);
    a->SetOnNewCarrier(boat.carrier);
    // Another cell, and plain ground, so a check that ran would record it. The unchanged last
    // position shows that being on the carrier stopped it.
    a->SetPos({5.2f, 0, 5.2f});
    a->CheckVoxelPos();
    EXPECT_EQ(a->LastVoxelPos(), (Vector3{2.0f, 0, 2.2f}));
}

// ---- requests -----------------------------------------------------------------------------

TEST_F(Ground, VerifyPosJumpsOnlyFromOneUnitAway) {
    OVActor* a = Add(6, EActorType::NPC);
    // Height 3 with no floor installed. If height counted in the distance, the first request would
    // already be more than 3 units away and would move the actor.
    a->SetPos({0, 3, 0});
    a->VerifyPos(0.99f, 0);
    EXPECT_EQ(a->Pos(), (Vector3{0, 3, 0}));
    EXPECT_EQ(Queued(a, OVEventBase::Move), 1);
    // Exactly 1 is far enough: the actor is put on the target at once, and its height goes from 3
    // to 0 with it. Both calls queue a move, whether or not the actor jumped.
    a->VerifyPos(1.0f, 0);
    EXPECT_EQ(a->Pos(), (Vector3{1, 0, 0}));
    EXPECT_EQ(Queued(a, OVEventBase::Move), 2);
    // The newest event is at the back; the one before it still aims at 0.99 from the first
    // request.
    auto* last = static_cast<OVEventMove*>(a->ActorEvents()->Events().back());
    EXPECT_EQ(last->MoveType, EMoveType::Normal);
    EXPECT_EQ(last->TargetPos, (Vector3{1, 0, 0}));
}

TEST_F(Ground, JumpRequestsRollAndRespectTheWorkingStates) {
    struct Case {
        const char* what;
        int request;  // 0 Jump, 1 NetJump(0), 2 NetJump(1), 3 NetJump(2)
        S::EStateType working;
        bool queued;
        bool net;
        int roll;
        float speed;
    };
    // Idle stands for no hindrance. A special move refuses both Jump and NetJump(2), while a
    // running jump refuses Jump but lets NetJump(2) through. The last three values of a refused
    // row are not read.
    const Case cases[] = {
        {"Jump", 0, S::EStateType_Idle, true, false, 30, 6},
        {"Jump while jumping", 0, S::EStateType_Jump, false, false, 0, 0},
        {"Jump in a special move", 0, S::EStateType_SpecialMove, false, false, 0, 0},
        {"NetJump(0) is a fall", 1, S::EStateType_Idle, true, false, 0, 0.2f},
        {"NetJump(1)", 2, S::EStateType_Idle, true, true, 0, 6},
        {"NetJump(2) always rolls", 3, S::EStateType_Idle, true, true, 100, 6},
        {"NetJump(2) while jumping", 3, S::EStateType_Jump, true, true, 100, 6},
        {"NetJump(2) in a special move", 3, S::EStateType_SpecialMove, false, false, 0, 0},
    };
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        OVActor* a = Add(id++, EActorType::NPC);
        // Marks the row's state as working by hand, so the request meets it without a frame being
        // run.
        a->ActorStates()->GetState(c.working)->SetFinished(false);
        switch (c.request) {
            case 0:
                a->Jump();
                break;
            case 1:
                a->NetJump(0);
                break;
            case 2:
                a->NetJump(1);
                break;
            default:
                a->NetJump(2);
                break;
        }
        OVEventJump* j = QueuedJump(a);
        // ASSERT leaves the test when a jump is missing or unexpected, so past this line a null
        // pointer can only mean a rightly refused row, which the next line skips.
        ASSERT_EQ(j != nullptr, c.queued) << c.what;
        if (!j) continue;
        EXPECT_EQ(j->NetJump, c.net) << c.what;
        EXPECT_EQ(j->RandomRoll, c.roll) << c.what;
        EXPECT_FLOAT_EQ(j->StartSpeed, c.speed) << c.what;
        EXPECT_TRUE(j->DirMode) << c.what;
        EXPECT_EQ(j->Dir, Vector3{}) << c.what << ": standing, so in place";
    }
    // A fall is not queued twice; a jump while moving goes in the moving direction.
    OVActor* a = Add(40, EActorType::NPC);
    a->NetJump(0);
    // No frame runs between the two calls, so the first fall is still queued when the second is
    // asked for, and it is found there.
    a->NetJump(0);
    EXPECT_EQ(Queued(a, OVEventBase::Jump), 1);
    OVActor* b = Add(41, EActorType::NPC);
    b->SetDir({1, 0, 0});
    // The jump follows in the same frame. A move that has only been requested already gives the
    // jump its direction; no ground has to be covered first.
    b->MoveTo({5, 0, 0}, EMoveType::Normal);
    b->Jump();
    ASSERT_NE(QueuedJump(b), nullptr);
    EXPECT_EQ(QueuedJump(b)->Dir, (Vector3{1, 0, 0}));
}

// ---- ladders ------------------------------------------------------------------------------

class Ladder : public GroundFixture {
protected:
    void SetUp() override {
        GroundFixture::SetUp();
        // 40 x 40 cells of 0.5 make a map of 20 x 20 units at height 0, walkable throughout with
        // mask 1.
        auto floor = std::make_shared<ovtest::FakeFloor>(40, 40, 0, 1);
        for (int x = 0; x < 40; ++x)
            for (int z = 8; z < 16; ++z) floor->SetCell(x, z, 0, 1 | 4);  // z 4-8: the ladder bit
        Reinstall(floor);
        // The ladder runs from its foot at (5, 0, 4) to its top landing at (5, 3, 8) (+z).
        root = engine::GameObject::Create("ladder");
        foot = engine::GameObject::Create("foot");
        top = engine::GameObject::Create("top");
        // The root is never moved from the origin, so the positions given to the two ends read the
        // same in its space and in the world.
        foot->GetTransform()->SetParent(root->GetTransform());
        top->GetTransform()->SetParent(root->GetTransform());
        foot->GetTransform()->SetPosition({5, 0, 4});
        top->GetTransform()->SetPosition({5, 3, 8});
        link = root->AddComponent<engine::OffMeshLink>();
        // Start is the foot and end is the top, so on the plane the link runs (0, 0, 4). This
        // order decides which walking direction counts as up.
        link->SetStartTransform(foot->GetTransform());
        link->SetEndTransform(top->GetTransform());
        ladder = MakeObject(7, 0);
        // The climb check reaches the link through this object: the events in the tests below
        // carry the link added to root. Without it there is no ladder to measure against.
        ladder->gameObject = root;
        ladder->m_curVoxelState = OVVoxelBase::VoxelState::ENTERED;
        // The object's area, x 0-10 and z 4-8, covers the same z range as the ladder bits. A climb
        // needs both, the bit in the cell and an object there.
        objects->Add(7, ladder, 0, 4, 10, 8);
    }
    // A walking actor at pos facing dir, with its climb check run.
    OVActor* Walker(std::uint32_t id, const Vector3& pos, const Vector3& dir) {
        OVActor* a = Add(id, EActorType::NPC);
        a->SetPos(pos);
        a->SetDir(dir.normalized());
        // An actor that stands still does not climb, so the Move state is marked as working.
        // UpdateClimb comes last because it reads the position, direction and state set before it.
        a->ActorStates()->GetState(S::EStateType_Move)->SetFinished(false);
        a->UpdateClimb();
        return a;
    }
    // Kept as members so that a test can change one part of a working ladder, such as the top's
    // position or the entered state, and leave the rest alone.
    engine::GameObject* root = nullptr;
    engine::GameObject* foot = nullptr;
    engine::GameObject* top = nullptr;
    engine::OffMeshLink* link = nullptr;
    std::shared_ptr<OVVoxelObject> ladder;
};

TEST_F(Ladder, TheClimbBandsAndTheFarEndTest) {
    struct Case {
        const char* what;
        Vector3 pos;
        Vector3 dir;
        bool climbs;
        Vector3 climbDir;
    };
    // s60 and c60 are taken at 59 degrees, just inside the 60 degree limit, and s61 and c61 at 61,
    // just outside it. Negating c61 turns 61 into 119 degrees, which is 61 away from straight down
    // and so just outside the limit on that side.
    const float s60 = std::sin(59.0f * 3.14159265f / 180), c60 = std::cos(59.0f * 3.14159265f / 180);
    const float s61 = std::sin(61.0f * 3.14159265f / 180), c61 = std::cos(61.0f * 3.14159265f / 180);
    // The last two rows point along the ladder but have no ladder left ahead of them. Going down
    // from exactly z 4.0, the foot's own position, already counts as past it.
    const Case cases[] = {
        {"straight up", {5, 0, 5}, {0, 0, 1}, true, {0, 0, 1}},
        {"59 degrees: up", {5, 0, 5}, {s60, 0, c60}, true, {0, 0, 1}},
        {"61 degrees: the band", {5, 0, 5}, {s61, 0, c61}, false, {}},
        {"across: the band", {5, 0, 5}, {1, 0, 0}, false, {}},
        {"119 degrees: the band", {5, 0, 5}, {s61, 0, -c61}, false, {}},
        {"straight down", {5, 0, 7}, {0, 0, -1}, true, {0, 0, -1}},
        {"up, but past the top", {5, 0, 8.2f}, {0, 0, 1}, false, {}},
        {"down, but past the foot", {5, 0, 4.0f}, {0, 0, -1}, false, {}},
    };
    std::uint32_t id = 50;
    for (const Case& c : cases) {
        OVActor* a = Walker(id++, c.pos, c.dir);
        // One event or none, checked with ASSERT because the lines below read the back of the
        // queue as a climb.
        ASSERT_EQ(Queued(a, OVEventBase::Climb), c.climbs ? 1 : 0) << c.what;
        if (!c.climbs) continue;
        auto* e = static_cast<OVEventClimb*>(a->ActorEvents()->Events().back());
        // The climb follows the link and not the walker: the actor that came in at 59 degrees also
        // gets (0, 0, 1), and is itself turned to that direction.
        EXPECT_NEAR(e->Dir.x, c.climbDir.x, 1e-5f) << c.what;
        EXPECT_NEAR(e->Dir.z, c.climbDir.z, 1e-5f) << c.what;
        EXPECT_EQ(e->offMeshLink.Get(), link) << c.what;
        EXPECT_NEAR(a->Dir().z, c.climbDir.z, 1e-5f) << c.what;
    }
}

TEST_F(Ladder, NoClimbOffALadderNotEnteredOrWithoutAMove) {
    OVActor* a = Walker(60, {5, 0, 5}, {0, 0, 1});
    EXPECT_EQ(Queued(a, OVEventBase::Climb), 1);
    // Only the state differs from the actor above, which climbed from the same place in the same
    // direction.
    ladder->m_curVoxelState = OVVoxelBase::VoxelState::LEFT;
    OVActor* b = Walker(61, {5, 0, 5}, {0, 0, 1});
    EXPECT_EQ(Queued(b, OVEventBase::Climb), 0) << "a ladder not entered";
    ladder->m_curVoxelState = OVVoxelBase::VoxelState::ENTERED;
    // Built without Walker, because Walker marks the Move state as working and this actor has to
    // be standing.
    OVActor* c = Add(62, EActorType::NPC);
    c->SetPos({5, 0, 5});
    c->SetDir({0, 0, 1});
    c->UpdateClimb();
    EXPECT_EQ(Queued(c, OVEventBase::Climb), 0) << "standing still";
    OVActor* d = Walker(63, {5, 0, 2}, {0, 0, 1});
    EXPECT_EQ(Queued(d, OVEventBase::Climb), 0) << "no ladder bit at z 2";
    // A queued move and jump give way to the climb.
    OVActor* e = Add(64, EActorType::NPC);
    e->SetPos({5, 0, 5});
    e->SetDir({0, 0, 1});
    e->ActorStates()->GetState(S::EStateType_Move)->SetFinished(false);
    e->MoveTo({5, 0, 9}, EMoveType::Normal);
    e->NetJump(1);
    // Called after both requests, so that the check finds a move and a jump to remove. Left in the
    // queue, they would compete with the climb.
    e->UpdateClimb();
    EXPECT_EQ(Queued(e, OVEventBase::Move), 0);
    EXPECT_EQ(Queued(e, OVEventBase::Jump), 0);
    EXPECT_EQ(Queued(e, OVEventBase::Climb), 1);
}

TEST_F(Ladder, AZeroLengthLinkClimbsNothing) {
    // Both ends are now at x 5, z 4, so the link has no length on the plane and gives no direction
    // to compare the walk with. The walker itself is one that climbs the normal ladder.
    top->GetTransform()->SetPosition({5, 3, 4});  // straight above the foot
    OVActor* a = Walker(70, {5, 0, 5}, {0, 0, 1});
    EXPECT_EQ(Queued(a, OVEventBase::Climb), 0);
}

// ---- water --------------------------------------------------------------------------------

TEST_F(Ground, WaterWalkThenStandThenGone) {
    auto floor = Floor(20, 20, 0);
    for (int x = 0; x < 10; ++x) floor->SetCell(x, 0, 0, 65);  // x 0-5, z 0-0.5: water
    Reinstall(floor);
    std::vector<std::pair<std::int32_t, float>> plays;
    std::int32_t next = 100;
    // The hook stands in for playing an effect and hands out the instance ids 100, 101 and so on.
    // It captures locals by reference, so it has to be removed before the test returns.
    OVEffectManager::Instance().SetPlayHookForTests([&](std::int32_t id, std::uint32_t) {
        plays.emplace_back(id, engine::Time::time());
        return next++;
    });
    OVActor* a = Add(80, EActorType::Main);
    a->SetPos({1, 0, 0.2f});
    // One reference switches the actor between walking (not finished) and standing (finished),
    // which decides the water effect that is wanted.
    auto& move = *a->ActorStates()->GetState(S::EStateType_Move);
    move.SetFinished(false);
    Tick(0.1f);
    a->UpdateWater();
    EXPECT_TRUE(a->IsOnWater);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].first, 10143) << "walking in water";
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), 100);
    EXPECT_EQ(a->StandWaterEffectInstanceID(), -1);
    move.SetFinished(true);
    Tick(0.1f);
    a->UpdateWater();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].first, 10142) << "standing in water";
    EXPECT_EQ(a->StandWaterEffectInstanceID(), 101);
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), 100) << "faded, kept 0.5 s after it was last wanted";
    // Walking again within the linger re-enables the same instance.
    move.SetFinished(false);
    Tick(0.1f);
    a->UpdateWater();
    // Still two plays: the walk effect was last wanted two frames ago, 0.2 s, so its instance is
    // still held and no new one is started.
    EXPECT_EQ(plays.size(), 2u);
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), 100);
    // Out of the water: both fade at once and go 0.5 s after last wanted.
    a->SetPos({8, 0, 5});
    Tick(0.1f);
    a->UpdateWater();
    EXPECT_FALSE(a->IsOnWater);
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), 100);
    // Walking was last wanted one frame before the actor left the water. The leaving frame and
    // these four make 0.5 s, at which the instance is still held; the frame after the loop, at 0.6
    // s, drops it.
    for (int i = 0; i < 4; ++i) {
        Tick(0.1f);
        a->UpdateWater();
    }
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), 100) << "0.5 s have not yet passed";
    Tick(0.1f);
    a->UpdateWater();
    EXPECT_EQ(a->WalkWaterEffectInstanceID(), -1);
    EXPECT_EQ(a->StandWaterEffectInstanceID(), -1);
    // An empty hook removes the one above, whose captured locals end with this test.
    OVEffectManager::Instance().SetPlayHookForTests({});
}

TEST_F(Ground, ARefusedWaterEffectIsNoInstanceAndOnlyTheLocalPlayerWades) {
    auto floor = Floor(20, 20, 0, 65);
    // The whole map is water here, so neither actor needs to be placed and only the actor type
    // separates them.
    Reinstall(floor);
    int plays = 0;
    OVEffectManager::Instance().SetPlayHookForTests([&](std::int32_t, std::uint32_t) {
        ++plays;
        // An id of -1 means the effect was refused. It is also the value of a field without an
        // instance, so the actor must not take it for something to keep or fade.
        return -1;
    });
    OVActor* npc = Add(81, EActorType::NPC);
    npc->UpdateWater();
    EXPECT_FALSE(npc->IsOnWater);
    EXPECT_EQ(plays, 0);
    OVActor* a = Add(82, EActorType::Main);
    a->UpdateWater();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(a->StandWaterEffectInstanceID(), -1);
    // Ten frames make 1 s, well past the 0.5 s linger, so the time-out is also passed with no
    // instance behind it.
    for (int i = 0; i < 10; ++i) {
        Tick(0.1f);
        a->UpdateWater();
    }
    EXPECT_EQ(a->StandWaterEffectInstanceID(), -1);
    OVEffectManager::Instance().SetPlayHookForTests({});
}

// ---- channels and falls -------------------------------------------------------------------

TEST_F(Ground, AClosedChannelIsReportedAndUnknownIdsAreOpen) {
    auto floor = Floor(20, 20, 0);
    // Cell (6, 2) covers x 3.0-3.5 and z 1.0-1.5, the same square as the objects added below. Mask
    // 1 | 8 is walkable plus the channel bit.
    floor->SetCell(6, 2, 0, 1 | 8);
    Reinstall(floor);
    floor->floor->m_channelStates[5] = false;
    floor->floor->m_channelStates[6] = true;
    // 5 is the channel id looked up in the floor's states, where it is closed; 42 is the number
    // that shows up in the script call.
    objects->Add(3, MakeObject(5, 42), 3, 1, 3.5f, 1.5f);
    OVActor* a = Add(90, EActorType::NPC);
    a->SetPos({3.2f, 0, 1.2f});
    a->CheckChannel();
    EXPECT_EQ(Calls(), "channel 90 42");
    objects->Clear();
    objects->Add(3, MakeObject(6, 43), 3, 1, 3.5f, 1.5f);  // open
    objects->Add(3, MakeObject(9, 44), 0, 0, 1, 1);        // unknown to the floor
    a->CheckChannel();
    a->SetPos({0.5f, 0, 0.5f});
    a->CheckChannel();
    // Calls() keeps the whole log, so an unchanged string means that neither check added a call.
    EXPECT_EQ(Calls(), "channel 90 42");
    // The registry's pass re-checks every actor where it stands.
    objects->Clear();
    objects->Add(3, MakeObject(5, 42), 3, 1, 3.5f, 1.5f);
    OVActor* b = Add(92, EActorType::Monster);
    b->SetPos({3.3f, 0, 1.3f});
    OVActorManager::Instance().CheckChannel();
    const std::string calls = Calls();
    EXPECT_NE(calls.find("channel 92 42"), std::string::npos) << calls;
    // The first report is 13 characters long, so searching from 14 skips it and its comma. A hit
    // after that would be a second report for actor 90, which now stands at (0.5, 0.5).
    EXPECT_EQ(calls.find("channel 90 42", 14), std::string::npos) << "90 stands elsewhere now: " << calls;
}

TEST_F(Ground, AFallOutNeedsADangerCellAndAKnownSafePosition) {
    auto floor = Floor(20, 20, 0);
    // Cell (2, 2) covers x and z 1.0-1.5, where the actor is put. Its mask of 16 is the danger bit
    // alone.
    floor->SetCell(2, 2, 0, 16);
    Reinstall(floor);
    OVActor* a = Add(91, EActorType::NPC);
    a->SetPos({1.2f, 0, 1.2f});
    a->checkDangerousMask();
    EXPECT_EQ(Calls(), "") << "no safe position known yet";
    // Set by hand, since the actor has not walked over plain ground. With a safe position known,
    // the same call in the same cell now reports the fall.
    a->SetSafeVoxelPos({0.2f, 0, 0.2f});
    a->checkDangerousMask();
    EXPECT_EQ(Calls(), "fallout 91");
    const ovtest::TestCarrier boat = ovtest::MakeCarrier("boat", {9, 0, 9}, 1, 1, 1, false);
    // The actor still stands in the danger cell with a safe position known, so only boarding can
    // explain that no second call is logged.
    a->SetOnNewCarrier(boat.carrier);
    a->checkDangerousMask();
    EXPECT_EQ(Calls(), "fallout 91") << "on a carrier";
}

// ---- carriers -----------------------------------------------------------------------------

TEST_F(Ground, PlayersBoardAndLeaveCarriersOthersDoNot) {
    Floor(20, 20, 0);
    const ovtest::TestCarrier ferry = ovtest::MakeCarrier("ferry", {2, 0, 2}, 1, 4, 4, true);  // 2 x 2 units
    OVVoxelCarrier* carrier = ferry.carrier;
    // Its deck is at the floor's height.
    OVVoxelManager::Instance().SetRaySeam(std::make_shared<ovtest::FlatRays>(0.0f));
    OVActor* p = Add(100, EActorType::Player);
    OVActor* n = Add(101, EActorType::NPC);
    // Both stand on the same spot, so the actor type alone decides who boards.
    for (OVActor* a : {p, n}) a->SetPos({3, 0, 3});
    p->UpdateCarrier();
    n->UpdateCarrier();
    EXPECT_TRUE(p->IsOnCarrier);
    EXPECT_EQ(p->CurCarrier(), carrier);
    EXPECT_FALSE(n->IsOnCarrier);
    p->SetPos({5, 0, 5});
    p->UpdateCarrier();
    EXPECT_FALSE(p->IsOnCarrier);
    EXPECT_EQ(p->CurCarrier(), nullptr);
    // The ray seam and the carrier lists are shared beyond this test, so both are put back here;
    // otherwise later tests would get flat rays and find this ferry.
    OVVoxelManager::Instance().SetRaySeam(std::make_shared<OVVoxelManager::PhysicsRays>());
    OVVoxelCarrier::ClearLists();
}

// ---- placement ----------------------------------------------------------------------------

TEST_F(Ground, TheShakeAddsOnEveryCallAndAPassengerMovesNothing) {
    OVActor* a = Add(110, EActorType::NPC);
    a->ActorObject = engine::GameObject::Create("model");
    a->SetPos({1, 0, 1});
    a->UpdatePosAndFace(false);
    EXPECT_EQ(a->ActorObject->GetTransform()->position(), (Vector3{1, 0, 1}));
    a->ShakeOffset = {0.1f, 0, 0};
    // The first call placed the model, so these two have no new position to write and just add the
    // shake to where the model is: 1 + 0.1 + 0.1 = 1.2.
    a->UpdatePosAndFace(false);
    a->UpdatePosAndFace(false);
    EXPECT_NEAR(a->ActorObject->GetTransform()->position().x, 1.2f, 1e-5f) << "not dirty, still shaken";
    a->ShakeOffset = {};
    // Setting the same position again makes it dirty, so the next call writes it afresh and drops
    // the 0.2 that the shakes had added.
    a->SetPos({1, 0, 1});
    a->UpdatePosAndFace(false);
    EXPECT_EQ(a->ActorObject->GetTransform()->position(), (Vector3{1, 0, 1}));

    OVActor* b = Add(111, EActorType::NPC);
    b->ActorObject = engine::GameObject::Create("rider");
    b->ActorMountObject = engine::GameObject::Create("saddle");
    b->ActorMountObject->GetTransform()->SetPosition({7, 7, 7});
    // Makes this actor a passenger of actor 110. A new position and a shake are both waiting, so
    // the saddle staying at (7, 7, 7) shows that neither is applied.
    b->MountDriverId = 110;
    b->ShakeOffset = {1, 0, 0};
    b->SetPos({3, 0, 3});
    b->UpdatePosAndFace(true);
    EXPECT_EQ(b->ActorMountObject->GetTransform()->position(), (Vector3{7, 7, 7}));
    // The mount link and the object handles are released while both actors still exist, so nothing
    // made in this test is left attached to them.
    b->MountDriverId = 0;
    b->ActorMountObject.Reset();
    b->ActorObject.Reset();
    a->ActorObject.Reset();
}

}  // namespace
