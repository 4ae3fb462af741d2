// Known values of the engine's vector, rotation and scalar helpers, and the seeded generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Random;
using engine::Vector3;

namespace {

// The tolerance is absolute and applies to each component on its own, so it suits values near unit
// size.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Euler angles compared as angles (359.99 and 0 are one angle).
void ExpectAngles(const Vector3& a, const Vector3& b) {
    // The wrapped difference is held against zero, to a hundredth of a degree. Comparing the raw
    // values would report nearly 360 for two angles on either side of the wrap.
    EXPECT_NEAR(Mathf::DeltaAngle(a.x, b.x), 0, 1e-2f) << a.x << " vs " << b.x;
    EXPECT_NEAR(Mathf::DeltaAngle(a.y, b.y), 0, 1e-2f) << a.y << " vs " << b.y;
    EXPECT_NEAR(Mathf::DeltaAngle(a.z, b.z), 0, 1e-2f) << a.z << " vs " << b.z;
}

}  // namespace

TEST(EulerTest, AxesTurnTheWayTheEngineTurnsThem) {
    struct Case {
        Vector3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw: forward to the right
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // pitch: forward to down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll: right to up
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
    };
    // Multiplying a quaternion by a vector rotates the vector, so each case checks where one axis
    // lands.
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(EulerTest, ZThenXThenY) {
    // The rightmost factor acts on the vector first: roll 70, then pitch 25, then yaw 40.
    // Rotations do not commute, so another order would move v elsewhere.
    const Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(25, 0, 0) * Quaternion::Euler(0, 0, 70);
    const Quaternion q = Quaternion::Euler(25, 40, 70);
    const Vector3 v{0.3f, -0.5f, 0.8f};
    // Rotated vectors are compared instead of components, since q and -q differ in every sign yet
    // turn v the same way.
    ExpectNear(q * v, composed * v);
}

TEST(EulerTest, ReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{30, 45, 60}, {30, 45, 60}},  {{-30, 0, 0}, {330, 0, 0}}, {{0, 370, 0}, {0, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},    {{0, 0, -1}, {0, 0, 359}},  {{10, 200, 300}, {10, 200, 300}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        ExpectAngles(e, c.out);
        // ExpectAngles would accept -30 for 330 or 360 for 0, so the half-open range needs its own
        // check.
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(RotationTest, FromToLookAndAngleAxisKnownValues) {
    // Opposite directions leave the turning axis open, as their cross product is zero. Forward to
    // back has to choose the vertical axis to read as a yaw of 180.
    ExpectAngles(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()).eulerAngles(), {0, 180, 0});
    ExpectAngles(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()).eulerAngles(), {0, 90, 0});
    // The target lies halfway between back at 180 and left at 270. Its length is not 1, so this
    // also shows that only direction counts.
    ExpectAngles(Quaternion::FromToRotation(Vector3::forward(), {-1, 0, -1}).eulerAngles(), {0, 225, 0});
    // Opposite again, with lengths 2 and 3. Any horizontal axis would do here, so only the landing
    // point is checked.
    ExpectNear(Quaternion::FromToRotation({0, 2, 0}, {0, -3, 0}) * Vector3::up(), Vector3::down());
    // A zero vector has no direction to turn from, and the answer is no rotation; LookRotation
    // follows the same rule below.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3{}, Vector3::right()), Quaternion::Identity());

    ExpectAngles(Quaternion::LookRotation(Vector3::right()).eulerAngles(), {0, 90, 0});
    // Positive pitch looks down, so one unit down for one unit forward is +45.
    ExpectAngles(Quaternion::LookRotation({0, -1, 1}).eulerAngles(), {45, 0, 0});
    // Looking straight up leaves the roll about that line open, so the test checks only where
    // forward ends up.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    EXPECT_EQ(Quaternion::LookRotation(Vector3{}), Quaternion::Identity());

    ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    // The axis is normalised first: a length of 5 turns no further than a unit axis.
    ExpectNear(Quaternion::AngleAxis(90, {0, 5, 0}) * Vector3::forward(), Vector3::right());
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 30, 0)), 30, 1e-3);
    ExpectAngles(Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f).eulerAngles(), {0, 45, 0});
}

TEST(RotationTest, RotateTowardsAndAngleKnownValues) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    ExpectAngles(Quaternion::RotateTowards(Quaternion::Identity(), yaw90, 30).eulerAngles(), {0, 30, 0});
    // The step of 200 exceeds the 90 degrees between the two, so the result stops at the target.
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::Identity(), yaw90, 200), yaw90) << "no overshoot";
    ExpectAngles(Quaternion::RotateTowards(Quaternion::Identity(), yaw90, 0).eulerAngles(), {0, 0, 0});
    // q and -q are one rotation: no angle between them, and the short way is taken.
    const Quaternion minus{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    EXPECT_NEAR(Quaternion::Angle(yaw90, minus), 0, 1e-3);
    // Measured across the wrap, the angle is 20 and not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20, 1e-3);
    // Ten of those twenty degrees lead to the wrap point itself, which may read back as 0 or just
    // under 360; ExpectAngles takes either.
    ExpectAngles(Quaternion::RotateTowards(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 10).eulerAngles(),
                 {0, 0, 0});
}

TEST(RotationTest, ZeroQuaternionActsAsIdentity) {
    // This has length zero, so dividing by the length would spread NaN. Each operation below has
    // to treat it as no rotation instead.
    const Quaternion zero{0, 0, 0, 0};
    ExpectNear(zero * Vector3{1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(zero.normalized(), Quaternion::Identity());
    ExpectAngles(zero.eulerAngles(), {0, 0, 0});
    EXPECT_EQ(Quaternion::Inverse(zero), Quaternion::Identity());
}

TEST(VectorTest, NormaliseAndHelpers) {
    // Vectors this short normalise to zero instead of a direction made of rounding noise. The
    // cutoff lies between 9e-6, which gives zero, and 2e-5, which still gives a unit vector.
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).normalized(), Vector3{});
    EXPECT_EQ((Vector3{0, 9e-6f, 0}).normalized(), Vector3{});
    ExpectNear((Vector3{3, 4, 0}).normalized(), {0.6f, 0.8f, 0});
    ExpectNear((Vector3{2e-5f, 0, 0}).normalized(), {1, 0, 0});
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::right()), 90);
    // No angle is defined against a zero vector; the result is 0, not NaN.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3{}, Vector3::right()), 0);
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    // The factor 2 is clamped to 1, so Lerp ends at the target and does not extrapolate to 20.
    ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0});
    ExpectNear(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
}

TEST(MathfTest, KnownValues) {
    // The raw difference of 340 is brought to the short way round, -20. An exact half turn, two
    // lines down, comes out as +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    // Unlike fmod, which would return -1, the result stays within 0 to 360 for negative input.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5);
    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 5, 2), 2);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(4, 5, 2), 5);
    // Moves up through the wrap towards 10, five degrees of the twenty, instead of down the long
    // way.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
    // Equal ends would divide by zero, so the answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(MathfTest, SmoothDampArrivesWithoutOvershoot) {
    // v carries the velocity from one step to the next and has to outlive the loop body; resetting
    // it each frame would change the motion.
    float v = 0, x = 0;
    float highest = 0;
    // 200 steps of 1/60 s are about 3.3 s, some eleven times the smoothing time of 0.3 s, which
    // leaves ample time to settle.
    for (int i = 0; i < 200; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1.0f / 60);
        highest = std::max(highest, x);
    }
    EXPECT_NEAR(x, 10, 1e-3);
    EXPECT_LE(highest, 10.0f);
}

TEST(BoundsTest, EncapsulateAndSize) {
    // The arguments are centre and full size: 1 - 2/2 = 0 and 1 + 2/2 = 2 on the x axis.
    engine::Bounds b({1, 2, 3}, {2, 4, 6});
    ExpectNear(b.min(), {0, 0, 0});
    ExpectNear(b.max(), {2, 4, 6});
    // Only x lies outside the box, so only the lower x end moves, and the x size becomes 2 - (-2)
    // = 4.
    b.Encapsulate({-2, 1, 1});
    ExpectNear(b.min(), {-2, 0, 0});
    ExpectNear(b.size(), {4, 4, 6});
}

TEST(RandomTest, OneSeedRepeatsItsThousandDraws) {
    // The generator's state is static and shared, so each run seeds it first. Integer and float
    // draws alternate to show that a mixed sequence repeats as well.
    auto draws = [](int seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 1000; ++i) out.push_back(i % 2 ? Random::value() : static_cast<float>(Random::Range(0, 1000)));
        return out;
    };
    const auto a = draws(7);
    const auto b = draws(7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, draws(8));
    // draws(8) ran last, so its seed is the one reported.
    EXPECT_EQ(Random::seed(), 8);
}

TEST(RandomTest, RangesKeepTheirEnds) {
    Random::InitState(1);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper end: -2 to 2 can come, 3 cannot. Over 2000 draws
        // from five values, both ends are all but certain to appear.
        const int r = Random::Range(-2, 3);
        EXPECT_GE(r, -2);
        EXPECT_LT(r, 3);
        sawLow |= r == -2;
        sawHigh |= r == 2;
        EXPECT_EQ(Random::Range(5, 6), 5);
        // An empty range returns its start.
        EXPECT_EQ(Random::Range(4, 4), 4);
        // With the ends swapped, the first argument still belongs to the range and the second
        // still does not, so 3, 4 and 5 are possible.
        const int down = Random::Range(5, 2);  // (2, 5]
        EXPECT_GT(down, 2);
        EXPECT_LE(down, 5);
        // Float ranges may return both ends, hence the check with LE where the integer one uses
        // LT.
        const float f = Random::Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
        const float g = Random::Range(2.0f, -2.0f);
        EXPECT_GE(g, -2.0f);
        EXPECT_LE(g, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min()),
              std::numeric_limits<int>::min());
    // The width of this range is 2^32 - 1, which does not fit an int, so the span cannot be
    // computed in int without overflow.
    const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}
