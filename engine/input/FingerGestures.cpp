/*
 * Turns the frame's touches, or the left mouse button, into tracked fingers and gesture events.
 * Advance does the work once per frame: it reads the raw points, matches them to tracked fingers
 * by index and leaves the resulting events in m_Pending. Update calls it and then raises those
 * events, while fingers() calls it without raising, so whichever runs first in a frame takes in
 * the input and the other reuses it. Two frame numbers keep the steps apart: m_Frame for the
 * state, m_RaisedFrame for the events.
 */
#include "engine/input/FingerGestures.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// Divides by the number of points, so the list must not be empty; Advance asks only with two or
// more. Points (0, 0) and (6, 8) have their centre at (3, 4), each 5 away, so the spread is 5.
float Spread(const std::vector<Vector2>& points) {
    Vector2 centre;
    for (const Vector2& p : points) centre += p;
    centre = centre / static_cast<float>(points.size());
    float sum = 0;
    for (const Vector2& p : points) sum += (p - centre).magnitude();
    return sum / static_cast<float>(points.size());
}

}  // namespace

FingerGestures& FingerGestures::Instance() {
    static FingerGestures s_instance;
    return s_instance;
}

bool FingerGestures::IsOverGui(const Vector2& screenPosition) {
    const EventSystem* events = EventSystem::current();
    if (!events) return false;
    // Reused: a finger held over the screen asks every frame.
    static std::vector<RaycastResult> s_hits;
    PointerEventData data = PointerEventData::At(screenPosition);
    events->RaycastAll(data, s_hits);
    const bool over = !s_hits.empty();
    // Clearing keeps the capacity for the next call but lets no hit outlive this one.
    s_hits.clear();
    return over;
}

std::vector<FingerGestures::Raw> FingerGestures::ReadRaw() const {
    std::vector<Raw> raw;
    const int touches = Input::touchCount();
    for (int i = 0; i < touches; ++i) {
        const Touch t = Input::GetTouch(i);
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        raw.push_back({t.fingerId, t.position, ended, t.phase == TouchPhase::Canceled});
    }
    if (raw.empty() && simulateWithMouse) {
        const bool held = Input::GetMouseButton(0);
        const bool released = Input::GetMouseButtonUp(0);
        if (held || released) {
            const Vector3 m = Input::mousePosition();
            // A press and release within one frame arrive here as not held but released, so the
            // finger goes down and up in the same frame. Released and pressed again within one
            // frame counts as held, and the finger simply goes on.
            raw.push_back({0, {m.x, m.y}, !held, false});
        }
    }
    return raw;
}

void FingerGestures::Advance() {
    const int frame = Time::frameCount();
    if (frame == m_Frame) return;
    m_Frame = frame;
    const float now = Time::unscaledTime();

    Events events;
    std::vector<Raw> raw = ReadRaw();
    std::vector<bool> seen(m_Tracked.size(), false);
    // Spread of the fingers held this frame and the last, now and one frame earlier.
    std::vector<Vector2> pinchNow, pinchBefore;

    for (const Raw& r : raw) {
        auto it = std::find_if(m_Tracked.begin(), m_Tracked.end(),
                               [&](const Tracked& t) { return t.finger.index == r.index; });
        if (it == m_Tracked.end()) {
            Tracked t;
            t.finger.index = r.index;
            t.finger.screenPosition = r.position;
            t.finger.startScreenPosition = r.position;
            t.finger.startedOverGui = IsOverGui(r.position);
            t.finger.isOverGui = t.finger.startedOverGui;
            t.startTime = now;
            m_Tracked.push_back(t);
            // Grows together with m_Tracked, because the pass over unseen fingers below indexes
            // both lists with the same i.
            seen.push_back(true);
            events.down.push_back(t.finger);
            // The push_back may have moved the elements, so the iterator is taken again before the
            // ended check uses it.
            it = m_Tracked.end() - 1;
        } else {
            seen[static_cast<std::size_t>(it - m_Tracked.begin())] = true;
            Finger& f = it->finger;
            f.deltaPosition = r.position - f.screenPosition;
            f.screenPosition = r.position;
            f.age = now - it->startTime;
            f.isOverGui = IsOverGui(r.position);
            if (!r.ended) {
                pinchNow.push_back(f.screenPosition);
                // Position minus movement is where the finger was one frame earlier. New fingers
                // never reach this branch, so both lists hold the same fingers.
                pinchBefore.push_back(f.screenPosition - f.deltaPosition);
            }
        }
        if (r.ended) {
            Finger& f = it->finger;
            f.up = true;
            events.up.push_back(f);
            // Only start and end are compared, not the path between them. A finger lifted after
            // 0.15 s, 6 pixels right and 8 up from its start, has moved exactly 10 and is still a
            // tap, as both limits are inclusive.
            const Vector2 moved = f.screenPosition - f.startScreenPosition;
            if (!r.canceled && f.age <= TapMaxSeconds && moved.magnitude() <= TapMaxPixels) events.tap.push_back(f);
        }
    }
    // A finger no longer reported was lifted unseen: up, never a tap.
    for (std::size_t i = 0; i < m_Tracked.size(); ++i) {
        if (seen[i]) continue;
        Finger& f = m_Tracked[i].finger;
        f.up = true;
        f.deltaPosition = {};
        f.age = now - m_Tracked[i].startTime;
        events.up.push_back(f);
    }
    // Lifted fingers leave; the rest stay in the order they went down.
    m_Tracked.erase(std::remove_if(m_Tracked.begin(), m_Tracked.end(), [](const Tracked& t) { return t.finger.up; }),
                    m_Tracked.end());
    m_Held.clear();
    for (const Tracked& t : m_Tracked) m_Held.push_back(t.finger);
    if (pinchNow.size() >= 2) {
        const float before = Spread(pinchBefore);
        const float after = Spread(pinchNow);
        // Without a usable ratio pinch stays at 1, which Update takes as no pinch. A spread going
        // from 50 to 75 gives 1.5.
        if (before > 0) events.pinch = after / before;
    }
    // Replaces what was pending: events that Update did not raise in their own frame are not
    // carried over.
    m_Pending = std::move(events);
}

void FingerGestures::Update() {
    const int frame = Time::frameCount();
    if (frame == m_RaisedFrame) return;
    Advance();
    // Taken out first: a handler may read the fingers or throw.
    const Events fresh = std::move(m_Pending);
    m_Pending = {};
    // Set before the handlers run, so a handler that calls Update, or one that throws, does not
    // cause the same events to be raised again.
    m_RaisedFrame = frame;
    for (const Finger& f : fresh.down) onFingerDown(f);
    for (const Finger& f : fresh.up) onFingerUp(f);
    for (const Finger& f : fresh.tap) onFingerTap(f);
    if (fresh.pinch != 1) onPinch(fresh.pinch);
}

// The reference is to the member list, which the first call in a later frame rebuilds; copy it to
// keep it longer.
const std::vector<Finger>& FingerGestures::fingers() {
    Advance();
    return m_Held;
}

Vector2 FingerGestures::OneFingerDragDelta() {
    const std::vector<Finger>& held = fingers();
    return held.size() == 1 ? held.front().deltaPosition : Vector2{};
}

void FingerGestures::ResetForTests() { *this = FingerGestures{}; }

}  // namespace engine
