// Frame time accounting and fixed steps.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/Recorder.h"

using engine::Engine;
using engine::GameObject;
using engine::Time;
using enginetest::EngineFixture;

namespace {

// Adds nothing to the fixture but a suite name of its own, and serves as the base for the
// parameterized suite below.
class Times : public EngineFixture {};

TEST_F(Times, ScaledAndUnscaledTimeAdvanceWithEachFrame) {
    EXPECT_EQ(Time::frameCount(), 0);
    Step(0.1f);
    Time::SetTimeScale(0.5f);
    Step(0.2f);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.2f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.3f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-6);

    Time::SetTimeScale(0.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::time(), 0.2f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.3, 1e-6);

    Time::SetTimeScale(-1.0f);  // refused
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    Step(-1.0f);  // a negative frame time counts as none
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 1.3f);
}

// Switching clocks must keep the 5 seconds already counted. The 100-second frame would push real
// time to 105 if frames still drove it, so staying below 100 proves that they don't.
TEST_F(Times, SteadyClockTakesOverRealTimeWithoutJumpingBack) {
    Step(5.0f);
    Engine::Instance().UseSteadyClock(true);
    const double a = Time::realtimeSinceStartup();
    EXPECT_GE(a, 5.0);
    Step(100.0f);  // frame time no longer moves real time
    const double b = Time::realtimeSinceStartup();
    EXPECT_GE(b, a);
    EXPECT_LT(b, 100.0);
    Engine::Instance().UseSteadyClock(false);
    EXPECT_GE(Time::realtimeSinceStartup(), b);
}

// The two vectors run in parallel: stepsPerFrame[i] is the number of fixed steps expected during
// frames[i].
struct FixedCase {
    float fixedDelta;
    float timeScale;
    std::vector<float> frames;
    std::vector<int> stepsPerFrame;
};

class FixedSteps : public Times, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedSteps, CountPerFrame) {
    struct Counter : engine::Behaviour {
        int steps = 0;
        // Stays 0 when no fixed step has run, as in the paused case, and the delta check is then
        // skipped.
        float seenDelta = 0;
        void FixedUpdate() override {
            ++steps;
            seenDelta = Time::deltaTime();
            EXPECT_TRUE(Time::inFixedTimeStep());
        }
    };
    const FixedCase& c = GetParam();
    Time::SetFixedDeltaTime(c.fixedDelta);
    Time::SetTimeScale(c.timeScale);
    auto* counter = GameObject::Create("counter")->AddComponent<Counter>();
    std::vector<int> got;
    for (float dt : c.frames) {
        // Cleared before each frame so that the count covers that frame alone.
        counter->steps = 0;
        Step(dt);
        got.push_back(counter->steps);
    }
    EXPECT_EQ(got, c.stepsPerFrame);
    if (counter->seenDelta != 0) {
        EXPECT_FLOAT_EQ(counter->seenDelta, c.fixedDelta);
    }
    EXPECT_FALSE(Time::inFixedTimeStep());
}

// With a step of 0.02 and frames of 0.03, the first frame runs one step and leaves 0.01, the
// second has 0.04 and runs two, and the third starts from nothing and runs one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedSteps,
    ::testing::Values(FixedCase{0.02f, 1.0f, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
                      FixedCase{0.02f, 1.0f, {0.1f, 0.1f}, {5, 5}},
                      FixedCase{0.02f, 1.0f, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
                      FixedCase{0.02f, 1.0f, {0.03f, 0.03f, 0.03f}, {1, 2, 1}},      // remainders carry over
                      FixedCase{0.02f, 0.5f, {0.04f, 0.04f, 0.04f}, {1, 1, 1}},      // scaled game time
                      FixedCase{0.02f, 0.0f, {0.1f, 0.1f}, {0, 0}},                  // paused
                      FixedCase{1.0f / 60.0f, 1.0f, {0.1f, 0.1f, 0.1f}, {6, 6, 6}},  // slack absorbs float sums
                      FixedCase{0.1f, 1.0f, {1.0f}, {10}}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return "case" + std::to_string(info.index); });

// A frame of 0.05 holds two steps of 0.02 and leaves 0.01 over. Inside a step, time() reads the
// fixed clock, 0.02 and then 0.04; after the frame it reads 0.05 again while fixedTime() stays at
// the last step.
TEST_F(Times, FixedStepReportsFixedTimeInsideTheStep) {
    struct Probe : engine::Behaviour {
        std::vector<float> times;
        void FixedUpdate() override { times.push_back(Time::time()); }
    };
    auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
    Step(0.05f);
    ASSERT_EQ(probe->times.size(), 2u);
    EXPECT_FLOAT_EQ(probe->times[0], 0.02f);
    EXPECT_FLOAT_EQ(probe->times[1], 0.04f);
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    EXPECT_FLOAT_EQ(Time::fixedTime(), 0.04f);
}

// A step of zero length could never use up a frame's time, so the setter raises it to a small
// minimum.
TEST_F(Times, FixedDeltaHasAFloor) {
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0001f);
}

}  // namespace
