/*
 * Keeps one list of owned timers per channel and advances them with the scaled frame time.
 * Stopping a timer only sets its flag; Purge later destroys the flagged ones. While m_inPass is
 * set, StopTimer and Init leave that to the end of the pass, so a callback may stop any timer,
 * even its own, without destroying the one being run. Lookups and counts skip flagged timers,
 * which therefore seem gone at once.
 */
#include "core/OVTimerManager.h"

#include <exception>
#include <utility>

#include "core/OVLogManager.h"

OVTimerManager& OVTimerManager::Instance() {
    static OVTimerManager s_instance;
    return s_instance;
}

void OVTimerManager::Init() {
    // Ids start again from 1, so an id kept from before this call may later match a different
    // timer.
    m_uid = 0;
    m_timerScale.fill(1.0f);
    // Flagged rather than cleared, because a timer callback may call this; timers it starts
    // afterwards are unflagged and survive the purge.
    for (auto& list : m_timerDic) {
        for (auto& timer : list) timer->m_stopped = true;
    }
    if (!m_inPass) Purge();
}

bool OVTimerManager::ValidChannel(ETimerChannel eChannel) {
    const auto c = static_cast<std::int32_t>(eChannel);
    return c >= 0 && c < static_cast<std::int32_t>(kChannels);
}

std::int32_t OVTimerManager::StartTimer(ETimerChannel eChannel, float duration, std::function<void()> eventHandler,
                                        bool once) {
    if (!ValidChannel(eChannel)) return 0;
    const std::int32_t uid = GetTimerUID();
    // A repeating timer with duration <= 0 is kept as it is; OVTimer::Update
    // lets it fire once per pass.
    AddTimer(eChannel, std::make_unique<OVTimer>(uid, duration, std::move(eventHandler), once));
    return uid;
}

std::int32_t OVTimerManager::GetTimerUID() { return ++m_uid; }

void OVTimerManager::AddTimer(ETimerChannel eChannel, std::unique_ptr<OVTimer> timer) {
    if (!timer || !ValidChannel(eChannel)) return;
    timer->m_stopped = false;
    m_timerDic[static_cast<std::size_t>(eChannel)].push_back(std::move(timer));
}

void OVTimerManager::StopTimer(std::int32_t uid) {
    for (auto& list : m_timerDic) {
        for (auto& timer : list) {
            if (!timer->m_stopped && timer->m_uid == uid) {
                timer->m_stopped = true;
                if (!m_inPass) Purge();
                return;
            }
        }
    }
}

void OVTimerManager::DoUpdate(float deltaTime) {
    if (m_inPass) return;  // a callback driving the timers again would update them twice
    m_inPass = true;
    // Each channel takes its timer count when its own turn comes, so a timer that a channel 1
    // callback starts on channel 2 is already advanced in this same pass.
    for (std::size_t c = 1; c <= 3; ++c) UpdateChannel(c, deltaTime);
    m_inPass = false;
    Purge();
}

void OVTimerManager::DoFixedUpdate(float deltaTime) {
    if (m_inPass) return;
    m_inPass = true;
    UpdateChannel(0, deltaTime);
    m_inPass = false;
    Purge();
}

void OVTimerManager::UpdateChannel(std::size_t channel, float deltaTime) {
    const float tmpDelta = deltaTime * m_timerScale[channel];
    auto& list = m_timerDic[channel];
    // Only the timers present when the pass begins; timers started by a
    // callback are appended behind them and wait for the next pass. Nothing
    // is erased during the pass, so the walk stays valid.
    const std::size_t count = list.size();
    auto it = list.begin();
    for (std::size_t i = 0; i < count && it != list.end(); ++i, ++it) {
        OVTimer& timer = **it;
        if (timer.m_stopped) continue;
        // Stays true if Update throws, so the timer is kept and tried again in the next pass.
        bool keep = true;
        try {
            keep = timer.Update(tmpDelta);
        } catch (const std::exception& e) {
            OVLogManager::Instance().LogError("OVTimerManager update exception, timer {0}: {1}", timer.m_uid, e.what());
        } catch (...) {
            OVLogManager::Instance().LogError("OVTimerManager update exception, timer {0}: {1}", timer.m_uid,
                                              "unknown exception");
        }
        if (!keep) timer.m_stopped = true;
    }
}

void OVTimerManager::Purge() {
    for (auto& list : m_timerDic) {
        list.remove_if([](const std::unique_ptr<OVTimer>& t) { return t->m_stopped; });
    }
}

std::size_t OVTimerManager::TimerCount(ETimerChannel eChannel) const {
    if (!ValidChannel(eChannel)) return 0;
    std::size_t n = 0;
    for (const auto& timer : m_timerDic[static_cast<std::size_t>(eChannel)]) {
        if (!timer->m_stopped) ++n;
    }
    return n;
}

// The manager keeps ownership; the pointer is valid only until the timer is purged.
const OVTimer* OVTimerManager::FindTimer(std::int32_t uid) const {
    for (const auto& list : m_timerDic) {
        for (const auto& timer : list) {
            if (!timer->m_stopped && timer->m_uid == uid) return timer.get();
        }
    }
    return nullptr;
}
