// The recording debug-line sink and the global shader floats, and what the scene dump lists of
// both.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/SceneDump.h"

namespace engine {
namespace {

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugDraw::Clear();
        Shader::ClearGlobals();
    }
    void TearDown() override {
        DebugDraw::Clear();
        Shader::ClearGlobals();
    }
};

TEST_F(DebugDrawTest, ALineShowsForItsDurationOfGameTimeAndThenLeavesTheRecord) {
    Engine::Instance().Step(0.1f);
    DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}, 0.5f);
    DebugDraw::DrawLine({0, 1, 0}, {1, 1, 0}, Color::White(), 0);  // this frame only
    ASSERT_EQ(DebugDraw::Lines().size(), 2u);
    const DebugLine& l = DebugDraw::Lines()[0];
    EXPECT_EQ(l.end.x, 1);
    EXPECT_EQ(l.color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(l.duration, 0.5f);
    EXPECT_EQ(l.frame, Time::frameCount());

    // Steps of 1/8 s add up exactly.
    Engine::Instance().Step(0.125f);  // the frame-only line is gone, the timed one stays
    ASSERT_EQ(DebugDraw::Lines().size(), 1u);
    EXPECT_FLOAT_EQ(DebugDraw::Lines()[0].duration, 0.5f);
    for (int i = 0; i < 2; ++i) Engine::Instance().Step(0.125f);  // 0.375 s after drawing
    EXPECT_EQ(DebugDraw::Lines().size(), 1u);
    Engine::Instance().Step(0.125f);  // 0.5 s: over
    EXPECT_TRUE(DebugDraw::Lines().empty());
    EXPECT_EQ(DebugDraw::DrawnCount(), 2u);
}

TEST_F(DebugDrawTest, BadDurationsCountAsZeroAndNonFiniteEndsAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White(), -3);
    DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White(), nan);
    DebugDraw::DrawLine({0, 0, 0}, {inf, 0, 0}, Color::White(), 1);
    DebugDraw::DrawLine({nan, 0, 0}, {1, 0, 0}, Color::White(), 1);
    ASSERT_EQ(DebugDraw::Lines().size(), 2u);
    for (const DebugLine& l : DebugDraw::Lines()) EXPECT_EQ(l.duration, 0);
    EXPECT_EQ(DebugDraw::DrawnCount(), 2u);
}

TEST_F(DebugDrawTest, DrawingEveryFrameKeepsOnlyWhatStillShows) {
    for (int i = 0; i < 200; ++i) {
        Engine::Instance().Step(0.125f);
        DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White(), 0.25f);
    }
    // Drawn now and 1/8 s ago still show; older ones were dropped.
    EXPECT_EQ(DebugDraw::Lines().size(), 2u);
    EXPECT_EQ(DebugDraw::DrawnCount(), 200u);
}

TEST_F(DebugDrawTest, GlobalFloatsReadBackUnsetAsZeroAndRefuseNonFinite) {
    EXPECT_EQ(Shader::GetGlobalFloat("_UseGlobalGray"), 0);
    Shader::SetGlobalFloat("_UseGlobalGray", 1);
    Shader::SetGlobalFloat("_Wind", 0.25f);
    Shader::SetGlobalFloat("_Wind", std::numeric_limits<float>::quiet_NaN());
    Shader::SetGlobalFloat("", 3);
    EXPECT_EQ(Shader::GetGlobalFloat("_UseGlobalGray"), 1);
    EXPECT_EQ(Shader::GetGlobalFloat("_Wind"), 0.25f);
    EXPECT_EQ(Shader::GlobalFloats().size(), 2u);
    Shader::SetGlobalFloat("_UseGlobalGray", 0);
    EXPECT_EQ(Shader::GetGlobalFloat("_UseGlobalGray"), 0);
}

TEST_F(DebugDrawTest, TheSceneDumpListsGlobalFloatsAndShowingLines) {
    Engine::Instance().Step(0.1f);
    nlohmann::json empty = scenedump::All();
    EXPECT_TRUE(empty["shaderGlobalFloats"].is_object() && empty["shaderGlobalFloats"].empty());
    EXPECT_TRUE(empty["debugLines"].is_array() && empty["debugLines"].empty());

    Shader::SetGlobalFloat("_UseGlobalGray", 1);
    DebugDraw::DrawLine({0.5f, 2, 1}, {1, 2, 1}, {1, 0, 0, 1}, 0.5f);
    const nlohmann::json dump = scenedump::All();
    EXPECT_EQ(dump["shaderGlobalFloats"]["_UseGlobalGray"], 1.0);
    ASSERT_EQ(dump["debugLines"].size(), 1u);
    const nlohmann::json& l = dump["debugLines"][0];
    EXPECT_EQ(l["start"], nlohmann::json({0.5, 2.0, 1.0}));
    EXPECT_EQ(l["end"], nlohmann::json({1.0, 2.0, 1.0}));
    EXPECT_EQ(l["color"], nlohmann::json({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(l["duration"], 0.5);
    EXPECT_EQ(l["frame"], Time::frameCount());
}

}  // namespace
}  // namespace engine
