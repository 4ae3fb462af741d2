// Tweens stepped by the frame loop: linear values and local positions, scaled game time, the
// last update at the end value, and targets destroyed while their tweens run; eases, one-axis
// moves, pause and resume, completion and killing all tweens of a target.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/engine/scene/Recorder.h"

namespace {

using engine::GameObject;
using engine::TweenService;
using enginetest::EngineFixture;

// The service is a single shared instance, so a tween left by one test would still run in the
// next; the fixture empties it on both sides of each test. Tests read the recorded values together
// with the errors that the engine fixture collects.
class Tweens : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TweenService::Instance().Clear();
    }
    void TearDown() override {
        // The callbacks made by Record hold a pointer to this fixture, so they must be dropped
        // before it goes away.
        TweenService::Instance().Clear();
        // The time scale is global too. The duration test leaves it at 0, and without this reset
        // game time would stand still in later tests.
        engine::Time::SetTimeScale(1);
        EngineFixture::TearDown();
    }
    // Starts a value tween on go that appends each update to values. It returns true every time,
    // so such a tween ends only by its duration, by being stopped or with its target.
    engine::TweenId Record(GameObject* go, float from, float to, float duration) {
        return TweenService::Instance().Value(go, from, to, duration, [this](float v) {
            values.push_back(v);
            return true;
        });
    }
    std::vector<float> values;
};

TEST_F(Tweens, ValueMovesLinearlyAndEndsExactlyAtTheTarget) {
    GameObject* go = GameObject::Create("go");
    const engine::TweenId id = Record(go, 10, 20, 1.0f);
    ASSERT_NE(id, 0u);
    // Four steps of 0.25 fill the one second; the fifth shows that an ended tween gets no further
    // update.
    for (int i = 0; i < 5; ++i) Step(0.25f);
    ASSERT_EQ(values.size(), 4u);
    // The first update comes after a step's time has been added: 10 + 10 * 0.25 = 12.5. The start
    // value 10 itself is not reported.
    const float expected[] = {12.5f, 15, 17.5f, 20};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    EXPECT_FALSE(TweenService::Instance().IsRunning(id));
    EXPECT_EQ(TweenService::Instance().Count(), 0u);
}

TEST_F(Tweens, DurationsAndTimeScale) {
    struct Case {
        const char* name;
        float duration;
        float scale;
        float dt;
        // The length counts as well: a tween that ends in the first frame leaves one value, not
        // two.
        std::vector<float> expected;  // values after two frames
    };
    // In the third case 0.1 of 0.15 seconds gives 16.67, and the second step, at 0.2, is held to
    // 20. At scale 0.5 a frame of 0.5 counts as 0.25. At scale 0 updates still arrive, each with
    // the start value.
    const Case cases[] = {
        {"zero duration ends at the first step", 0, 1, 0.1f, {20}},
        {"negative duration too", -1, 1, 0.1f, {20}},
        {"a step past the end gives the end", 0.15f, 1, 0.1f, {10 + 10 * (0.1f / 0.15f), 20}},
        {"scaled time: half as fast", 1, 0.5f, 0.5f, {12.5f, 15}},
        {"paused game time stands still", 1, 0, 0.5f, {10, 10}},
    };
    for (const Case& c : cases) {
        values.clear();
        // The scaled and paused cases end with their tweens unfinished; left running, they would
        // add values to the next case.
        TweenService::Instance().Clear();
        engine::Time::SetTimeScale(c.scale);
        Record(GameObject::Create("go"), 10, 20, c.duration);
        Step(c.dt);
        Step(c.dt);
        ASSERT_EQ(values.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], c.expected[i]) << c.name;
    }
}

TEST_F(Tweens, LocalPositionStartsFromWhereTheTransformIs) {
    GameObject* go = GameObject::Create("go");
    // The y start equals the y target, so y must stay 10 throughout; a move starting from the
    // origin would show 5 halfway.
    go->GetTransform()->SetLocalPosition({0, 10, 0});
    TweenService::Instance().MoveLocal(go->GetTransform(), {100, 10, 4}, 0.5f);
    Step(0.25f);
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{50, 10, 2}));
    Step(0.25f);
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{100, 10, 4}));
    Step(0.25f);
    EXPECT_EQ(TweenService::Instance().Count(), 0u);
}

TEST_F(Tweens, ADestroyedTargetEndsItsTweensWithoutAnotherUpdate) {
    GameObject* go = GameObject::Create("go");
    GameObject* other = GameObject::Create("other");
    Record(go, 0, 1, 1);
    TweenService::Instance().MoveLocal(go->GetTransform(), {5, 5, 5}, 1);
    Record(other, 0, 1, 1);
    Step(0.5f);
    // Only the two Record tweens write values; the MoveLocal tween on go shows up in Count alone.
    ASSERT_EQ(values.size(), 2u);
    engine::Object::DestroyImmediate(go);
    Step(0.25f);
    EXPECT_EQ(values.size(), 3u);  // only the other target's
    EXPECT_EQ(TweenService::Instance().Count(), 1u);
    EXPECT_EQ(TweenService::Instance().Value(nullptr, 0, 1, 1, [](float) { return true; }), 0u);
}

TEST_F(Tweens, UpdatesThatStopStartOrThrow) {
    GameObject* go = GameObject::Create("go");
    TweenService& tweens = TweenService::Instance();
    // An update returning false ends its tween there.
    int stopping = 0;
    tweens.Value(go, 0, 1, 1, [&](float) { return ++stopping < 2; });
    // A throwing update is logged and ends its tween.
    int throwing = 0;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a callback returning bool.
    tweens.Value(go, 0, 1, 1, [&](float) -> bool {
        ++throwing;
        throw std::runtime_error("bad");
    });
    // A tween started from an update moves from the next step on; one stopped from an update
    // gets no further update.
    int started = 0;
    // Declared before the callback that captures it by reference, and set further down, before the
    // first step. The callback thus sees the real id when it runs.
    engine::TweenId victim = 0;
    int victimUpdates = 0;
    tweens.Value(go, 0, 1, 1, [&](float) {
        if (started++ == 0) {
            // Started during the first of three steps, this tween records in the second and third
            // only, hence two values.
            Record(go, 0, 1, 1);
            tweens.Stop(victim);
        }
        return true;
    });
    // Added after the tween that stops it, so it is stopped in the first step before its own turn.
    // The callback would return true and count every update, so a count of 0 proves that none
    // came.
    victim = tweens.Value(go, 0, 1, 1, [&](float) { return ++victimUpdates > 0; });
    for (int i = 0; i < 3; ++i) Step(0.1f);
    EXPECT_EQ(stopping, 2);
    EXPECT_EQ(throwing, 1);
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_EQ(values.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad"), std::string::npos);
}

TEST_F(Tweens, EasesAtKnownPoints) {
    using Ease = TweenService::Ease;
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InSine is 1 - cos(t * pi / 2), so t = 0.5 gives 1 - cos(pi / 4), about 0.293.
    const float sineHalf = 1.0f - std::cos(std::numbers::pi_v<float> / 4.0f);
    // The first half of InOutExpo is 2^(20t - 10) / 2: at 0.25 that is 2^-5 / 2 = 0.015625. The
    // second half mirrors it, so 0.75 gives 1 - 0.015625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0, 0},
        {Ease::InSine, 0.5f, sineHalf},
        {Ease::InSine, 1, 1},
        {Ease::InOutExpo, 0, 0},  // exactly 0, not 2^-10 / 2
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InOutExpo, 0.75f, 0.984375f},
        {Ease::InOutExpo, 1, 1},  // exactly 1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TweenService::Evaluate(c.ease, c.t), c.expected) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST_F(Tweens, OneAxisMoveEasesAndLeavesTheOtherAxesFree) {
    GameObject* go = GameObject::Create("go");
    go->GetTransform()->SetLocalPosition({1, 10, 3});
    TweenService& tweens = TweenService::Instance();
    // Two tweens drive one transform at once, so each must write its own axis and keep what the
    // other wrote.
    tweens.MoveLocalY(go->GetTransform(), 0, 1, TweenService::Ease::InOutExpo);
    tweens.MoveLocalX(go->GetTransform(), 5, 1);
    Step(0.25f);
    engine::Vector3 p = go->GetTransform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 10 - 10 * 0.015625f);
    EXPECT_FLOAT_EQ(p.z, 3);
    for (int i = 0; i < 3; ++i) Step(0.25f);
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{5, 0, 3}));
    // Axes are numbered 0 to 2, so 3 is refused with the id 0.
    EXPECT_EQ(tweens.MoveLocalAxis(go->GetTransform(), 3, 1, 1), 0u);
}

TEST_F(Tweens, PauseHoldsTimeAndCompletionRunsOnce) {
    GameObject* go = GameObject::Create("go");
    TweenService& tweens = TweenService::Instance();
    const engine::TweenId id = tweens.MoveLocalZ(go->GetTransform(), 4, 1);
    int completed = 0;
    tweens.OnComplete(id, [&] { ++completed; });
    // Paused before its first step, the tween sits through two seconds, twice its duration,
    // without moving, and still counts as running.
    tweens.Pause(id);
    for (int i = 0; i < 4; ++i) Step(0.5f);
    EXPECT_FLOAT_EQ(go->GetTransform()->localPosition().z, 0);
    EXPECT_TRUE(tweens.IsRunning(id));
    EXPECT_TRUE(tweens.IsPaused(id));
    tweens.Resume(id);
    // Time resumes from zero, not from the two seconds that passed: half the duration gives half
    // of 4.
    Step(0.5f);
    EXPECT_FLOAT_EQ(go->GetTransform()->localPosition().z, 2);
    EXPECT_EQ(completed, 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(go->GetTransform()->localPosition().z, 4);
    EXPECT_EQ(completed, 1);
    Step(0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens.IsRunning(id));
}

TEST_F(Tweens, KilledOrOrphanedTweensNeverComplete) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    TweenService& tweens = TweenService::Instance();
    int completed = 0;
    // All four tweens share this counter, so the final total shows how many completed.
    auto count = [&] { ++completed; };
    // The transform's tweens and the object's value tweens are all the object's.
    tweens.OnComplete(tweens.MoveLocalY(a->GetTransform(), 1, 1), count);
    tweens.OnComplete(Record(a, 0, 1, 1), count);
    tweens.OnComplete(tweens.MoveLocalY(b->GetTransform(), 1, 1), count);
    const engine::TweenId survivor = Record(GameObject::Create("c"), 0, 1, 0.5f);
    tweens.OnComplete(survivor, count);
    Step(0.25f);
    EXPECT_EQ(tweens.KillAll(a), 2u);
    EXPECT_EQ(tweens.KillAll(a), 0u);
    engine::Object::DestroyImmediate(b);
    // With the earlier step this makes 1.25 seconds, longer than every duration here, so a tween
    // that wrongly survived would have completed by now.
    for (int i = 0; i < 4; ++i) Step(0.25f);
    EXPECT_EQ(completed, 1);  // only the survivor
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(Tweens, OutCubicValuesAndDelayedCalls) {
    EXPECT_FLOAT_EQ(TweenService::Evaluate(TweenService::Ease::OutCubic, 0), 0);
    // OutCubic is 1 - (1 - t)^3, here 1 - 0.125. The tween below scales it by 8, so it shows 7
    // halfway.
    EXPECT_FLOAT_EQ(TweenService::Evaluate(TweenService::Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(TweenService::Evaluate(TweenService::Ease::OutCubic, 1), 1);
    GameObject* go = GameObject::Create("go");
    TweenService& tweens = TweenService::Instance();
    tweens.Value(go, 0, 8, 1, TweenService::Ease::OutCubic, [this](float v) {
        values.push_back(v);
        return true;
    });
    // A call after one second of game time, one dropped with its target, none without a call.
    int calls = 0;
    tweens.DelayedCall(go, 1, [&] { ++calls; });
    GameObject* doomed = GameObject::Create("doomed");
    // Adding 100 sets a stray call apart from the one expected call, which adds 1.
    tweens.DelayedCall(doomed, 0.5f, [&] { calls += 100; });
    engine::Object::DestroyImmediate(doomed);
    EXPECT_EQ(tweens.DelayedCall(nullptr, 0.5f, [&] { calls += 100; }), 0u);
    EXPECT_EQ(tweens.DelayedCall(go, 0.5f, {}), 0u);
    // This step reaches the 0.5 second delay of the dropped and refused calls, so calls staying 0
    // shows that none of them ran.
    Step(0.5f);
    EXPECT_FLOAT_EQ(values.back(), 7);
    EXPECT_EQ(calls, 0);
    Step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(values.back(), 8);
    Step(0.5f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
