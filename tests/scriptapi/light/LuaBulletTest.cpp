// The bullet script class from Lua: the repeat refusal, handles that die when the bullet goes
// back to its pool (also once it is handed out again), the fields the methods set and read, the
// model load against the effect budget, and effects bound to bullets.

#include <gtest/gtest.h>

#include <string>

#include "effects/OVBulletManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "scriptapi/OVLuaBullet.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Exercises bullets through their Lua handles and checks the outcome on the C++ object that
// FindBullet returns. A bullet is added by id, set up with SetBulletParams, loaded and then
// started. Its handle is tied to that one use: after removal it answers with dead results, even
// when the pool hands the same object out under another id. The bullet manager is a singleton, so
// TearDown removes all bullets before the engine is reset.
class LuaBullet : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua",
                         std::string("OVGameClient = { init = function() end }\n") + ScriptTree::PackFunction);
        ScriptTree::StartHost();
    }
    void TearDown() override {
        OVBulletManager::Instance().RemoveAll();
        engine::Engine::Instance().Reset();
    }
    static void Lua(const std::string& source) { ScriptTree::RunChecked(source); }
    static std::string Eval(const std::string& expression) { return ScriptTree::Eval(expression); }
    ScriptTree tree;
};

TEST_F(LuaBullet, ARepeatedIdGivesNilAndTheErrorLine) {
    Lua("a = CS_AddBullet(7) a:SetBulletParams('m', 2, 1, 3, false) b = CS_AddBullet(7)");
    EXPECT_EQ(Eval("type(a)"), "userdata");
    EXPECT_EQ(Eval("b"), "nil");
    EXPECT_EQ(tree.LogLinesWith("AddBullet error : key 7 repeat").size(), 1u);
    EXPECT_EQ(OVBulletManager::Instance().FindBullet(7)->MoveSpeed, 3) << "the live bullet untouched";
    // The ten methods called in the next test plus __index.
    EXPECT_EQ(Eval("(function() local n = 0 for k in pairs(getmetatable(a)) do n = n + 1 end return n end)()"), "11");
}

TEST_F(LuaBullet, AHandleDiesWithTheBulletsReturnToThePool) {
    Lua("a = CS_AddBullet(1) a:SetPos(1, 2, 3) a:SetDir(1, 1)");
    EXPECT_EQ(Eval("pack(a:GetPos())"), "2:1,3");
    EXPECT_EQ(Eval("pack(a:GetPosY())"), "1:2");
    // Stored as given: (1, 1) is not normalised, unlike a light actor's direction.
    EXPECT_EQ(Eval("pack(a:GetDir())"), "2:1,1") << "the two components SetDir takes";
    EXPECT_EQ(Eval("pack(a:GetTerrainY())"), "1:-99999") << "no floor: no ground";
    // The second removal finds no bullet 1 and must do nothing.
    Lua("CS_RemoveBullet(1) CS_RemoveBullet(1)");
    Lua("again = CS_AddBullet(2)");
    OVBullet* b = OVBulletManager::Instance().FindBullet(2);
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* call;
        const char* dead;
    } cases[] = {{"GetPos()", "1:nil"},     {"GetPosY()", "1:nil"},
                 {"GetDir()", "1:nil"},     {"GetTerrainY()", "1:0"},
                 {"SetPos(9, 9, 9)", "0:"}, {"SetDir(9, 9)", "0:"},
                 {"SetTargetID(9)", "0:"},  {"StartMove()", "0:"},
                 {"Load()", "0:"},          {"SetBulletParams('x', 1, 1, 9, true)", "0:"}};
    // The setters pass 9s, so a write that got through the old handle would show in the field
    // checks below.
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(std::string("pack(a:") + c.call + ")"), c.dead) << c.call << " on the old handle";
        EXPECT_EQ(Eval(std::string("pack(again.") + c.call + ")"), c.dead) << c.call << " with '.'";
    }
    EXPECT_EQ(b->Pos, (engine::Vector3{0, 0, 0})) << "the old handle does not reach the reused bullet";
    EXPECT_EQ(b->TargetID, 0u);
    EXPECT_FALSE(b->CanMove);
    EXPECT_EQ(Eval("pack(again:GetDir())"), "2:0,1") << "reset to forward";
}

TEST_F(LuaBullet, LoadWaitsForTheEffectBudgetUnlessForced) {
    // With a budget of 0, no unforced load can get through.
    OVEffectManager::Instance().MaxSkillEffectCount = 0;
    Lua("a = CS_AddBullet(3) a:SetBulletParams('effect/missing', 1, 1, 1, false) a:StartMove() a:Load()");
    OVBullet* b = OVBulletManager::Instance().FindBullet(3);
    EXPECT_FALSE(b->NeedLoadModel);
    EXPECT_NE(b->BulletObject.Get(), nullptr) << "an empty stand-in";
    // StartMove was called before Load and had no lasting effect. It is called again after the
    // forced load, and then CanMove becomes true.
    EXPECT_FALSE(b->CanMove);
    Lua("a:SetBulletParams('effect/missing', 1, 1, 1, true) a:Load()");
    EXPECT_TRUE(b->NeedLoadModel) << "forced";
    // The target id is unsigned, so -1 wraps to 4294967295.
    Lua("a:StartMove() a:SetTargetID(-1)");
    EXPECT_TRUE(b->CanMove);
    EXPECT_EQ(b->TargetID, 4294967295u);
}

TEST_F(LuaBullet, AnEffectWithoutConfigurationIsRefused) {
    // The bullet exists, so the -1 below comes from the effect id and not from a missing bullet.
    Lua("CS_AddBullet(4)");
    EXPECT_EQ(Eval("CS_PlayEffectByBullet(123456, 4, 0, 1, true, 0)"), "-1");
}

}  // namespace
