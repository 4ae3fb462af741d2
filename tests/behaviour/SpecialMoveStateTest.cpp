// Scripted flights: the clips of a Fly flight by its length, the arc's height, mounted flights
// snapped to the grid and timed by their speed, and an event arriving during a flight.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateSpecialMove.h"
#include "scene/OVSceneManager.h"
#include "tests/behaviour/ActionFixture.h"

namespace {

using S = OVStateBase;
using W = engine::WrapMode;

class SpecialMove : public ovtest::ActionFixture {
protected:
    OVActor* Flyer() {
        OVActor* a = Make(1, EActorType::NPC);
        AddClip(a, "u_jump", 0.5f, W::Once);
        AddClip(a, "u_fall", 0.5f, W::Loop);
        AddClip(a, "u_drop", 0.4f, W::Once);
        a->SetPos({0, 0, 0});
        return a;
    }
    void Push(OVActor* a, ESpecialMoveType type, engine::Vector3 target, float flyTime, float height, float speed = 0) {
        auto* e = OVActorEventManager::poolSpecialMove.NewEvent();
        e->MoveType = type;
        e->TargetPos = target;
        e->FlyTime = flyTime;
        e->Height = height;
        e->Speed = speed;
        a->PushEvent(e);
    }
    static OVStateSpecialMove& State(OVActor* a) {
        return *a->ActorStates()->Get<OVStateSpecialMove>(S::EStateType_SpecialMove);
    }
    // The rider clip playing and not fading out, "" for none.
    static std::string Clip(OVActor* a) {
        for (const char* c : {"u_jump", "u_fall", "u_drop"})
            if (Comp(a).IsPlaying(c) && !Comp(a).GetState(c)->fading()) return c;
        return "";
    }
};

TEST_F(SpecialMove, AThreeSecondFlightTakesOffFallsLandsAndPeaksHalfway) {
    OVActor* a = Flyer();
    // No floor: the target's height is the no-floor height, so the line sinks toward it.
    Push(a, ESpecialMoveType::Fly, {6, 0, 0}, 3, 2);
    a->Update();
    ASSERT_TRUE(a->IsSpecialMove());
    EXPECT_EQ(Live(OVStateSpecialMove::FlyLoopEffectID), 0);  // not configured here: nothing plays
    EXPECT_EQ(Clip(a), "u_jump");
    std::vector<std::pair<float, std::string>> seen;
    engine::Vector3 mid;
    for (int i = 1; i <= 30; ++i) {
        Step(a, 0.1f);
        if (i == 15) mid = a->Pos();
        if (seen.empty() || seen.back().second != Clip(a)) seen.emplace_back(i * 0.1f, Clip(a));
        if (!a->IsSpecialMove()) break;
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, "u_jump");
    EXPECT_EQ(seen[1].second, "u_fall");
    EXPECT_NEAR(seen[1].first, 0.6f, 1e-4);  // after 0.5 s
    EXPECT_EQ(seen[2].second, "u_drop");
    EXPECT_NEAR(seen[2].first, 2.7f, 1e-4);  // from 0.31667 s before arrival
    // Half way the actor is Height above the straight line from start to target.
    const OVStateSpecialMove& st = State(a);
    const engine::Vector3 line = st.StartPos() + (st.TargetPos - st.StartPos()) * 0.5f;
    EXPECT_NEAR(mid.y - line.y, 2, 1e-2);
    EXPECT_NEAR(mid.x, 3, 1e-3);
    Step(a, 0.1f);
    EXPECT_FALSE(a->IsSpecialMove());
    EXPECT_EQ(a->Pos(), st.TargetPos);  // exactly on the target
    EXPECT_EQ(Clip(a), "");             // the rider clips stopped at the end
}

TEST_F(SpecialMove, AOneSecondFlightPlaysNoTakeOffAndAShortOneOnlyFalls) {
    struct Case {
        float flyTime;
        std::vector<std::string> clips;
    } cases[] = {{1, {"u_fall", "u_drop"}}, {0.4f, {"u_fall"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flyTime);
        OVActor* a = Flyer();
        Push(a, ESpecialMoveType::Fly, {2, 0, 0}, c.flyTime, 1);
        a->Update();
        std::vector<std::string> seen{Clip(a)};
        while (a->IsSpecialMove()) {
            Step(a, 0.05f);
            if (a->IsSpecialMove() && seen.back() != Clip(a)) seen.push_back(Clip(a));
        }
        EXPECT_EQ(seen, c.clips);
        OVActorManager::Instance().RemoveActor(1);
    }
}

TEST_F(SpecialMove, AMountedFlightSnapsItsTargetAndTakesDistanceOverSpeed) {
    OVActor* a = Flyer();
    Push(a, ESpecialMoveType::Balloon, {10.9f, 7, -3.6f}, 99, 1, 4);
    a->Update();
    const OVStateSpecialMove& st = State(a);
    EXPECT_FLOAT_EQ(st.TargetPos.x, 10.25f);
    EXPECT_FLOAT_EQ(st.TargetPos.z, -2.75f);
    EXPECT_FLOAT_EQ(st.TargetPos.y, OVSceneManager::NoHeight);
    EXPECT_FLOAT_EQ(st.FlyTime, engine::Vector3::Distance(st.TargetPos, {0, 0, 0}) / 4);
    EXPECT_EQ(Clip(a), "");  // no rider clips on a mount

    // 12 units at speed 4: 3 s. Speed 0: placed on the target in the first step.
    struct Case {
        float speed, flyTime;
    } cases[] = {{4, 3}, {0, 0}};
    for (const Case& c : cases) {
        OVActorManager::Instance().RemoveActor(1);
        OVActor* b = Flyer();
        b->SetPos({0.25f, OVSceneManager::NoHeight, 0.25f});
        Push(b, ESpecialMoveType::Balloon, {12.5f, 0, 0.5f}, 0, 1, c.speed);
        b->Update();
        EXPECT_FLOAT_EQ(State(b).FlyTime, c.flyTime);
        if (c.flyTime == 0) {
            EXPECT_FALSE(b->IsSpecialMove());
            EXPECT_EQ(b->Pos(), State(b).TargetPos);
        }
    }
}

TEST_F(SpecialMove, AMountedFlightRidesItsTemporaryMountAndEveryKindGetsOff) {
    WriteActorModel("balloon", {.clips = {"float"}});
    OVActor* a = Flyer();
    a->SetPos({0.25f, OVSceneManager::NoHeight, 0.25f});  // the no-floor height, as the target's
    auto* e = OVActorEventManager::poolSpecialMove.NewEvent();
    e->MoveType = ESpecialMoveType::Balloon;
    e->TargetPos = {4.5f, 0, 0.5f};
    e->Speed = 2;
    e->Height = 1;
    e->MountModel = "actor/balloon.bundle";
    e->MountAction = "float";
    e->MountPoint = "seat";
    e->ActorAction = "sit";
    a->PushEvent(e);
    a->Update();
    EXPECT_EQ(a->MountModelFile(), "actor/balloon.bundle");
    EXPECT_EQ(a->MountPoint, "seat");
    EXPECT_EQ(a->MountAction, "sit");
    EXPECT_NE(a->LoadMountTaskId(), 0u);
    for (int i = 0; i < 50 && a->IsSpecialMove(); ++i) Step(a, 0.1f);
    EXPECT_FALSE(a->IsSpecialMove());
    EXPECT_EQ(a->MountModelFile(), "");  // off the mount at the landing
    EXPECT_FALSE(a->ActorMountObject);

    // A Fly flight gets off a mount the actor rode before it, too.
    a->Mount("actor/balloon.bundle", "seat", "sit", "", "", 1, false, 0);
    Push(a, ESpecialMoveType::Fly, {1, 0, 0}, 0.3f, 1);
    a->Update();
    EXPECT_EQ(a->MountModelFile(), "");
}

TEST_F(SpecialMove, AFlightEventDuringAFlightRetargetsWithoutStartingAgain) {
    OVActor* a = Flyer();
    Push(a, ESpecialMoveType::Fly, {6, 0, 0}, 3, 2);
    a->Update();
    Step(a, 0.5f);
    const OVStateSpecialMove& st = State(a);
    const float start = st.StartTime();
    const int starts = st.StartRuns();
    Push(a, ESpecialMoveType::Fly, {0, 5, 6}, 4, 1);
    a->Update();
    EXPECT_EQ(st.StartRuns(), starts);
    EXPECT_FLOAT_EQ(st.StartTime(), start);
    EXPECT_EQ(st.StartPos(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(st.TargetPos, (engine::Vector3{0, 5, 6}));  // the height as the event gives it
    EXPECT_FLOAT_EQ(st.FlyTime, 4);
    EXPECT_TRUE(a->IsSpecialMove());
}

}  // namespace
