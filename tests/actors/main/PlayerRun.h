#pragma once
// The local player run as the game runs it: frames of the main loop's steps that move it (after
// an engine step of an exact dt, in which the agents walk: the deferred events, the input
// manager, the UI's turn, the scene manager, the actors), the scripts' handle "p" to the player,
// and a path walk asked for the way the scripts ask for one. The callbacks of jumps, climbs and
// flights are recorded too ("jump true 1", "climbEnd", ...).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera/OVInputManager.h"
#include "core/OVEventManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "scene/OVSceneManager.h"
#include "tests/actors/main/LocalPlayerFixture.h"

namespace ovtest {

class PlayerRun : public LocalPlayerFixture {
public:
    // One frame; uiStep runs where the UI's step comes (the on-screen stick writes the axes there).
    static void Frame(float dt = 0.05f, const std::function<void()>& uiStep = {}) {
        engine::Engine::Instance().Step(dt);
        OVEventManager::Instance().DoEventUpdate();
        OVInputManager::Instance().Update();
        if (uiStep) uiStep();
        OVSceneManager::Instance().Update();
        OVActorManager::Instance().Update();
    }
    // Runs the chunk under pcall; a Lua error fails the test.
    static void Lua(const std::string& source) {
        ScriptTree::Run("err = nil local ok, e = pcall(function() " + source + " end) if not ok then err = e end");
        EXPECT_EQ(ScriptTree::Global("err"), "nil") << source;
    }

protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        ScriptTree::Run(R"(
local function note(name) return function(...) local t = {name}
  for _, v in ipairs({...}) do t[#t + 1] = tostring(v) end
  calls[#calls + 1] = table.concat(t, " ") end end
OVGameManager.onKeyboardMove = function() end
OVActorMain.onJumpEvent = note("jump")
OVActorMain.onStartClimb = note("climbStart")
OVActorMain.onEndClimb = note("climbEnd")
OVActorMain.onStartSpecialMove = note("flyStart")
OVActorMain.onEndSpecialMove = note("flyEnd")
)");
    }
    void TearDown() override {
        OVInputManager::Instance().ResetForTests();
        LocalPlayerFixture::TearDown();
    }

    // The local player at the point with its model there, a run speed of 4 and the scripts'
    // handle "p".
    OVActorMain& Runner(const engine::Vector3& at) {
        OVActorMain& p = Player(at);
        p.MoveSpeed = 4;
        p.UpdatePosAndFace(true);  // the model where the player is, as on its arrival
        Lua("p = CS_AddActor(1, 0, 0)");
        return p;
    }
    // The scripts ask for a path to (x, z); frames run until the agent walks it.
    engine::NavMeshAgent* WalkTo(OVActorMain& p, float x, float z) {
        Lua("found = CS_ActorMainFindPath(" + std::to_string(x) + ", " + std::to_string(z) + ", false)");
        EXPECT_EQ(ScriptTree::Global("found"), "true");
        engine::NavMeshAgent* agent = nullptr;
        for (int i = 0; i < 10 && !(agent && agent->IsEnabled() && agent->hasPath()); ++i) {
            Frame();
            agent = p.navMeshAgent();
        }
        EXPECT_TRUE(agent && agent->IsEnabled() && agent->hasPath()) << "the agent walks the path";
        return agent;
    }
};

}  // namespace ovtest
