// Actors the scripts remove from a callback made inside an actor's own step, driven from Lua on a
// started host and stepped frame by frame as the main loop steps them: the removed actor leaves
// the registry at once and is given back (pooled or dropped) once its step is over, and an id or
// the local player taken again in the same callback keeps what the new actor got.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "behaviour/OVStateDead.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

OVActorManager& M() { return OVActorManager::Instance(); }

class LuaActorRemoval : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // 102 stops with its caster, and lives 5 s otherwise.
        effecttest::LoadXml(tree, effecttest::Effect(102, 5, "<StopByCaster>1</StopByCaster>"));
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        ScriptTree::Run("CS_SetMaxSkillEffectCount(10)");
    }
    void TearDown() override {
        M().Release();
        OVActorLightManager::Instance().RemoveAll();
        engine::Engine::Instance().Reset();
    }
    // One frame of the main loop's actor steps.
    static void Frame(float dt = 0.1f) {
        engine::Engine::Instance().Step(dt);
        M().Update();
        OVActorLightManager::Instance().Update();
        M().LateUpdate();
    }
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("result = " + expression);
        return ScriptTree::Global("result");
    }
    // NPC 7 (`npc`) walks half a unit; its move end is told from inside its step, where the
    // script runs `body` once, which sets `again`.
    static void WalkNpcTold(const std::string& body) {
        ScriptTree::Run("OVActorHandler = { onActorMoveEnd = function(kind, id) if id ~= 7 or again then return end " +
                        body + " end } npc = CS_AddActor(7, 3, 0) npc:PushNormalMoveEvent(0.5, 0)");
    }
    static bool FramesUntilTold() {
        for (int i = 0; i < 30 && Eval("again") == "nil"; ++i) Frame();
        return Eval("again") != "nil";
    }
    ScriptTree tree;
};

TEST_F(LuaActorRemoval, AMonsterDestroyedByItsOwnDeathCallbackIsGivenBackAfterItsStep) {
    // The dead state calls "OVActorManager.destroyActor" at the end of the fade (3 s without a
    // "dead" clip, then 1.8 s), from inside the monster's step; the script removes the monster.
    ScriptTree::Run(R"(
destroyed = 0
OVActorManager = { destroyActor = function(id) destroyed = destroyed + 1 CS_RemoveActor(id) end }
)");
    struct Case {
        const char* what;
        bool poolFull;  // 30 idle monsters wait: the removed one is dropped, not pooled
    } cases[] = {{"the pool has room", false}, {"the pool is full", true}};
    std::uint32_t victim = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++victim;
        // With the pool full: 31 monsters added, 30 removed, the victim the one left.
        const std::string others = c.poolFull ? "30" : "0";
        ScriptTree::Run("destroyed = 0 for id = 1, " + others + " do CS_AddActor(id, 2, 0) end last = CS_AddActor(" +
                        std::to_string(victim) + ", 2, 0) for id = 1, " + others + " do CS_RemoveActor(id) end");
        const int idleBefore = M().IdleCount(EActorType::Monster);
        ASSERT_EQ(idleBefore == 30, c.poolFull);
        OVActor* monster = M().FindActor(victim);
        ASSERT_NE(monster, nullptr);
        auto* dead = monster->ActorStates()->Get<OVStateDead>(OVStateBase::EStateType_Dead);
        EXPECT_EQ(Eval("last:PushDeadEvent(0, 0, '')"), "true");
        for (int i = 0; i < 60 && Eval("destroyed") == "0"; ++i) Frame();
        ASSERT_EQ(Eval("destroyed"), "1");
        EXPECT_EQ(M().FindActor(victim), nullptr);
        if (c.poolFull) {
            EXPECT_EQ(M().IdleCount(EActorType::Monster), 30);
            EXPECT_EQ(Eval("select('#', last:IsActorLoaded())"), "0") << "released: its handle is dead";
        } else {
            EXPECT_EQ(M().IdleCount(EActorType::Monster), idleBefore + 1);
            EXPECT_EQ(monster->Id, 0u) << "reset in its pool once the step was over";
            EXPECT_TRUE(dead->Finished());
            EXPECT_EQ(dead->EndRuns(), 1) << "the death ends once, by the reset";
        }
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(Eval("destroyed"), "1");
        M().RemoveAll();
    }
}

TEST_F(LuaActorRemoval, AnIdTakenAgainInTheCallbackKeepsTheNewActorsEffects) {
    WalkNpcTold("CS_RemoveActor(7) again = CS_AddActor(7, 3, 0) fresh = again:PlayEffect(102, 0, 1)");
    ScriptTree::Run("old = npc:PlayEffect(102, 0, 1)");
    ASSERT_EQ(Eval("CS_GetEffectLife(old)"), "5");
    OVActor* first = M().FindActor(7);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(FramesUntilTold());
    OVActor* second = M().FindActor(7);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the removed NPC was still in its step";
    EXPECT_EQ(second->Id, 7u);
    EXPECT_EQ(first->Id, 0u) << "pooled after the step";
    EXPECT_EQ(Eval("CS_GetEffectLife(old)"), "0") << "the removed NPC's effect stopped";
    EXPECT_EQ(Eval("CS_GetEffectLife(fresh)"), "5") << "the new NPC's effect outlives the old one's reset";
}

TEST_F(LuaActorRemoval, TheLocalPlayerRemovedAndAddedAgainInACallbackStaysTheLiveSingleton) {
    WalkNpcTold("CS_RemoveActor(1) again = CS_AddActor(1, 0, 0)");
    ScriptTree::Run("player = CS_AddActor(1, 0, 0)");
    ASSERT_TRUE(FramesUntilTold());
    Frame();
    OVActorMain& main = OVActorMain::Instance();
    EXPECT_EQ(M().GetMainActor(), &main);
    EXPECT_EQ(main.Id, 1u);
    EXPECT_EQ(Eval("select('#', again:GetPos())"), "2") << "the re-added player's handle lives on";
    EXPECT_EQ(Eval("select('#', player:IsActorLoaded())"), "0") << "its handle before the removal died";
}

}  // namespace
