#include "engine/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// The types travel in bundles whenever this layer is linked in.
const bool s_registered = (RegisterAnimationComponentTypes(), true);

// Every live animation in the order made; the step walks a snapshot of handles, so animations
// made or destroyed by a clip event are safe. Never destroyed: animations held by other static
// objects may go after it at exit.
std::vector<Animation*>& AllAnimations() {
    static auto* s_all = new std::vector<Animation*>();
    return *s_all;
}

constexpr int kChannels = static_cast<int>(CurveProperty::Count);

struct Channel {
    float value = 0;
    float remaining = 1;
    float layerValue = 0;
    float layerWeight = 0;
    bool driven = false;
    bool inLayer = false;
};

struct Target {
    Transform* transform = nullptr;
    Channel channels[kChannels];
};

struct Contribution {
    AnimationState* state;
    float time;
};

// Clip names are short and looked up every frame; comparing them in place costs less than a
// call to memcmp.
bool SameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// What drives a pose: a playing state with weight and a curve.
bool Drives(const AnimationState& s) { return s.enabled && s.weight > 0 && s.clip() && !s.clip()->curves.empty(); }
}  // namespace

Animation::Animation() { AllAnimations().push_back(this); }

Animation::~Animation() {
    auto& all = AllAnimations();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Animation::StepAll(float dt) {
    static std::vector<Ref<Animation>> s_Snapshot;
    VisitSnapshot(s_Snapshot, AllAnimations(), [dt](Animation* a) {
        if (a->IsActiveAndEnabled()) Engine::Guard("Animation", a, [&] { a->Advance(dt); });
    });
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, std::string name) {
    if (!c) return;
    for (auto& s : m_States) {
        if (s->name() == name) {
            s = std::make_unique<AnimationState>(std::move(name), std::move(c));
            m_Hint = nullptr;
            return;
        }
    }
    m_States.push_back(std::make_unique<AnimationState>(std::move(name), std::move(c)));
}

void Animation::RemoveClip(std::string_view name) {
    m_Hint = nullptr;
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(), [&](auto& s) { return SameName(s->name(), name); }),
                   m_States.end());
}

AnimationState* Animation::Find(std::string_view name) const {
    if (m_Hint && SameName(m_Hint->name(), name)) return m_Hint;
    for (auto& s : m_States)
        if (SameName(s->name(), name)) return m_Hint = s.get();
    return nullptr;
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) const {
    const AnimationState* s = Find(name);
    return s ? s->clip() : nullptr;
}

AnimationState* Animation::GetState(std::string_view name) { return Find(name); }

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

namespace {
void StopState(AnimationState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
}
}  // namespace

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* target = GetState(name);
    if (!target) return false;
    for (auto& s : m_States) {
        if (s.get() == target || !s->enabled) continue;
        if (mode == PlayMode::StopAll || s->layer == target->layer) {
            StopState(*s);
            s->m_Fading = false;
        }
    }
    if (!target->enabled) {
        target->enabled = true;
        target->m_FiredStart = false;
    }
    target->weight = 1;
    target->m_Fading = false;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    if (fadeLength <= 0) return Play(name, mode);
    AnimationState* target = GetState(name);
    if (!target) return false;
    for (auto& s : m_States) {
        if (s.get() == target || !s->enabled) continue;
        if (mode == PlayMode::StopAll || s->layer == target->layer) {
            s->m_Fading = true;
            s->m_FadeTarget = 0;
            s->m_FadeSpeed = s->weight / fadeLength;
        }
    }
    if (!target->enabled) {  // fades in from the weight it has (0 once stopped)
        target->enabled = true;
        target->m_FiredStart = false;
    }
    if (target->weight < 1) {
        target->m_Fading = true;
        target->m_FadeTarget = 1;
        target->m_FadeSpeed = (1 - target->weight) / fadeLength;
    } else {
        target->m_Fading = false;
    }
    return true;
}

void Animation::Stop() {
    for (auto& s : m_States) {
        StopState(*s);
        s->m_Fading = false;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        StopState(*s);
        s->m_Fading = false;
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
    const AnimationState* s = Find(name);
    return s && s->enabled;
}

void Animation::Start() {
    if (playAutomatically && clip) Play();
}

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
    // An event may destroy the animation. While the engine keeps destroyed objects' memory, the
    // animation's own flag tells; otherwise a handle does (no shared count touched every frame).
    // Only an event runs code that could change the animation, so the handle is taken before the
    // first state with events, and the check runs after each state that had some to fire.
    bool watching = false;
    bool kept = false;
    Ref<Animation> self;
    const auto watch = [&] {
        if (watching) return;
        watching = true;
        kept = ReleaseDeferred();
        if (!kept) self = Ref<Animation>(this);
    };
    const auto gone = [&] { return kept ? !IsAlive() : !self; };
    std::vector<AnimationState*> ended;
    // Whether some state drives a pose, as the states stand after their steps (an event may
    // change any of them: then the pose asks again).
    bool drives = false;
    for (std::size_t i = 0; i < m_States.size(); ++i) {
        AnimationState* s = m_States[i].get();
        if (!s->enabled) continue;
        if (s->m_Fading && dt > 0) {
            const float step = s->m_FadeSpeed * dt;
            if (s->weight < s->m_FadeTarget)
                s->weight = std::min(s->m_FadeTarget, s->weight + step);
            else
                s->weight = std::max(s->m_FadeTarget, s->weight - step);
            if (s->weight == s->m_FadeTarget) {
                s->m_Fading = false;
                if (s->m_FadeTarget <= 0) {  // faded out: stopped
                    StopState(*s);
                    continue;
                }
            }
        }
        const float from = s->time;
        float to = from + dt * s->speed;
        const WrapMode wrap = EffectiveWrap(*s);
        const bool stops = wrap == WrapMode::Default || wrap == WrapMode::Once;
        const float len = s->length();
        bool end = false;
        if (stops && s->speed >= 0 && to >= len) {
            to = len;
            end = true;
        } else if (stops && s->speed < 0 && to <= 0) {
            to = 0;
            end = true;
        }
        if (s->clip() && !s->clip()->events.empty()) {
            watch();
            FireEvents(*s, from, to);
            if (gone() || i >= m_States.size() || m_States[i].get() != s) return;  // an event changed the animation
        } else if (!IsAlive()) {
            return;  // destroyed before its step: it stops where an event destroying it would
        }
        s->time = to;
        if (end) ended.push_back(s);
        drives = drives || Drives(*s);
    }
    // The states that reached an end are posed there once more, then stopped and rewound.
    if (watching || drives) Pose();
    for (AnimationState* s : ended) {
        if (std::none_of(m_States.begin(), m_States.end(), [&](auto& st) { return st.get() == s; })) continue;
        StopState(*s);
        s->m_Fading = false;
    }
}

void Animation::Sample() {
    ++m_SampleCount;
    Pose();
}

void Animation::Bind(AnimationState& s) {
    if (s.m_BindingsMade) return;
    const auto& curves = s.clip()->curves;
    s.m_Bound.assign(curves.size(), Ref<Transform>());
    s.m_BoundFound.assign(curves.size(), false);
    Transform* root = GetGameObject() ? GetGameObject()->GetTransform() : nullptr;
    if (root) {
        for (std::size_t i = 0; i < curves.size(); ++i) {
            Transform* t = curves[i].path.empty() ? root : root->Find(curves[i].path);
            s.m_Bound[i] = t;
            s.m_BoundFound[i] = t != nullptr;
        }
    }
    s.m_BindingsMade = true;
}

void Animation::Pose() {
    // Clips without curves (an actor's clips often only time its moves) pose nothing: no state
    // driving, no pose to build.
    if (std::none_of(m_States.begin(), m_States.end(), [](auto& s) { return Drives(*s); })) return;
    PoseDriven();
}

void Animation::PoseDriven() {
    thread_local std::vector<Contribution> parts;
    parts.clear();
    for (auto& s : m_States)
        if (Drives(*s)) parts.push_back({s.get(), s->WrappedTime(EffectiveWrap(*s))});
    if (parts.empty()) return;
    // Highest layer first; within a layer, component order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Contribution& a, const Contribution& b) { return a.state->layer > b.state->layer; });

    thread_local std::vector<Target> targets;
    thread_local std::vector<std::pair<std::size_t, int>> touched;
    targets.clear();
    auto targetOf = [&](Transform* t) -> Target& {
        for (auto& x : targets)
            if (x.transform == t) return x;
        targets.push_back(Target{t, {}});
        return targets.back();
    };
    auto closeLayer = [&] {
        for (auto [ti, ci] : touched) {
            Channel& ch = targets[ti].channels[ci];
            if (ch.layerWeight > 1) {
                ch.value += ch.layerValue / ch.layerWeight * ch.remaining;
                ch.remaining = 0;
            } else {
                ch.value += ch.layerValue * ch.remaining;
                ch.remaining -= ch.layerWeight * ch.remaining;
            }
            ch.layerValue = ch.layerWeight = 0;
            ch.inLayer = false;
        }
        touched.clear();
    };

    touched.clear();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0 && parts[p].state->layer != parts[p - 1].state->layer) closeLayer();
        AnimationState& s = *parts[p].state;
        Bind(s);
        const auto& curves = s.clip()->curves;
        const float w = std::min(s.weight, 1.0f);
        for (std::size_t i = 0; i < curves.size() && i < s.m_Bound.size(); ++i) {
            Transform* t = s.m_Bound[i].Get();
            if (!t) {
                if (s.m_BoundFound[i]) s.m_BindingsMade = false;  // a bound transform is gone: bind again next time
                continue;
            }
            const int ci = static_cast<int>(curves[i].property);
            if (ci < 0 || ci >= kChannels) continue;
            Target& target = targetOf(t);
            Channel& ch = target.channels[ci];
            if (ch.remaining <= 0) continue;  // a higher layer took it all
            if (!ch.inLayer) {
                ch.inLayer = true;
                touched.emplace_back(static_cast<std::size_t>(&target - targets.data()), ci);
            }
            ch.driven = true;
            ch.layerValue += w * curves[i].curve.Evaluate(parts[p].time);
            ch.layerWeight += w;
        }
    }
    closeLayer();

    for (Target& target : targets) {
        Transform* t = target.transform;
        auto blend = [&](int ci, float present) {
            const Channel& ch = target.channels[ci];
            return ch.driven ? ch.value + ch.remaining * present : present;
        };
        const Channel* c = target.channels;
        if (c[0].driven || c[1].driven || c[2].driven) {
            const Vector3 p = t->localPosition();
            t->SetLocalPosition({blend(0, p.x), blend(1, p.y), blend(2, p.z)});
        }
        if (c[3].driven || c[4].driven || c[5].driven || c[6].driven) {
            const Quaternion q = t->localRotation();
            Quaternion r{blend(3, q.x), blend(4, q.y), blend(5, q.z), blend(6, q.w)};
            const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
            if (n > 1e-6f) t->SetLocalRotation(Quaternion{r.x / n, r.y / n, r.z / n, r.w / n});
        }
        if (c[7].driven || c[8].driven || c[9].driven) {
            const Vector3 sc = t->localScale();
            t->SetLocalScale({blend(7, sc.x), blend(8, sc.y), blend(9, sc.z)});
        }
    }
}

}  // namespace engine
