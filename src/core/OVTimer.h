#pragma once
// One delayed or periodic callback, advanced by the timer manager with the
// frame time of its channel.

#include <cstdint>
#include <functional>

class OVTimerManager;

class OVTimer {
public:
    OVTimer(std::int32_t uid, float duration, std::function<void()> eventHandler, bool once);
    virtual ~OVTimer() = default;

    // Advances the timer; answers false when it is finished and must go.
    // A repeating timer that is late by several periods fires once per period
    // that ran out and keeps the remainder.
    virtual bool Update(float timeDelta);

    std::int32_t GetUID() const { return m_uid; }
    float GetDuration() const { return m_duration; }
    float GetLeftTime() const { return m_leftTime; }
    bool IsOnce() const { return m_once; }
    // Set once the manager has stopped or finished the timer.
    bool IsStopped() const { return m_stopped; }

protected:
    // Runs the callback, if any. A callback that throws is logged and counts
    // as having fired, so one failing callback neither repeats every frame nor
    // keeps the timers after it from running.
    void Fire();

    float m_duration = 0.0f;
    float m_leftTime = 0.0f;
    std::int32_t m_uid = 0;
    bool m_once = true;
    std::function<void()> m_eventhandler;

private:
    friend class OVTimerManager;
    bool m_stopped = false;
};
