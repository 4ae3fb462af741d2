// The node's clip animation, animator, particle replay, films and UI effects.

#include <stdexcept>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"
#include "resources/OVArchiveManager.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIDynamicEffect.h"
#include "ui/widgets/UIPlayVideo.h"

// An empty name plays the component's default clip, and priority is then not used.
void OVUIObject::PlayAnimation(std::string_view name, int priority) {
    engine::Animation* animation = anim();
    if (!animation) return;
    if (name.empty()) {
        animation->Play();
        return;
    }
    if (!animation->Play(name)) return;
    if (engine::AnimationState* state = animation->GetState(name)) {
        // Rewinding makes a clip that was already under way start over, and Sample shows its first
        // pose now instead of at the next animation update.
        state->time = 0;
        state->layer = priority;
        animation->Sample();
    }
}

// An empty name has no special meaning here, unlike in PlayAnimation.
void OVUIObject::PlayAnimationExplicitly(std::string_view name, int priority, float speed, float normalizedTime) {
    engine::Animation* animation = anim();
    if (!animation || !animation->Play(name)) return;
    if (engine::AnimationState* state = animation->GetState(name)) {
        // Turns the fraction into seconds: 0.5 of a clip of 2 seconds starts at second 1.
        state->time = normalizedTime * state->length();
        state->layer = priority;
        state->speed = speed;
        animation->Sample();
    }
}

// An empty name stops everything, and reset is then not looked at.
void OVUIObject::StopAnimation(std::string_view name, bool reset) {
    engine::Animation* animation = anim();
    if (!animation) return;
    if (name.empty()) {
        animation->Stop();
        return;
    }
    engine::AnimationState* state = animation->GetState(name);
    if (!state) return;
    // The rewind and Sample must come before Stop, while the clip still drives the node, so that
    // the pose of time 0 is the one left behind.
    if (reset) {
        state->time = 0;
        animation->Sample();
    }
    animation->Stop(name);
}

// A disabled component or an inactive node counts as not playing. An empty name asks whether
// anything plays at all.
bool OVUIObject::IsPlayingAnimation(std::string_view name) {
    engine::Animation* animation = anim();
    if (!animation || !animation->IsActiveAndEnabled()) return false;
    return name.empty() ? animation->isPlaying() : animation->IsPlaying(name);
}

// The 0 stands for an empty name, no component or an unknown clip.
float OVUIObject::GetAnimationLength(std::string_view name) {
    if (name.empty()) return 0;
    // Looked up afresh, not through the slot: the clip may live on an active child.
    engine::Animation* animation = GetGameObject()->GetComponentInChildren<engine::Animation>();
    if (!animation) return 0;
    engine::AnimationState* state = animation->GetState(name);
    return state ? state->length() : 0;
}

void OVUIObject::PlayAnimator(std::string_view state, int layer, float normalizedTime) {
    engine::Animator* a = animator();
    if (!a || !a->IsActiveAndEnabled()) return;
    // StopAnimator freezes by setting the speed to 0, so it has to be put back here or the new
    // state would not advance.
    a->speed = 1;
    if (state.empty())
        a->Play(0, layer, normalizedTime);
    else
        a->Play(state, layer, normalizedTime);
    // The play takes effect at the animator's next update: this is the state before it.
    m_animatorNormalizeTime = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
}

// Freezes the animator in its present pose. The state is kept, and IsPlayingAnimator sees the stop
// through the speed.
void OVUIObject::StopAnimator() {
    if (engine::Animator* a = animator()) a->speed = 0;
}

bool OVUIObject::IsPlayingAnimator() {
    engine::Animator* a = animator();
    if (!a || !a->IsActiveAndEnabled()) return false;
    const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // A time below 1 is a first pass still running. The equality covers the gap right after
    // PlayAnimator: if the former state had ended at 2.3, that 2.3 was remembered and is still
    // read until the animator updates, so the fresh play already counts as playing. A looping
    // state counts as finished after its first pass.
    return (t < 1 || t == m_animatorNormalizeTime) && a->speed != 0;
}

void OVUIObject::ReplayParticle() {
    // Gathered once: systems added to the node later are not replayed.
    if (!m_particlesGathered) {
        // Set before the search, so that a node without particle systems is not searched again on
        // each replay.
        m_particlesGathered = true;
        for (engine::ParticleSystem* ps : GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
            m_particles.emplace_back(ps);
    }
    for (const auto& ref : m_particles) {
        // A system may have been destroyed since it was gathered, in which case its reference
        // yields null and is skipped.
        engine::ParticleSystem* ps = ref.Get();
        if (!ps) continue;
        // One system at a time: the list already holds the children.
        if (ps->isPlaying()) ps->Stop(false);
        ps->Play(false);
    }
}

void OVUIObject::PlayVideo(const std::string& url, OVUIObjectData::ScriptRef function) {
    engine::RawImage* raw = rawImage();
    if (!raw || url.empty()) return;
    UIPlayVideo* video = GetComponent<UIPlayVideo>();
    if (!video) return;
    // Stored before Play so that the function is in place whenever the film calls back. It
    // replaces the function of an earlier film.
    Data().VideoPlayCallback = std::move(function);
    const std::string path = OVArchiveManager::GetBundlePath(url);
    // The film may call back after the node is gone, so the lambda holds a reference it can check
    // instead of a bare this.
    const engine::Ref<OVUIObject> self(this);
    video->Play(path, [self] {
        if (OVUIObject* node = self.Get()) node->VideoPlayCallback();
    });
}

void OVUIObject::StopVideo() {
    if (!rawImage()) return;
    if (UIPlayVideo* video = GetComponent<UIPlayVideo>()) video->Stop();
}

void OVUIObject::VideoPlayCallback() {
    if (!m_selfLuaData || !m_selfLuaData->VideoPlayCallback.IsSet()) return;
    OVLuaScripteManager& host = OVLuaScripteManager::Instance();
    lua_State* L = host.State();
    if (!host.IsInit() || !L) return;
    // Room is reserved before the first push, so the throw leaves the Lua stack as it was.
    if (!lua_checkstack(L, 7)) throw std::runtime_error("Lua stack overflow");
    const int top = lua_gettop(L);
    m_selfLuaData->VideoPlayCallback.Push(L);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    // Nothing touches the node after the call: the function may have destroyed it.
    OVLuaGateway::Guard([&] { OVLuaGateway::Call(L, {}, 0, 0); });
    // Restores the stack height whether the call succeeded or failed. L and top are locals, so
    // this line does not need the node.
    lua_settop(L, top);
}

// An empty path leaves the present effect alone; it does not clear it.
void OVUIObject::SetDynamicEffect(const std::string& path) {
    if (path.empty()) return;
    if (UIDynamicEffect* effect = GetComponent<UIDynamicEffect>()) effect->SetEffect(path);
}
