// The scripts' side of the event pushes: the five staging globals (positions to columns, the
// ignored eleventh position of the intonation, int lists and absent texts) and the "OVActor"
// push methods, each queuing its event with its positions in place.

#include <gtest/gtest.h>

#include <cstdint>

#include "actors/OVActorEvents.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "actors/OVEventHurt.h"
#include "actors/OVEventMove.h"
#include "actors/OVEventSkill.h"
#include "actors/OVEventSpecialMove.h"
#include "scene/OVSceneManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

class LuaActorEvents : public ::testing::Test {
protected:
    // The staged skill data is static and outlives a test, so it is cleared here.
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        OVActorEvents::SkillCsvData = OVSkillCsvData{};
    }
    void TearDown() override { OVActorManager::Instance().Release(); }
    // Runs the source inside a pcall and keeps the error text in a global, so a failing push shows
    // up as a test failure together with its source. Globals set in the source stay for later
    // calls.
    static void Lua(const std::string& source) {
        ScriptTree::Run("err = nil local ok, e = pcall(function() " + source + " end) if not ok then err = e end");
        EXPECT_EQ(ScriptTree::Global("err"), "nil") << source;
    }
    template <class T>
    static T* Last(OVActor* a) {
        // The newest event, or null if the queue is empty or that event is of another type. No
        // test here updates the actor, so the events pile up and the last one belongs to the
        // latest push.
        const auto& events = a->ActorEvents()->Events();
        return events.empty() ? nullptr : dynamic_cast<T*>(events.back());
    }
    ScriptTree tree;
};

TEST_F(LuaActorEvents, StagingGlobalsWriteTheirPositionsAndLeaveTheRest) {
    // A reference to the static data, so it shows what each of the following calls has written.
    const OVSkillCsvData& r = OVActorEvents::SkillCsvData;
    Lua("CS_RefreshSkillCsvByEventSkill(6, false, 0, 0, 'cast', 1, 2, 3, 4, false, true, false, nil, false, false,"
        " 1, 1, 0, nil, true)");
    EXPECT_EQ(r.SkillID, 6);
    EXPECT_TRUE(r.TurnFacePriority);
    EXPECT_EQ(r.CasterMoveEffect, 2);
    EXPECT_FALSE(r.SkillVoice);  // nil: no text
    EXPECT_TRUE(r.IsRangeTurnFace);

    // Position 11 is read and ignored: false there leaves the staged true.
    Lua("CS_RefreshSkillCsvByEventIntonateSkill(5, true, 1, 2, 'keep', true, 11, 12, 300, true, false, true, 'voice',"
        " 'end', 13, true, true, 1.5, 2, 0.5, '3;x;5', 'start')");
    EXPECT_TRUE(r.TurnFacePriority);
    EXPECT_TRUE(r.CanLegMove);
    EXPECT_EQ(r.SkillVoice, "voice");
    EXPECT_EQ(r.EndAction, "end");
    EXPECT_EQ(r.EndEffect, 13);
    EXPECT_FLOAT_EQ(r.ActionSpeed, 1.5f);
    EXPECT_FLOAT_EQ(r.ForceEffectModify, 0.5f);
    EXPECT_EQ(r.StartAction, "start");
    ASSERT_TRUE(r.ExtraCasterEffect);
    // An entry that is not a number becomes 0 and keeps its place, and the failure is logged once.
    EXPECT_EQ(*r.ExtraCasterEffect, (std::vector<std::int32_t>{3, 0, 5}));
    EXPECT_EQ(tree.LogLinesWith("GetNumberFromString convert Error! 3;x;5 with spearator ;").size(), 1u);

    Lua("CS_RefreshSkillCsvByEventHurt(7, true, nil, 'hit', 50, 21, 22, 0, 0, 0, true, 2, 1, 0, 'null')");
    EXPECT_FALSE(r.ImmediateCastAction);
    EXPECT_EQ(r.TargetAction, "hit");
    EXPECT_EQ(r.TargetActionRate, 50);
    EXPECT_EQ(r.AroundTargetEffect, 21);
    // The list staged by the intonation is gone after this call, while KeepCastAction below is a
    // column that the hurt global leaves alone.
    EXPECT_FALSE(r.ExtraCasterEffect);
    EXPECT_EQ(r.KeepCastAction, "keep");  // left from the intonation

    Lua("CS_RefreshSkillCsvByEventMove(8, 2.5, 3, 1, 'dash', 'land', 4, true, 2, 3)");
    EXPECT_FLOAT_EQ(r.ClientRange, 2.5f);
    EXPECT_EQ(r.TargetMoveType, 3);
    // Overwrites the "end" that the intonation had staged in the same column.
    EXPECT_EQ(r.EndAction, "land");
    EXPECT_FLOAT_EQ(r.EffectSpeed, 3);
    Lua("CS_RefreshSkillCsvByEventDead(9, 3, 4, 5, 6, true)");
    // The values 3, 4 and 6 differ from each other, so columns that were swapped would be noticed.
    EXPECT_EQ(r.DeadType, 3);
    EXPECT_FLOAT_EQ(r.DeadFlyDistance, 4);
    EXPECT_FLOAT_EQ(r.DeadFlyHeight, 6);
    EXPECT_EQ(r.SkillID, 9);
}

TEST_F(LuaActorEvents, EveryPushQueuesItsEventWithItsPositions) {
    // The second argument, 2, creates a monster, which the cast at the end of this test relies on.
    // The actor is kept in a Lua global for the calls that follow.
    Lua("a = CS_AddActor(5, 2, 0)");
    OVActor* a = OVActorManager::Instance().FindActor(5);
    ASSERT_NE(a, nullptr);

    // Hurt values exact to 2^53.
    Lua("a:PushHurtEvent(7, 0, 5, 2^53 - 1, 1, 2^40 + 3, 1, true, 0, 1.5, 2.5, false, 0.2, true, 3, false, 'down', 4,"
        " 2, 0.5, 1, 0.3, 0.1, 2, 10, 0.2, 2)");
    auto* hurt = Last<OVEventHurt>(a);
    ASSERT_NE(hurt, nullptr);
    EXPECT_EQ(hurt->AttackerID, 7u);
    EXPECT_EQ(hurt->HurtValue, (std::int64_t{1} << 53) - 1);
    EXPECT_EQ(hurt->CurHP, (std::int64_t{1} << 40) + 3);
    EXPECT_FLOAT_EQ(hurt->MovePosY, 2.5f);
    EXPECT_FLOAT_EQ(hurt->HitPoint, 0.2f);
    EXPECT_EQ(hurt->HPIndex, 3);
    EXPECT_EQ(hurt->HitDownAction, "down");
    EXPECT_EQ(hurt->ShakeType, 1);
    EXPECT_FLOAT_EQ(hurt->FrequencyAttenuation, 2);

    Lua("a:PushSkillSingingStartEvent(3, 2, 9, 1.5, 2.5, 4, 11, 1.5, 12, 13, 0, 0, 1, 2, 3, 4)");
    auto* sing = Last<OVEventSkill>(a);
    ASSERT_NE(sing, nullptr);
    EXPECT_TRUE(sing->IsSinging);
    EXPECT_EQ(sing->SkillStateType, OVEventSkill::ESkillStateType::CallAction);
    EXPECT_EQ(sing->TargetID, 9u);
    // The two target coordinates go to x and y of TargetPos, not to x and z.
    EXPECT_FLOAT_EQ(sing->TargetPos.x, 1.5f);
    EXPECT_FLOAT_EQ(sing->TargetPos.y, 2.5f);
    EXPECT_FLOAT_EQ(sing->SingingDuration, 4);
    EXPECT_EQ(sing->WarnningEffect, 12);
    EXPECT_EQ(sing->MissileEffect, 13);
    // The last six numbers are put together in threes: 0, 0, 1 for the direction and 2, 3, 4 for
    // the scale.
    EXPECT_EQ(sing->MissileEffectDir, (engine::Vector3{0, 0, 1}));
    EXPECT_EQ(sing->MissileEffectScale, (engine::Vector3{2, 3, 4}));
    Lua("a:PushSkillSingingEndEvent(3, 2)");
    // Start, end and cut share one event type and differ in their state: CallAction, Reply and
    // Cut.
    EXPECT_EQ(Last<OVEventSkill>(a)->SkillStateType, OVEventSkill::ESkillStateType::Reply);
    Lua("a:PushSkillSingingCutEvent(3, 2)");
    EXPECT_EQ(Last<OVEventSkill>(a)->SkillStateType, OVEventSkill::ESkillStateType::Cut);
    Lua("a:PushSkillNormalEvent(4, 1, 8, 1, 2, 30, 1.5, 2, true)");
    auto* skill = Last<OVEventSkill>(a);
    EXPECT_FALSE(skill->IsSinging);
    EXPECT_FLOAT_EQ(skill->AttackSpeed, 2);
    EXPECT_TRUE(skill->NeedStartAttackPoint);
    EXPECT_EQ(skill->RangeEffectID, 30);

    Lua("a:CS_PushSpecialMoveEvent(0, 3, 4, 0, 2, 3, 'act', nil, nil, nil, 0, 0)");
    auto* fly = Last<OVEventSpecialMove>(a);
    ASSERT_NE(fly, nullptr);
    // Here the 3 and 4 go to x and z, unlike the target of the singing event.
    EXPECT_EQ(fly->TargetPos, (engine::Vector3{3, 0, 4}));
    EXPECT_FLOAT_EQ(fly->Height, 2);
    EXPECT_FLOAT_EQ(fly->FlyTime, 3);
    EXPECT_EQ(fly->ActorAction, "act");
    // A nil from the script arrives as an absent text, not as an empty one.
    EXPECT_FALSE(fly->MountModel);
    // The balloon push passes no position. Its target is this stored one, and it leaves height and
    // fly time at 0.
    a->SetSafeVoxelPos({6, 1, 7});
    Lua("a:CS_PushBalloonBack(4, 'sit', 'balloon', 'float', 'seat', 101, 102)");
    auto* back = Last<OVEventSpecialMove>(a);
    EXPECT_EQ(back->MoveType, ESpecialMoveType::Balloon);
    EXPECT_EQ(back->TargetPos, (engine::Vector3{6, 1, 7}));
    EXPECT_FLOAT_EQ(back->Height, 0);
    EXPECT_FLOAT_EQ(back->FlyTime, 0);
    EXPECT_EQ(back->MountModel, "balloon");
    EXPECT_EQ(back->MountLandEffect, 102);

    Lua("a:PushFastMoveEvent(0, 1, 2, 5, true)");
    auto* fast = Last<OVEventMove>(a);
    ASSERT_NE(fast, nullptr);
    // The script gives x and z, and the height is looked up from the ground. This fixture installs
    // no floor, so the lookup yields NoHeight.
    EXPECT_EQ(fast->TargetPos, (engine::Vector3{1, OVSceneManager::NoHeight, 2}));  // no ground there
    EXPECT_TRUE(fast->IsTarget);

    // The second death is refused while the first is still queued, and the script learns it from
    // the returned false. The relive after it is accepted and ends up last in the queue.
    Lua("d1 = a:PushDeadEvent(1, 0, '') d2 = a:PushDeadEvent(1, 0, '') a:PushReliveEvent()");
    EXPECT_EQ(ScriptTree::Global("d1"), "true");
    EXPECT_EQ(ScriptTree::Global("d2"), "false");
    EXPECT_EQ(a->ActorEvents()->Events().back()->GetEventType(), OVEventBase::Relive);

    Lua("a:RefreshActorMonsterParams(1, false, '', 0, true, true, 2, true, false, false, 'idle', 1, 1.5, false, true,"
        " '', '', 1, false, 90, 'l', 'r', nil, false, false, 1, 0, '')");
    // Fields from the start, the middle and later in the long argument list are checked, so a
    // shifted position would show.
    auto* monster = static_cast<OVActorMonster*>(a);
    EXPECT_EQ(monster->TurnningType, 1);
    EXPECT_FLOAT_EQ(monster->EffectModify, 1.5f);
    EXPECT_TRUE(monster->PlayHurt);
}

}  // namespace
