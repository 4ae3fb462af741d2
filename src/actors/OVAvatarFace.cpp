/*
 * Emotion requests and the arrival of a face can come in either order. While there is no animation
 * component, ChangeEmotion only stores the request; ExternalAction later fetches the component,
 * starts the idle clip and then plays what was stored. ResetModel drops the component and both
 * stored names.
 */
#include "actors/OVAvatarFace.h"

#include "actors/OVActorBase.h"
#include "engine/animation/AnimationState.h"

void OVAvatarFace::PlayClip(engine::Animation& anim, const std::string& name, int prioriy, int mode) {
    engine::AnimationState* state = anim.GetState(name);
    if (!state) return;
    state->layer = prioriy;
    state->wrapMode = static_cast<engine::WrapMode>(mode);
    // A one-shot clip that is still playing starts over from time 0; a looping one keeps its
    // position, so a repeated request does not make it jump.
    if (anim.IsPlaying(name) && state->wrapMode != engine::WrapMode::Loop) state->time = 0;
    anim.CrossFade(name, CrossFadeTime);
}

void OVAvatarFace::ChangeEmotion(const std::string& name, int prioriy, int mode) {
    if (!Actor || Actor->IsShield || name.empty()) return;
    engine::Animation* anim = m_Animation.Get();
    if (!anim) {
        // One slot only: a later request replaces an earlier one.
        m_LoadedAction = name;
        m_LoadedActionPriority = prioriy;
        m_LoadedActionMode = mode;
        return;
    }
    PlayClip(*anim, name, prioriy, mode);
}

void OVAvatarFace::ExternalAction() {
    engine::GameObject* go = ElementObject.Get();
    m_Animation = go ? go->GetComponentInChildren<engine::Animation>(true) : nullptr;
    engine::Animation* anim = m_Animation.Get();
    if (!anim) return;
    const std::string& idle = m_IdleAction.empty() ? IdleAction : m_IdleAction;
    if (engine::AnimationState* state = anim->GetState(idle)) {
        state->layer = 0;
        state->wrapMode = engine::WrapMode::Loop;
        anim->CrossFade(idle, CrossFadeTime);
    }
    // Comes after the idle clip, which sits on layer 0. A stored name this face has no clip for is
    // skipped but stays stored.
    if (!m_LoadedAction.empty() && anim->GetState(m_LoadedAction))
        PlayClip(*anim, m_LoadedAction, m_LoadedActionPriority, m_LoadedActionMode);
}

void OVAvatarFace::ResetModel() {
    OVAvatarElement::ResetModel();
    m_LoadedAction.clear();
    m_IdleAction.clear();
    m_Animation.Reset();
}
