// Events, their pools and the state table of one actor.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "behaviour/OVStateHurt.h"
#include "behaviour/OVStateJump.h"
#include "behaviour/OVStateMove.h"
#include "behaviour/OVStateSinging.h"
#include "behaviour/OVStateSkill.h"

namespace {

using S = OVStateBase;

class Behaviour : public ::testing::Test {
protected:
    void SetUp() override {
        actor = OVActorManager::Instance().AddActor(1, EActorType::NPC, OVActor::EActorState::Normal);
    }
    OVActorStates& states() { return *actor->ActorStates(); }
    OVStateBase& St(S::EStateType t) { return *states().GetState(t); }
    OVEventMove* Move(EMoveType type, engine::Vector3 target = {1, 0, 1}) {
        auto* e = OVActorEventManager::poolMove.NewEvent();
        e->MoveType = type;
        e->TargetPos = target;
        actor->PushEvent(e);
        return e;
    }
    void Step() { actor->ActorEvents()->Update(), states().Update(); }
    OVActor* actor = nullptr;
};

TEST_F(Behaviour, MoveJumpAndHurtInOneFrameTheHurtRunsAndEverySlotIsFree) {
    auto* move = Move(EMoveType::Normal, {4, 0, 4});
    auto* jump = OVActorEventManager::poolJump.NewEvent();
    actor->PushEvent(jump);
    auto* hurt = OVActorEventManager::poolHurt.NewEvent();
    hurt->AttackerID = 9;
    hurt->HitPoint = 1;  // waits in the hurt state
    actor->PushEvent(hurt);
    Step();
    // The move ran first; the jump took its target and removed the move entry standing before
    // it, and the hurt behind it was still dispatched.
    EXPECT_TRUE(states().IsWorking(S::EStateType_Move));
    EXPECT_TRUE(states().IsWorking(S::EStateType_Jump));
    EXPECT_EQ(static_cast<OVStateJump&>(St(S::EStateType_Jump)).TargetPos(), (engine::Vector3{4, 0, 4}));
    EXPECT_TRUE(states().IsWorking(S::EStateType_Hurt));
    EXPECT_EQ(St(S::EStateType_Hurt).UpdateRuns(), 1);  // started by this frame's events, updated in it
    EXPECT_FALSE(move->Work);
    EXPECT_FALSE(jump->Work);
    EXPECT_FALSE(hurt->Work);
    EXPECT_EQ(OVActorEventManager::poolMove.BusyCount(), 0);
    EXPECT_EQ(OVActorEventManager::poolJump.BusyCount(), 0);
    EXPECT_EQ(OVActorEventManager::poolHurt.BusyCount(), 0);
    EXPECT_FALSE(actor->ActorEvents()->HasEvent());
    ASSERT_EQ(static_cast<OVStateHurt&>(St(S::EStateType_Hurt)).HurtInfos().size(), 1u);
    EXPECT_EQ(static_cast<OVStateHurt&>(St(S::EStateType_Hurt)).HurtInfos()[0]->AttackerID, 9u);
    EXPECT_EQ(OVActorManager::Instance().HurtInfos.Count(), 19);
    states().Reset();
    EXPECT_EQ(OVActorManager::Instance().HurtInfos.Count(), 20);  // records back with the state's end
}

TEST_F(Behaviour, TheRingAlwaysAdvancesAndABusySlotYieldsAnUnpooledEvent) {
    auto& pool = OVActorEventManager::poolMove;
    std::vector<OVEventMove*> events;
    for (int i = 0; i < 41; ++i) events.push_back(Move(EMoveType::Normal));
    EXPECT_EQ(events[40] == pool.Slot(0), false);  // slot 0 is still queued
    EXPECT_FALSE(events[40]->Work);                // not initialised
    EXPECT_EQ(pool.Index(), 1);                    // the ring moved on anyway
    EXPECT_EQ(pool.UnpooledCount(), 1u);
    Step();
    for (auto* e : events) EXPECT_FALSE(e->Work);
    EXPECT_EQ(pool.BusyCount(), 0);
    // An event taken and never pushed keeps its slot from the pool.
    auto* lost = pool.NewEvent();
    for (int i = 0; i < 39; ++i) pool.NewEvent()->Release();
    EXPECT_NE(pool.NewEvent(), lost);
}

TEST_F(Behaviour, InitResetsEveryKindAndHurtKeepsMoveSpeed) {
    auto* h = OVActorEventManager::poolHurt.NewEvent();
    h->MoveSpeed = 3;
    h->HurtValue = 50;
    h->HitDownAction = "fall";
    h->Release();
    for (int i = 0; i < 39; ++i) OVActorEventManager::poolHurt.NewEvent()->Release();
    auto* again = OVActorEventManager::poolHurt.NewEvent();
    ASSERT_EQ(again, h);
    EXPECT_FLOAT_EQ(again->MoveSpeed, 3);
    EXPECT_EQ(again->HurtValue, 0);
    EXPECT_EQ(again->HitDownAction, std::string());
    EXPECT_TRUE(again->Work);
    EXPECT_EQ(again->Actor(), nullptr);
}

TEST_F(Behaviour, SkillIdCopiesTheScratchRecordAndEmptyRecordsLeaveStatesAlone) {
    OVActorEvents::SkillCsvData.SkillID = 12;
    OVActorEvents::SkillCsvData.ImmediateCastAction = "cast";
    OVActorEvents::SkillCsvData.ExtraCasterEffect =
        std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{5});
    auto* e = OVActorEventManager::poolSkill.NewEvent();
    e->SetSkillID(12);
    OVActorEvents::SkillCsvData.ImmediateCastAction = "later";  // copied by value
    (*OVActorEvents::SkillCsvData.ExtraCasterEffect)[0] = 6;    // the list is shared
    actor->PushEvent(e);
    Step();
    auto& skill = static_cast<OVStateSkill&>(St(S::EStateType_NormalSkill));
    EXPECT_EQ(skill.SkillID(), 12);
    EXPECT_EQ(*skill.SkillCsvData().ImmediateCastAction, "cast");
    EXPECT_EQ((*skill.SkillCsvData().ExtraCasterEffect)[0], 6);
    EXPECT_FLOAT_EQ(skill.AttackSpeed, 1);  // 0 becomes 1

    auto* empty = OVActorEventManager::poolSkill.NewEvent();
    empty->SetSkillID(0);
    empty->AttackSpeed = 2;
    actor->PushEvent(empty);
    Step();
    EXPECT_EQ(skill.SkillID(), 12);  // the previous skill's columns stay
    EXPECT_FLOAT_EQ(skill.AttackSpeed, 2);
    EXPECT_EQ(skill.StartRuns(), 2);
    EXPECT_EQ(skill.EndRuns(), 2);  // a normal skill ends in the update of the frame it starts

    // Before any fill the texts are absent; after Reset they are empty; neither is an action.
    OVSkillCsvData fresh;
    EXPECT_FALSE(fresh.ImmediateCastAction.has_value());
    fresh.Reset();
    EXPECT_EQ(fresh.ImmediateCastAction, std::string());
    for (const char* t : {"", "null"}) EXPECT_FALSE(OVSkillCsvData::HasAction(std::string(t)));
    EXPECT_FALSE(OVSkillCsvData::HasAction(std::nullopt));
    EXPECT_TRUE(OVSkillCsvData::HasAction(std::string("attack")));
}

TEST_F(Behaviour, SingingPhases) {
    struct Case {
        OVEventSkill::ESkillStateType phase;
        EIntonateState state;
        bool started;
    } cases[] = {{OVEventSkill::ESkillStateType::CallAction, EIntonateState::Singing, true},  // started at once
                 {OVEventSkill::ESkillStateType::Reply, EIntonateState::End, false},
                 {OVEventSkill::ESkillStateType::Cut, EIntonateState::Cut, false}};
    auto& sing = static_cast<OVStateSinging&>(St(S::EStateType_IntonateSkill));
    for (const Case& c : cases) {
        const int starts = sing.StartRuns();
        auto* e = OVActorEventManager::poolSkill.NewEvent();
        e->IsSinging = true;
        e->SkillStateType = c.phase;
        actor->PushEvent(e);
        actor->ActorEvents()->Update();
        EXPECT_EQ(sing.IntonateState, c.state);
        EXPECT_EQ(sing.StartRuns() - starts, c.started ? 1 : 0);
        states().Update();
    }
    // Reply and Cut finished the intonation within that frame's update.
    EXPECT_FALSE(states().IsWorking(S::EStateType_IntonateSkill));
    auto* bad = OVActorEventManager::poolSkill.NewEvent();
    bad->IsSinging = true;
    bad->SkillStateType = static_cast<OVEventSkill::ESkillStateType>(3);
    sing.IntonateState = EIntonateState::None;
    actor->PushEvent(bad);
    actor->ActorEvents()->Update();
    EXPECT_EQ(sing.IntonateState, EIntonateState::None);
}

TEST_F(Behaviour, MoveRulesFastMoveAndRetarget) {
    Move(EMoveType::Normal, {1, 0, 1});
    Step();
    auto& move = static_cast<OVStateMove&>(St(S::EStateType_Move));
    EXPECT_TRUE(states().IsWorking(S::EStateType_Move));
    EXPECT_FALSE(states().IsIdle());
    Move(EMoveType::Normal, {2, 0, 2});  // retargets without a new start
    Step();
    EXPECT_EQ(move.StartRuns(), 1);
    EXPECT_EQ(move.TargetPos, (engine::Vector3{2, 0, 2}));
    Move(EMoveType::FastMove, {3, 0, 3});  // always starts
    Step();
    EXPECT_EQ(move.StartRuns(), 2);
    Move(EMoveType::Normal, {9, 0, 9});  // dropped while a fast move runs
    Step();
    EXPECT_EQ(move.TargetPos, (engine::Vector3{3, 0, 3}));

    // StopWork on a working move ends it and removes the queued move events.
    Move(EMoveType::Normal);
    states().StopWork(S::EStateType_Move);
    EXPECT_FALSE(states().IsWorking(S::EStateType_Move));
    EXPECT_FALSE(actor->ActorEvents()->HasEvent(OVEventBase::Move));
    // On a finished move it leaves them.
    Move(EMoveType::Normal);
    states().StopWork(S::EStateType_Move);
    EXPECT_TRUE(actor->ActorEvents()->HasEvent(OVEventBase::Move));
}

TEST_F(Behaviour, SchedulingRules) {
    Step();  // nothing works: Idle starts
    EXPECT_TRUE(states().IsIdle());
    auto* hurt = OVActorEventManager::poolHurt.NewEvent();
    actor->PushEvent(hurt);
    Step();
    EXPECT_TRUE(states().IsIdle());  // Idle and Hurt together
    Move(EMoveType::Normal, {5, 0, 5});
    Step();
    EXPECT_FALSE(states().IsIdle());
    // A jump keeps the move working but not updated, aimed at the move's target.
    auto& move = St(S::EStateType_Move);
    auto* jump = OVActorEventManager::poolJump.NewEvent();
    jump->TargetPos = {1, 1, 1};
    actor->PushEvent(jump);
    const int moveUpdates = move.UpdateRuns();
    Step();
    Step();
    EXPECT_TRUE(states().IsWorking(S::EStateType_Move));
    EXPECT_EQ(move.UpdateRuns(), moveUpdates);
    EXPECT_EQ(static_cast<OVStateJump&>(St(S::EStateType_Jump)).TargetPos(), (engine::Vector3{5, 0, 5}));
    actor->StopJump();
    Step();
    EXPECT_EQ(move.UpdateRuns(), moveUpdates + 1);  // continues once the jump ends

    // Dead ends the move and the intonation, and Idle does not start.
    St(S::EStateType_IntonateSkill).Start();
    auto* dead = OVActorEventManager::poolDead.NewEvent();
    actor->PushEvent(dead);
    Step();
    EXPECT_FALSE(states().IsWorking(S::EStateType_Move));
    EXPECT_FALSE(states().IsWorking(S::EStateType_IntonateSkill));
    EXPECT_EQ(St(S::EStateType_IntonateSkill).EndRuns(), 1);
    EXPECT_FALSE(states().IsIdle());
    auto* again = OVActorEventManager::poolDead.NewEvent();
    actor->PushEvent(again);
    Step();
    EXPECT_EQ(St(S::EStateType_Dead).StartRuns(), 2);
    auto* relive = OVActorEventManager::poolRelive.NewEvent();
    actor->PushEvent(relive);
    Step();
    EXPECT_FALSE(states().IsWorking(S::EStateType_Dead));

    // Born waits for the model.
    states().NeedBorn = true;
    states().StartBorn();
    Step();
    EXPECT_FALSE(states().IsWorking(S::EStateType_Born));
    EXPECT_TRUE(states().NeedBorn);
}

TEST_F(Behaviour, ClearEventKeepsOrderAndFreesTheSlots) {
    auto* m1 = Move(EMoveType::Normal);
    auto* j = OVActorEventManager::poolJump.NewEvent();
    actor->PushEvent(j);
    auto* m2 = Move(EMoveType::Normal);
    actor->ActorEvents()->ClearEvent(OVEventBase::Move);
    ASSERT_EQ(actor->ActorEvents()->Events().size(), 1u);
    EXPECT_EQ(actor->ActorEvents()->Events()[0], j);
    EXPECT_FALSE(m1->Work);
    EXPECT_FALSE(m2->Work);
    actor->ActorEvents()->Release();
    EXPECT_FALSE(j->Work);
}

}  // namespace
