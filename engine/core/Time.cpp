/*
 * Keeps the game's clocks in one shared state. BeginFrame adds a frame's time first;
 * BeginFixedStep is then called until it returns false, letting fixed time catch up with scaled
 * time. While a step is open, deltaTime and time answer with fixed values. Real time is either
 * summed from frames or measured from a steady-clock anchor.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
constexpr float kDefaultFixedDelta = 0.02f;
constexpr float kMinFixedDelta = 0.0001f;
}  // namespace

struct Time::State {
    double delta = 0;  // scaled
    double unscaledDelta = 0;
    double time = 0;  // scaled game time
    double unscaledTime = 0;
    double realtime = 0;  // deterministic real time
    double fixedTime = 0;
    float timeScale = 1.0f;
    float fixedDelta = kDefaultFixedDelta;
    int frameCount = 0;
    bool inFixedStep = false;
    bool steady = false;
    std::chrono::steady_clock::time_point steadyAnchor{};
    double steadyBase = 0;
};

Time::State& Time::S() {
    static State s;
    return s;
}

float Time::deltaTime() {
    const State& s = S();
    return s.inFixedStep ? s.fixedDelta : static_cast<float>(s.delta);
}
float Time::unscaledDeltaTime() { return static_cast<float>(S().unscaledDelta); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const State& s = S();
    return s.inFixedStep ? s.fixedTime : s.time;
}
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }

double Time::realtimeSinceStartup() {
    const State& s = S();
    if (!s.steady) return s.realtime;
    std::chrono::duration<double> since = std::chrono::steady_clock::now() - s.steadyAnchor;
    return s.steadyBase + since.count();
}

float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
    // NaN fails this comparison too, so the old scale stays.
    if (scale >= 0.0f) S().timeScale = scale;
}
float Time::fixedDeltaTime() { return S().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) {
    // NaN is ignored, and zero or less is raised to the minimum; a zero step would let
    // BeginFixedStep return true forever.
    if (seconds == seconds) S().fixedDelta = std::max(seconds, kMinFixedDelta);
}
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
bool Time::inFixedTimeStep() { return S().inFixedStep; }
int Time::frameCount() { return S().frameCount; }

void Time::Reset() { S() = State{}; }

void Time::BeginFrame(float dt) {
    State& s = S();
    // A negative or NaN dt counts as 0, so no clock runs backwards; the frame is still counted.
    double unscaled = dt > 0.0f ? dt : 0.0;
    s.frameCount++;
    s.unscaledDelta = unscaled;
    // At scale 0.5 a 0.1 s frame adds 0.05 to game time and 0.1 to unscaled time.
    s.delta = unscaled * s.timeScale;
    s.unscaledTime += unscaled;
    s.time += s.delta;
    if (!s.steady) s.realtime += unscaled;
}

bool Time::BeginFixedStep() {
    State& s = S();
    // With 0.02 steps and game time at 0.05, steps end at 0.02 and 0.04; 0.06 is refused and the
    // remaining 0.01 carries over to later frames.
    if (s.fixedTime + s.fixedDelta > s.time + Time::kTimeSlack) {
        s.inFixedStep = false;
        return false;
    }
    s.fixedTime += s.fixedDelta;
    s.inFixedStep = true;
    return true;
}

void Time::EndFixedSteps() { S().inFixedStep = false; }

void Time::UseSteadyClock(bool on) {
    State& s = S();
    if (on == s.steady) return;
    if (on) {
        // Starting from the summed value keeps real time continuous across the switch.
        s.steadyBase = s.realtime;
        s.steadyAnchor = std::chrono::steady_clock::now();
        s.steady = true;
    } else {
        // Must be read while steady is still true; afterwards the call would return the old sum
        // and lose the time measured since the anchor.
        s.realtime = realtimeSinceStartup();
        s.steady = false;
    }
}

bool Time::UsesSteadyClock() { return S().steady; }

}  // namespace engine
