#include "engine/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationComponentTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// The types travel in bundles whenever this layer is linked in.
const bool s_registered = (RegisterAnimationComponentTypes(), true);
}  // namespace

void Animation::AddClip(std::shared_ptr<AnimationClip> c, std::string name) {
    if (!c) return;
    for (auto& s : m_States) {
        if (s->name() == name) {
            s = std::make_unique<AnimationState>(std::move(name), std::move(c));
            return;
        }
    }
    m_States.push_back(std::make_unique<AnimationState>(std::move(name), std::move(c)));
}

void Animation::RemoveClip(std::string_view name) {
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(), [&](auto& s) { return s->name() == name; }),
                   m_States.end());
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) const {
    for (auto& s : m_States)
        if (s->name() == name) return s->clip();
    return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : m_States)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::Ensure(const std::shared_ptr<AnimationClip>& c, const std::string& name) {
    if (AnimationState* s = GetState(name)) return s;
    AddClip(c, name);
    return GetState(name);
}

bool Animation::Play(PlayMode mode) {
    if (!clip) return false;
    AnimationState* s = nullptr;
    for (auto& st : m_States)
        if (st->clip() == clip) s = st.get();
    if (!s) s = Ensure(clip, clip->GetName());
    return s && Play(s->name(), mode);
}

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* target = GetState(name);
    if (!target) return false;
    for (auto& s : m_States) {
        if (s.get() == target || !s->enabled) continue;
        if (mode == PlayMode::StopAll || s->layer == target->layer) {
            s->enabled = false;
            s->time = 0;
        }
    }
    if (!target->enabled) {
        target->enabled = true;
        target->m_FiredStart = false;
    }
    return true;
}

bool Animation::CrossFade(std::string_view name, float, PlayMode mode) { return Play(name, mode); }

void Animation::Stop() {
    for (auto& s : m_States) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Rewind() {
    for (auto& s : m_States) s->time = 0;
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->time = 0;
}

bool Animation::isPlaying() const {
    return std::any_of(m_States.begin(), m_States.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    for (auto& s : m_States)
        if (s->name() == name) return s->enabled;
    return false;
}

void Animation::Start() {
    if (playAutomatically && clip) Play();
}

void Animation::Update() { Advance(Time::deltaTime()); }

WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip() && s.clip()->wrapMode != WrapMode::Default) return s.clip()->wrapMode;
    return wrapMode;
}

void Animation::FireEvents(AnimationState& s, float from, float to) {
    const auto& c = s.clip();
    if (!c || c->events.empty() || !GetGameObject()) return;
    const float len = c->length;
    std::vector<const AnimationEvent*> due;
    const bool startNow = !s.m_FiredStart;
    s.m_FiredStart = true;
    if (len <= 0) {
        if (startNow)
            for (auto& e : c->events) due.push_back(&e);
    } else {
        // Each cycle of the clip that [from, to] touches; at most a few hundred per step.
        const long first = static_cast<long>(std::floor(from / len));
        const long last = std::min(first + 256, static_cast<long>(std::floor(to / len)));
        for (long k = first; k <= last; ++k)
            for (auto& e : c->events) {
                const float at = static_cast<float>(k) * len + e.time;
                if ((at > from && at <= to) || (startNow && at == from)) due.push_back(&e);
            }
    }
    Ref<GameObject> go(GetGameObject());
    for (const AnimationEvent* e : due) {
        if (!go) return;
        go->SendMessage(e->functionName, e->stringParameter);
    }
}

void Animation::Advance(float dt) {
    Ref<Animation> self(this);
    for (std::size_t i = 0; i < m_States.size(); ++i) {
        AnimationState* s = m_States[i].get();
        if (!s->enabled) continue;
        const float from = s->time;
        float to = from + dt * s->speed;
        const WrapMode wrap = EffectiveWrap(*s);
        const bool stops = wrap == WrapMode::Default || wrap == WrapMode::Once;
        const float len = s->length();
        if (stops && s->speed >= 0 && to >= len) to = len;
        if (to < 0 && stops) to = 0;
        FireEvents(*s, from, to);
        if (!self || i >= m_States.size() || m_States[i].get() != s) return;  // an event changed the animation
        s->time = to;
        if (stops && ((s->speed >= 0 && to >= len) || (s->speed < 0 && to <= 0))) {
            s->enabled = false;
            s->time = 0;
        }
    }
}

}  // namespace engine
