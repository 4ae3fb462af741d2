// The scene globals the scripts tune movement with, ask the player's path and the mini-map hit
// with, and quit with: "CS_SetGravity" and its kin write the movement statics (refusing values
// that are not finite), "CS_GetNextNavPathPoint" answers nothing without a path,
// "CS_GetMiniMapHit" casts its ray on the screen-hit layers, "CS_QuitGame" asks the application
// to end.

#include <gtest/gtest.h>

#include <string>

#include "core/OVDefine.h"
#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

class SceneScriptRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        ScriptTree::Run(ScriptTree::PackFunction);
    }
    ScriptTree tree;
};

TEST_F(SceneScriptRowsTest, MovementRowsWriteTheStaticsAndRefuseWhatIsNotFinite) {
    struct Row {
        const char* global;
        float* target;
        float initial;
    } rows[] = {
        {"CS_SetGravity", &OVDefine::Gravity, 9.8f},
        {"CS_SetJumpSpeed", &OVDefine::JumpSpeed, 6},
        {"CS_SetClimbSpeed", &OVDefine::ClimbSpeed, 1},
        {"CS_MaxDropDownSpeed", &OVDefine::MaxDropDownSpeed, 30},
        {"CS_JumpHeightThreshold", &OVDefine::JumpHeightThreshold, 0.5f},
        {"CS_JumpHorizontalSpeedFactor", &OVDefine::JumpHorizontalSpeedFactor, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.global);
        EXPECT_EQ(*row.target, row.initial);
        EXPECT_EQ(ScriptTree::Eval(std::string("pack(") + row.global + "(20.5))"), "0:");
        EXPECT_EQ(*row.target, 20.5f);
        for (const char* bad : {"0/0", "math.huge", "-math.huge"}) {
            ScriptTree::Run(std::string(row.global) + "(" + bad + ")");
            EXPECT_EQ(*row.target, 20.5f) << bad;
        }
        EXPECT_EQ(tree.LogLinesWith(std::string(row.global) + ": ignored a value that is not finite").size(), 3u);
        ScriptTree::Run(std::string(row.global) + "()");  // a missing number reads 0
        EXPECT_EQ(*row.target, 0.0f);
    }
}

TEST_F(SceneScriptRowsTest, NoPathGivesNoPoint) {
    EXPECT_EQ(ScriptTree::Eval("pack(CS_GetNextNavPathPoint(0))"), "0:");
    EXPECT_EQ(ScriptTree::Eval("pack(CS_GetNextNavPathPoint(-3))"), "0:");
}

TEST_F(SceneScriptRowsTest, TheMiniMapRayHitsOnlyTheScreenHitLayers) {
    // Over empty space: one nil.
    EXPECT_EQ(ScriptTree::Eval("pack(CS_GetMiniMapHit(3, 4, 10, 90, 0))"), "1:nil");
    engine::GameObject* ground = engine::GameObject::Create("ground");
    ground->GetTransform()->SetPosition({3, -0.5f, 4});
    ground->AddComponent<engine::BoxCollider>()->size = {4, 1, 4};
    struct Case {
        int layer;
        const char* call;
        const char* answer;
    } cases[] = {
        {OVDefine::LayerVoxelStatic, "CS_GetMiniMapHit(3, 4, 10, 90, 0)", "2:3,4"},
        // Looking down at 45 degrees toward +z from 15 units back: the top face at (3, 0, 4).
        {OVDefine::LayerActorMain, "CS_GetMiniMapHit(3, 4, 10, 45, 0)", "2:3,4"},
        {0, "CS_GetMiniMapHit(3, 4, 10, 90, 0)", "1:nil"},  // not a layer a tap may hit
        {OVDefine::LayerVoxelStatic, "CS_GetMiniMapHit(3, 4, 0/0, 90, 0)", "1:nil"},
        {OVDefine::LayerVoxelStatic, "CS_GetMiniMapHit(3, 4, 10, math.huge, 0)", "1:nil"},
        // The ray is 500 long: from 1.5 x 400 = 600 back it ends short of the ground.
        {OVDefine::LayerVoxelStatic, "CS_GetMiniMapHit(3, 4, 400, 90, 0)", "1:nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ground->SetLayer(c.layer);
        const std::string got = ScriptTree::Eval(std::string("pack(") + c.call + ")");
        if (std::string(c.answer) == "1:nil") {
            EXPECT_EQ(got, c.answer);
            continue;
        }
        ScriptTree::Run(std::string("hx, hz = ") + c.call);
        EXPECT_NEAR(std::stof(ScriptTree::Global("hx")), 3.0f, 1e-3f);
        EXPECT_NEAR(std::stof(ScriptTree::Global("hz")), 4.0f, 1e-3f);
        EXPECT_EQ(got.substr(0, 2), "2:");
    }
}

TEST_F(SceneScriptRowsTest, QuitAsksTheApplicationToEnd) {
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_EQ(ScriptTree::Eval("pack(CS_QuitGame())"), "0:");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

}  // namespace
