#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

TweenService& TweenService::Instance() {
    static TweenService service;
    return service;
}

TweenId TweenService::Add(Entry entry) {
    entry.id = ++m_Next;
    const TweenId id = entry.id;
    (m_Stepping ? m_Added : m_Tweens).push_back(std::move(entry));
    return id;
}

TweenId TweenService::Value(const Object* target, float from, float to, float duration, ValueUpdate onUpdate) {
    if (!target || !target->IsAlive() || !onUpdate) return 0;
    Entry e;
    e.life = target->LifeToken();
    e.duration = duration;
    e.from = from;
    e.to = to;
    e.onValue = std::move(onUpdate);
    return Add(std::move(e));
}

TweenId TweenService::MoveLocal(Transform* target, const Vector3& to, float duration) {
    if (!target || !target->IsAlive()) return 0;
    Entry e;
    e.life = target->LifeToken();
    e.duration = duration;
    e.transform = target;
    e.end = to;
    return Add(std::move(e));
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
    e.elapsed += dt;
    const bool last = e.duration <= 0 || e.elapsed >= e.duration;
    const float t = last ? 1.0f : std::clamp(e.elapsed / e.duration, 0.0f, 1.0f);
    bool goOn = true;
    Engine::Guard("tween update", [&] {
        goOn = false;
        if (e.transform) {
            if (!e.started) {
                e.start = e.transform->localPosition();
                e.started = true;
            }
            e.transform->SetLocalPosition(last ? e.end : e.start + (e.end - e.start) * t);
        } else {
            goOn = e.onValue(last ? e.to : e.from + (e.to - e.from) * t);
            return;
        }
        goOn = true;
    });
    return goOn && !last && !e.ended;
}

void TweenService::Step(float dt) {
    if (m_Stepping) return;
    m_Stepping = true;
    // By index: an update may stop other tweens (marks only) or start new ones (into m_Added).
    for (std::size_t i = 0; i < m_Tweens.size(); ++i) {
        Entry& e = m_Tweens[i];
        if (!Advance(e, dt)) e.ended = true;
    }
    std::erase_if(m_Tweens, [](const Entry& e) { return e.ended; });
    for (Entry& e : m_Added) m_Tweens.push_back(std::move(e));
    m_Added.clear();
    m_Stepping = false;
}

void TweenService::Clear() {
    if (m_Stepping) {
        for (Entry& e : m_Tweens) e.ended = true;
        for (Entry& e : m_Added) e.ended = true;
        return;
    }
    m_Tweens.clear();
    m_Added.clear();
}

}  // namespace engine
