// The hurt state: records wait for their own hit moments, the scripts hear of each hurt (and of
// no knock or number where none is due), reaction clips by rate and situation, and the shake.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateHurt.h"
#include "core/OVInternalConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "tests/behaviour/ActionFixture.h"
#include "tests/support/ScriptTree.h"

namespace {

using S = OVStateBase;
using H = OVStateHurt;
using W = engine::WrapMode;
using ovtest::ScriptTree;

// The event comes from the pool and is already queued on return. A test may still change it
// through the pointer, but must do so before the actor's next Update, which reads it.
OVEventHurt* PushHurt(OVActor* a, float hitPoint, std::int32_t hurtType = H::EShowFlagType_NormalHit,
                      std::int64_t value = 10) {
    auto* e = OVActorEventManager::poolHurt.NewEvent();
    e->AttackerID = 7;
    e->HurtValue = value;
    e->HurtType = hurtType;
    e->HitPoint = hitPoint;
    e->FlyTextType = 1;
    a->PushEvent(e);
    return e;
}

H& Hurt(OVActor* a) { return *a->ActorStates()->Get<H>(S::EStateType_Hurt); }

// ---- the scripts' side ----

class HurtScripts : public ::testing::Test {
protected:
    // The engine reset puts the clock back before any actor exists, and the script is written
    // before the host starts so that the host can load it.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // rec counts its arguments with select('#'), so a nil in the middle is written as "nil"
        // instead of cutting the list short.
        tree.WriteScript("ovgameclient.lua", R"(
            OVGameClient = { init = function() end }
            calls = {}
            local function rec(tag, ...)
              local t = {}
              for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
              calls[#calls + 1] = tag .. '(' .. table.concat(t, ',') .. ')'
            end
            OVSkillManager = {
              postProcessHurtEvent = function(...) rec('post', ...) end,
              pushTargetMoveEvent = function(...) rec('move', ...) end,
            }
            uiactornumber = { addPopupNumberHurt = function(...) rec('num', ...) end }
        )");
        ScriptTree::StartHost();
    }
    // Reading also empties the list, so each expectation covers just the calls made since the
    // previous Calls().
    static std::string Calls() {
        ScriptTree::Run("s = table.concat(calls, ' ') calls = {}");
        return ScriptTree::Global("s");
    }
    // The clock moves before the actor updates, so this Update already sees the time dt later. A
    // bare a->Update() works at the unchanged time.
    static void Step(OVActor* a, float dt) {
        engine::Engine::Instance().Step(dt);
        a->Update();
    }
    ScriptTree tree;
};

TEST_F(HurtScripts, EachRecordWaitsForItsOwnMomentAndZeroIsTheSameFrame) {
    OVActor* a = OVActorManager::Instance().AddActor(5, EActorType::NPC, OVActor::EActorState::Normal);
    PushHurt(a, 1.0f, H::EShowFlagType_NormalHit, 100);
    PushHurt(a, 0.2f, H::EShowFlagType_NormalHit, 20);
    // No time has passed yet. This Update moves both events out of the queue into the state, where
    // they wait for 0.2 s and 1.0 s.
    a->Update();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Hurt(a).HurtInfos().size(), 2u);
    Step(a, 0.1f);
    EXPECT_EQ(Calls(), "");
    Step(a, 0.1f);  // 0.2 s after the push: the second record first
    EXPECT_EQ(Calls(), "post(5,20,0,0,7,0,false) num(1,1,20,5,7,0,0)");
    // Seven steps lead from 0.2 s to 0.9 s, still short of the first record's 1.0 s. The eighth
    // step below reaches it.
    for (int i = 0; i < 7; ++i) Step(a, 0.1f);
    EXPECT_EQ(Calls(), "");
    Step(a, 0.1f);
    EXPECT_EQ(Calls(), "post(5,100,0,0,7,0,false) num(1,1,100,5,7,0,0)");
    // With the last record handled the state ends by itself.
    EXPECT_FALSE(a->IsState(S::EStateType_Hurt));
    // HitPoint 0: processed in the frame of the push (events run before states).
    PushHurt(a, 0);
    a->Update();
    EXPECT_EQ(Calls(), "post(5,10,0,0,7,0,false) num(1,1,10,5,7,0,0)");
}

TEST_F(HurtScripts, MissesNoneKindsKnocksAndActorZero) {
    OVActor* a = OVActorManager::Instance().AddActor(5, EActorType::NPC, OVActor::EActorState::Normal);
    // A miss is still post-processed and numbered; a None kind is not post-processed.
    PushHurt(a, 0, H::EShowFlagType_Miss);
    PushHurt(a, 0, H::EShowFlagType_None);
    a->Update();
    // The second value of num follows the hurt type: 3 for the miss, 0 for None. Both events were
    // queued before one Update and come out in push order.
    EXPECT_EQ(Calls(), "post(5,10,0,0,7,0,false) num(1,3,10,5,7,0,0) num(1,0,10,5,7,0,0)");
    // With a skill a normal hit asks for a knock move; "null" counts as a hit-down clip here.
    OVActorEvents::SkillCsvData.Reset();
    // The staged data carries the same skill id, 9, as the events below. It stays staged for the
    // trap and for actor 0 further down.
    OVActorEvents::SkillCsvData.SkillID = 9;
    auto* e = PushHurt(a, 0);
    e->SetSkillID(9);
    e->MoveType = 2;
    e->MovePosX = 1.5f;
    e->HitDownAction = "null";
    a->Update();
    // The knock request comes between post and num. The last value of post is true because
    // HitDownAction holds a text, even though that text is "null".
    EXPECT_EQ(Calls(), "post(5,10,0,0,7,9,true) move(7,5,9,2,1.5,0,0) num(1,1,10,5,7,9,0)");
    // A trap that hit itself is not knocked away.
    auto* trap = static_cast<OVActorMonster*>(
        OVActorManager::Instance().AddActor(7, EActorType::Monster, OVActor::EActorState::Normal));
    // The trap's actor id is 7, the same as the AttackerID that PushHurt fills in, and that makes
    // it its own attacker.
    trap->MonsterType = OVActorMonster::EMonsterType_Trap;
    PushHurt(trap, 0)->SetSkillID(9);
    trap->Update();
    EXPECT_EQ(Calls(), "post(7,10,0,0,7,9,false) num(1,1,10,7,7,9,0)");
    // Hurt values are exact integers up to 2^53.
    PushHurt(a, 0, H::EShowFlagType_NormalHit, (std::int64_t{1} << 53) - 1);
    a->Update();
    // The value is 9007199254740991. Lua formats both sides of the comparison, so the test does
    // not depend on how it prints large numbers. Entry 2 is the number call, as without a skill no
    // move comes between.
    ScriptTree::Run("ok = calls[2] == 'num(1,1,' .. tostring(2^53 - 1) .. ',5,7,0,0)'");
    EXPECT_EQ(ScriptTree::Global("ok"), "true");
    // The script above looked at the calls directly, so they are dropped here before the next
    // case.
    Calls();
    // Actor id 0: no knock request and no number.
    OVActor* zero = OVActorManager::Instance().AddActor(0, EActorType::NPC, OVActor::EActorState::Normal);
    ASSERT_NE(zero, nullptr);
    PushHurt(zero, 0)->SetSkillID(9);
    zero->Update();
    EXPECT_EQ(Calls(), "post(0,10,0,0,7,9,false)");
}

// ---- clips and shakes ----

class HurtState : public ovtest::ActionFixture {
protected:
    // A seed whose first draw from 0..99 is (or is not) 0.
    static std::int32_t SeedDrawing(bool zero) {
        // Tries the seeds in turn and returns the first that fits, or 0 if none does. The search
        // uses up draws, so the caller must seed again with the result before the code under test
        // draws.
        for (std::int32_t seed = 1; seed < 100000; ++seed) {
            engine::Random::InitState(seed);
            if ((engine::Random::Range(0, 100) == 0) == zero) return seed;
        }
        return 0;
    }
    // Stages skill 4 with the clip "hit" and queues a hurt for that skill with hit point 0, so the
    // next Update decides about the clip. The caller can still change type and force before that.
    OVEventHurt* Reaction(OVActor* a, std::int32_t rate) {
        OVSkillCsvData& c = OVActorEvents::SkillCsvData;
        c.Reset();
        c.SkillID = 4;
        c.TargetAction = "hit";
        c.TargetActionRate = rate;
        auto* e = PushHurt(a, 0);
        e->SetSkillID(4);
        e->ShowHurtEffect = true;
        return e;
    }
};

TEST_F(HurtState, TheUnforcedClipByRateAndSituation) {
    // The unforced clip plays when the draw from 0..99 is not above the rate: with rate 0 a draw
    // of 0 plays and any higher one does not, and rate 99 covers every draw. ForceAction skips the
    // draw, the miss and the running checks.
    struct Case {
        const char* name;
        std::int32_t rate;
        bool drawZero;
        EActorType type;
        bool running;
        bool force;
        std::int32_t hurtType;
        bool plays;
    } cases[] = {
        {"rate 0, draw 0", 0, true, EActorType::NPC, false, false, H::EShowFlagType_NormalHit, true},
        {"rate 0, draw above 0", 0, false, EActorType::NPC, false, false, H::EShowFlagType_NormalHit, false},
        {"rate 99", 99, false, EActorType::NPC, false, false, H::EShowFlagType_NormalHit, true},
        {"a miss", 99, false, EActorType::NPC, false, false, H::EShowFlagType_Miss, false},
        {"a miss, forced", 0, false, EActorType::NPC, false, true, H::EShowFlagType_Miss, true},
        {"a running local player", 99, false, EActorType::Main, true, false, H::EShowFlagType_NormalHit, false},
        {"a running local player, forced", 0, false, EActorType::Main, true, true, H::EShowFlagType_NormalHit, true},
        {"a monster without PlayHurt", 99, false, EActorType::Monster, false, false, H::EShowFlagType_NormalHit, false},
    };
    // Each case gets a fresh actor, so no clip or movement is left over from the case before.
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVActor* a = Make(id++, c.type);
        AddClip(a, "hit", 0.5f, W::Once);
        AddClip(a, "run", 0.5f, W::Loop);
        if (c.running) {
            auto* m = OVActorEventManager::poolMove.NewEvent();
            // On the spot: no floor here for the local player to walk on.
            m->MoveType = EMoveType::OnlyAnimation;
            m->TargetPos = {50, 0, 50};
            a->PushEvent(m);
            a->Update();
            // Without this check a move that failed to start would turn the running cases into
            // standing ones.
            ASSERT_TRUE(a->IsMoving());
        }
        const std::int32_t seed = SeedDrawing(c.drawZero);
        auto* e = Reaction(a, c.rate);
        e->HurtType = c.hurtType;
        e->ForceAction = c.force;
        // Seeded as late as possible, so that the first draw inside Update is the one SeedDrawing
        // looked for.
        engine::Random::InitState(seed);
        a->Update();
        EXPECT_EQ(Comp(a).IsPlaying("hit"), c.plays);
        if (c.plays) {
            // The layer depends on force first: unforced clips go to High. A forced clip goes to
            // Highest, but to Lowest on the local player.
            EXPECT_EQ(
                Comp(a).GetState("hit")->layer,
                static_cast<int>(c.force ? (c.type == EActorType::Main ? OVActorAnimation::AnimationPriority::Lowest
                                                                       : OVActorAnimation::AnimationPriority::Highest)
                                         : OVActorAnimation::AnimationPriority::High));
        }
    }
}

TEST_F(HurtState, OneShakeAtATimeWithACooldownFromTheEndOfTheLast) {
    OVInternalConfig::Instance().HurtShakeCD = 0.5f;
    OVActor* a = Make(1, EActorType::NPC);
    Step(a, 1);  // past the cool-down from time 0
    auto shake = [&](float duration, std::int32_t type = 1) {
        auto* e = PushHurt(a, 0);
        e->ShakeDuration = duration;
        e->ShakeType = type;
        // Equal bounds leave 0.2 as the one possible amplitude.
        e->MaxAmplitude = e->MinAmplitude = 0.2f;
        e->Frequency = 10;
        return e;
    };
    shake(0.3f);
    a->Update();
    // The pointer is kept to tell later whether the same shake is still running.
    const auto* first = Hurt(a).ShakeInfo();
    ASSERT_NE(first, nullptr);
    shake(1);  // refused: one runs
    Step(a, 0.05f);
    EXPECT_EQ(Hurt(a).ShakeInfo(), first);
    EXPECT_NE(a->ShakeOffset, (engine::Vector3{}));
    // Shake type 1 moves all axes by the same amount.
    EXPECT_FLOAT_EQ(a->ShakeOffset.x, a->ShakeOffset.y);
    // Six more steps make 0.35 s in total, just past the duration of 0.3 s. The end must also put
    // the offset back to zero, or the actor would stay displaced.
    for (int i = 0; i < 6; ++i) Step(a, 0.05f);
    EXPECT_EQ(Hurt(a).ShakeInfo(), nullptr);
    EXPECT_EQ(a->ShakeOffset, (engine::Vector3{}));
    EXPECT_FALSE(a->IsState(S::EStateType_Hurt));
    shake(1);  // within the cool-down after the end: refused
    Step(a, 0.1f);
    EXPECT_EQ(Hurt(a).ShakeInfo(), nullptr);
    // The last shake ended about 0.3 s after its start and it is now 0.95 s, so the cool-down of
    // 0.5 s is over.
    Step(a, 0.5f);
    shake(0.4f, 0);  // type 0: no offset, but the state works until the duration ran out
    a->Update();
    EXPECT_NE(Hurt(a).ShakeInfo(), nullptr);
    Step(a, 0.3f);
    EXPECT_TRUE(a->IsState(S::EStateType_Hurt));
    EXPECT_EQ(a->ShakeOffset, (engine::Vector3{}));
    // 0.5 s after the start, past the duration of 0.4 s.
    Step(a, 0.2f);
    EXPECT_FALSE(a->IsState(S::EStateType_Hurt));
    // Refused and finished shakes alike must return their records to the pool, or the count of
    // idle ones would fall below 20.
    const int idle = OVActorManager::Instance().HurtInfos.Count();
    EXPECT_EQ(idle, 20);  // every record is back
}

TEST_F(HurtState, AttenuationHalvesTheAmplitudeAfterHalfASecondAndAZeroFrequencyDecayHolds) {
    // No cool-down, so that each case can start its shake right after the one before has ended.
    OVInternalConfig::Instance().HurtShakeCD = 0;
    OVActor* a = Make(1, EActorType::NPC);
    struct Case {
        std::int32_t type;
        float ampAtt, keep, freqAtt;
        engine::Vector3 axes;
        float bound;  // |offset| ≤ bound · |sin|
    } cases[] = {
        {2, 2, 0, 0, {1, 0, 1}, 0.5f},  // k = 0.5 / (0.5 + 0.5)
        {3, 0, 0.1f, 0, {0, 1, 0}, 1},  // keep time without a frequency decay rate: f holds
        {1, 0, 0.1f, 2, {1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* e = PushHurt(a, 0);
        e->ShakeDuration = 2;
        e->ShakeType = c.type;
        e->MaxAmplitude = e->MinAmplitude = 1;
        e->AmplitudeAttenuation = c.ampAtt;
        e->Frequency = 0.25f;
        e->FrequencyKeepDuration = c.keep;
        e->FrequencyAttenuation = c.freqAtt;
        // The first Update starts the shake at the current time, and the step then puts it exactly
        // 0.5 s in.
        a->Update();
        Step(a, 0.5f);
        const engine::Vector3 o = a->ShakeOffset;
        // A rate of 0 must not reach the division: 1 / 0 is infinite, and infinity over infinity
        // is NaN.
        ASSERT_FALSE(std::isnan(o.x) || std::isnan(o.y) || std::isnan(o.z));
        double f = 0.25;
        // For the third case 1 / 2 = 0.5, so f = 0.25 · 0.5 / (0.5 + 0.5) = 0.125. The decay
        // counts the whole 0.5 s, not just the part after the keep time of 0.1 s.
        if (c.keep > 0 && c.freqAtt != 0) f = f * (1 / c.freqAtt) / (0.5 + 1 / c.freqAtt);
        // The three cases give about 0.354, 0.707 and 0.383.
        const float s = static_cast<float>(c.bound * std::sin(6.283185307179586 * f * 0.5));
        EXPECT_NEAR(o.x, c.axes.x * s, 1e-5);
        EXPECT_NEAR(o.y, c.axes.y * s, 1e-5);
        EXPECT_NEAR(o.z, c.axes.z * s, 1e-5);
        Step(a, 1.6f);  // the shake runs out
        ASSERT_EQ(Hurt(a).ShakeInfo(), nullptr);
    }
}

}  // namespace
