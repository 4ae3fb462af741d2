// The actor animation driver: the clip for each animation type by the actor's situation, the
// cross-fade to a type's previous clip, battle drive, clips loaded on demand and dropped 5 s
// after they stop, the random clip, the logs for unknown types, wrap checks and speeds.

#include <gtest/gtest.h>

#include <functional>

#include "actors/OVActorMonster.h"
#include "actors/OVActorPlayer.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "tests/actors/ActorModels.h"

namespace {

using A = OVActorAnimation;
using T = OVActorAnimation::AnimationType;
using P = OVActorAnimation::AnimationPriority;
using W = engine::WrapMode;

class ActorAnimation : public ovtest::ActorFixture {
protected:
    OVActorManager& M() { return OVActorManager::Instance(); }
    static engine::Animation& Comp(OVActor* a) { return *a->ActorAnimation->AnimationComp(); }
    static void AddClip(OVActor* a, const std::string& name, float length = 0.5f, W wrap = W::Loop) {
        auto c = std::make_shared<engine::AnimationClip>(name);
        c->length = length;
        c->wrapMode = wrap;
        Comp(a).AddClip(c, name);
    }
};

TEST_F(ActorAnimation, TheClipForEachTypeFollowsKindFightMountAndQuickRun) {
    WriteActorModel("hero", {.clips = {"idle", "u_idle", "run", "u_run"}});
    WriteActorModel("beast", {.clips = {"idle", "run"}});
    OVActor* player = Arrive(1, EActorType::Player, "hero");
    auto* monster = static_cast<OVActorMonster*>(Arrive(2, EActorType::Monster, "beast"));
    OVActor* npc = Arrive(3, EActorType::NPC, "beast");
    A& pa = *player->ActorAnimation;
    struct Case {
        T type;
        const char* calm;
        const char* fighting;
    };
    // A player out of combat uses the character table, in combat the plain one.
    for (const Case& c :
         {Case{T::Idle, "u_idle", "idle"}, Case{T::Run, "u_run", "run"}, Case{T::Jump, "u_jump", "jump"},
          Case{T::Fall, "u_fall", "fall"}, Case{T::Roll, "u_roll", "jump_roll"}, Case{T::Drop, "u_drop", "drop"},
          Case{T::Walk, "walk", "walk"}, Case{T::Max, "", ""}}) {
        SCOPED_TRACE(A::AnimationTypeName(c.type));
        player->SetIsFighting(false);
        EXPECT_EQ(pa.GetCurActionName(c.type), c.calm);
        player->SetIsFighting(true);
        EXPECT_EQ(pa.GetCurActionName(c.type), c.fighting);
    }
    player->QuickRun = true;
    EXPECT_EQ(pa.GetCurActionName(T::Run), "quick_run");
    player->SetIsFighting(false);
    EXPECT_EQ(pa.GetCurActionName(T::Run), "quick_run");
    player->QuickRun = false;
    // Without "u_run" on the model the character table falls back to "run".
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Run), "run");
    // A mounted player: every type is the mount action, Run the mount's run action when set.
    player->ActorMountObject = engine::GameObject::Create("mount");
    player->MountAction = "ride";
    EXPECT_EQ(pa.GetCurActionName(T::Run), "ride");
    player->MountRunAction = "ride_run";
    EXPECT_EQ(pa.GetCurActionName(T::Run), "ride_run");
    EXPECT_EQ(pa.GetCurActionName(T::Jump), "ride");
    // A monster without CheckFight always uses the plain table, its Idle its IdleAnim.
    monster->IdleAnim = "lurk";
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Jump), "jump");
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Idle), "lurk");
    monster->CheckFight = true;
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Jump), "u_jump");
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Idle), "idle");
    monster->SetIsFighting(true);
    EXPECT_EQ(monster->ActorAnimation->GetCurActionName(T::Jump), "jump");
    EXPECT_EQ(npc->ActorAnimation->GetCurActionName(T::Idle), "idle");
    npc->IdleAnim = "sit";
    EXPECT_EQ(npc->ActorAnimation->GetCurActionName(T::Idle), "sit");
}

TEST_F(ActorAnimation, ATypeWhoseClipChangedFirstCrossFadesToThePreviousClip) {
    WriteActorModel("hero", {.clips = {"idle", "run"}});
    OVActor* a = Arrive(1, EActorType::Player, "hero");
    A& anim = *a->ActorAnimation;
    anim.PlayAnimation(T::Run, P::Normal, W::Loop, false);
    EXPECT_EQ(anim.AnimationNames().at(T::Run), "run");
    EXPECT_TRUE(Comp(a).IsPlaying("run"));
    EXPECT_EQ(Comp(a).GetState("run")->layer, 3);
    anim.PlayAnimation(T::Idle, P::Normal, W::Loop, false);  // "idle" takes the layer over
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Comp(a).IsPlaying("run"));
    // Playing Run again with the same clip does not touch an old clip.
    anim.PlayAnimation(T::Run, P::Normal, W::Loop, false);
    anim.PlayAnimation(T::Idle, P::Normal, W::Loop, false);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Comp(a).IsPlaying("run"));
    // Now the model has "u_run": Run maps to it, and first fades back to "run".
    AddClip(a, "u_run");
    anim.PlayAnimation(T::Run, P::Normal, W::Loop, false);
    EXPECT_EQ(anim.AnimationNames().at(T::Run), "u_run");
    EXPECT_TRUE(Comp(a).IsPlaying("u_run"));
    EXPECT_TRUE(Comp(a).IsPlaying("run"));  // brought back by the fade, fading out again
    EXPECT_TRUE(Comp(a).GetState("run")->fading());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Comp(a).IsPlaying("run"));
    EXPECT_TRUE(Comp(a).IsPlaying("u_run"));
}

TEST_F(ActorAnimation, ApplyingSetsLayerModeSpeedStartAndUpperBody) {
    WriteActorModel("hero", {.clips = {"idle", "wave", "attack"}});
    OVActor* a = Arrive(1, EActorType::NPC, "hero");
    A& anim = *a->ActorAnimation;
    const int samples = Comp(a).sampleCount();
    anim.PlayAnimation("wave", P::Higher, W::Once, true, 2.0f, 0.5f, false, false, false);
    engine::AnimationState* wave = Comp(a).GetState("wave");
    EXPECT_EQ(wave->layer, 5);
    EXPECT_EQ(wave->wrapMode, W::Once);
    EXPECT_FLOAT_EQ(wave->speed, 2);
    EXPECT_FLOAT_EQ(wave->normalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(wave->weight, 1);
    EXPECT_EQ(Comp(a).sampleCount(), samples + 1);
    EXPECT_EQ(anim.UpperActionOriginName(), "wave");
    // Start in seconds.
    anim.PlayAnimation("attack", P::Normal, W::Loop, false, 1, 0.2f, false, false, true);
    EXPECT_FLOAT_EQ(Comp(a).GetState("attack")->time, 0.2f);
    EXPECT_EQ(anim.UpperActionOriginName(), "wave");  // layer 3, not 5: kept
    anim.PlayAnimation("attack", P::Higher, W::Loop, false);
    EXPECT_EQ(anim.UpperActionOriginName(), "");  // a non-run clip at layer 5 forgets it
    // The sing form takes the clip's own mode for Default; the plain form keeps Default.
    anim.PlaySingAnimation("idle", P::Normal, W::Default, true, 1);
    EXPECT_EQ(Comp(a).GetState("idle")->wrapMode, W::Loop);
    anim.PlayAnimation("idle", P::Normal, W::Default, false);
    EXPECT_EQ(Comp(a).GetState("idle")->wrapMode, W::Default);
    // Speeds: set and sampled only when they change.
    const int before = Comp(a).sampleCount();
    anim.SetAnimationSpeed("idle", 1);
    EXPECT_EQ(Comp(a).sampleCount(), before);
    anim.SetAnimationSpeed("idle", 0.5f);
    EXPECT_EQ(Comp(a).sampleCount(), before + 1);
    EXPECT_FLOAT_EQ(anim.GetAnimationTime("wave"), 0.5f);
    EXPECT_FALSE(anim.IsLoop("dead"));
    EXPECT_TRUE(anim.IsLoop("idle"));
    // Battle drive: only mount actions play.
    a->IsBattleDrive = true;
    anim.StopAnimation();
    anim.PlayAnimation("wave", P::Normal, W::Loop, false);
    EXPECT_FALSE(Comp(a).IsPlaying("wave"));
    anim.PlayMountAnimation("wave", P::Normal, W::Loop);
    EXPECT_TRUE(Comp(a).IsPlaying("wave"));
    EXPECT_FLOAT_EQ(anim.CrossFadeTime, 0.13f);  // back after the mount action
}

TEST_F(ActorAnimation, AnOnDemandClipIsRequestedOnceStartsOnArrivalAndGoesFiveSecondsAfterItStops) {
    WriteActorModel("hero", {.clips = {"idle"}});
    WriteClipBundle("hero", "wave", 0.5f, W::Once);
    OVActor* a = Arrive(1, EActorType::Player, "hero");
    A& anim = *a->ActorAnimation;
    HoldLoad("anim/hero_wave.bundle");
    anim.PlayAnimation("wave", P::High, W::Once, false);
    EXPECT_TRUE(OVAssetsManager::Instance().CheckAnimExist("hero", "wave"));
    EXPECT_EQ(OVAnimationClipManager::Instance().WaitingCount("hero", "wave"), 1u);
    EXPECT_TRUE(anim.IsPlaying("wave"));  // counts as playing while it loads
    EXPECT_FALSE(Comp(a).GetState("wave"));
    anim.PlayAnimation("wave", P::Lowest, W::Loop, false);  // asked already: nothing
    EXPECT_EQ(OVAnimationClipManager::Instance().WaitingCount("hero", "wave"), 1u);
    ReleaseLoad("anim/hero_wave.bundle");
    for (int i = 0; i < 20 && !Comp(a).GetState("wave"); ++i) {
        Frame(0.01f);
        a->LateUpdate();
    }
    engine::AnimationState* wave = Comp(a).GetState("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(Comp(a).IsPlaying("wave"));
    EXPECT_EQ(wave->layer, static_cast<int>(P::High));  // the first request's values
    EXPECT_EQ(wave->wrapMode, W::Once);
    EXPECT_GT(anim.AnimLoadInfos().at("wave").StartPlayTime, 0);
    // It ends after 0.5 s; 5 s of real time later it is taken off the model.
    const double stopped = [&] {
        for (int i = 0; i < 100 && Comp(a).IsPlaying("wave"); ++i) {
            Frame(0.1f);
            a->LateUpdate();
        }
        return engine::Time::realtimeSinceStartup();
    }();
    EXPECT_FALSE(Comp(a).IsPlaying("wave"));
    while (engine::Time::realtimeSinceStartup() < stopped + 4.7) {
        Frame(0.1f);
        a->LateUpdate();
    }
    EXPECT_NE(Comp(a).GetState("wave"), nullptr);
    for (int i = 0; i < 6; ++i) {
        Frame(0.1f);
        a->LateUpdate();
    }
    EXPECT_EQ(Comp(a).GetState("wave"), nullptr);
    EXPECT_FLOAT_EQ(anim.AnimLoadInfos().at("wave").StartPlayTime, -1);
    EXPECT_EQ(OVAnimationClipManager::Instance().GetAnimRefInfo("hero", "wave")->RefCount, 0);
    EXPECT_FALSE(Logged("CheckDynamicClip remove clip error"));
    // Played again: the held clip is added back at once.
    anim.PlayAnimation("wave", P::Normal, W::Once, false);
    EXPECT_TRUE(Comp(a).IsPlaying("wave"));
    // Gone from the component behind the driver's back: logged when its time is up.
    Comp(a).RemoveClip("wave");
    for (int i = 0; i < 60; ++i) {
        Frame(0.1f);
        a->LateUpdate();
    }
    EXPECT_TRUE(Logged("OVActorAnimation.CheckDynamicClip remove clip error : wave"));
}

TEST_F(ActorAnimation, OnlySomeKindsLoadOnDemand) {
    WriteActorModel("hero", {.clips = {"idle"}});
    WriteClipBundle("hero", "wave", 0.5f);
    OVActor* npc = Arrive(1, EActorType::NPC, "hero");
    npc->ActorAnimation->PlayAnimation("wave", P::Normal, W::Once, false);
    EXPECT_FALSE(npc->ActorAnimation->IsPlaying("wave"));
    EXPECT_EQ(OVAnimationClipManager::Instance().WaitingCount("hero", "wave"), 0u);
    npc->NeedDynamicAnim = true;
    npc->ActorAnimation->PlayAnimation("wave", P::Normal, W::Once, false);
    EXPECT_TRUE(npc->ActorAnimation->IsPlaying("wave"));
    OVAssetsManager::IsLoadingDynamicClip = false;
    OVActor* player = Arrive(2, EActorType::Player, "hero");
    player->ActorAnimation->PlayAnimation("wave", P::Normal, W::Once, false);
    EXPECT_FALSE(player->ActorAnimation->IsPlaying("wave"));
    OVAssetsManager::IsLoadingDynamicClip = true;
}

TEST_F(ActorAnimation, TheRandomClipNeverDrawsTheLast) {
    WriteActorModel("three", {.clips = {"a", "b", "c"}});
    WriteActorModel("one", {.clips = {"solo"}});
    WriteActorModel("none", {.clips = {}});
    engine::Random::InitState(7);
    OVActor* a = Arrive(1, EActorType::NPC, "three");
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i) {
        a->ActorAnimation->PlayRandomAnimation();
        for (const char* n : {"a", "b", "c"})
            if (Comp(a).IsPlaying(n) && Comp(a).GetState(n)->layer == 6) drawn.insert(n);
        Comp(a).Stop();
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"a", "b"}));
    OVActor* one = Arrive(2, EActorType::NPC, "one");
    one->ActorAnimation->PlayRandomAnimation();
    EXPECT_TRUE(Comp(one).IsPlaying("solo"));
    EXPECT_EQ(Comp(one).GetState("solo")->wrapMode, W::Loop);
    OVActor* none = Arrive(3, EActorType::NPC, "none");
    none->ActorAnimation->PlayRandomAnimation();  // nothing to draw: nothing happens
    EXPECT_FALSE(Comp(none).isPlaying());
}

TEST_F(ActorAnimation, AWalkSetsTheRunClipsSpeedFromTheStrideWhileTheDriverIsBound) {
    WriteActorModel("beast", {.clips = {"idle", "run"}});
    OVActor* a = Arrive(1, EActorType::NPC, "beast");
    A& anim = *a->ActorAnimation;
    engine::Animation& model = Comp(a);  // stays while the driver lets go of it
    a->MoveSpeed = 3;
    a->MoveStep = 1.5f;
    // Each change to the driver, then a few frames of a walk that runs the move state.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool logged;
        float runSpeed;  // the run clip's speed afterwards
    };
    const Case cases[] = {
        {"bound to its model", [] {}, false, 2},
        {"released: every type unknown", [&] { anim.Release(); }, true, 2},
        {"bound again, at another stride", [&] { anim.SetAnimation(a), a->MoveStep = 0.75f; }, false, 4},
    };
    const auto unknownRuns = [] {
        int n = 0;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
            n += line.find("SetAnimationSpeed animType : Run not found") != std::string::npos;
        return n;
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const int before = unknownRuns();
        x += 4;
        a->MoveTo({x, 0, 0}, EMoveType::Normal);
        for (int i = 0; i < 3; ++i) {
            Frame(0.05f);
            a->Update();
        }
        EXPECT_TRUE(a->IsMoving());
        EXPECT_EQ(unknownRuns() > before, c.logged);
        EXPECT_FLOAT_EQ(model.GetState("run")->speed, c.runSpeed);
    }
}

TEST_F(ActorAnimation, UnknownTypesAreLoggedByName) {
    WriteActorModel("hero", {.clips = {"idle"}});
    OVActor* a = Arrive(1, EActorType::NPC, "hero");
    A& anim = *a->ActorAnimation;
    anim.StopAnimation(T::Max);
    anim.SetAnimationSpeed(static_cast<T>(9), 2);
    anim.PlayAnimation(static_cast<T>(-1), P::Normal, W::Loop, false);
    EXPECT_TRUE(Logged("StopAnimation animType : Max not found"));
    EXPECT_TRUE(Logged("SetAnimationSpeed animType : 9 not found"));
    EXPECT_TRUE(Logged("2 PlayAnimation animType : -1 not found"));
    EXPECT_EQ(A::AnimationTypeName(T::Idle), "Idle");
    EXPECT_EQ(A::AnimationTypeName(T::Min), "Idle");
    anim.Release();  // unbound: every type is unknown until the next model
    anim.PlayAnimation(T::Idle, P::Normal, W::Loop, false);
    EXPECT_TRUE(Logged("2 PlayAnimation animType : Idle not found"));
    EXPECT_FALSE(anim.IsPlaying(std::string("idle")));
}

}  // namespace
