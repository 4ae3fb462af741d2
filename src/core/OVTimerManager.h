#pragma once
// Delayed and periodic callbacks on the main thread, in four channels. The
// per-frame step advances channels 1 to 3; channel 0 has a pass of its own
// that nothing calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "core/OVTimer.h"

class OVTimerManager {
public:
    enum class ETimerChannel : std::int32_t {
        FixUpdate = 0,
        GameLogic = 1,
        UI = 2,
        User = 3,
        MAX = 4,
    };

    static OVTimerManager& Instance();

    // Empties the four channels, sets every channel factor to 1 and the id counter to 0.
    void Init();

    // Starts a timer and answers its id (the first is 1). A repeating timer
    // whose duration is zero or less fires once in every pass of its channel
    // rather than looping. An invalid channel starts nothing and answers 0.
    std::int32_t StartTimer(ETimerChannel eChannel, float duration, std::function<void()> eventHandler, bool once);
    // Issues an id from the same counter, for callers that build their own timer.
    std::int32_t GetTimerUID();
    // Appends a timer built by the caller; the same rule for a repeating timer
    // without a positive period holds. Null timers and invalid channels are ignored.
    void AddTimer(ETimerChannel eChannel, std::unique_ptr<OVTimer> timer);
    // Removes the timer with this id (channels 0 to 3, each from its start); unknown ids do nothing.
    void StopTimer(std::int32_t uid);

    // Pass over channels 1, 2 and 3, in this order.
    void DoUpdate(float deltaTime);
    // Pass over channel 0 alone.
    void DoFixedUpdate(float deltaTime);

    // Live timers of a channel (for diagnostics and tests).
    std::size_t TimerCount(ETimerChannel eChannel) const;
    // The live timer with this id, or null.
    const OVTimer* FindTimer(std::int32_t uid) const;

private:
    OVTimerManager() { Init(); }

    static bool ValidChannel(ETimerChannel eChannel);
    void UpdateChannel(std::size_t channel, float deltaTime);
    // Drops stopped and finished timers; only outside a pass, so that the
    // timer being updated and the walk over its list stay valid.
    void Purge();

    static constexpr std::size_t kChannels = static_cast<std::size_t>(ETimerChannel::MAX);

    std::array<std::list<std::unique_ptr<OVTimer>>, kChannels> m_timerDic;
    std::array<float, kChannels> m_timerScale{};
    std::int32_t m_uid = 0;
    bool m_inPass = false;
};
