// The pushes scripts make on an actor and the staged skill row: which columns each staging call
// writes, int lists, the row copied by events given a skill id, and each push's event.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVEventDead.h"
#include "actors/OVEventJump.h"
#include "behaviour/OVStateHurt.h"
#include "behaviour/OVStateJump.h"
#include "core/OVLogManager.h"
#include "scene/OVSceneManager.h"
#include "ui/OVUILog.h"

namespace {

using S = OVStateBase;

// Checks how static staging calls and actor pushes fit together. A staging call fills columns of
// one shared row, OVActorEvents::SkillCsvData. A later push builds an event, takes a copy of that
// row when it is given a skill id, and puts the event on the actor's queue. The tests read the
// newest queued event back before the actor updates. Because the row is static and staging
// overwrites only its own columns, the order of staging calls decides what an event carries.
class ActorActions : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        // The row outlives a test, so it is reset here. Otherwise the assertions about leftover
        // columns would depend on which test ran before.
        OVActorEvents::SkillCsvData = OVSkillCsvData{};
        actor = OVActorManager::Instance().AddActor(3, EActorType::NPC, OVActor::EActorState::Normal);
    }
    template <class T>
    T* Last() {
        // The cast is unchecked and back() needs a non-empty queue, so call this only right after
        // a push that is known to queue a T.
        return static_cast<T*>(actor->ActorEvents()->Events().back());
    }
    // Matches a substring in the whole UI log, so anything the log puts around the message does
    // not matter.
    static bool Logged(const std::string& text) {
        for (auto& l : OVLogManager::Instance().GetUILog()->GetLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    OVActor* actor = nullptr;
};

TEST_F(ActorActions, StagingWritesItsColumnsAndLeavesTheRest) {
    OVSkillCsvData& r = OVActorEvents::SkillCsvData;
    // Two columns are seeded with values that differ from a fresh row. If the intonation's staging
    // wrote either of them, the checks below would see it change.
    r.TurnFacePriority = true;
    r.IntonateDuration = 9;
    OVActor::RefreshSkillCsvByEventIntonateSkill(5, true, 1, 2, std::string("keep"), true, 11, 12, 300, true, true,
                                                 std::string("voice"), std::string("end"), 13, true, true, 1.5f, 2,
                                                 0.5f, std::string("3;x;5"), std::string("start"));
    EXPECT_EQ(r.SkillID, 5);
    EXPECT_TRUE(r.TurnFacePriority);  // not written by the intonation's staging
    EXPECT_EQ(r.IntonateDuration, 9);
    EXPECT_EQ(*r.KeepCastAction, "keep");
    EXPECT_EQ(*r.StartAction, "start");
    EXPECT_EQ(r.EndEffect, 13);
    ASSERT_TRUE(r.ExtraCasterEffect);
    // An entry that is not a number becomes 0 instead of being dropped, so "3;x;5" keeps three
    // entries and 5 stays at index 2. The failure is reported only in the log.
    EXPECT_EQ(*r.ExtraCasterEffect, (std::vector<std::int32_t>{3, 0, 5}));
    EXPECT_TRUE(Logged("GetNumberFromString convert Error! 3;x;5 with spearator ;"));

    // The second staging goes onto the same row without a reset. TurnFacePriority drops from true
    // to false, so this call does write it, while KeepCastAction still holds "keep".
    OVActor::RefreshSkillCsvByEventSkill(6, false, 0, 0, std::string("cast"), 1, 2, 3, 4, false, false, true,
                                         std::nullopt, false, false, 1, 1, 0, std::string("null"), true);
    EXPECT_FALSE(r.ExtraCasterEffect);  // "null" gives no list
    EXPECT_FALSE(r.TurnFacePriority);
    EXPECT_EQ(*r.KeepCastAction, "keep");  // left from the intonation
    EXPECT_TRUE(r.IsRangeTurnFace);

    OVActor::RefreshSkillCsvByEventHurt(7, true, std::string("cast"), std::string("hit"), 50, 21, 22, 0, 0, 0, true, 2,
                                        1, 0, std::nullopt);
    EXPECT_EQ(r.TargetActionRate, 50);
    EXPECT_EQ(r.AroundTargetEffect, 21);
    EXPECT_TRUE(r.IsHitPoint);
    // Move staging has its own EndAction but no TargetAction, which is why "hit" from the hurt
    // call above survives it.
    OVActor::RefreshSkillCsvByEventMove(8, 2.5f, 3, 1, std::string("dash"), std::string("land"), 4, true, 2, 3);
    EXPECT_FLOAT_EQ(r.ClientRange, 2.5f);
    EXPECT_EQ(r.TargetMoveType, 3);
    EXPECT_EQ(*r.EndAction, "land");
    EXPECT_EQ(*r.TargetAction, "hit");  // left from the hurt row
}

TEST_F(ActorActions, ADeadPushCarriesTheStagedDeathColumnsAndTheLeftovers) {
    // Staged first only to leave "hit" in TargetAction. The death staging that follows does not
    // touch that column, so the event should carry both.
    OVActor::RefreshSkillCsvByEventHurt(9, false, std::string("cast"), std::string("hit"), 50, 0, 22, 0, 0, 0, true, 1,
                                        1, 0, std::nullopt);
    OVActor::RefreshSkillCsvByEventDead(9, 3, 4, 5, 6, true);
    EXPECT_TRUE(actor->PushDeadEvent(1, 9, "", false));
    EXPECT_FALSE(actor->PushDeadEvent(1, 9, "", false));  // already dead
    // Read through the event, not the static row, to show that the push took the columns along.
    const OVSkillCsvData& row = Last<OVEventDead>()->SkillCsvDataRef();
    EXPECT_EQ(row.DeadType, 3);
    EXPECT_FLOAT_EQ(row.DeadFlyHeight, 6);
    EXPECT_EQ(*row.TargetAction, "hit");
}

TEST_F(ActorActions, HurtPushesKeepTheirFieldsAndSkillZeroCopiesNoRow) {
    OVActor::RefreshSkillCsvByEventHurt(9, false, std::string("cast"), std::string("hit"), 50, 0, 22, 0, 0, 0, true, 1,
                                        1, 0, std::nullopt);
    // This is 9007199254740991. It needs 64-bit integers: an int would cut it and a float would
    // round it up to 2^53, so a narrowing step on the way to the event shows up in the checks.
    const std::int64_t big = (std::int64_t{1} << 53) - 1;
    // The second argument is the skill id. With 0 the push leaves the event's row empty, although
    // the shared row is filled for skill 9 at this moment.
    actor->PushHurtEvent(7, 0, 8, big, 1, big - 1, 4, true, 2, 1.5f, 2.5f, true, 0.2f, true, 3, true,
                         std::string("down"), 6, 5, 0.3f, 2, 0.4f, 0.1f, 2, 10, 0.5f, 1);
    auto* e = Last<OVEventHurt>();
    EXPECT_EQ(e->SkillID(), 0);
    EXPECT_TRUE(e->SkillCsvDataRef().IsEmpty());
    // An optional equals a string only when it holds a value, so the cleared row has an empty
    // string here and not nullopt.
    EXPECT_EQ(e->SkillCsvDataRef().TargetAction, std::string());  // the cleared row
    EXPECT_EQ(e->HurtValue, big);
    EXPECT_EQ(e->CurHP, big - 1);
    EXPECT_EQ(e->TargetID, 8u);
    EXPECT_TRUE(e->CanBeHit);
    EXPECT_FLOAT_EQ(e->MovePosY, 2.5f);
    EXPECT_FLOAT_EQ(e->MoveSpeed, 6);
    EXPECT_EQ(e->ElementType, 5);
    EXPECT_EQ(e->ShakeType, 2);
    EXPECT_FLOAT_EQ(e->FrequencyAttenuation, 1);
    EXPECT_EQ(*e->HitDownAction, "down");
    // Same staged row, but now with skill id 9, so the copy is made and "hit" arrives. Its hurt
    // value of 1 tells this record apart from the first one.
    actor->PushHurtEvent(7, 9, 8, 1, 1, 0, 4, false, 0, 0, 0, false, 0, true, 0, false, std::nullopt, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0);
    EXPECT_EQ(*Last<OVEventHurt>()->SkillCsvDataRef().TargetAction, "hit");
    actor->Update();
    // The first record waits 0.2 s; the second, at 0, was processed in this update.
    ASSERT_EQ(actor->ActorStates()->Get<OVStateHurt>(S::EStateType_Hurt)->HurtInfos().size(), 1u);
    // The value identifies the survivor as the delayed first record.
    EXPECT_EQ(actor->ActorStates()->Get<OVStateHurt>(S::EStateType_Hurt)->HurtInfos()[0]->HurtValue, big);
}

TEST_F(ActorActions, SkillAndMovePushes) {
    actor->PushSkillNormalEvent(0, 2, 4, 1.5f, -2, 30, 2, 1.5f, true);
    auto* s = Last<OVEventSkill>();
    EXPECT_FALSE(s->IsSinging);
    EXPECT_EQ(s->SkillType, ESkillType::Range);
    EXPECT_EQ(s->TargetPos.x, 1.5f);
    EXPECT_EQ(s->TargetPos.y, -2);
    EXPECT_TRUE(s->NeedStartAttackPoint);
    // Start, end and cut of a singing skill use one event type. SkillStateType tells them apart:
    // CallAction, Reply and Cut in that order.
    actor->PushSkillSingingStartEvent(0, 1, 4, 1, 2, 3, 5, 6, 7, 8, {1, 2, 3}, {4, 5, 6});
    s = Last<OVEventSkill>();
    EXPECT_TRUE(s->IsSinging);
    EXPECT_EQ(s->SkillStateType, OVEventSkill::ESkillStateType::CallAction);
    EXPECT_EQ(s->MissileEffectDir, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(s->MissileEffectScale, (engine::Vector3{4, 5, 6}));
    EXPECT_EQ(s->WarnningEffect, 7);
    actor->PushSkillSingingEndEvent(0, 1);
    EXPECT_EQ(Last<OVEventSkill>()->SkillStateType, OVEventSkill::ESkillStateType::Reply);
    actor->PushSkillSingingCutEvent(0, 1);
    EXPECT_EQ(Last<OVEventSkill>()->SkillStateType, OVEventSkill::ESkillStateType::Cut);
    // A fast move over a point without ground height targets the no-floor height.
    actor->PushFastMoveEvent(0, 3, 4, 5, true);
    auto* m = Last<OVEventMove>();
    EXPECT_EQ(m->MoveType, EMoveType::FastMove);
    EXPECT_EQ(m->TargetPos, (engine::Vector3{3, OVSceneManager::NoHeight, 4}));
    EXPECT_TRUE(m->IsTarget);
    // The last two arguments are the x and z of the direction; y is filled with 0.
    actor->MoveDirTo(1, 2, 0, 1);
    EXPECT_EQ(Last<OVEventMove>()->Dir, (engine::Vector3{0, 0, 1}));
    actor->NpcMoveTo({1, 0, 2}, "walk");
    EXPECT_EQ(Last<OVEventMove>()->SpecificAction, "walk");
}

TEST_F(ActorActions, ABalloonBackFliesToTheLastSafeCellWithNoHeightOrTime) {
    // Must come before the push, which takes no target of its own and uses this cell instead.
    actor->SetLastSafeVoxelPos({4, 1, 5});
    actor->PushBalloonBack(3, std::string("ride"), std::string("balloon"), std::string("float"), std::string("seat"),
                           10, 11);
    auto* e = Last<OVEventSpecialMove>();
    EXPECT_EQ(e->MoveType, ESpecialMoveType::Balloon);
    EXPECT_EQ(e->TargetPos, (engine::Vector3{4, 1, 5}));
    EXPECT_FLOAT_EQ(e->Height, 0);
    EXPECT_FLOAT_EQ(e->FlyTime, 0);
    EXPECT_FLOAT_EQ(e->Speed, 3);
    EXPECT_EQ(*e->MountPoint, "seat");
    EXPECT_EQ(e->MountLandEffect, 11);
}

TEST_F(ActorActions, MonsterParamsReachMonstersOnly) {
    // One lambda gives both actors identical arguments, so the actor type is the only thing that
    // can explain the different results.
    auto call = [](OVActor* a) {
        a->RefreshActorMonsterParams(4, true, "born", 5, false, false, 2.5f, true, true, true, "idle2", 1, 1.5f, true,
                                     true, "bs", "ds", 1.2f, true, 90, "tl", "tr", std::string("hp1;hp2"), true, true,
                                     2, 3, "bds");
    };
    call(actor);
    EXPECT_FLOAT_EQ(actor->NameHeight, 0);  // not even the shared fields
    EXPECT_EQ(actor->IdleAnim, "");
    auto* m = static_cast<OVActorMonster*>(
        OVActorManager::Instance().AddActor(4, EActorType::Monster, OVActor::EActorState::Normal));
    call(m);
    EXPECT_EQ(m->MonsterType, OVActorMonster::EMonsterType_Trap);
    EXPECT_TRUE(m->PlayHurt);
    EXPECT_EQ(m->TurnningType, 1);
    EXPECT_FLOAT_EQ(m->EffectModify, 1.5f);
    EXPECT_FLOAT_EQ(m->NameHeight, 2.5f);
    EXPECT_FALSE(m->CanShowShadow());
    EXPECT_EQ(m->IdleAnim, "idle2");
    EXPECT_EQ(m->BossType, OVActorMonster::EBossType_Red);
    EXPECT_EQ(*m->HitPointNames, "hp1;hp2");
}

TEST_F(ActorActions, JumpsToAPointWaitOutFlightsAndDeathAndHoversNeedAJump) {
    actor->JumpToPos({3, 0, 4});
    auto* e = Last<OVEventJump>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->DirMode);
    EXPECT_FALSE(e->NetJump);
    EXPECT_EQ(e->TargetPos, (engine::Vector3{3, 0, 4}));
    // JumpToPos is given a position only; the start speed of 6 and the roll of 30 are filled in by
    // the call itself.
    EXPECT_FLOAT_EQ(e->StartSpeed, 6);
    EXPECT_EQ(e->RandomRoll, 30);
    // Empties the queue, so that the empty() checks below prove a refused jump. The event e must
    // not be used after this.
    actor->ActorEvents()->Release();

    // Marks the state as running without pushing an event for it. It is set back to finished
    // before the death case, so that each refusal has a single cause.
    actor->ActorStates()->GetState(S::EStateType_SpecialMove)->SetFinished(false);
    actor->JumpToPos({3, 0, 4});
    EXPECT_TRUE(actor->ActorEvents()->Events().empty());
    actor->ActorStates()->GetState(S::EStateType_SpecialMove)->SetFinished(true);
    actor->ActorStates()->GetState(S::EStateType_Dead)->SetFinished(false);
    actor->JumpToPos({3, 0, 4});
    EXPECT_TRUE(actor->ActorEvents()->Events().empty());
    actor->ActorStates()->GetState(S::EStateType_Dead)->SetFinished(true);

    auto* jump = actor->ActorStates()->Get<OVStateJump>(S::EStateType_Jump);
    actor->PushJumpHover(2);  // not jumping
    EXPECT_FALSE(jump->IsHover());
    jump->SetFinished(false);
    // Hovering is set on the jump state directly, with no queued event and no Update in between.
    // The same call was ignored while the jump was finished.
    actor->PushJumpHover(2);
    EXPECT_TRUE(jump->IsHover());
}

}  // namespace
