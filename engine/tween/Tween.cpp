/*
 * Runs tweens as entries in a list. The starting methods fill an Entry and Add gives it an id,
 * placing it in m_Tweens, or in m_Added while a step is running. Step passes each entry to
 * Advance, erases the ended ones and then takes in the additions. Stopping and killing only set
 * the ended mark, so a callback can do either while Step still holds a reference into the list.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

TweenService& TweenService::Instance() {
    static TweenService service;
    return service;
}

float TweenService::Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::InSine:
            return 1.0f - std::cos(t * std::numbers::pi_v<float> / 2.0f);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // At t = 0.25 this gives 2^-5 / 2 = 0.015625, at 0.75 it gives 0.984375, and both
            // halves meet at 0.5. The ends are handled above because the formula misses them
            // slightly: at 0 it would give 2^-10 / 2.
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::Linear:
        default:
            return t;
    }
}

namespace {

// The object a tween target stands for: a transform's tweens are its game object's.
const Object* Owner(const Object* target) {
    if (auto* t = dynamic_cast<const Transform*>(target)) return t->GetGameObject();
    return target;
}

}  // namespace

TweenId TweenService::Add(Entry entry) {
    // Incremented before use, so the first id is 1 and 0 stays free to mean that nothing started.
    entry.id = ++m_Next;
    const TweenId id = entry.id;
    (m_Stepping ? m_Added : m_Tweens).push_back(std::move(entry));
    return id;
}

TweenId TweenService::Value(const Object* target, float from, float to, float duration, ValueUpdate onUpdate) {
    return Value(target, from, to, duration, Ease::Linear, std::move(onUpdate));
}

TweenId TweenService::DelayedCall(const Object* target, float delay, std::function<void()> call) {
    if (!call) return 0;
    const TweenId id = Value(target, 0, 1, delay, [](float) { return true; });
    // If Value refused the target, the id is 0, which Find never matches, so the call is dropped.
    OnComplete(id, std::move(call));
    return id;
}

TweenId TweenService::Value(const Object* target, float from, float to, float duration, Ease ease,
                            ValueUpdate onUpdate) {
    if (!target || !target->IsAlive() || !onUpdate) return 0;
    Entry e;
    e.ease = ease;
    // Life follows the object passed in, while `target` holds its owner, so that KillAll matches a
    // transform and its game object alike.
    e.life = target->LifeToken();
    e.target = Owner(target);
    e.duration = duration;
    e.from = from;
    e.to = to;
    e.onValue = std::move(onUpdate);
    return Add(std::move(e));
}

TweenId TweenService::MoveLocal(Transform* target, const Vector3& to, float duration, Ease ease) {
    if (!target || !target->IsAlive()) return 0;
    Entry e;
    e.life = target->LifeToken();
    e.target = Owner(target);
    e.duration = duration;
    e.ease = ease;
    e.transform = target;
    e.end = to;
    return Add(std::move(e));
}

TweenId TweenService::MoveLocalAxis(Transform* target, int axis, float to, float duration, Ease ease) {
    if (axis < 0 || axis > 2) return 0;
    if (!target || !target->IsAlive()) return 0;
    Entry e;
    e.life = target->LifeToken();
    e.target = Owner(target);
    e.duration = duration;
    e.ease = ease;
    e.transform = target;
    e.axis = axis;
    // The goal is stored in all three components, so Advance can read end.x whichever axis moves.
    e.end = Vector3{to, to, to};
    return Add(std::move(e));
}

TweenService::Entry* TweenService::Find(TweenId id) {
    if (id == 0) return nullptr;
    // Both lists are searched, so a tween started from a callback can be paused or given a
    // completion before its first move.
    for (auto* list : {&m_Tweens, &m_Added})
        for (Entry& e : *list)
            if (e.id == id && !e.ended) return &e;
    return nullptr;
}

const TweenService::Entry* TweenService::Find(TweenId id) const { return const_cast<TweenService*>(this)->Find(id); }

void TweenService::OnComplete(TweenId id, std::function<void()> onComplete) {
    if (Entry* e = Find(id)) e->onComplete = std::move(onComplete);
}

void TweenService::Pause(TweenId id) {
    if (Entry* e = Find(id)) e->paused = true;
}

void TweenService::Resume(TweenId id) {
    if (Entry* e = Find(id)) e->paused = false;
}

bool TweenService::IsPaused(TweenId id) const {
    const Entry* e = Find(id);
    return e && e->paused;
}

std::size_t TweenService::KillAll(const Object* target) {
    if (!target) return 0;
    const Object* owner = Owner(target);
    std::size_t n = 0;
    // Entries whose target has died are skipped, because the stored address may by now belong to
    // another object. Advance ends them at the next step.
    for (auto* list : {&m_Tweens, &m_Added})
        for (Entry& e : *list)
            if (!e.ended && e.target == owner && e.life && e.life->alive) {
                e.ended = true;
                ++n;
            }
    return n;
}

void TweenService::Stop(TweenId id) {
    for (auto* list : {&m_Tweens, &m_Added})
        for (Entry& e : *list)
            if (e.id == id) e.ended = true;
}

bool TweenService::IsRunning(TweenId id) const {
    for (const auto* list : {&m_Tweens, &m_Added})
        for (const Entry& e : *list)
            if (e.id == id) return !e.ended;
    return false;
}

std::size_t TweenService::Count() const {
    std::size_t n = 0;
    for (const auto* list : {&m_Tweens, &m_Added})
        for (const Entry& e : *list) n += e.ended ? 0 : 1;
    return n;
}

// One step of one tween; false when it has ended.
bool TweenService::Advance(Entry& e, float dt) {
    if (e.ended || !e.life || !e.life->alive) return false;
    if (e.paused) return true;
    e.elapsed += dt;
    // The duration test also guards the division below, which is skipped when `last` is set. For a
    // linear tween from 0 to 10 over 2 seconds in steps of 0.5, the first update gives 2.5 and the
    // fourth is the last, giving exactly 10.
    const bool last = e.duration <= 0 || e.elapsed >= e.duration;
    const float t = last ? 1.0f : Evaluate(e.ease, std::clamp(e.elapsed / e.duration, 0.0f, 1.0f));
    bool goOn = true;
    Engine::Guard("tween update", [&] {
        // Assumes failure until the work is done: an update that throws never reaches the
        // assignment at the end, so the tween ends without its completion.
        goOn = false;
        if (e.transform) {
            // The start is read at the first advance that is not paused, not at creation, so
            // movement made in between is not undone.
            if (!e.started) {
                e.start = e.transform->localPosition();
                e.started = true;
            }
            if (e.axis < 0) {
                e.transform->SetLocalPosition(last ? e.end : e.start + (e.end - e.start) * t);
            } else {
                // The position is read afresh at each step and only one component is replaced,
                // which keeps what others wrote to the other two axes.
                Vector3 p = e.transform->localPosition();
                float& slot = e.axis == 0 ? p.x : (e.axis == 1 ? p.y : p.z);
                const float from = e.axis == 0 ? e.start.x : (e.axis == 1 ? e.start.y : e.start.z);
                slot = last ? e.end.x : from + (e.end.x - from) * t;
                e.transform->SetLocalPosition(p);
            }
        } else {
            goOn = e.onValue(last ? e.to : e.from + (e.to - e.from) * t);
            return;
        }
        goOn = true;
    });
    // An update that returns false or stops its own tween on the last step also suppresses the
    // completion.
    if (last && goOn && !e.ended && e.onComplete) {
        // Ended before the completion runs, so that it sees the tween as finished.
        e.ended = true;
        std::function<void()> done = std::move(e.onComplete);
        Engine::Guard("tween complete", [&] { done(); });
        return false;
    }
    return goOn && !last && !e.ended;
}

void TweenService::Step(float dt) {
    // A Step called from a callback does nothing; the outer one carries on.
    if (m_Stepping) return;
    m_Stepping = true;
    // By index: an update may stop other tweens (marks only) or start new ones (into m_Added).
    for (std::size_t i = 0; i < m_Tweens.size(); ++i) {
        Entry& e = m_Tweens[i];
        if (!Advance(e, dt)) e.ended = true;
    }
    std::erase_if(m_Tweens, [](const Entry& e) { return e.ended; });
    // Additions stopped before their first move come along still marked; the next step erases them
    // without an update.
    for (Entry& e : m_Added) m_Tweens.push_back(std::move(e));
    m_Added.clear();
    m_Stepping = false;
}

void TweenService::Clear() {
    // Erasing here would invalidate the entry Step is working on, so a running step only gets
    // marks and removes the entries itself.
    if (m_Stepping) {
        for (Entry& e : m_Tweens) e.ended = true;
        for (Entry& e : m_Added) e.ended = true;
        return;
    }
    m_Tweens.clear();
    m_Added.clear();
}

}  // namespace engine
