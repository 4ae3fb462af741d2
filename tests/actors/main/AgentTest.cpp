// The local player's nav-mesh agent: its set-up, the one enabled agent between model and mount,
// a path walk re-issued when mounting and unmounting, the stick taking the agent off its path,
// and where the model is put each frame.

#include <gtest/gtest.h>

#include <cfloat>

#include "engine/navigation/NavMeshAgent.h"
#include "tests/actors/main/LocalPlayerFixture.h"

namespace {

using engine::NavMeshAgent;
using engine::Vector3;
using S = OVStateBase;

class Agent : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        Floor();
        InstallFloor();
        InstallMesh({{0, 10, 0, 10}});
    }
    // The player walking a path to the point on its current agent, as the Move state does it.
    NavMeshAgent* WalkTo(OVActorMain& p, const Vector3& to) {
        NavMeshAgent* a = p.navMeshAgent();
        EXPECT_NE(a, nullptr);
        if (!a) return nullptr;
        a->GetTransform()->SetPosition(p.Pos());
        a->SetEnabled(true);
        EXPECT_TRUE(a->SetDestination(to));
        p.ActorStates()->GetState(S::EStateType_Move)->SetFinished(false);
        return a;
    }
};

TEST_F(Agent, TheModelsAgentIsAddedOnceConfiguredAndDisabled) {
    OVActorMain& p = Player({2, 0, 2});
    NavMeshAgent* a = p.navMeshAgent();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetGameObject(), p.ActorObject.Get());
    EXPECT_EQ(a->acceleration, FLT_MAX);
    EXPECT_EQ(a->angularSpeed, FLT_MAX);
    EXPECT_EQ(a->stoppingDistance, 0);
    EXPECT_FLOAT_EQ(a->radius, 0.4f);
    EXPECT_EQ(a->obstacleAvoidanceType, engine::ObstacleAvoidanceType::NoObstacleAvoidance);
    EXPECT_FALSE(a->autoTraverseOffMeshLink);
    EXPECT_TRUE(a->autoRepath);
    EXPECT_EQ(a->baseOffset, 0);
    EXPECT_EQ(a->areaMask, 13);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(p.navMeshAgent(), a);
    EXPECT_EQ(p.ActorObject->GetAllComponents().size(), 2u);  // the transform and one agent

    // Every model load configures it again (a path walk leaves it enabled at its own speed).
    a->SetEnabled(true);
    a->areaMask = -1;
    a->acceleration = 8;
    p.OnObjectLoad();
    EXPECT_EQ(p.ActorObject->GetComponent<NavMeshAgent>(), a);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(a->areaMask, 13);
    EXPECT_EQ(a->acceleration, FLT_MAX);

    // A new model gets an agent of its own.
    p.ActorObject = engine::GameObject::Create("player2");
    NavMeshAgent* b = p.navMeshAgent();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->GetGameObject(), p.ActorObject.Get());

    p.ActorObject = nullptr;
    EXPECT_EQ(p.navMeshAgent(), nullptr);
}

TEST_F(Agent, TheStickDisablesAWalkingAgentAndDropsItsPath) {
    OVActorMain& p = Player({2, 0, 2});
    NavMeshAgent* a = WalkTo(p, {8, 0, 8});
    ASSERT_TRUE(a && a->hasPath());
    EXPECT_TRUE(p.IsNavMeshFinding());
    p.MoveByJoystick(0, 1);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(a->isStopped);
    EXPECT_FALSE(p.IsNavMeshFinding());
}

TEST_F(Agent, MountingAndUnmountingReissueThePathOnTheOtherAgent) {
    OVActorMain& p = Player({2, 0, 2});
    NavMeshAgent* modelAgent = WalkTo(p, {8, 0, 8});
    ASSERT_NE(modelAgent, nullptr);

    p.ActorMountObject = engine::GameObject::Create("horse");
    p.AttachActorOnMount();
    EXPECT_EQ(p.ActorObject->GetComponent<NavMeshAgent>(), nullptr);  // the model's agent is gone
    NavMeshAgent* mountAgent = p.ActorMountObject->GetComponent<NavMeshAgent>();
    ASSERT_NE(mountAgent, nullptr);
    EXPECT_FALSE(mountAgent->IsEnabled());
    EXPECT_EQ(mountAgent->areaMask, 13);
    EXPECT_EQ(p.ActorMountObject->GetTransform()->position(), (Vector3{2, 0, 2}));
    EXPECT_EQ(p.navMeshAgent(), mountAgent);
    EXPECT_FALSE(p.IsMoving());  // stopped, and the walk queued again
    const OVEventMove* m = OneMove(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MoveType, EMoveType::PathFind);
    EXPECT_NEAR(m->TargetPos.x, 8, 1e-4f);
    EXPECT_NEAR(m->TargetPos.z, 8, 1e-4f);

    // Walking on the mount's agent, then off the mount.
    p.ActorEvents()->Release();
    ASSERT_EQ(WalkTo(p, {8, 0, 3}), mountAgent);
    p.UnMount();
    EXPECT_FALSE(p.ActorMountObject);
    NavMeshAgent* back = p.ActorObject->GetComponent<NavMeshAgent>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(p.navMeshAgent(), back);
    EXPECT_FALSE(back->IsEnabled());
    m = OneMove(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MoveType, EMoveType::PathFind);
    EXPECT_NEAR(m->TargetPos.x, 8, 1e-4f);
    EXPECT_NEAR(m->TargetPos.z, 3, 1e-4f);
}

TEST_F(Agent, MountingWhileStandingReissuesNothing) {
    OVActorMain& p = Player({2, 0, 2});
    ASSERT_NE(p.navMeshAgent(), nullptr);
    p.ActorMountObject = engine::GameObject::Create("horse");
    p.AttachActorOnMount();
    EXPECT_TRUE(Moves(p).empty());
    EXPECT_NE(p.ActorMountObject->GetComponent<NavMeshAgent>(), nullptr);
    p.UnMount();
    EXPECT_TRUE(Moves(p).empty());
}

TEST_F(Agent, TheModelIsPlacedEveryFrameUnlessTheAgentDrivesIt) {
    OVActorMain& p = Player({2, 0, 2});
    p.UpdatePosAndFace(false);
    EXPECT_EQ(p.ActorObject->GetTransform()->position(), (Vector3{2, 0, 2}));
    p.ShakeOffset = {0.5f, 0, 0};  // no shake for the local player
    p.UpdatePosAndFace(false);
    EXPECT_EQ(p.ActorObject->GetTransform()->position(), (Vector3{2, 0, 2}));
    p.SetCanUpdatePos(false);
    p.SetPos({3, 0, 3});
    p.UpdatePosAndFace(true);
    EXPECT_EQ(p.ActorObject->GetTransform()->position(), (Vector3{2, 0, 2}));
    p.SetCanUpdatePos(true);

    // An enabled agent moves the model and the position follows it.
    NavMeshAgent* a = WalkTo(p, {8, 0, 2});
    ASSERT_NE(a, nullptr);
    a->GetTransform()->SetPosition({4, 0, 2});
    p.UpdatePosAndFace(false);
    EXPECT_EQ(p.Pos(), (Vector3{4, 0, 2}));
}

}  // namespace
