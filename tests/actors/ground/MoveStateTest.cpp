// The Move state: straight moves frame by frame and the end call the frame after arrival,
// refused starts, running on the spot, fast moves, the skill approach and its cast, the skill
// record check, the guarded kinds on the floor map, and the three script rows that queue moves.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "behaviour/OVStateMove.h"
#include "core/OVLogManager.h"
#include "tests/actors/ground/GroundFixture.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::Vector3;
using S = OVStateBase;
using ovtest::GroundFixture;
using ovtest::ScriptTree;

class MoveState : public GroundFixture {
protected:
    // Dereferences the looked-up state unchecked, so it is only for actors that have a Move state.
    OVStateMove& Move(OVActor* a) { return *a->ActorStates()->Get<OVStateMove>(S::EStateType_Move); }
    // Frames of dt until the move ends (at most n); the number run.
    int RunMove(OVActor* a, float dt, int n) {
        // The first frame runs before IsMoving is asked, because a move pushed as an event has not
        // started yet and a plain while loop would stop at 0. The limit n keeps a move that does
        // not end from hanging the test.
        int frames = 0;
        do {
            Step(dt, a);
            ++frames;
        } while (a->IsMoving() && frames < n);
        return frames;
    }
};

TEST_F(MoveState, SpeedTwoOverOneUnitAtThirtyFramesEndsTheFrameAfterArrival) {
    OVActor* a = Add(3, EActorType::NPC);
    a->MoveSpeed = 2;
    a->MoveTo({1, 0, 0}, EMoveType::Normal);
    const float dt = 1.0f / 30;
    // 2 units/s at 1/30 s is about 0.067 a frame, so 1 unit takes 15 frames, or one more if
    // rounding leaves a remainder. That is why the frame is worked out below and only checked to
    // be at least 15.
    const float step = 2 * dt;
    // The frame the state puts the actor on the target: the first whose remaining distance is
    // not above the step, with the state's own float arithmetic.
    int expectedArrival = 0;
    for (float x = 0;;) {
        ++expectedArrival;
        const float d = 1 - x;
        if (d <= step) break;
        x = x + (1 - x) * step / d;
    }
    const int start = s_frame;
    int arrivedAt = -1;
    float last = 0;
    // The arrival frame still counts as moving, so the loop runs one frame further and takes in
    // the end call. The test on f lets the first frame run whatever IsMoving says.
    for (int f = 1; f <= 40 && (a->IsMoving() || f == 1); ++f) {
        Step(dt, a);
        const float x = a->Pos().x;
        if (arrivedAt < 0 && x == 1.0f) arrivedAt = s_frame;
        // Only frames before arrival are measured, since the last one covers whatever distance
        // remains and may be shorter than a step.
        if (arrivedAt < 0) {
            EXPECT_NEAR(x - last, step, 1e-5f) << "frame " << f;
            last = x;
        }
    }
    ASSERT_GT(arrivedAt, 0);
    EXPECT_GE(expectedArrival, 15);
    EXPECT_EQ(arrivedAt - start, expectedArrival);
    // The call logs the actor type, the id and the frame: 3 3 is an NPC with id 3, while the
    // player tests below log 1 first. Comparing the whole log also rules out a second end call.
    EXPECT_EQ(Calls(), "end 3 3 @" + std::to_string(arrivedAt + 1)) << "one end call, the frame after arrival";
    EXPECT_EQ(a->Dir(), (Vector3{1, 0, 0})) << "turned toward the target";
    EXPECT_EQ(Move(a).MoveType(), EMoveType::None);
}

TEST_F(MoveState, APointAHalfHundredthAwayIsReachedInTheFirstUpdate) {
    OVActor* a = Add(4, EActorType::NPC);
    a->MoveTo({0.005f, 0, 0}, EMoveType::Normal);
    Step(0.1f, a);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->Pos(), (Vector3{0.005f, 0, 0}));
    // The second frame must add nothing. The one end call carries the frame before it, so here
    // arrival and end fall in the same update.
    Step(0.1f, a);
    EXPECT_EQ(Calls(), "end 3 4 @" + std::to_string(s_frame - 1));
}

TEST_F(MoveState, ARefusedStartHasNoEndAndKeepsItsMoveType) {
    OVActor* a = Add(5, EActorType::NPC);
    // The start is refused after the move type has been stored, so Walk remains although no move
    // ran and no end followed.
    a->Movable = false;
    a->MoveTo({3, 0, 0}, EMoveType::Walk);
    Step(0.1f, a);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(Move(a).EndRuns(), 0);
    EXPECT_EQ(Move(a).MoveType(), EMoveType::Walk);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(a->Pos(), (Vector3{}));
}

TEST_F(MoveState, RunningOnTheSpotNeverEndsForTheLocalPlayer) {
    OVActor* main = Add(6, EActorType::Main);
    main->MoveTo({0, 0, 0}, EMoveType::OnlyAnimation);
    // The first target is the actor's own position, which would count as reached for another
    // actor. The second lies along +x, so the actor turns that way without leaving the origin.
    main->MoveTo({3, 0, 0}, EMoveType::OnlyAnimation);
    for (int i = 0; i < 10; ++i) Step(0.1f, main);
    EXPECT_TRUE(main->IsMoving());
    EXPECT_EQ(main->Pos(), (Vector3{}));
    EXPECT_EQ(main->Dir(), (Vector3{1, 0, 0}));
    OVActor* npc = Add(7, EActorType::NPC);
    npc->MoveTo({3, 0, 0}, EMoveType::OnlyAnimation);
    for (int i = 0; i < 5; ++i) Step(0.1f, npc);
    EXPECT_TRUE(npc->IsMoving()) << "far away: on the spot";
    EXPECT_EQ(npc->Pos(), (Vector3{}));
    npc->MoveTo({0.005f, 0, 0}, EMoveType::OnlyAnimation);
    Step(0.1f, npc);
    EXPECT_FALSE(npc->IsMoving()) << "another actor within 0.01 arrives";
}

TEST_F(MoveState, AFastMoveRunsAtItsSpeedAndEndsSilently) {
    OVActor* a = Add(8, EActorType::NPC);
    a->Movable = false;  // a fast move does not ask
    // Filled by hand because the speed travels in the event: 10 units/s for 0.1 s gives the 1 unit
    // checked below, whatever the actor's own MoveSpeed is.
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::FastMove;
    e->TargetPos = {2, 0, 0};
    e->Speed = 10;
    a->PushEvent(e);
    Step(0.1f, a);
    EXPECT_NEAR(a->Pos().x, 1.0f, 1e-5f);
    EXPECT_EQ(a->Dir(), (Vector3{0, 0, 1})) << "a fast move does not turn the actor";
    RunMove(a, 0.1f, 10);
    EXPECT_EQ(a->Pos(), (Vector3{2, 0, 0}));
    // Arrival is reached but not reported to the scripts, unlike a Normal move.
    EXPECT_EQ(Calls(), "");
}

TEST_F(MoveState, TheSkillApproachEndsInsideTheRangeAndCasts) {
    OVActor* target = Add(20, EActorType::Monster);
    target->SetPos({5, 0, 0});
    OVActor* a = Add(9, EActorType::Player);
    a->MoveSpeed = 2;  // a quarter a frame at 1/8 s: exact positions
    OVSkillCsvData csv;
    csv.SkillID = 77;
    // The approach ends below the range less 0.3, that is 2.7. After nine frames of 0.25 the
    // distance is 2.75, after ten it is 2.5, and the eleventh frame sees this and ends the move.
    csv.ClientRange = 3;
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::CastSkill;
    e->TargetPos = {5, 0, 0};
    e->SkillTargetID = 20;
    e->SetSkillID(77);
    e->SetSkillCsvData(csv);
    a->PushEvent(e);
    const int frames = RunMove(a, 0.125f, 100);
    // 2.75 away is not below 3 - 0.3: one more step; 2.5 away ends the move.
    EXPECT_EQ(a->Pos().x, 2.5f);
    EXPECT_EQ(frames, 11);
    // The order matters: the end of the move is reported first, then the cast, both in the last
    // frame. The skill id is back at 0 afterwards.
    EXPECT_EQ(Calls(), "end 1 9 @" + std::to_string(s_frame) + ",cast 9 77 0 20");
    EXPECT_EQ(Move(a).SkillID(), 0);
}

TEST_F(MoveState, ASkillApproachWhoseTargetIsGoneEndsAtOnceWithoutACast) {
    OVActor* a = Add(10, EActorType::Player);
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::CastSkill;
    e->TargetPos = {5, 0, 0};
    // No actor has this id. The target position is 5 units away, so the missing actor and not the
    // distance ends the move in its first frame.
    e->SkillTargetID = 99;
    a->PushEvent(e);
    Step(0.1f, a);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->Pos(), (Vector3{}));
    EXPECT_EQ(Calls(), "end 1 10 @" + std::to_string(s_frame)) << "no actor to cast on";
}

TEST_F(MoveState, SkillParamsAreCheckedAgainstTheRecord) {
    OVActor* a = Add(11, EActorType::NPC);
    OVStateMove& m = Move(a);
    OVSkillCsvData csv;
    csv.SkillID = 5;
    csv.ClientRange = 4;
    csv.MeMoveType = 1;
    csv.ImmediateCastAction = "dash";
    csv.ActionSpeed = 0;
    csv.EffectSpeed = 2;
    m.SetMoveType(EMoveType::Normal);
    // The skill id is taken for a Normal move too, but the record is neither read nor compared:
    // the single log line counted further down comes from the FastMove call.
    m.SetSkillParams(6, csv);
    EXPECT_EQ(m.SkillID(), 6);
    EXPECT_EQ(m.MeMoveType(), EMeMoveType::None) << "a Normal move takes no columns";
    m.SetMoveType(EMoveType::FastMove);
    // Asked for skill 6 with the record of skill 5: the mismatch is logged, and the columns are
    // still taken from the record given.
    m.SetSkillParams(6, csv);
    EXPECT_EQ(tree.LogLinesWith("StateMove::SetSkillParams error : 6, 5").size(), 1u);
    EXPECT_FLOAT_EQ(m.SkillRange(), 4);
    EXPECT_EQ(m.MeMoveType(), EMeMoveType::Assault);
    EXPECT_EQ(m.CastSkillAction(), "dash");
    EXPECT_FLOAT_EQ(m.ActionSpeed(), 1) << "0 becomes 1";
    EXPECT_FLOAT_EQ(m.EffectSpeed(), 2);
    // For the target of a skill the other column counts: TargetMoveType 2 becomes the pull, and
    // the mover's own type and action from the call before are reset. The ids now agree, so the
    // log stays at one line.
    m.IsTarget = true;
    csv.SkillID = 6;
    csv.TargetMoveType = 2;
    m.SetSkillParams(6, csv);
    EXPECT_EQ(m.TargetMoveType(), ETargetMoveType::ETargetMoveType_PullOther);
    EXPECT_EQ(m.MeMoveType(), EMeMoveType::None);
    EXPECT_EQ(m.CastSkillAction(), "");
    EXPECT_EQ(tree.LogLinesWith("StateMove::SetSkillParams error").size(), 1u);
}

TEST_F(MoveState, TheGuardedKindsStopAtUnwalkableCellsAndHighSteps) {
    auto floor = Floor(40, 40, 0);
    for (int z = 0; z < 40; ++z) floor->SetCell(6, z, 0, 0);   // x 3.0-3.5: not walkable
    // The routes do not mix the two obstacles: the first pair walks along z 1 and meets only the
    // unwalkable column, the second along x 8 and meets only the step.
    for (int x = 0; x < 40; ++x) floor->SetCell(x, 10, 2, 1);  // z 5.0-5.5: a step of 2
    Reinstall(floor);
    struct Case {
        const char* what;
        EActorType type;
        Vector3 from, to;
        bool stops;  // ends before the target
    };
    const Case cases[] = {
        {"the local player stops at the unwalkable cell", EActorType::Main, {1, 0, 1}, {5, 0, 1}, true},
        {"an NPC walks through", EActorType::NPC, {1, 0, 1}, {5, 0, 1}, false},
        {"the local player halts before a step of 2", EActorType::Main, {8, 0, 4}, {8, 0, 7}, true},
        {"a player walks up it", EActorType::Player, {8, 0, 4}, {8, 0, 7}, false},
    };
    std::uint32_t id = 30;
    for (const Case& c : cases) {
        OVActor* a = Add(id++, c.type);
        a->NeedUpdateY = false;  // heights stay, so only the state decides
        a->SetPos(c.from);
        a->MoveSpeed = 2;
        a->MoveTo(c.to, EMoveType::Normal);
        // 60 frames at 0.2 a frame allow 12 units for routes of 4 and 3, so running out of frames
        // cannot pass for a stop.
        RunMove(a, 0.1f, 60);
        EXPECT_FALSE(a->IsMoving()) << c.what;
        // Height is left out because the actors do not follow the ground here, so x and z alone
        // tell whether the target was reached.
        const bool reached = a->Pos().x == c.to.x && a->Pos().z == c.to.z;
        EXPECT_EQ(!reached, c.stops) << c.what << " at " << a->Pos().x << ", " << a->Pos().z;
    }
}

TEST_F(MoveState, WhoCanMove) {
    struct Case {
        const char* what;
        float speed;
        bool movable;
        std::uint32_t huggedBy;
        bool specialMove;
        bool can;
    };
    // The first row can move, and each other row changes one value of it, so a refusal points to
    // that value.
    const Case cases[] = {
        {"plain", 1.5f, true, 0, false, true},
        {"no speed", 0, true, 0, false, false},
        {"not movable", 1.5f, false, 0, false, false},
        {"hugged", 1.5f, true, 7, false, false},
        {"in a special move", 1.5f, true, 0, true, false},
    };
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        OVActor* a = Add(id++, EActorType::NPC);
        a->MoveSpeed = c.speed;
        a->Movable = c.movable;
        a->HuggedByActorID = c.huggedBy;
        if (c.specialMove) a->ActorStates()->GetState(S::EStateType_SpecialMove)->SetFinished(false);
        EXPECT_EQ(a->CanMove(), c.can) << c.what;
    }
}

TEST_F(MoveState, AnotherPlayerFacesItsTargetAtTheEndAndStopClearsTheQueue) {
    OVActor* a = Add(50, EActorType::Player);
    a->MoveTo({0, 0, 5}, EMoveType::Normal);
    Step(0.1f, a);
    // Turned away from the target on purpose, so that facing +z again after the stop can only come
    // from the stop itself.
    a->SetDir({1, 0, 0});
    a->MoveTo({0, 0, 6}, EMoveType::Normal);  // queued behind the running move
    // Ends the running move and drops the queued one at once, with no frame in between, so the end
    // call carries the number of the frame already run.
    a->StopMove();
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->ActorEvents()->Events().size(), 0u);
    EXPECT_EQ(a->Dir(), (Vector3{0, 0, 1})) << "turned toward the target it had";
    EXPECT_EQ(Move(a).TargetPos, a->Pos()) << "a stopped move keeps where it stopped";
    EXPECT_EQ(Calls(), "end 1 50 @" + std::to_string(s_frame));
}

// ---- script rows ----------------------------------------------------------------------------

TEST_F(MoveState, TheScriptRowsQueueNormalMoves) {
    OVActor* a = Add(13, EActorType::NPC);
    // The script's id 13 names the actor added above, so its rows land in that actor's queue. h is
    // a global, which keeps it for the later script runs.
    ScriptTree::Run(R"(
h = CS_AddActor(13, 3, 0)
h:PushNormalMoveEvent(2, 3)
h:PushDirMoveEvent(4, 5, 0, 1)
h:PushNpcMoveEvent(6, 7, "walk_fast")
)");
    // A reference to the live queue. No frame is run, so the three events are still there in the
    // order of the script rows, which the casts below rely on.
    const auto& events = a->ActorEvents()->Events();
    ASSERT_EQ(events.size(), 3u);
    auto* n = static_cast<OVEventMove*>(events[0]);
    auto* d = static_cast<OVEventMove*>(events[1]);
    auto* p = static_cast<OVEventMove*>(events[2]);
    for (OVEventMove* e : {n, d, p}) EXPECT_EQ(e->MoveType, EMoveType::Normal);
    EXPECT_EQ(n->TargetPos, (Vector3{2, 0, 3}));
    EXPECT_EQ(d->TargetPos, (Vector3{4, 0, 5}));
    EXPECT_EQ(d->Dir, (Vector3{0, 0, 1}));
    EXPECT_EQ(p->TargetPos, (Vector3{6, 0, 7}));
    EXPECT_EQ(p->SpecificAction, "walk_fast");
    // A dead handle does nothing and raises nothing.
    ScriptTree::Run("CS_RemoveActor(13)");
    // pcall turns a raised error into 'no' and lets the script go on, so the global shows whether
    // the call on the removed actor's handle raised. Neither a nor events is read after the
    // removal.
    ScriptTree::Run("ok = pcall(function() h:PushNormalMoveEvent(1, 1) end) and 'yes' or 'no'");
    EXPECT_EQ(ScriptTree::Global("ok"), "yes");
}

}  // namespace
