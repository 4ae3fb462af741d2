/*
 * Plays an actor's birth and times it by its clip. OnStart takes the clip's length, OnUpdate
 * counts it down by the frame time, and OnEnd stops the sound whose id OnStart kept.
 */
#include "behaviour/OVStateBorn.h"

#include "actors/OVActor.h"
#include "actors/OVActorMonster.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "scene/OVAudioManager.h"

void OVStateBorn::OnStart() {
    if (!m_Actor) return;
    const std::string clip = m_Actor->BornAnim.empty() ? std::string("born") : m_Actor->BornAnim;
    m_BornDuration = 0;
    if (OVActorAnimation* anim = m_Actor->ActorAnimation.get()) {
        // Cross-fading is off around this one call and switched on again for the clips that
        // follow.
        anim->SetCrossMode(false);
        anim->PlayAnimation(clip, OVActorAnimation::AnimationPriority::Highest, engine::WrapMode::Once, false);
        anim->SetCrossMode(true);
        // Without an animation component the duration stays 0, so the first update finishes the
        // birth.
        m_BornDuration = anim->GetAnimationTime(clip);
    }
    if (m_Actor->IsShield) return;
    if (m_Actor->BornEffect > 0)
        OVEffectManager::Instance().PlayEffect(m_Actor->BornEffect, 0, m_Actor->Pos(), 1, false, 0);
    if (auto* monster = dynamic_cast<OVActorMonster*>(m_Actor); monster && !monster->BornSound.empty())
        m_SoundInstanceID = OVAudioManager::Instance().PlaySound(monster->BornSound, m_Actor, false, false, false,
                                                                 0, false);
}

void OVStateBorn::OnUpdate() {
    m_BornDuration -= engine::Time::deltaTime();
    // A clip of 1 second at 0.25 seconds a frame finishes on the fourth update.
    if (m_BornDuration <= 0) SetFinished(true);
}

void OVStateBorn::OnEnd() {
    // The id stays: a later birth without a sound stops nothing that is still live.
    if (m_SoundInstanceID > 0) OVAudioManager::Instance().StopSound(m_SoundInstanceID);
}
