#pragma once
// Frame time as the engine reports it. Game time is scaled by timeScale; real
// time advances with each frame's unscaled dt by default (deterministic), or
// follows the steady clock when the engine is told to use it. Inside a fixed
// step, deltaTime and time report the fixed step's values, as the engine does.

namespace engine {

class Time {
public:
    // Frame times arrive as floats; sums of them are compared with this much slack so that,
    // say, ten frames of 0.1 s reach a one-second wait or the tenth fixed step exactly.
    static constexpr double kTimeSlack = 1e-6;

    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative scales are refused
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // at least 0.0001 s
    static float fixedTime();
    static bool inFixedTimeStep();
    static int frameCount();

private:
    friend class Engine;
    struct State;
    static State& S();

    static void Reset();
    static void BeginFrame(float dt);
    // Advances fixed time by one step and answers true while the scaled game time allows another step.
    static bool BeginFixedStep();
    static void EndFixedSteps();
    static void UseSteadyClock(bool on);
    static bool UsesSteadyClock();
};

}  // namespace engine
