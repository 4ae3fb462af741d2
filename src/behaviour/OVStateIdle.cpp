/*
 * Keeps the idle clip looping and starts special clips when their timer runs out, with separate
 * timers for a mount and for the actor itself. OnUpdate takes the mount branch whenever a mount
 * animation exists and the actor's own branch otherwise.
 */
#include "behaviour/OVStateIdle.h"

#include "actors/OVActor.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"

using P = OVActorAnimation::AnimationPriority;
using AT = OVActorAnimation::AnimationType;

// Real time keeps the special clips' timers independent of the game's time scale.
float OVStateIdle::Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

void OVStateIdle::LoopIdleUnless(const char* other) {
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim) return;
    // The other clip is left to run out, and a later update then brings idle back.
    if (!anim->IsPlaying(AT::Idle) && !anim->IsPlaying(other))
        anim->PlayAnimation(AT::Idle, P::Lowest, engine::WrapMode::Loop, false);
}

void OVStateIdle::OnStart() {
    m_fStartTimeForDriveSpecial = Now();
    m_iHasSpecialAction = -1;
    if (m_Actor) LoopIdleUnless("hit");
}

void OVStateIdle::OnUpdate() {
    OVActor* a = m_Actor;
    if (!a || a->IsShield || a->MountDriverId != 0) return;
    OVActorAnimation* anim = a->ActorAnimation.get();
    const float now = Now();
    if (engine::Animation* mount = a->ActorMountAnimation.Get()) {
        if (a->HasMountSpecialAction && now - m_fStartTimeForDriveSpecial >= CONST_SpecialCD) {
            a->PlayMountAnimation(CONST_SpecialActionName, 0, 1, "");
            m_fStartTimeForDriveSpecial = now;
            if (!a->MountSpecialAction.empty()) {
                if (anim) anim->PlayAnimation(a->MountSpecialAction, P::Lower, engine::WrapMode::Once, false);
                a->SpecialActionEffectInstanceID = OVEffectManager::Instance().PlayEffect(
                    a->SpecialActionEffectID, a->Id, a->Id, a->Pos(), 1, 0, false, 1, false, false);
            }
        }
        if (!mount->IsPlaying("idle") && !mount->IsPlaying(CONST_SpecialActionName))
            a->PlayMountAnimation("idle", 0, 1, "");
    } else {
        // Without a mount the timer is held at the present, so a new mount waits the full 10 s
        // before its first special clip.
        m_fStartTimeForDriveSpecial = now;
        // Here -1 means not yet looked up. The lookup waits for the model and its animation,
        // because the answer is kept until the next start.
        if (a->IsPet() && m_iHasSpecialAction == -1 && a->ActorObject && anim)
            m_iHasSpecialAction = anim->GetAnimationTime(CONST_SpecialActionName) > 0 ? 1 : 0;
        if (m_iHasSpecialAction >= 1 && now - m_fStartTimeForSpecial >= CONST_SpecialCD) {
            if (anim) anim->PlayAnimation(CONST_SpecialActionName, P::Lowest, engine::WrapMode::Once, false);
            m_fStartTimeForSpecial = now;
        } else if (m_iHasSpecialAction >= 1) {
            LoopIdleUnless(CONST_SpecialActionName);
        } else {
            LoopIdleUnless("hit");
        }
    }
    if (!a->IsHugging() && anim && anim->IsPlaying("bao_idle")) anim->StopAnimation("bao_idle");
}
