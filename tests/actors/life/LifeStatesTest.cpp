// Born, idle, dead and hug states of full actors with real models, stepped frame by frame.

#include <gtest/gtest.h>

#include "actors/OVActorMonster.h"
#include "actors/OVActorPet.h"
#include "behaviour/OVStateBorn.h"
#include "behaviour/OVStateDead.h"
#include "behaviour/OVStateHug.h"
#include "behaviour/OVStateIdle.h"
#include "engine/core/Time.h"
#include "scene/OVAudioManager.h"
#include "tests/actors/ActorModels.h"
#include "tests/support/FakeFloor.h"

namespace {

using S = OVStateBase;

class LifeStates : public ovtest::ActorFixture {
protected:
    OVActorManager& M() { return OVActorManager::Instance(); }
    // One frame of the actor: the engine's step, then its update and after-frame step.
    void Step(OVActor* a, float dt = 0.1f) {
        // Time has to move first, since the update and the after-frame step work with the new
        // time.
        Frame(dt);
        a->Update();
        a->LateUpdate();
    }
    bool Playing(OVActor* a, const char* clip) { return a->ActorAnimation->AnimationComp()->IsPlaying(clip); }
    template <class T>
    T* State(OVActor* a, S::EStateType t) {
        return a->ActorStates()->Get<T>(t);
    }
};

TEST_F(LifeStates, BornPlaysBornByDefaultAndEndsWithItsClip) {
    WriteActorModel("egg", {.clips = {"idle", "born", "hatch"}});
    WriteActorModel("bare", {.clips = {"idle"}});
    struct Case {
        const char* model;
        const char* bornAnim;
        const char* playing;
        float length;
    };
    // No name falls back to "born", a given name is used instead, and a model without a birth clip
    // gets a birth of length 0. Both clips of the egg last 0.5 s.
    const Case cases[] = {{"egg", "", "born", 0.5f}, {"egg", "hatch", "hatch", 0.5f}, {"bare", "", nullptr, 0}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + "/" + c.bornAnim);
        OVActor* a = M().AddActor(++id, EActorType::NPC, OVActor::EActorState::Normal);
        // Set before the load, because the birth starts when the model arrives.
        a->NeedBorn = true;
        a->BornAnim = c.bornAnim;
        a->ModelFile = std::string("actor/") + c.model + ".bundle";
        Load(a);
        ASSERT_TRUE(a->IsState(S::EStateType_Born));
        auto* born = State<OVStateBorn>(a, S::EStateType_Born);
        // The clip's length, less the steps that ran since the arrival started the birth.
        EXPECT_NEAR(born->BornDuration(), c.length, 0.1f + 1e-4f);
        EXPECT_LE(born->BornDuration(), c.length);
        if (c.playing) {
            EXPECT_TRUE(Playing(a, c.playing));
            EXPECT_EQ(a->ActorAnimation->GetState(c.playing)->layer, 6);
        }
        // Cross-fading is on again after the birth clip.
        EXPECT_FLOAT_EQ(a->ActorAnimation->CrossFadeTime, OVActorAnimation::DefaultCrossFadeTime);
        Step(a);
        // After one more step the egg still has about 0.3 s to go, while the birth of length 0 is
        // over. The 0.15 just separates these two kinds of case.
        EXPECT_EQ(a->IsState(S::EStateType_Born), c.length > 0.15f);
        // Six more steps are 0.6 s, longer than the whole clip.
        for (int i = 0; i < 6; ++i) Step(a);
        EXPECT_FALSE(a->IsState(S::EStateType_Born));
    }
}

TEST_F(LifeStates, AShieldedBirthPlaysTheClipButNoEffectOrSound) {
    WriteActorModel("egg", {.clips = {"idle", "born"}});
    for (bool shield : {false, true}) {
        SCOPED_TRACE(shield);
        // The audio manager is shared by both passes, so it is emptied for the count below to
        // start from zero.
        OVAudioManager::Instance().StopAllSounds();
        auto* m = static_cast<OVActorMonster*>(
            M().AddActor(shield ? 21 : 20, EActorType::Monster, OVActor::EActorState::Normal));
        m->BornSound = "roar";
        m->BornEffect = 77;
        m->NeedBorn = true;
        m->ModelFile = "actor/egg.bundle";
        Load(m);
        // The shield goes up after the load, so the arrival's birth has made its sound in both
        // passes. Starting the state by hand then gives 1 + 1 = 2 sounds without the shield and 1
        // with it.
        m->IsShield = shield;
        m->ActorStates()->GetState(S::EStateType_Born)->Start();
        EXPECT_TRUE(Playing(m, "born"));
        const auto& sounds = OVAudioManager::Instance().LiveSounds();
        // The arrival's own birth ran unshielded; the second start adds one more only unshielded.
        EXPECT_EQ(sounds.size(), shield ? 1u : 2u);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.rbegin()->second.name, "roar");  // ids rise, so the last is the newest
        EXPECT_EQ(sounds.rbegin()->second.casterId, m->Id);
        m->IsShield = false;
    }
}

TEST_F(LifeStates, APetPlaysItsSpecialEvery10SecondsAndLoopsIdleBetween) {
    WriteActorModel("cat", {.clips = {"idle", "special"}, .lengths = {{"special", 1}}});
    WriteActorModel("dog", {.clips = {"idle"}});
    OVActor* cat = M().AddActor(30, EActorType::Pet, OVActor::EActorState::Normal);
    cat->ModelFile = "actor/cat.bundle";
    cat->IdleAnim = "idle";
    Load(cat);
    OVActor* dog = M().AddActor(31, EActorType::Pet, OVActor::EActorState::Normal);
    dog->ModelFile = "actor/dog.bundle";
    Load(dog);
    const double t0 = engine::Time::realtimeSinceStartup();
    std::vector<double> specials;
    bool wasPlaying = false;
    // 260 steps of 0.1 s are 26 s, enough for two specials 10 s apart with room before the first.
    for (int i = 0; i < 260; ++i) {
        Step(cat);
        dog->Update();
        dog->LateUpdate();
        const bool now = Playing(cat, "special");
        // Counts the start of a clip and not each frame of it. The special lasts 1 s, so it would
        // otherwise be noted about ten times per run.
        if (now && !wasPlaying) specials.push_back(engine::Time::realtimeSinceStartup() - t0);
        wasPlaying = now;
        EXPECT_FALSE(Playing(dog, "special"));
    }
    // The answer is kept as a number: 1 when the model has the clip, 0 when it has not. The
    // passenger test below shows the third value, -1, which stands until idle has looked.
    EXPECT_EQ(State<OVStateIdle>(cat, S::EStateType_Idle)->HasSpecialAction(), 1);
    EXPECT_EQ(State<OVStateIdle>(dog, S::EStateType_Idle)->HasSpecialAction(), 0);
    ASSERT_GE(specials.size(), 2u);
    // Measured from start to start, so the clip's own second is part of the 10 s. The tolerance is
    // one and a half steps.
    EXPECT_NEAR(specials[1] - specials[0], 10, 0.15);
    EXPECT_TRUE(Playing(dog, "idle"));
}

TEST_F(LifeStates, APassengerDoesNothingInIdle) {
    WriteActorModel("cat", {.clips = {"idle", "special", "hit"}});
    OVActor* p = M().AddActor(40, EActorType::Pet, OVActor::EActorState::Normal);
    p->ModelFile = "actor/cat.bundle";
    Load(p);
    // Any id other than 0 makes the actor a passenger; no actor 99 is needed for that.
    p->MountDriverId = 99;
    // Ends what the arrival started, so that a playing "idle" later could only come from the idle
    // state.
    p->ActorAnimation->StopAnimation();
    // 12 s, longer than the 10 s after which a pet on its own plays its special.
    for (int i = 0; i < 120; ++i) Step(p);
    EXPECT_TRUE(p->IsIdle());
    EXPECT_FALSE(Playing(p, "special"));
    EXPECT_FALSE(Playing(p, "idle"));
    EXPECT_EQ(State<OVStateIdle>(p, S::EStateType_Idle)->HasSpecialAction(), -1);
}

class DeadStates : public LifeStates {
protected:
    void SetUp() override {
        LifeStates::SetUp();
        // The clip's 2 s are the base of the times in the tests below; change it and their numbers
        // change too.
        WriteActorModel("orc", {.clips = {"idle", "dead"}, .lengths = {{"dead", 2}}});
    }
    OVActorMonster* Monster(std::uint32_t id) {
        auto* m = static_cast<OVActorMonster*>(M().AddActor(id, EActorType::Monster, OVActor::EActorState::Normal));
        m->ModelFile = "actor/orc.bundle";
        Load(m);
        return m;
    }
    // Steps until the model is inactive; the game time since `start`, or -1.
    float HiddenAfter(OVActor* a, float start, int frames, float dt = 0.1f) {
        // The check comes after a step, so the shortest time it can give is one step. When the
        // frames run out, -1 makes the caller's lower bound fail.
        for (int i = 0; i < frames; ++i) {
            Step(a, dt);
            if (!a->ActorObject->ActiveSelf()) return engine::Time::time() - start;
        }
        return -1;
    }
};

TEST_F(DeadStates, FadeTimesByKind) {
    struct Case {
        const char* what;
        bool slag, trap, disappear, already;
        float disappearTime, fadeTime;
        bool clipAtStart;
    };
    // A plain death stays for the 2 s clip and then fades for 1.8 s. Slag skips the wait, fades in
    // 0.2 s and starts no clip. A trap has neither time, "disappear" waits for the clip but does
    // not fade, and an actor that was dead before has both times at 0.
    const Case cases[] = {
        {"plain", false, false, false, false, 2, 1.8f, true},
        {"slag", true, false, false, false, 0, 0.2f, false},
        {"trap", false, true, false, false, 0, 0, true},
        {"disappear", false, false, true, false, 2, 0, true},
        {"already dead", false, false, false, true, 0, 0, true},
    };
    std::uint32_t id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OVActorMonster* m = Monster(++id);
        m->DeathSlag = c.slag;
        m->DeathDisappear = c.disappear;
        if (c.trap) m->MonsterType = OVActorMonster::EMonsterType_Trap;
        auto* dead = State<OVStateDead>(m, S::EStateType_Dead);
        dead->AlreadyDead = c.already;
        // Started directly and not through an event, so the times can be read before any step has
        // used them up.
        dead->Start();
        EXPECT_FLOAT_EQ(dead->DeadDisapearTime(), c.disappearTime);
        EXPECT_FLOAT_EQ(dead->ActorFadeoutTime(), c.fadeTime);
        EXPECT_EQ(Playing(m, "dead"), c.clipAtStart);
        m->Update();  // the first dead step starts "dead" when the start played none
        EXPECT_TRUE(Playing(m, "dead"));
        dead->End();
    }
}

TEST_F(DeadStates, HiddenAfterDisappearAndFadeTime) {
    struct Case {
        const char* what;
        bool slag, trap;
        float hidden;  // seconds after the death start
    };
    // 2 s of clip plus 1.8 s of fade give 3.8, and slag has its 0.2 alone. The trap's times are
    // both 0, but hiding waits for a step after the start, hence 0.1.
    const Case cases[] = {{"2 s clip", false, false, 3.8f}, {"slag", true, false, 0.2f}, {"trap", false, true, 0.1f}};
    std::uint32_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OVActorMonster* m = Monster(++id);
        m->DeathSlag = c.slag;
        if (c.trap) m->MonsterType = OVActorMonster::EMonsterType_Trap;
        m->PushDeadEvent(0, 0, "", false);
        // Read before the update that starts the state. Both happen at the same game time, so the
        // measured span begins with the death itself.
        const float start = engine::Time::time();
        m->Update();  // the dead event starts the state in this frame
        ASSERT_TRUE(m->IsDead());
        EXPECT_TRUE(m->ActorObject->ActiveSelf());  // never in the frame of the start
        const float after = HiddenAfter(m, start, 60);
        // Hiding is noticed at the end of a step, so it may be seen up to one step late but not
        // early.
        EXPECT_NEAR(after, c.hidden, 0.1f + 1e-4f);
        EXPECT_GE(after, c.hidden - 1e-4f);
        EXPECT_TRUE(m->IsDead());  // never ends by itself
    }
}

TEST_F(DeadStates, TheFadeSwapsShadersAndRunsAlphaFromOneToZeroOver1_8Seconds) {
    WriteActorModel("ghost", {.clips = {"idle", "dead"}, .dyeShader = true});
    // The fade swaps to the shader held by the assets manager. That is a singleton, so the test
    // takes the shader out again at its end.
    auto transparent = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor_Transparent");
    OVAssetsManager::Instance().ActorTransparentShader = transparent;
    OVActor* pet = M().AddActor(70, EActorType::Pet, OVActor::EActorState::Normal);
    pet->ModelFile = "actor/ghost.bundle";
    Load(pet);
    ASSERT_EQ(pet->MeshMaterials.size(), 1u);
    auto mat = pet->MeshMaterials[0];
    pet->PushDeadEvent(0, 0, "", false);
    const float start = engine::Time::time();
    pet->Update();
    // The shadow goes in the very frame of the death, well before the fade begins, and comes back
    // on revival.
    EXPECT_EQ(pet->SkinnedMeshRenderer->shadowCastingMode, 0);
    float alphaAtHalf = -1;
    // The clip and the fade end at 1 + 1.8 = 2.8 s. Running on to 4.5 s also shows that alpha
    // stays at 0 afterwards.
    while (engine::Time::time() - start < 4.5f) {
        Step(pet);
        const float t = engine::Time::time() - start;
        // With steps of 0.1 s about one frame falls in this window. If none did, the -1 would fail
        // the check below. One step changes alpha by 0.1 / 1.8, about 0.056, which is why the
        // tolerance there is 0.06.
        if (std::fabs(t - 1.9f) < 0.05f) alphaAtHalf = mat->GetFloat("_AlphaVal");
    }
    EXPECT_EQ(mat->shaderName, "Custom/Actor/Kestrin_DyeColor_Transparent");
    EXPECT_NEAR(alphaAtHalf, 0.5f, 0.06f);  // 1 s clip, then 0.9 s of the 1.8 s fade
    EXPECT_FLOAT_EQ(mat->GetFloat("_AlphaVal"), 0);
    pet->PushReliveEvent();
    pet->Update();
    EXPECT_FALSE(pet->IsDead());
    EXPECT_TRUE(pet->ActorObject->ActiveSelf());
    EXPECT_EQ(pet->SkinnedMeshRenderer->shadowCastingMode, 1);
    OVAssetsManager::Instance().ActorTransparentShader.reset();
}

TEST_F(DeadStates, HitFlyPeaksAtTheGivenHeightHalfway) {
    // The actor starts at the floor's height of 0.5, so the heights below are 0.5 plus the rise.
    // At half a unit per cell the floor is 20 units long, and the flight to x 6 stays on it.
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(40, 40, 0.5f, 1));
    OVActorMonster* m = Monster(80);
    m->EnableDeadType = true;
    m->SetPos({2, 0.5f, 2});
    auto* dead = State<OVStateDead>(m, S::EStateType_Dead);
    OVSkillCsvData row;
    row.SkillID = 9;
    row.DeadType = 3;
    row.DeadFlyDistance = 4;
    row.DeadFlySpeed = 8;
    row.DeadFlyHeight = 1;
    // The row must be given before Start, which turns its distance, speed and height into the
    // motion.
    dead->SetSkillParams(9, row);
    dead->Start();
    EXPECT_EQ(dead->DeadType(), OVStateDead::EDeadType::HitFly);
    // 4 units at speed 8 take 0.5 s. To rise 1 and land in that time takes a pull of 8 * 1 / 0.5²
    // = 32 and a start speed of 32 * 0.25 = 8.
    EXPECT_FLOAT_EQ(dead->HitDuration(), 0.5f);
    EXPECT_FLOAT_EQ(dead->HitFlyAcc(), 32);
    EXPECT_FLOAT_EQ(dead->HitFlyStartVel(), 8);
    Frame(0.25f);
    m->Update();
    // Halfway the rise is 8 * 0.25 - 16 * 0.25² = 2 - 1 = 1, the full height, on top of the
    // floor's 0.5.
    EXPECT_NEAR(m->Pos().y, 1.5f, 1e-3f);
    EXPECT_NEAR(m->Pos().x, 4, 1e-3f);  // 0.25 s at 8 along +x (no attacker)
    // 0.25 + 0.3 is past the flight's 0.5 s, so the motion ends and the actor is set down on the
    // floor instead of sinking below it.
    Frame(0.3f);
    m->Update();
    EXPECT_EQ(dead->DeadType(), OVStateDead::EDeadType::None);
    EXPECT_NEAR(m->Pos().y, 0.5f, 1e-3f);
    ovtest::FakeFloor::Remove();
}

TEST_F(DeadStates, SkillParamsOfAnotherRowAreLoggedAndStillTaken) {
    OVActorMonster* m = Monster(81);
    auto* dead = State<OVStateDead>(m, S::EStateType_Dead);
    OVSkillCsvData row;
    row.SkillID = 5;
    row.DeadType = 2;
    row.DeadFlyDistance = 3;
    // Distance over speed would divide by zero, so Start has to drop the motion and reset the type
    // to None.
    row.DeadFlySpeed = 0;
    dead->SetSkillParams(6, row);
    EXPECT_TRUE(Logged("StateDead::SetSkillParams error : 6, 5"));
    EXPECT_EQ(dead->DeadType(), OVStateDead::EDeadType::HitBack);
    m->EnableDeadType = true;
    dead->Start();  // speed 0: no motion
    EXPECT_EQ(dead->DeadType(), OVStateDead::EDeadType::None);
}

TEST_F(LifeStates, AHuggedActorQueuesClipsUntilItsModelArrivesThenPlaysThemInStep) {
    // The 3 s of "wave1" outlast the wait for the model, so the clip is still running when it
    // starts late.
    WriteActorModel("kid", {.clips = {"idle", "bao_idle1", "wave1"}, .lengths = {{"wave1", 3}}});
    OVActor* kid = M().AddActor(90, EActorType::Player, OVActor::EActorState::Normal);
    kid->ModelFile = "actor/kid.bundle";
    // Keeps the model from arriving until ReleaseLoad, so the actor is hugged for a while without
    // a body.
    HoldLoad(kid->ModelFile);
    kid->SetHugged(91);
    kid->Update();  // asks for the model; the hug event starts the state
    ASSERT_TRUE(kid->IsState(S::EStateType_Hug));
    auto* hug = State<OVStateHug>(kid, S::EStateType_Hug);
    kid->NotifyHuggingActorAnimation(true, "wave", 3, 2);
    // The model has no clip for "jump". The entry still waits in the queue and must go with the
    // rest when the queue is emptied.
    kid->NotifyHuggingActorAnimation(false, "jump", 3, 1);
    EXPECT_EQ(hug->Queued().size(), 2u);
    for (int i = 0; i < 5; ++i) Step(kid);  // hug steps without a model keep the queue
    EXPECT_EQ(hug->Queued().size(), 2u);
    ReleaseLoad(kid->ModelFile);
    Load(kid);
    const float waited = engine::Time::time();
    kid->Update();
    EXPECT_TRUE(hug->Queued().empty());
    ASSERT_TRUE(Playing(kid, "wave1"));
    EXPECT_TRUE(Playing(kid, "bao_idle1"));
    EXPECT_EQ(kid->ActorAnimation->GetState("wave1")->layer, 3);
    // The five steps made "wave" wait 0.5 s. The clip starts that far in, to match the hugger who
    // has been playing it meanwhile, and not from 0.
    EXPECT_GT(kid->ActorAnimation->GetState("wave1")->time, 0.4f);
    EXPECT_LE(kid->ActorAnimation->GetState("wave1")->time, waited);
    kid->StopHug();
    EXPECT_FALSE(kid->IsState(S::EStateType_Hug));
    EXPECT_FALSE(Playing(kid, "bao_idle1"));
}

}  // namespace
