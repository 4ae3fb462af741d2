// The effect script API driven from Lua on a started host: the 24 globals, the (x, z, y)
// order of CS_PlayEffect, ground heights, the level and count globals, the test aid, the
// configuration index, and the shake sample step.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraShakeManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/scene/GameObject.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/FakeFloor.h"

namespace {

using namespace effecttest;
using ovtest::ScriptTree;

// Loads three records, starts the script host and drives the effect globals from Lua, checking
// both the text the scripts get back and the manager's state. No frames are stepped, so what a
// test sees is the immediate result of the calls.
class LuaEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters to the index test: 100, 101 and 102 become indices 0, 1 and 2. Record
        // 100 has a life of its own, 101 has no sub-effect but is forced to play, and 102 follows.
        LoadXml(tree, Effect(100, 2.5f, Instance(0)) + Effect(101, 0, "<ForceToPlay>1</ForceToPlay>") +
                          Effect(102, 0, "<Instance><Type>Follow</Type></Instance><StopByCaster>1</StopByCaster>"));
        // Has to exist before the host starts; its init does nothing, so the tests begin without
        // effects started by scripts.
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
    }
    // Goes through the Lua global result and returns it as text, hence expectations such as "2.5",
    // "false" or "nil". The expression runs once per call, which matters where it plays an effect.
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("result = " + expression);
        return ScriptTree::Global("result");
    }
    ScriptTree tree;
};

TEST_F(LuaEffects, AllTwentyFourGlobalsAreFunctions) {
    const char* names[] = {
        "CS_StopEffect",
        "CS_StopActorEffect",
        "CS_HideOtherActorEffect",
        "CS_TestEffect",
        "CS_SetEffectLevel",
        "CS_SetEffectVisible",
        "CS_SetMaxSkillEffectCount",
        "CS_SetMaxTeamSkillEffectCount",
        "CS_PlayEffectOnGround",
        "CS_PlayEffect",
        "CS_SetEffectDir",
        "CS_SetEffectPos",
        "CS_SetEffectOffsetPos",
        "CS_SetEffectScale",
        "CS_SetEffectTiling",
        "CS_GetEffectType",
        "CS_GetEffectLife",
        "CS_IsLoopEffect",
        "CS_GetEffectConfigDataCount",
        "CS_PlayEffectByConfigDataIndex",
        "CS_PreloadEffect",
        "CS_RemovePreloadEffect",
        "CS_SetAllEffectLayerToHidden",
        "CS_DumpCurrentEffect",
    };
    // An unregistered name reads as nil in Lua, so type() answers "nil" and the failure names the
    // missing global.
    for (const char* n : names) EXPECT_EQ(Eval(std::string("type(") + n + ")"), "function") << n;
}

TEST_F(LuaEffects, PlaysPositionsAndQueries) {
    // The limits come first, since a play beyond the skill effect limit can be refused.
    ScriptTree::Run("CS_SetMaxSkillEffectCount(10) CS_SetMaxTeamSkillEffectCount(3)");
    EXPECT_EQ(M().MaxSkillEffectCount, 10);
    EXPECT_EQ(M().MaxTeamSkillEffectCount, 3);
    EXPECT_EQ(Eval("CS_PlayEffect(100, 1, 2, 3, 1.5)"), "1");
    const OVEffect* e = M().GetEffect(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TargetPos, (engine::Vector3{1, 3, 2}));  // the third number is the height
    EXPECT_EQ(e->ScaleModify, 1.5f);
    // No floor: the ground height is the "unknown" answer.
    EXPECT_EQ(Eval("CS_PlayEffectOnGround(100, 4, 5, 1, false, 90)"), "2");
    EXPECT_EQ(M().GetEffect(2)->TargetPos, (engine::Vector3{4, -99999, 5}));
    // A turn of 90 degrees about the up axis takes forward (0, 0, 1) to (1, 0, 0); the tolerance
    // absorbs the rounding of sine and cosine.
    EXPECT_NEAR(M().GetEffect(2)->Dir.x, 1, 1e-6);
    // Installed only after the ground play above, which needed the answer without a floor. From
    // here on CS_SetEffectPos finds the height 1.5.
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(20, 20, 1.5f, 1));
    // No effect has the number 77; the last call must pass over it quietly.
    ScriptTree::Run(
        "CS_SetEffectPos(1, 2, 3) CS_SetEffectDir(1, 0.5, 0.25) CS_SetEffectOffsetPos(1, 1, 2, 3)"
        " CS_SetEffectScale(1, 2, 2, 2) CS_SetEffectTiling(1, 1, 1) CS_SetEffectPos(77, 1, 1)");
    EXPECT_EQ(e->TargetPos, (engine::Vector3{2, 1.5f, 3}));
    // The script gives x and z only; the height part of the direction is 0.
    EXPECT_EQ(e->Dir, (engine::Vector3{0.5f, 0, 0.25f}));
    EXPECT_EQ(e->OffsetPos, (engine::Vector3{1, 2, 3}));
    EXPECT_TRUE(e->OffsetPosDirty);
    EXPECT_EQ(e->NewScale, (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(Eval("CS_GetEffectLife(1)"), "2.5");
    EXPECT_EQ(Eval("CS_IsLoopEffect(1)"), "false");
    // This query takes a record's id, whereas the life and loop queries take the number of a
    // running effect. A record without a sub-effect (101) and an unknown id (9) both answer 0.
    EXPECT_EQ(Eval("CS_GetEffectType(102)"), "1");
    EXPECT_EQ(Eval("CS_GetEffectType(101)"), "0");
    EXPECT_EQ(Eval("CS_GetEffectType(9)"), "0");
    ScriptTree::Run("CS_StopEffect(1)");
    // The stopped effect is no longer found, even before a frame has passed, and the queries fall
    // back to 0 and false.
    EXPECT_EQ(Eval("CS_GetEffectLife(1)"), "0");
    EXPECT_EQ(Eval("CS_IsLoopEffect(1)"), "false");
}

TEST_F(LuaEffects, ConfigurationIndexAnswersZeroOutsideTheTable) {
    EXPECT_EQ(Eval("CS_GetEffectConfigDataCount()"), "3");
    // The answer is the record's id, not the number of a running effect.
    EXPECT_EQ(Eval("CS_PlayEffectByConfigDataIndex(0)"), "100");
    EXPECT_EQ(Eval("CS_PlayEffectByConfigDataIndex(2)"), "102");
    // With three records the last index is 2, so 3 is the first one past the end.
    EXPECT_EQ(Eval("CS_PlayEffectByConfigDataIndex(3)"), "0");
    EXPECT_EQ(Eval("CS_PlayEffectByConfigDataIndex(-1)"), "0");
    EXPECT_EQ(Eval("CS_PlayEffectByConfigDataIndex()"), "100");  // a missing number reads as 0
    EXPECT_EQ(M().CurrentEffectCount(), 0);                      // it starts nothing
}

TEST_F(LuaEffects, LevelTwoStopsEverythingAndOnlyForcedPlaysStart) {
    ScriptTree::Run(
        "CS_SetMaxSkillEffectCount(10) a = CS_PlayEffect(100, 0, 0, 0, 1) b = CS_PlayEffect(102, 0, 0, 0, 1)");
    ASSERT_EQ(M().CurrentEffectCount(), 2);
    ScriptTree::Run("CS_SetEffectLevel(2)");
    // Both effects are gone from the count at once, without a frame to clear them.
    EXPECT_EQ(M().CurrentEffectCount(), 0);
    EXPECT_EQ(Eval("CS_PlayEffectOnGround(100, 1, 1, 1, false, 0)"), "-1");
    // The fifth argument forces the play. The number is 3 because the two stopped effects had 1
    // and 2 and the refused play used none up.
    EXPECT_EQ(Eval("CS_PlayEffectOnGround(100, 1, 1, 1, true, 0)"), "3");
    // CS_PlayEffect is given no such argument here; record 101 gets through by its own
    // ForceToPlay, and record 100 below does not.
    EXPECT_EQ(Eval("CS_PlayEffect(101, 1, 1, 1, 1)"), "4");
    EXPECT_EQ(Eval("CS_PlayEffect(100, 1, 1, 1, 1)"), "-1");
}

TEST_F(LuaEffects, TestEffectPlaysOnAKnownActorOnly) {
    M().MaxSkillEffectCount = 10;
    // An unknown actor answers 0 and starts nothing; a known actor with an unknown record answers
    // -1, as checked further down.
    EXPECT_EQ(Eval("CS_TestEffect(5, 0, 'attack', 100)"), "0");
    EXPECT_EQ(M().CurrentEffectCount(), 0);
    OVActor* a = OVActorManager::Instance().AddActor(5, EActorType::Player, OVActor::EActorState::Normal);
    a->SetPos({1, 2, 3});
    // A model with an "attack" clip, so the played clip shows on its animation.
    engine::GameObject* model = engine::GameObject::Create("m");
    auto* anim = model->AddComponent<engine::Animation>();
    auto clip = std::make_shared<engine::AnimationClip>("attack");
    clip->length = 1;
    // Added before the actor gets the model, so the clip is already there when the actor's
    // animation is set up.
    anim->AddClip(clip, "attack");
    a->ActorObject = model;
    ASSERT_NE(a->ActorAnimation, nullptr);
    a->ActorAnimation->SetAnimation(a);
    EXPECT_EQ(Eval("CS_TestEffect(5, 6, 'attack', 102)"), "1");
    EXPECT_TRUE(anim->IsPlaying("attack"));
    const OVEffect* e = M().GetEffect(1);
    EXPECT_EQ(e->CasterId, 5u);
    EXPECT_EQ(e->TargetId, 6u);
    // The effect's target position is the actor's own, although the target id 6 belongs to no
    // actor added here.
    EXPECT_EQ(e->TargetPos, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(Eval("CS_TestEffect(5, 6, 'attack', 999)"), "-1");
    // Stops by actor: 0 arguments stop nothing.
    ScriptTree::Run("CS_StopActorEffect(0, 102) CS_StopActorEffect(5, 0)");
    // Zero is no wildcard: neither the missing actor nor the missing record matches the running
    // effect of caster 5.
    EXPECT_EQ(M().CurrentEffectCount(), 1);
    ScriptTree::Run("CS_StopActorEffect(5, 102)");
    EXPECT_EQ(M().CurrentEffectCount(), 0);
}

TEST_F(LuaEffects, VisibilityHidingAndTheDump) {
    ScriptTree::Run(
        "CS_SetMaxSkillEffectCount(4) CS_PlayEffect(100, 1, 2, 3, 1)"
        " CS_SetEffectVisible(false) CS_HideOtherActorEffect(true) CS_SetAllEffectLayerToHidden()"
        " CS_PreloadEffect(9) CS_RemovePreloadEffect(9) CS_DumpCurrentEffect()");
    EXPECT_FALSE(M().IsVisible);
    EXPECT_TRUE(M().HideOtherActorEffect);
    const auto lines = tree.LogLinesWith("DumpCurrentEffect");
    // One line for the totals and one for the single running effect.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "INFO: DumpCurrentEffect Total Count: 1/4 Team Effect Count: 0/0");
    // The play was given (1, 2, 3) in x, z, y order, so the position reads (1, 3, 2).
    EXPECT_EQ(lines[1],
              "INFO: DumpCurrentEffect InstanceId: 1 ConfigId: 100, CasterPos: (0.0, 0.0, 0.0), TargetPos: (1.0, "
              "3.0, 2.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1");
}

TEST_F(LuaEffects, TheLocalPlayerAddedFromLuaEndsTheExemptionOfCasterZero) {
    ScriptTree::Run("CS_SetMaxSkillEffectCount(1)");
    EXPECT_EQ(Eval("CS_PlayEffect(100, 0, 0, 0, 1)"), "1");
    EXPECT_EQ(Eval("CS_PlayEffect(100, 0, 0, 0, 1)"), "2");  // no local player: caster 0 is exempt
    EXPECT_EQ(Eval("type(CS_AddActor(7, 0, 0))"), "userdata");
    EXPECT_EQ(OVActorMain::Instance().Id, 7u);
    // With a limit of 1 and two effects already running, this play is refused: now that a local
    // player exists, caster 0 counts against the limit.
    EXPECT_EQ(Eval("CS_PlayEffect(100, 0, 0, 0, 1)"), "-1");
    EXPECT_EQ(Eval("CS_AddActor(8, 7, 0)"), "nil");  // no preview actors from here
    EXPECT_EQ(Eval("CS_AddActor(8, 11, 0)"), "nil");
    EXPECT_EQ(Eval("type(CS_AddActor(9, 2, 1))"), "userdata");
    ASSERT_NE(OVActorManager::Instance().FindActor(9), nullptr);
    // The third argument of CS_AddActor is the actor's state; 1 adds it already dead.
    EXPECT_TRUE(OVActorManager::Instance().FindActor(9)->Dead);
}

TEST_F(LuaEffects, ShakeSampleStepIsOneOverTheRateInSinglePrecision) {
    ScriptTree::Run("CS_SetShakeSampleStep(30)");
    // Compared exactly, with the division written in float, so a step rounded in another way would
    // fail.
    EXPECT_EQ(OVCameraShakeManager::Instance().m_SampleStep, 1.0f / 30.0f);
    ScriptTree::Run("CS_SetShakeSampleStep(7)");
    EXPECT_EQ(OVCameraShakeManager::Instance().m_SampleStep, 1.0f / 7.0f);
    // A rate of 0 is not caught: in floating point 1/0 gives infinity, with no script error.
    ScriptTree::Run("CS_SetShakeSampleStep(0)");
    EXPECT_TRUE(std::isinf(OVCameraShakeManager::Instance().m_SampleStep));
}

}  // namespace
