// Trigger contact in the physics step: enter when a collider with a rigid body (its own or a
// parent's) starts to overlap a trigger, exit when it leaves, both objects told of the other;
// nothing without a rigid body, nothing again while the overlap lasts, no exit for a destroyed
// collider, and a handler that destroys what it is told of.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

class Contact final : public Behaviour {
public:
    bool destroyOther = false;
    void OnTriggerEnter(Collider& other) override {
        Calls().push_back(GetGameObject()->GetName() + " enter " + other.GetGameObject()->GetName());
        if (destroyOther) Object::Destroy(other.GetGameObject());
    }
    void OnTriggerExit(Collider& other) override {
        Calls().push_back(GetGameObject()->GetName() + " exit " + other.GetGameObject()->GetName());
    }
};

class Triggers : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Calls().clear();
    }
    void TearDown() override {
        Physics::ResetForTests();
        EngineFixture::TearDown();
    }
    static BoxCollider* Box(const char* name, const Vector3& at, bool trigger, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->GetTransform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = trigger;
        go->AddComponent<Contact>();
        return box;
    }
    static void Frame() { Engine::Instance().Step(0.1f); }
    static std::string Joined() {
        std::string s;
        for (const auto& c : Calls()) s += c + ";";
        Calls().clear();
        return s;
    }
};

TEST_F(Triggers, ABodyEnteringAndLeavingATriggerIsToldOnceEachWay) {
    Box("lift", {0, 0, 0}, true);
    BoxCollider* walker = Box("walker", {5, 0, 0}, false);
    walker->GetGameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    BoxCollider* plain = Box("plain", {0.5f, 0, 0}, false);  // no body: never
    Frame();
    EXPECT_EQ(Joined(), "");
    walker->GetTransform()->SetPosition({0.6f, 0, 0});
    Frame();
    EXPECT_EQ(Joined(), "lift enter walker;walker enter lift;");
    Frame();
    EXPECT_EQ(Joined(), "") << "still inside: nothing again";
    EXPECT_EQ(Physics::triggerPairCount(), 1);
    walker->GetTransform()->SetPosition({5, 0, 0});
    Frame();
    EXPECT_EQ(Joined(), "lift exit walker;walker exit lift;");
    EXPECT_EQ(Physics::triggerPairCount(), 0);
    (void)plain;
}

TEST_F(Triggers, AParentsBodyCountsAndAGoneColliderLeavesWithoutAnExit) {
    Box("lift", {0, 0, 0}, true);
    GameObject* rider = GameObject::Create("rider");
    rider->AddComponent<Rigidbody>();
    rider->GetTransform()->SetPosition({0.2f, 0, 0});
    BoxCollider* foot = Box("foot", {0.2f, 0, 0}, false, rider);
    EXPECT_EQ(foot->attachedRigidbody(), rider->GetComponent<Rigidbody>());
    Frame();
    EXPECT_EQ(Joined(), "lift enter foot;foot enter lift;");
    Object::DestroyImmediate(rider);
    Frame();
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(Physics::triggerPairCount(), 0);

    // A handler destroying the body it was told of.
    BoxCollider* victim = Box("victim", {0.3f, 0, 0}, false);
    victim->GetGameObject()->AddComponent<Rigidbody>();
    GameObject::Find("lift")->GetComponent<Contact>()->destroyOther = true;
    Frame();
    EXPECT_EQ(Joined(), "lift enter victim;victim enter lift;") << "destroyed at the end of the frame";
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
    Frame();
    EXPECT_EQ(Joined(), "");
}

}  // namespace
