// The order in which the engine calls a behaviour's lifecycle callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/Recorder.h"

using engine::GameObject;
using engine::Object;
using engine::Ref;
using enginetest::EngineFixture;
using enginetest::Recorder;
using Strings = std::vector<std::string>;

namespace {

// Adds nothing to EngineFixture. TakeLog returns what was logged since it was last called, so a
// call whose result is dropped only clears away the callbacks of the set-up.
class Lifecycle : public EngineFixture {};

TEST_F(Lifecycle, AwakeAndOnEnableAtOnceStartBeforeFirstUpdate) {
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Recorder>("A");
    // Both callbacks have run by the time AddComponent returns; no frame is needed for them.
    EXPECT_EQ(TakeLog(), (Strings{"A.Awake", "A.OnEnable"}));
    Step(0.02f);  // one fixed step of 0.02
    // Start comes before even the first FixedUpdate, not just before the first Update, and the
    // second frame does not repeat it.
    EXPECT_EQ(TakeLog(), (Strings{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    Step(0.0f);  // no fixed step
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButWaitsForEnableToStart) {
    GameObject* go = GameObject::Create("go");
    auto* r = go->AddComponent<Recorder>("A");
    // The component was enabled when added, so Awake and OnEnable are already in the log. Start is
    // still owed and stays owed while it is disabled.
    r->SetEnabled(false);
    EXPECT_EQ(TakeLog(), (Strings{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    Step(0.0f);
    EXPECT_TRUE(TakeLog().empty());
    r->SetEnabled(true);
    Step(0.0f);
    // OnEnable comes from SetEnabled itself; the owed Start follows in the next frame, ahead of
    // Update.
    EXPECT_EQ(TakeLog(), (Strings{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
    r->SetEnabled(true);  // no change, no callback
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeToFirstActivation) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Recorder>("C");
    EXPECT_TRUE(TakeLog().empty());
    // child's own flag is untouched. Only its activity in the hierarchy is false, and that is what
    // holds Awake back.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    Step(0.0f);
    EXPECT_TRUE(TakeLog().empty());

    parent->SetActive(true);
    // Activation runs the delayed callbacks at once, without waiting for a frame.
    EXPECT_EQ(TakeLog(), (Strings{"C.Awake", "C.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Strings{"C.OnDisable", "C.OnEnable"}));  // Awake only once
}

TEST_F(Lifecycle, DeactivatingAParentSkipsChildrenThatAreInactiveThemselves) {
    GameObject* root = GameObject::Create("root");
    GameObject* on = GameObject::Create("on", root);
    GameObject* off = GameObject::Create("off", root);
    on->AddComponent<Recorder>("On");
    off->AddComponent<Recorder>("Off");
    off->SetActive(false);
    TakeLog();
    root->SetActive(false);
    // off is inactive both before and after root changes, so nothing changes for its component and
    // it gets no callback in either direction.
    EXPECT_EQ(TakeLog(), (Strings{"On.OnDisable"}));
    root->SetActive(true);
    EXPECT_EQ(TakeLog(), (Strings{"On.OnEnable"}));
}

TEST_F(Lifecycle, DestroyRunsOnDisableThenOnDestroyForTheWholeSubtree) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    root->AddComponent<Recorder>("P");
    child->AddComponent<Recorder>("C");
    Step(0.0f);
    TakeLog();
    Ref<GameObject> childRef(child);
    Object::DestroyImmediate(root);
    // The subtree is walked twice, parent before child each time: OnDisable reaches all behaviours
    // before the first OnDestroy, so none is destroyed while another is still enabled.
    EXPECT_EQ(TakeLog(), (Strings{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(engine::SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST_F(Lifecycle, NeverActivatedBehaviourGetsNoOnDestroy) {
    GameObject* go = GameObject::Create("go");
    go->SetActive(false);
    go->AddComponent<Recorder>("A");
    // OnDestroy is the counterpart of Awake. This behaviour was never active, so it never awoke
    // and gets neither.
    Object::DestroyImmediate(go);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    Ref<Recorder> ref(a);
    Step(0.0f);
    TakeLog();
    // Destroy only makes a request here, so the same component still gets its LateUpdate;
    // OnDisable and OnDestroy follow within the same Step.
    a->onUpdate = [](Recorder& self) { Object::Destroy(self.GetGameObject()); };
    Step(0.0f);
    // Still alive through LateUpdate of the frame that asked.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForGameTime) {
    GameObject* go = GameObject::Create("go");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.1f);
    Step(0.05f);
    EXPECT_TRUE(ref);
    // The two steps of 0.05 add up to the delay of 0.1, and reaching the delay is enough. After
    // the first step only half has passed.
    Step(0.05f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentDestroyedDuringUpdateIsNotUpdatedLaterInThatPass) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    auto* b = go->AddComponent<Recorder>("B");
    Ref<Recorder> bRef(b);
    Step(0.0f);
    TakeLog();
    // B is registered after A, so it is still waiting for its turn in the running Update pass when
    // A destroys it. The pass must skip it, and so must LateUpdate.
    a->onUpdate = [&](Recorder&) { Object::DestroyImmediate(bRef.Get()); };
    Step(0.0f);
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"}));
    EXPECT_FALSE(bRef);
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
}

// Behaviours that declare only some of the per-frame callbacks, at different places.
struct OnlyUpdate : engine::Behaviour {
    explicit OnlyUpdate(std::string tag) : tag(std::move(tag)) {}
    // Writes to the same log as Recorder, so the order across different types can be compared.
    void Update() override { enginetest::Log().push_back(tag + ".Update"); }
    std::string tag;
};
// Declares no Update of its own, so finding the callback must take base classes into account.
struct InheritsUpdate : OnlyUpdate {
    using OnlyUpdate::OnlyUpdate;
};
struct PrivateLateUpdate : engine::Behaviour {
private:
    // A virtual call through the base still reaches a private override, whereas code that names
    // the member in this class would be refused access.
    void LateUpdate() override { enginetest::Log().push_back("P.LateUpdate"); }
};
struct OverloadedFixedUpdate : engine::Behaviour {
    void FixedUpdate() override { enginetest::Log().push_back("O.FixedUpdate"); }
    // The second overload makes the bare name FixedUpdate ambiguous, so a check that takes the
    // member's address without giving its type would fail for this class.
    void FixedUpdate(int) {}
};

TEST_F(Lifecycle, PerFrameCallbacksRunWhereverTheyAreDeclaredInRegistrationOrder) {
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Recorder>("A");
    auto* b = go->AddComponent<OnlyUpdate>("B");
    go->AddComponent<PrivateLateUpdate>();
    go->AddComponent<InheritsUpdate>("D");
    go->AddComponent<OverloadedFixedUpdate>();
    Step(0.02f);
    // Each callback runs for all behaviours before the next kind begins, and within a kind the
    // order of adding holds. Only the Recorder logs Awake, OnEnable and Start.
    EXPECT_EQ(TakeLog(), (Strings{"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "O.FixedUpdate", "A.Update",
                                  "B.Update", "D.Update", "A.LateUpdate", "P.LateUpdate"}));
    // A destroyed one leaves the others in their order; one added later comes last.
    Object::DestroyImmediate(b);
    go->AddComponent<OnlyUpdate>("F");
    Step(0.0f);
    // B is gone and F follows D, although F was added after PrivateLateUpdate and
    // OverloadedFixedUpdate: types without Update do not show up in this pass.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "D.Update", "F.Update", "A.LateUpdate", "P.LateUpdate"}));
    // Disabled ones wait; enabled again they run in their old place.
    go->GetComponent<InheritsUpdate>()->SetEnabled(false);
    Step(0.0f);
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "F.Update", "A.LateUpdate", "P.LateUpdate"}));
    go->GetComponent<InheritsUpdate>()->SetEnabled(true);
    Step(0.0f);
    // D returns between A and F. Appending it again on enabling would put it after F.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "D.Update", "F.Update", "A.LateUpdate", "P.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    Step(0.0f);
    TakeLog();
    a->onUpdate = [](Recorder& self) {
        // Clears the hook so that the second frame does not add another B.
        self.onUpdate = nullptr;
        self.GetGameObject()->AddComponent<Recorder>("B");
    };
    Step(0.0f);
    // B awakes inside A's Update but takes no part in the rest of this frame, not even its
    // LateUpdate.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}));
    Step(0.0f);
    // B's Start comes before A's Update because owed Starts are run ahead of the whole Update
    // pass.
    EXPECT_EQ(TakeLog(), (Strings{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(Lifecycle, BehaviourDestroyingItselfInAwakeIsNotReturned) {
    GameObject* go = GameObject::Create("go");
    struct SelfDestroying : engine::Behaviour {
        void Awake() override { Object::DestroyImmediate(this); }
    };
    // Awake runs inside AddComponent, so the component may be gone before the call returns.
    // Callers get null then and have to expect it.
    EXPECT_EQ(go->AddComponent<SelfDestroying>(), nullptr);
    EXPECT_EQ(go->GetComponent<SelfDestroying>(), nullptr);
    // The frame must also run with nothing of the component left to start or update.
    Step(0.0f);
}

TEST_F(Lifecycle, ObjectDestroyingItselfInUpdateStaysReadableUntilTheFrameEnds) {
    // Memory of an object destroyed inside its own callback is released only after the frame,
    // so code after the DestroyImmediate in the same callback does not touch freed memory.
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    Step(0.0f);
    TakeLog();
    std::string nameAfter;
    a->onUpdate = [&](Recorder& self) {
        Object::DestroyImmediate(self.GetGameObject());
        // Runs after the destroy, through the destroyed component and its destroyed object.
        // Releasing either one immediately would make this a read of freed memory.
        nameAfter = self.GetGameObject()->GetName();
    };
    Step(0.0f);
    EXPECT_EQ(nameAfter, "go");
    // Unlike Destroy, DestroyImmediate ends the object within Update, so no LateUpdate follows.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Recorder>("A");
    TakeLog();
    // go's own flag stays active; the new parent alone turns it off, so reparenting has to send
    // the same callbacks as SetActive.
    go->GetTransform()->SetParent(off->GetTransform());
    EXPECT_EQ(TakeLog(), (Strings{"A.OnDisable"}));
    go->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"A.OnEnable"}));
}

// The activity an object keeps for its hierarchy is the one its chain of parents gives, after
// every kind of change to the chain, several levels deep.
TEST_F(Lifecycle, ActivityInTheHierarchyFollowsEveryChangeOfTheChain) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", b);
    GameObject* d = GameObject::Create("d", c);
    GameObject* other = GameObject::Create("other");
    const std::vector<GameObject*> all{a, b, c, d, other};
    // Works out the activity from the definition: active when the object and every ancestor have
    // their own flag set. The kept value is compared with this after each step.
    const auto walked = [](const GameObject* go) {
        for (const engine::Transform* t = go->GetTransform(); t; t = t->parent())
            if (!t->GetGameObject()->ActiveSelf()) return false;
        return true;
    };
    // The steps build on one another and cannot be reordered. After "a on, c stays off", for
    // example, a and b are active while c and d are not, and only moving d to other makes it
    // active.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a off", [&] { a->SetActive(false); }},
        {"c off under an inactive a", [&] { c->SetActive(false); }},
        {"a on, c stays off", [&] { a->SetActive(true); }},
        {"d moved to the active root", [&] { d->GetTransform()->SetParent(other->GetTransform()); }},
        {"other off", [&] { other->SetActive(false); }},
        {"d back under the inactive c", [&] { d->GetTransform()->SetParent(c->GetTransform()); }},
        {"c on", [&] { c->SetActive(true); }},
        {"b made below the inactive other", [&] { b->GetTransform()->SetParent(other->GetTransform(), false); }},
        {"a child made below the inactive other", [&] { GameObject::Create("e", d); }},
        {"b made a root", [&] { b->GetTransform()->SetParent(nullptr); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        for (const GameObject* go : all) EXPECT_EQ(go->ActiveInHierarchy(), walked(go)) << what << ": " << go->GetName();
        // The child e is made by one of the steps and is not in all, so it is reached by going
        // down from d. Until then d has no child and the loop does nothing.
        for (const engine::Transform* t = d->GetTransform(); t->childCount() > 0; t = t->GetChild(0))
            EXPECT_EQ(t->GetChild(0)->GetGameObject()->ActiveInHierarchy(), walked(t->GetChild(0)->GetGameObject()))
                << what;
    }
}

// A child another destroy is taking down is cut loose from its destroyed (and deactivated)
// parent: it answers as a root until its own destroy finishes it.
TEST_F(Lifecycle, AChildCutLooseByTheParentsDestroyIsActiveAsARoot) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    GameObject* grandchild = GameObject::Create("grandchild", child);
    auto* r = child->AddComponent<Recorder>("C");
    Ref<GameObject> parentRef(parent);
    // Both answers are taken inside the callback, since child and grandchild are gone once the
    // outer destroy has finished.
    bool rootWhileDying = false, activeWhileDying = false;
    r->onDestroy = [&](Recorder&) {
        // Deactivated first, so that a link still leading to the parent would show up as an
        // inactive grandchild.
        parentRef->SetActive(false);
        Object::DestroyImmediate(parentRef.Get());
        rootWhileDying = child->GetTransform()->parent() == nullptr;
        // The chain now ends at child, whose own flag is still set, so grandchild counts as
        // active.
        activeWhileDying = grandchild->ActiveInHierarchy();
    };
    Object::DestroyImmediate(child);
    EXPECT_FALSE(parentRef);
    EXPECT_TRUE(rootWhileDying);
    EXPECT_TRUE(activeWhileDying);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    Object::DestroyImmediate(a);
    // A component destroyed alone gets the same closing pair of callbacks as one that goes down
    // with its object.
    EXPECT_EQ(TakeLog(), (Strings{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, TransformCannotBeDestroyedAlone) {
    GameObject* go = GameObject::Create("go");
    // Every object needs its transform, so the request is refused with one error and changes
    // nothing.
    Object::DestroyImmediate(go->GetTransform());
    EXPECT_TRUE(go->GetTransform()->IsAlive());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Lifecycle, OnDestroyDestroyingTheParentTakesDownEverythingOnce) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    parent->AddComponent<Recorder>("P");
    auto* c = child->AddComponent<Recorder>("C");
    Ref<GameObject> parentRef(parent);
    // Starts a second destroy inside the first: the parent's subtree still contains the child that
    // is just being destroyed.
    c->onDestroy = [&](Recorder&) { Object::DestroyImmediate(parentRef.Get()); };
    TakeLog();
    Object::DestroyImmediate(child);
    EXPECT_FALSE(parentRef);
    // C appears once per callback although both destroys cover it, and the parent's callbacks run
    // nested inside C's OnDestroy.
    EXPECT_EQ(TakeLog(), (Strings{"C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
    EXPECT_TRUE(engine::SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    GameObject* go = GameObject::Create("go");
    auto* a = go->AddComponent<Recorder>("A");
    go->AddComponent<Recorder>("B");
    // The hook stays set, so each of the two frames throws once, which gives the two errors
    // counted below.
    a->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    Step(0.0f);
    TakeLog();
    Step(0.0f);
    // The exception ends only A's own Update: B still gets its turn, and A is not disabled but
    // goes on to LateUpdate.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    ASSERT_EQ(errors.size(), 2u);
    // The report names the callback, the object and the exception's text.
    EXPECT_EQ(errors[0], "Update of 'go' threw: boom");
}

}  // namespace
