// Stopping the local player: the floor's arrival ends its jump and drops the jumps still queued;
// the stop of every action, from the scripts and from a scene load's start, stops its walking
// agent and ends every state; a walk asked for after a stop walks; the scripts' stop of the
// flying position ends all but birth, death and hugging; a hidden player is on the hidden layer.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "core/OVDefine.h"
#include "tests/actors/main/PlayerRun.h"

namespace {

using engine::NavMeshAgent;
using engine::Vector3;
using S = OVStateBase;

class StopActions : public ovtest::PlayerRun {
protected:
    // The player walking from (2, 2) toward (8, 8) on a 10 x 10 mesh while it intonates.
    NavMeshAgent* WalkingAndIntonating(OVActorMain& p) {
        NavMeshAgent* agent = WalkTo(p, 8, 8);
        Lua("p:PushSkillSingingStartEvent(3, 1, 0, 6, 6, 4, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1)");
        Frame();
        EXPECT_TRUE(p.IsState(S::EStateType_Move));
        EXPECT_TRUE(p.IsState(S::EStateType_IntonateSkill));
        EXPECT_TRUE(agent && agent->IsEnabled() && agent->hasPath());
        return agent;
    }
};

TEST_F(StopActions, TheFloorsArrivalEndsTheJumpAndDropsTheJumpsStillQueued) {
    Floor();
    // Placed in the air by the scripts before the floor's map has come.
    OVActorMain& p = Runner({5, 5, 5});
    Lua("p:CS_NetJump(1)");
    Frame();
    ASSERT_TRUE(p.IsJumping());
    // Another network jump is waiting in the queue when the map arrives.
    Lua("p:CS_NetJump(2)");
    InstallFloor();
    ClearCalls();
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FALSE(p.IsJumping());
    EXPECT_FALSE(p.ActorEvents()->HasEvent(OVEventBase::Jump));
    EXPECT_EQ(p.Pos().y, 0) << "put on the floor and left there";
    EXPECT_EQ(Calls().find("jump true"), std::string::npos) << Calls();
}

struct StopCase {
    const char* name;
    std::function<void()> stop;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopEveryAction : public StopActions, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopEveryAction, StopsTheWalkingAgentAndEndsEveryState) {
    Floor();
    InstallFloor();
    InstallMesh({{0, 10, 0, 10}});
    OVActorMain& p = Runner({2, 0, 2});
    NavMeshAgent* agent = WalkingAndIntonating(p);
    ASSERT_NE(agent, nullptr);
    GetParam().stop();
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FALSE(agent->hasPath());
    for (int t = 0; t < S::EStateType_Max; ++t) EXPECT_FALSE(p.IsState(static_cast<S::EStateType>(t))) << "state " << t;
}

INSTANTIATE_TEST_SUITE_P(LocalPlayer, StopEveryAction,
                         ::testing::Values(StopCase{"Script",
                                                    [] { ovtest::PlayerRun::Lua("CS_ActorMainStopAllAction()"); }},
                                           // The scene manager's frame step starts the load it was asked for.
                                           StopCase{"SceneLoad",
                                                    [] {
                                                        OVSceneManager::Instance().ChangeScene("elsewhere");
                                                        OVSceneManager::Instance().Update();
                                                        ASSERT_TRUE(OVSceneManager::Instance().IsSceneLoading());
                                                    }}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(StopActions, AWalkAskedForAfterAStopWalks) {
    Floor();
    InstallFloor();
    InstallMesh({{0, 10, 0, 10}});
    OVActorMain& p = Runner({2, 0, 2});
    const StopCase stops[] = {
        {"the stop of every action", [] { Lua("CS_ActorMainStopAllAction()"); }},
        // The stick pushed up for a frame, then let go.
        {"the stick",
         [] {
             OVInputManager::Instance().SetJoystickAxis({0, 1});
             Frame();
             OVInputManager::Instance().SetJoystickAxis({0, 0});
             Frame();
         }},
    };
    for (const StopCase& c : stops) {
        SCOPED_TRACE(c.name);
        NavMeshAgent* agent = WalkTo(p, 8, 8);
        ASSERT_NE(agent, nullptr);
        for (int i = 0; i < 10; ++i) Frame();  // half a second into the walk
        c.stop();
        ASSERT_TRUE(agent->isStopped);
        ASSERT_FALSE(p.IsMoving());
        const Vector3 from = p.Pos();
        WalkTo(p, 2, 2);
        for (int i = 0; i < 100 && p.IsMoving(); ++i) Frame();
        EXPECT_NEAR(p.Pos().x, 2, 0.05f) << "from " << from.x << ", " << from.z;
        EXPECT_NEAR(p.Pos().z, 2, 0.05f);
        EXPECT_FALSE(agent->isStopped);
    }
}

TEST_F(StopActions, TheFlyingPositionStopEndsAllButBirthDeathAndHugging) {
    OVActorMain& p = Runner({5, 0, 5});
    OVActorStates* states = p.ActorStates();
    // Every state working at once, as no run of the table would leave them.
    for (int t = 0; t < S::EStateType_Max; ++t) states->GetState(static_cast<S::EStateType>(t))->SetFinished(false);
    ClearCalls();
    Lua("CS_ActorMainStopActionByFlyPos()");
    for (const S::EStateType t : {S::EStateType_Born, S::EStateType_Dead, S::EStateType_Hug})
        EXPECT_TRUE(p.IsState(t)) << "state " << t;
    for (const S::EStateType t :
         {S::EStateType_Idle, S::EStateType_Move, S::EStateType_NormalSkill, S::EStateType_IntonateSkill,
          S::EStateType_Hurt, S::EStateType_Jump, S::EStateType_Climb, S::EStateType_SpecialMove})
        EXPECT_FALSE(p.IsState(t)) << "state " << t;
    // The ends the scripts hear come in the order of the states: jump, climb, special move.
    const std::string calls = Calls();
    const auto jump = calls.find("jump false"), climb = calls.find("climbEnd"), fly = calls.find("flyEnd");
    ASSERT_NE(jump, std::string::npos) << calls;
    ASSERT_NE(climb, std::string::npos) << calls;
    ASSERT_NE(fly, std::string::npos) << calls;
    EXPECT_LT(jump, climb);
    EXPECT_LT(climb, fly);
}

TEST_F(StopActions, AHiddenLocalPlayerIsOnTheHiddenLayer) {
    OVActorMain& p = Runner({5, 0, 5});
    const struct {
        const char* lua;
        std::int32_t layer;
    } cases[] = {
        {"p:CS_SetHidden(true)", OVDefine::LayerHidden},
        {"p:CS_SetHidden(false)", OVDefine::LayerActorMain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lua);
        Lua(c.lua);
        EXPECT_EQ(p.GetLayer(), c.layer);
        EXPECT_EQ(p.ActorObject->GetLayer(), c.layer);
    }
}

}  // namespace
