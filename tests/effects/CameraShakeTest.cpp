// The camera shake sampler: axes by type, the range factor, shake time counted in frames while
// Life runs on game time, amplitude and frequency decay, the random draw per call, and
// restarts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "actors/OVActorMain.h"
#include "camera/OVCameraShakeManager.h"
#include "effects/OVEffectData.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace {

using T = OVEffectTypes;

OVCameraShakeManager& S() { return OVCameraShakeManager::Instance(); }

std::shared_ptr<OVCameraShakeData> Record(T::CameraShakeType type) {
    auto d = std::make_shared<OVCameraShakeData>();
    d->Type = type;
    d->Life = 10;
    d->MinRange = 5;
    d->MaxRange = 15;
    d->MinAmplitude = d->MaxAmplitude = 2;
    d->Frequency = 15;  // at 1/60 s per frame: a quarter turn per frame, sin = 1 after one frame
    return d;
}

void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Step(dt);
}

// The value the sampler should give after n frames, for a record without decay.
float Wave(float q, float r, float f, int n, float step = 0.016666668f) {
    return static_cast<float>(q * r * std::sin(static_cast<double>(f) * 6.283185307179586 * n * step));
}

TEST(CameraShake, NothingRunsUntilAShakeStarts) {
    EXPECT_EQ(S().GetOffset(), engine::Vector3{});
    S().StartNewShake(nullptr, {});
    EXPECT_EQ(S().ActiveShake(), nullptr);
    S().StartNewShake(Record(T::CameraShakeType_NoShake), {});
    Frames(1);
    EXPECT_EQ(S().GetOffset(), engine::Vector3{});
    EXPECT_FLOAT_EQ(S().m_SampleStep, 0.016666668f);
}

TEST(CameraShake, TypesChooseTheAxes) {
    struct Case {
        T::CameraShakeType type;
        engine::Vector3 expected;
    };
    for (const Case& c :
         {Case{T::CameraShakeType_Normal, {2, 2, 0}}, Case{T::CameraShakeType_Horizontal, {2, 0, 0}},
          Case{T::CameraShakeType_Vertical, {0, 2, 0}}, Case{static_cast<T::CameraShakeType>(9), {0, 0, 0}}}) {
        S().StartNewShake(Record(c.type), {});
        Frames(1);
        const engine::Vector3 v = S().GetOffset();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.type;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.type;
        EXPECT_EQ(v.z, 0) << c.type;
    }
}

TEST(CameraShake, DistanceWeakensTheShakeLinearlyBetweenTheRanges) {
    struct Case {
        float distance;
        float q;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 1}, Case{10, 0.5f}, Case{12.5f, 0.25f}, Case{15, 0}, Case{15.5f, 0}}) {
        OVActorMain::Instance().SetPos({c.distance, 0, 0});
        S().StartNewShake(Record(T::CameraShakeType_Horizontal), {});
        Frames(1);
        EXPECT_NEAR(S().GetOffset().x, 2 * c.q, 1e-5) << c.distance;
    }
    // Equal ranges: full inside, none beyond.
    auto equal = Record(T::CameraShakeType_Horizontal);
    equal->MaxRange = 5;
    OVActorMain::Instance().SetPos({5, 0, 0});
    S().StartNewShake(equal, {});
    Frames(1);
    EXPECT_NEAR(S().GetOffset().x, 2, 1e-5);
    OVActorMain::Instance().SetPos({5.01f, 0, 0});
    EXPECT_EQ(S().GetOffset().x, 0);
}

TEST(CameraShake, AMaxRangeBelowTheMinRangeIsRaisedInTheSharedRecord) {
    auto d = Record(T::CameraShakeType_Horizontal);
    d->MaxRange = 1;
    OVActorMain::Instance().SetPos({4, 0, 0});
    S().StartNewShake(d, {});
    Frames(1);
    EXPECT_NEAR(S().GetOffset().x, 2, 1e-5);
    EXPECT_EQ(d->MaxRange, 5);
}

TEST(CameraShake, ShakeTimeCountsFramesButLifeCountsGameTime) {
    auto d = Record(T::CameraShakeType_Horizontal);
    d->Life = 0.55f;
    d->Frequency = 1.3f;
    S().StartNewShake(d, {});
    // At 30 frames a second the wave advances one default step per frame: half as fast in real time.
    for (int n = 1; n <= 16; ++n) {
        Frames(1, 1.0f / 30);
        EXPECT_FLOAT_EQ(S().GetOffset().x, Wave(1, 2, 1.3f, n)) << n;
    }
    Frames(1, 1.0f / 30);  // game time past 0.55 s
    EXPECT_EQ(S().GetOffset(), engine::Vector3{});
    Frames(5, 1.0f / 30);  // an ended shake stays ended
    EXPECT_EQ(S().GetOffset(), engine::Vector3{});
}

TEST(CameraShake, AmplitudeAttenuationAndAmplitudeBounds) {
    auto d = Record(T::CameraShakeType_Horizontal);
    d->MinAmplitude = d->MaxAmplitude = 0.9f;
    d->AmplitudeAttenuation = 2;
    d->Frequency = 0.25f;  // sin(2π · 0.25 · 1) = 1 at s = 1
    S().StartNewShake(d, {});
    Frames(60);
    EXPECT_NEAR(S().GetOffset().x, 0.3f, 1e-4);  // a third at s = 1
    // Max below Min without attenuation: exactly Min.
    auto low = Record(T::CameraShakeType_Horizontal);
    low->MinAmplitude = 0.7f;
    low->MaxAmplitude = 0.1f;
    S().StartNewShake(low, {});
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        const int n = i + 1;
        EXPECT_FLOAT_EQ(S().GetOffset().x, Wave(1, 0.7f, 15, n)) << n;
    }
}

TEST(CameraShake, FrequencyKeepsItsValueThenDecays) {
    auto d = Record(T::CameraShakeType_Horizontal);
    d->Frequency = 1;
    d->FrequencyKeepDuration = 0.5f;
    d->FrequencyAttenuation = 1;
    S().StartNewShake(d, {});
    for (int n = 1; n <= 60; ++n) {
        Frames(1);
        const float s = n * 0.016666668f;
        const float f = s > 0.5f ? 1.0f / (s + 1) : 1.0f;
        EXPECT_NEAR(S().GetOffset().x, Wave(1, 2, f, n), 1e-5) << n;
    }
    // No attenuation rate: the frequency is kept rather than becoming NaN.
    auto keep = Record(T::CameraShakeType_Horizontal);
    keep->Frequency = 1;
    keep->FrequencyKeepDuration = 0.1f;
    S().StartNewShake(keep, {});
    Frames(30);
    const float v = S().GetOffset().x;
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(v, Wave(1, 2, 1, 30), 1e-5);
}

TEST(CameraShake, EachCallDrawsANewAmplitudeWithinTheBounds) {
    engine::Random::InitState(11);
    auto d = Record(T::CameraShakeType_Horizontal);
    d->MinAmplitude = 1;
    d->MaxAmplitude = 3;
    S().StartNewShake(d, {});
    Frames(1);
    std::set<float> seen;
    for (int i = 0; i < 50; ++i) {
        const float v = S().GetOffset().x;  // sin = 1 at this frame
        EXPECT_GE(v, 1 - 1e-5f);
        EXPECT_LE(v, 3 + 1e-5f);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 40u);
}

TEST(CameraShake, ASecondShakeRestartsFramesTimeAndOrigin) {
    auto d = Record(T::CameraShakeType_Horizontal);
    d->Life = 1;
    d->Frequency = 1.3f;
    S().StartNewShake(d, {});
    Frames(50);
    auto e = Record(T::CameraShakeType_Horizontal);
    e->Life = 1.2f;
    e->Frequency = 1.3f;
    OVActorMain::Instance().SetPos({100, 0, 0});
    S().StartNewShake(e, {100, 0, 0});
    EXPECT_EQ(S().GetOffset().x, 0);  // n = 0: sin 0
    Frames(3);
    EXPECT_FLOAT_EQ(S().GetOffset().x, Wave(1, 2, 1.3f, 3));
    Frames(57);  // 60 frames of 1/60 s: 1 s of game time since the restart, 1.8 s since the first start
    EXPECT_NE(S().GetOffset().x, 0);
}

}  // namespace
