// The normal skill and intonation states: cast actions and their speed, caster effects and the
// normal attack's, assaults, shielded actors, caster scale, the start action's replay in step,
// the end phases, a cut without an intonation and the record's shared columns in an intonation.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateSinging.h"
#include "core/OVLogManager.h"
#include "scene/OVAudioManager.h"
#include "tests/behaviour/ActionFixture.h"

namespace {

using S = OVStateBase;
using W = engine::WrapMode;
using Phase = OVEventSkill::ESkillStateType;

// Drives the normal skill state and the intonation state through pooled skill events and checks
// what each leaves on the actor. A test fills the one static skill record with Csv, pushes an
// event with Cast or Sing, and the actor's Update then acts on both. The record is shared by every
// actor here, so a skill's columns have to be in place before its event is handled and are gone
// after the next Csv. Results are read from the live effects, the animation component, the audio
// manager and the state objects.
class SkillState : public ovtest::ActionFixture {
protected:
    // Fills the scratch record with that skill id and pushes a normal skill event for it.
    OVEventSkill* Cast(OVActor* a, std::int32_t skillId, float attackSpeed = 1) {
        // Nothing here writes the record: Csv and the columns a test needs come first, and the
        // event carries only the id and the attack speed.
        auto* e = OVActorEventManager::poolSkill.NewEvent();
        e->SetSkillID(skillId);
        e->AttackSpeed = attackSpeed;
        a->PushEvent(e);
        // The event is handed back after the push because its fields still count until Update
        // handles it; the shield test sets its range effect this way.
        return e;
    }
    // Uses the same pool and event type as Cast. IsSinging sends the event to the intonation
    // state, and the phase tells it to begin (CallAction) or to end (Reply, Cut).
    OVEventSkill* Sing(OVActor* a, std::int32_t skillId, Phase phase) {
        auto* e = OVActorEventManager::poolSkill.NewEvent();
        e->SetSkillID(skillId);
        e->IsSinging = true;
        e->SkillStateType = phase;
        a->PushEvent(e);
        return e;
    }
    // Reset clears the columns of the skill before, so a test names only those it depends on. The
    // reference is to the static record itself: one kept from an earlier call shows the new
    // skill's values after the next call.
    static OVSkillCsvData& Csv(std::int32_t id) {
        OVSkillCsvData& c = OVActorEvents::SkillCsvData;
        c.Reset();
        c.SkillID = id;
        return c;
    }
    // The state object can be read while the state is not active, which is how the tests look at
    // run counts and ids after an intonation has ended.
    static OVStateSinging& SingState(OVActor* a) {
        return *a->ActorStates()->Get<OVStateSinging>(S::EStateType_IntonateSkill);
    }
};

TEST_F(SkillState, ANonNormalSkillWithACasterEffectStopsTheLocalPlayersNormalAttackEffect) {
    OVActor* a = Make(1, EActorType::Main);
    Csv(1).IsNormalAttack = true;
    OVActorEvents::SkillCsvData.CasterEffect = 100;
    Cast(a, 1);
    a->Update();
    const std::int32_t normal = a->ActorStates()->NormalAttackEffectInstanceID;
    // Instance ids of playing effects start at 1 here; 0 is the value for no effect, as the last
    // check on this field shows.
    ASSERT_GE(normal, 1);
    EXPECT_NE(OVEffectManager::Instance().GetEffect(normal), nullptr);
    // The normal attack ended in its first update; its effect plays on.
    EXPECT_FALSE(a->IsState(S::EStateType_NormalSkill));
    // The reset inside Csv also clears IsNormalAttack, which makes skill 2 the non-normal one
    // whose caster effect pushes out the remembered effect.
    Csv(2).CasterEffect = 101;
    Cast(a, 2);
    a->Update();
    EXPECT_EQ(OVEffectManager::Instance().GetEffect(normal), nullptr);
    EXPECT_EQ(a->ActorStates()->NormalAttackEffectInstanceID, 0);
    EXPECT_EQ(Live(101), 1);
}

TEST_F(SkillState, TheCastActionPlaysAtActionSpeedTimesAttackSpeedFromTheAttackPointWhenAsked) {
    OVActor* a = Make(1, EActorType::NPC);
    AddClip(a, "cast", 1, W::Once);
    OVSkillCsvData& c = Csv(3);
    c.ImmediateCastAction = "cast";
    c.ActionSpeed = 1.5f;
    Cast(a, 3, 2);
    a->Update();
    engine::AnimationState* cast = Comp(a).GetState("cast");
    ASSERT_NE(cast, nullptr);
    EXPECT_TRUE(Comp(a).IsPlaying("cast"));
    // The record's 1.5 times the event's attack speed of 2 gives 3.
    EXPECT_FLOAT_EQ(cast->speed, 3);
    EXPECT_EQ(cast->layer, static_cast<int>(OVActorAnimation::AnimationPriority::Higher));
    EXPECT_EQ(a->ActorAnimation->SkillAction, "cast");
    // Cut on a run: the lower priority; a normal attack publishes no skill action.
    Csv(4).ImmediateCastAction = "cast";
    OVActorEvents::SkillCsvData.CutActionOnRun = true;
    OVActorEvents::SkillCsvData.IsNormalAttack = true;
    Cast(a, 4);
    a->Update();
    // The pointer still refers to the same animation state, so the changed layer shows that the
    // second cast set the priority anew.
    EXPECT_EQ(cast->layer, static_cast<int>(OVActorAnimation::AnimationPriority::Lower));
    EXPECT_EQ(a->ActorAnimation->SkillAction, "");
}

TEST_F(SkillState, AnAssaultPlaysNoCastActionAndItsCasterEffectGoesToTheTable) {
    OVActor* a = Make(1, EActorType::NPC);
    AddClip(a, "cast", 1, W::Once);
    OVSkillCsvData& c = Csv(5);
    c.ImmediateCastAction = "cast";
    // The move type is what keeps the clip from playing: the actor has the clip and the record
    // names it, as in the test before.
    c.MeMoveType = static_cast<std::int32_t>(EMeMoveType::Assault);
    c.CasterEffect = 102;
    Cast(a, 5);
    a->Update();
    EXPECT_FALSE(Comp(a).IsPlaying("cast"));
    // An assault's caster effect is found through its own id field on the states table, apart from
    // the one for normal attacks.
    const std::int32_t assault = a->ActorStates()->AssaultEffectInstanceID;
    ASSERT_GE(assault, 1);
    EXPECT_EQ(OVEffectManager::Instance().GetEffect(assault)->EffectData()->Id, 102);
}

TEST_F(SkillState, ShieldedActorsKeepOnlyTheirExtrasButAShieldedMonsterStillCasts) {
    struct Case {
        EActorType type;
        bool shield;
        // Expected numbers of live effects for one actor, by the column or event field that starts
        // them.
        int caster, skill, range, extra;
    } cases[] = {
        {EActorType::NPC, false, 1, 1, 1, 1},
        {EActorType::NPC, true, 0, 0, 0, 1},
        {EActorType::Monster, true, 1, 1, 0, 1},
    };
    // A new id for each case keeps the counts apart, since Live is asked for the effects of one
    // actor and those of earlier cases may still play.
    std::uint32_t id = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.type) * 10 + k.shield);
        OVActor* a = Make(id++, k.type);
        a->IsShield = k.shield;
        OVSkillCsvData& c = Csv(6);
        c.CasterEffect = 103;
        c.SkillEffect = 104;
        // The list holds a 0 beside the real id, and effect 106 must still start exactly once.
        c.ExtraCasterEffect = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{106, 0});
        auto* e = Cast(a, 6);
        e->RangeEffectID = 105;
        e->RangeEffectScale = 2;
        a->Update();
        EXPECT_EQ(Live(103, a->Id), k.caster);
        EXPECT_EQ(Live(104, a->Id), k.skill);
        EXPECT_EQ(Live(105, a->Id), k.range);
        EXPECT_EQ(Live(106, a->Id), k.extra);
        // The same rules for an intonation, with the warning and the missile effects.
        OVSkillCsvData& s = Csv(7);
        s.CasterEffect = 200;
        s.SkillEffect = 201;
        s.ExtraCasterEffect = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{202});
        auto* sing = Sing(a, 7, Phase::CallAction);
        sing->WarnningEffect = 203;
        sing->MissileEffect = 204;
        a->Update();
        EXPECT_EQ(Live(200, a->Id) > 0, k.caster > 0);
        EXPECT_EQ(Live(201, a->Id) > 0, k.skill > 0);
        EXPECT_EQ(Live(202, a->Id) > 0, true);
        // The warning and the missile depend on the shield alone. The shielded monster therefore
        // shows its caster and skill effects (1 and 1) but neither of these two.
        EXPECT_EQ(Live(203, a->Id) > 0, !k.shield);
        EXPECT_EQ(Live(204, a->Id) > 0, !k.shield);
    }
}

TEST_F(SkillState, TheVoicePlaysAtTheCasterShieldedOrNotAndAnIntonationKeepsItsId) {
    std::uint32_t id = 30;
    for (bool shield : {false, true}) {
        SCOPED_TRACE(shield);
        OVActor* a = Make(id++, EActorType::NPC);
        a->IsShield = shield;
        a->SetPos({2, 0, 3});
        OVAudioManager& audio = OVAudioManager::Instance();
        // Sounds left from the unshielded pass would spoil the exact count below.
        audio.StopAllSounds();
        Csv(6).SkillVoice = "cast_voice";
        Cast(a, 6);
        a->Update();
        ASSERT_EQ(audio.LiveSounds().size(), 1u);
        const OVAudioManager::LiveSound& cast = audio.LiveSounds().begin()->second;
        EXPECT_EQ(cast.name, "cast_voice");
        EXPECT_EQ(cast.casterId, a->Id);
        EXPECT_EQ(cast.pos, (engine::Vector3{2, 0, 3}));
        // An empty voice plays nothing; an intonation's voice is remembered and not stopped at its end.
        Csv(7).SkillVoice = "";
        Cast(a, 7);
        a->Update();
        // The one sound is still the cast voice of skill 6, so the empty name added nothing.
        EXPECT_EQ(audio.LiveSounds().size(), 1u);
        Csv(8).SkillVoice = "sing_voice";
        Sing(a, 8, Phase::CallAction);
        a->Update();
        // The id is taken before the Reply, so the last check asks about the very sound that the
        // intonation began.
        const std::int32_t sound = SingState(a).SoundInstanceID();
        ASSERT_TRUE(audio.IsPlaying(sound));
        EXPECT_EQ(audio.LiveSounds().at(sound).name, "sing_voice");
        Sing(a, 8, Phase::Reply);
        a->Update();
        EXPECT_TRUE(audio.IsPlaying(sound));
    }
}

TEST_F(SkillState, TheCasterScaleIsTheMonstersModifyUnlessTheRecordForcesOne) {
    OVActor* m = Make(1, EActorType::Monster);
    static_cast<OVActorMonster*>(m)->EffectModify = 2.5f;
    Csv(8).CasterEffect = 100;
    Cast(m, 8);
    m->Update();
    EXPECT_FLOAT_EQ(FirstOf(100)->ScaleModify, 2.5f);
    Csv(9).CasterEffect = 101;
    // The forced scale replaces the monster's 2.5 and is not multiplied with it, which would give
    // 1.25.
    OVActorEvents::SkillCsvData.ForceEffectModify = 0.5f;
    Cast(m, 9);
    m->Update();
    EXPECT_FLOAT_EQ(FirstOf(101)->ScaleModify, 0.5f);
    OVActor* n = Make(2, EActorType::NPC);
    Csv(10).CasterEffect = 102;
    Cast(n, 10);
    n->Update();
    EXPECT_FLOAT_EQ(FirstOf(102)->ScaleModify, 1);
}

TEST_F(SkillState, ASkillIdOtherThanTheRecordsIsLoggedAndTheRecordUsed) {
    OVActor* a = Make(1, EActorType::NPC);
    Csv(11).CasterEffect = 100;
    // Overwriting the id after Csv makes the two disagree: the event says 11 and the record 12.
    // The log line names them in that order.
    OVActorEvents::SkillCsvData.SkillID = 12;
    auto* e = OVActorEventManager::poolSkill.NewEvent();
    e->SetSkillID(11);
    a->PushEvent(e);
    a->Update();
    // The intonation names itself in the same line.
    OVActor* singer = Make(2, EActorType::NPC);
    Csv(13).SkillID = 14;
    Sing(singer, 13, Phase::CallAction);
    singer->Update();
    auto lines = OVLogManager::Instance().GetUILog()->GetLines();
    // Looks for the text anywhere in a line, so whatever the log puts around it does not matter.
    auto logged = [&](const char* text) {
        bool found = false;
        for (auto& l : lines) found |= l.find(text) != std::string::npos;
        return found;
    };
    EXPECT_TRUE(logged("StateSkill::SetSkillParams error : 11, 12"));
    EXPECT_TRUE(logged("StateIntonateSkill::SetSkillParams error : 13, 14"));
    // Guards against the intonation's mismatch being reported under the normal skill's name as
    // well.
    EXPECT_FALSE(logged("StateSkill::SetSkillParams error : 13, 14"));
    EXPECT_EQ(Live(100), 1);
    // The effects come from the record, but the state keeps the id of the event.
    EXPECT_EQ(a->ActorStates()->Get<OVStateSkill>(S::EStateType_NormalSkill)->SkillID(), 11);
    EXPECT_EQ(SingState(singer).SkillID(), 13);
}

TEST_F(SkillState, AStartActionWithoutAHeldOneReplaysInStepWithTheIntonation) {
    OVActor* a = Make(1, EActorType::NPC);
    AddClip(a, "sing_start", 1, W::Once);
    Csv(20).StartAction = "sing_start";
    OVActorEvents::SkillCsvData.ActionSpeed = 1;
    Sing(a, 20, Phase::CallAction);
    a->Update();
    OVStateSinging& sing = SingState(a);
    EXPECT_EQ(sing.IntonateState, EIntonateState::Singing);
    EXPECT_TRUE(sing.PlayStartAction());
    EXPECT_TRUE(Comp(a).IsPlaying("sing_start"));
    Step(a, 0.51f);
    EXPECT_TRUE(Comp(a).IsPlaying("sing_start"));
    // Frame moves time on without updating the actor, which exposes the moment when the clip has
    // run out and the state has not yet noticed.
    Frame(0.51f);
    EXPECT_FALSE(Comp(a).IsPlaying("sing_start"));  // ran out at 1 s
    a->Update();                                    // noticed 1.02 s after the start
    EXPECT_TRUE(Comp(a).IsPlaying("sing_start"));
    // The replay starts where an unbroken loop would be: 0.51 + 0.51 = 1.02 s into a clip of 1 s
    // leaves 0.02. A plain restart would read 0.
    EXPECT_NEAR(Comp(a).GetState("sing_start")->normalizedTime(), 0.02f, 1e-4);
}

TEST_F(SkillState, TheHeldActionFollowsTheStartActionAndReplyPlaysTheEndAction) {
    OVActor* a = Make(1, EActorType::NPC);
    AddClip(a, "s_start", 0.3f, W::Once);
    AddClip(a, "s_keep", 1, W::Loop);
    AddClip(a, "s_end", 1, W::Once);
    OVSkillCsvData& c = Csv(21);
    c.StartAction = "s_start";
    c.KeepCastAction = "s_keep";
    c.EndAction = "s_end";
    c.ActionSpeed = 1;
    c.ExtraCasterEffect = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{100, 101, 200});
    Sing(a, 21, Phase::CallAction);
    a->Update();
    EXPECT_EQ(Live(100) + Live(101) + Live(200), 3);
    Step(a, 0.2f);
    // After 0.4 s in all the 0.3 s start clip is over; after the first step alone it would still
    // be playing.
    Step(a, 0.2f);  // the start action ran out: the held one loops
    EXPECT_TRUE(Comp(a).IsPlaying("s_keep"));
    EXPECT_FALSE(SingState(a).PlayStartAction());
    Sing(a, 21, Phase::Reply);
    a->Update();
    // Finish ran in the event, the update and OnEnd: looping extras stopped, the timed one plays
    // on, the held loop stopped and the end action (re)started.
    EXPECT_FALSE(a->IsState(S::EStateType_IntonateSkill));
    // OnEnd is counted once although the finishing work is reached by three ways, so that work has
    // to bear being repeated.
    EXPECT_EQ(SingState(a).EndRuns(), 1);
    EXPECT_EQ(Live(100) + Live(101), 0);
    EXPECT_EQ(Live(200), 1);
    EXPECT_FALSE(Comp(a).IsPlaying("s_keep"));
    EXPECT_TRUE(Comp(a).IsPlaying("s_end"));
    // No frame has passed since the end action was started, so its time is exactly 0.
    EXPECT_FLOAT_EQ(Comp(a).GetState("s_end")->normalizedTime(), 0);
    // The timed effect is still alive but no longer listed, so the state has let go of it.
    EXPECT_TRUE(SingState(a).ExtraEffectInstanceIDs().empty());
}

TEST_F(SkillState, ACutWithoutAnIntonationStillFinishesButStartsNothing) {
    OVActor* a = Make(1, EActorType::NPC);
    AddClip(a, "s_end", 1, W::Once);
    Csv(22).EndAction = "s_end";
    OVActorEvents::SkillCsvData.TurnFace = true;
    // No CallAction came before, so the cut reaches an actor that is not intoning.
    auto* e = Sing(a, 22, Phase::Cut);
    e->SkillType = ESkillType::Range;
    e->TargetPos = {0, 5};
    a->SetPos({0, 0, 0});
    // Facing along x, at a right angle to the range's point at z = 5, makes the turn visible:
    // Dir().z goes from 0 to 1.
    a->SetDir({1, 0, 0});
    a->Update();
    EXPECT_FALSE(a->IsState(S::EStateType_IntonateSkill));
    EXPECT_EQ(SingState(a).StartRuns(), 0);
    EXPECT_TRUE(Comp(a).IsPlaying("s_end"));
    EXPECT_NEAR(a->Dir().z, 1, 1e-5);  // turned toward the range's point
}

TEST_F(SkillState, AnIntonationTakesTheRecordsIdAndItsEffectColumnsLikeANormalSkill) {
    OVActor* a = Make(1, EActorType::NPC);
    OVSkillCsvData& c = Csv(23);
    c.CasterEffect = 100;
    c.SkillEffect = 101;
    // The record gives the delay in milliseconds and the effect holds seconds: 250 becomes 0.25.
    c.EffectDelayTime = 250;
    c.EffectSpeed = 2;
    c.ForceEffectModify = 0.5f;
    Sing(a, 23, Phase::CallAction);
    a->Update();
    EXPECT_EQ(SingState(a).SkillID(), 23);
    EXPECT_EQ(SingState(a).SkillCsvData().EffectDelayTime, 250);
    const OVEffect* caster = FirstOf(100);
    const OVEffect* skill = FirstOf(101);
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(skill, nullptr);
    EXPECT_FLOAT_EQ(caster->ScaleModify, 0.5f);
    EXPECT_FLOAT_EQ(caster->Speed, 2);
    EXPECT_FLOAT_EQ(skill->ScaleModify, 0.5f);
    EXPECT_FLOAT_EQ(skill->DelayTime, 0.25f);
}

}  // namespace
