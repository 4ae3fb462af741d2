#include "core/OVTimer.h"

#include <exception>
#include <utility>

#include "core/OVLogManager.h"

OVTimer::OVTimer(std::int32_t uid, float duration, std::function<void()> eventHandler, bool once)
    : m_duration(duration), m_leftTime(duration), m_uid(uid), m_once(once), m_eventhandler(std::move(eventHandler)) {}

bool OVTimer::Update(float timeDelta) {
    m_leftTime -= timeDelta;
    while (m_leftTime <= 0.0f) {
        Fire();
        if (m_once) return false;     // a one-shot fires exactly once
        if (m_stopped) return false;  // its own callback stopped it: no catch-up firings
        if (!(m_duration > 0.0f)) {
            // A repeating timer without a positive period would never get
            // back above zero: it fires once per pass instead.
            m_leftTime = 0.0f;
            break;
        }
        const float next = m_leftTime + m_duration;
        if (next == m_leftTime) {
            // The period is lost in the size of the delay (an endless frame
            // time): catching up is impossible, start a fresh period.
            m_leftTime = m_duration;
            break;
        }
        m_leftTime = next;
    }
    return true;
}

void OVTimer::Fire() {
    if (!m_eventhandler) return;
    try {
        m_eventhandler();
    } catch (const std::exception& e) {
        OVLogManager::Instance().LogError("OVTimer callback exception, timer {0}: {1}", m_uid, e.what());
    } catch (...) {
        OVLogManager::Instance().LogError("OVTimer callback exception, timer {0}: {1}", m_uid, "unknown exception");
    }
}
