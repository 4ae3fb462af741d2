#pragma once
// The actor's animation driver: plays clips on the legacy animation of the actor's model (and on
// the attached parts that carry the same clip) by name or by animation type, with a priority
// written as the clip's layer, a wrap mode, a speed and a start time, cross-fading over
// CrossFadeTime. Clips the model lacks are loaded on demand by skeleton and clip name through the
// asset manager, started when they arrive, and dropped from the model 5 s (real time) after they
// stop playing. Attack timings come from the model's OVAttackAnimationParamList.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "actors/OVAvatar.h"
#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAnimationClipManager.h"

class OVActorBase;
class OVAnimationEffect;
class OVAttackAnimationParamList;
struct OVAttackAnimationInfo;

class OVActorAnimation {
public:
    enum class AnimationType : std::int32_t {
        Min = 0,
        Idle = 0,
        Run = 1,
        Jump = 2,
        Fall = 3,
        Roll = 4,
        Drop = 5,
        Walk = 6,
        Max = 7
    };
    enum class AnimationPriority : std::int32_t {
        Lowest = 0,
        Lower = 1,
        Low = 2,
        Normal = 3,
        High = 4,
        Higher = 5,
        Highest = 6
    };
    using WrapMode = engine::WrapMode;

    // One clip requested on demand.
    struct AnimLoadInfo {
        std::string SkeletonName;
        std::string AnimName;
        std::int32_t Priority = 0;
        std::int32_t Mode = 0;
        bool Upper = false;
        float Speed = 0;
        float StartNormalizedTime = 0;
        // 0 = requested and pending; > 0 = real time it was added or last seen playing; -1 = released.
        float StartPlayTime = 0;
        bool IsMountAction = false;
        bool CheckWrapMode = false;
        bool IsPlay = true;
        bool NotNormalizeTime = false;
    };

    static constexpr float DefaultCrossFadeTime = 0.13f;
    static constexpr float CONST_RemoveClipCD = 5;
    static const char* const WeaponActionNames[5];

    explicit OVActorAnimation(OVActorBase* actor);
    ~OVActorAnimation();
    OVActorAnimation(const OVActorAnimation&) = delete;
    OVActorAnimation& operator=(const OVActorAnimation&) = delete;

    // ---- binding and life ----
    void SetAnimation(OVActorBase* actor);
    void Reset();
    void Release();
    void Update();
    bool IsPrepared() const;
    engine::Animation* AnimationComp() const { return m_Animation.Get(); }
    OVActorBase* Actor() const { return m_Actor; }

    // ---- playing ----
    void PlayAnimation(AnimationType animType, AnimationPriority priority, WrapMode mode, bool upper);
    void PlayAnimation(const std::string& animationName, AnimationPriority priority, WrapMode mode, bool upper,
                       float speed, float startNormalizedTime, bool isMountAction, bool bCheckWrapMode,
                       bool notNormalizeTime);
    void PlayAnimation(const std::string& animationName, AnimationPriority priority, WrapMode mode, bool upper) {
        PlayAnimation(animationName, priority, mode, upper, 1, 0, false, false, false);
    }
    void PlayAnimation(const std::string& animationName, AnimationPriority priority, WrapMode mode, bool upper,
                       float speed) {
        PlayAnimation(animationName, priority, mode, upper, speed, 0, false, false, false);
    }
    void PlayMountAnimation(const std::string& animationName, AnimationPriority priority, WrapMode mode) {
        PlayAnimation(animationName, priority, mode, false, 1, 0, true, false, false);
    }
    // Never upper body; a Default mode takes the clip's own.
    void PlaySingAnimation(const std::string& animationName, AnimationPriority priority, WrapMode mode, bool bUpper,
                           float speed) {
        (void)bUpper;
        PlayAnimation(animationName, priority, mode, false, speed, 0, false, true, false);
    }
    void PlayRandomAnimation();

    // ---- stopping ----
    void StopAnimation(const std::string& name);
    void StopAnimation();
    void StopAnimation(AnimationType animType);

    // ---- queries and settings ----
    bool IsPlaying(std::string_view action) const;
    bool IsPlaying(const std::string& action) const { return IsPlaying(std::string_view(action)); }
    bool IsPlaying(const char* action) const { return IsPlaying(std::string_view(action)); }
    bool IsPlaying(AnimationType animType) const { return IsPlaying(CurActionName(animType)); }
    bool HasAnimation(const std::string& animationName) const;
    engine::AnimationState* GetState(const std::string& name) const;
    float GetAnimationTime(const std::string& name) const;
    float GetAnimationNormalizedTime(const std::string& animname) const;
    WrapMode GetAnimationWrapMode(const std::string& animname) const;
    bool IsLoop(const std::string& name) const;
    void SetAnimationSpeed(std::string_view animname, float speed);
    void SetAnimationSpeed(AnimationType animType, float speed);
    void SetCrossMode(bool bCross) { CrossFadeTime = bCross ? DefaultCrossFadeTime : 0; }
    const OVAttackAnimationInfo* GetAnimationInfo(const std::string& name) const;
    float GetHitPoint(const std::string& name) const;
    float GetStartAttackNormalizedTime(const std::string& name) const;
    void SetPartAnimation(OVAvatar::OVAvatarPartType part, engine::Animation* animation);
    engine::Animation* PartAnimation(OVAvatar::OVAvatarPartType part) const;
    static bool IsRunAction(const std::string& action) { return action == "run" || action == "u_run"; }
    static bool IsWalkAction(const std::string& action) { return action == "walk"; }
    bool NeedUpperAnimation() const;
    static const std::string& GetPartAnimation(const std::string& name) { return name; }
    std::string GetCurActionName(AnimationType animType) const { return std::string(CurActionName(animType)); }
    // The same name without a copy: a view of a constant or of the actor's or this holder's own
    // names, valid until they change.
    std::string_view CurActionName(AnimationType animType) const;
    // The clip last played for each type; no entry while unbound after Release.
    const std::map<AnimationType, std::string>& AnimationNames() const { return m_dicAnimationName; }
    const std::map<std::string, AnimLoadInfo, std::less<>>& AnimLoadInfos() const { return m_dicAnimLoadInfo; }
    const std::string& UpperActionOriginName() const { return m_UpperActionOriginName; }

    // The member name of a type ("Idle" for 0, "Max" for 7), else its number.
    static std::string AnimationTypeName(AnimationType animType);

private:
    // What a frame's Update reads, side by side at the start of the object.
    OVActorBase* m_Actor;
    engine::Ref<engine::Animation> m_Animation;
    std::string m_UpperActionOriginName;
    // The clip-bound effects of the model, asked every frame.
    engine::CachedComponent<OVAnimationEffect> m_AnimationEffect;
    std::map<std::string, AnimLoadInfo, std::less<>> m_dicAnimLoadInfo;

public:
    float UpperRotateAngle = 0;
    float CrossFadeTime = DefaultCrossFadeTime;
    std::string CarryIdleAnimName = "carry_idle";
    std::string CarryWalkAnimName = "carry_walk";
    std::string SkillAction;
    engine::Vector3 TargetPos;
    std::uint32_t TargetId = 0;
    engine::Ref<OVAttackAnimationParamList> AttackAnimationParams;

private:
    void ResetNames();
    void ClearParts();
    void ClearDynamicClip();
    void CheckDynamicClip();
    // Gives back an on-demand clip: off the component (logged when it is gone already and
    // logMissing), its reference dropped, a waiting callback detached.
    void ReleaseDynamicClip(AnimLoadInfo& info, bool logMissing);
    void LoadAnimAction(const OVAnimationClipManager::Clip& clip, const std::string& skeletonName,
                        const std::string& animName);
    // Applies a clip the component holds, with the mount-action handling around it.
    void ApplyWithMount(const std::string& name, AnimationPriority priority, WrapMode mode, bool upper, float speed,
                        float start, bool isMountAction, bool notNormalizeTime);
    void ApplyClip(const std::string& name, AnimationPriority priority, WrapMode mode, bool upper, float speed,
                   float start, bool notNormalizeTime);
    static float Now();
    // CurActionName for the kinds that may take the character table, and the table of the rest.
    std::string_view CharacterActionName(engine::Animation& anim, AnimationType animType) const;
    std::string_view PlainActionName(engine::Animation& anim, AnimationType animType) const;

    std::map<AnimationType, std::string> m_dicAnimationName;
    std::map<OVAvatar::OVAvatarPartType, engine::Ref<engine::Animation>> m_partAnimations;
    OVAnimationClipManager::LoadAnimAction m_LoadAnimAction;
};
