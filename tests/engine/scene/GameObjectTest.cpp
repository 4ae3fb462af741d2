// Components, look-ups by name, path and tag, and SendMessage.

#include <gtest/gtest.h>

#include <cctype>

#include "engine/core/Ref.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"

using engine::Behaviour;
using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::Ref;
using enginetest::EngineFixture;
using enginetest::Recorder;

namespace {

// Adds nothing to EngineFixture; the name only groups these tests, which run frames with the
// fixture's Step and count reported errors in its errors list.
class GameObjects : public EngineFixture {};

// Base, Derived and Sealed make one family below Behaviour, so a look-up for Base has to accept
// all three. Data sits directly on Component and must not match it.
struct Base : Behaviour {};
struct Derived : Base {};
struct Data : Component {
    explicit Data(int v) : value(v) {}
    int value;
};
// An interface that is no component, reached from a component by a cast that moves the pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 5;
};
// Tagged is the second base, so its part of a Mixed lies at another address than the Behaviour
// part. A look-up that reused the component's address unchanged would return a wrong pointer.
struct Mixed : Behaviour, Tagged {};
// Nothing can derive from a final type, so a look-up for it can match objects of exactly this type
// only.
struct Sealed final : Base {};

TEST_F(GameObjects, InstanceIdsAreUniqueAndNamesKept) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // An object and its transform are separate engine objects, so their ids must differ too.
    EXPECT_NE(a->GetInstanceID(), a->GetTransform()->GetInstanceID());
    EXPECT_EQ(a->GetName(), "a");
    a->SetName("renamed");
    EXPECT_EQ(a->GetName(), "renamed");
    EXPECT_EQ(a->GetTransform()->GetGameObject(), a);
    // A new object starts with the tag "Untagged" and layer 0; neither was set here.
    EXPECT_EQ(a->GetTag(), "Untagged");
    EXPECT_EQ(a->GetLayer(), 0);
}

TEST_F(GameObjects, GetComponentMatchesDerivedTypesInOrder) {
    GameObject* go = GameObject::Create("go");
    auto* data = go->AddComponent<Data>(7);
    auto* derived = go->AddComponent<Derived>();
    auto* base = go->AddComponent<Base>();
    EXPECT_EQ(data->value, 7);
    // Order of adding decides, not closeness of type: derived was added before base and is a Base,
    // so it wins over the exact match. data came earlier still but is no Base.
    EXPECT_EQ(go->GetComponent<Base>(), derived);
    EXPECT_EQ(go->GetComponent<Derived>(), derived);
    EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{derived, base}));
    // The transform exists from creation and so comes before everything added later; it also makes
    // the count below 4 with three components added.
    EXPECT_EQ(go->GetComponent<Component>(), go->GetTransform());
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // A component passes the look-up on to its object, so it finds its siblings.
    EXPECT_EQ(data->GetComponent<Derived>(), derived);
    EXPECT_EQ(go->GetAllComponents().size(), 4u);
}

// Look-ups by type keep dynamic_cast's answers per pair of types: asked again (from the kept
// table), for interfaces that need the pointer moved, and for final types.
TEST_F(GameObjects, LookUpsByTypeAgreeWithDynamicCastForEveryPairOfTypes) {
    GameObject* go = GameObject::Create("go");
    // The assertions below use these positions: 0 Transform, 1 Data, 2 Derived, 3 Base, 4 Mixed, 5
    // Sealed.
    std::vector<Component*> all{go->GetTransform(), go->AddComponent<Data>(1), go->AddComponent<Derived>(),
                                go->AddComponent<Base>(),      go->AddComponent<Mixed>(),  go->AddComponent<Sealed>()};
    // The pointer argument only tells the lambda which T to use; it is null and is not
    // dereferenced.
    auto agree = [&]<class T>(T*) {
        for (Component* c : all) EXPECT_EQ(c->As<T>(), dynamic_cast<T*>(c)) << c->GetInstanceID();
    };
    // Nine types against six components give 54 pairs, each asked once per pass.
    for (int pass = 0; pass < 2; ++pass) {
        agree(static_cast<Component*>(nullptr));
        agree(static_cast<Behaviour*>(nullptr));
        agree(static_cast<engine::Transform*>(nullptr));
        agree(static_cast<Data*>(nullptr));
        agree(static_cast<Base*>(nullptr));
        agree(static_cast<Derived*>(nullptr));
        agree(static_cast<Sealed*>(nullptr));
        agree(static_cast<Mixed*>(nullptr));
        agree(static_cast<Tagged*>(nullptr));
    }
    ASSERT_NE(go->GetComponent<Tagged>(), nullptr);
    // Reading 5 shows that the returned pointer really leads to the Tagged part of the Mixed
    // component.
    EXPECT_EQ(go->GetComponent<Tagged>()->tag, 5);
    // Position 4 is left out because Mixed is a Behaviour but no Base.
    EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{static_cast<Base*>(all[2]), static_cast<Base*>(all[3]),
                                                             static_cast<Base*>(all[5])}));
    EXPECT_EQ(go->GetComponent<Sealed>(), all[5]);
    // A destroyed component is no longer found; the next one of its kind is.
    Object::DestroyImmediate(all[2]);
    EXPECT_EQ(go->GetComponent<Base>(), all[3]);
    // Sealed derives from Base, not from Derived, so nothing of this kind is left.
    EXPECT_EQ(go->GetComponent<Derived>(), nullptr);
}

TEST_F(GameObjects, ComponentInChildrenAndParentHonourActivity) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", root);
    auto* onB = b->AddComponent<Data>(2);
    auto* onC = c->AddComponent<Data>(3);
    EXPECT_EQ(root->GetComponentInChildren<Data>(), onB);  // depth first: a, b before c
    // Only a's own flag changes. b becomes inactive through its parent, so the search has to look
    // at activity in the hierarchy and not at b's own flag.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Data>(), onC);
    EXPECT_EQ(root->GetComponentInChildren<Data>(true), onB);
    EXPECT_EQ(root->GetComponentsInChildren<Data>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Data>(true).size(), 2u);

    auto* onRoot = root->AddComponent<Data>(1);
    EXPECT_EQ(b->GetComponentInParent<Data>(), onRoot);  // b and a are inactive in the hierarchy
    // The search upwards begins at the object itself, so b's own component comes before the one on
    // root once inactive objects count.
    EXPECT_EQ(b->GetComponentInParent<Data>(true), onB);
    a->SetActive(true);
    EXPECT_EQ(b->GetComponentInParent<Data>(), onB);
    // a holds no Data, and b lies below it, so the search goes on to root.
    EXPECT_EQ(a->GetComponentInParent<Data>(), onRoot);
}

// The expectation is compared with the tag of the object found, because two objects share the name
// hand and a name could not tell them apart. Null means that nothing may be found.
struct FindCase {
    const char* query;
    const char* expect;  // path of the expected object's name, or null
};

class FindByNameAndPath : public GameObjects, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindByNameAndPath, Finds) {
    // world/ ── player/ ── hand
    //        └─ hidden(inactive)/ ── gem
    // hand (a second root named like the child)
    GameObject* world = GameObject::Create("world");
    GameObject* player = GameObject::Create("player", world);
    GameObject* hand = GameObject::Create("hand", player);
    hand->SetTag("hand-in-world");
    GameObject* hidden = GameObject::Create("hidden", world);
    GameObject::Create("gem", hidden);
    // gem keeps its own active flag but is now inactive in the hierarchy, which is enough to hide
    // it from Find.
    hidden->SetActive(false);
    // Made after world, so a plain search for hand reaches the one below player first.
    GameObject* rootHand = GameObject::Create("hand");
    rootHand->SetTag("root-hand");

    const FindCase& c = GetParam();
    GameObject* found = GameObject::Find(c.query);
    if (!c.expect) {
        EXPECT_EQ(found, nullptr) << c.query;
        return;
    }
    ASSERT_NE(found, nullptr) << c.query;
    EXPECT_EQ(found->GetTag(), c.expect) << c.query;
}

// A leading slash ties the path to a root object; without it the path may start at any depth, as
// player/hand does. Each later part must be a direct child of the one before.
INSTANTIATE_TEST_SUITE_P(Queries, FindByNameAndPath,
                         ::testing::Values(FindCase{"hand", "hand-in-world"},  // first in hierarchy order
                                           FindCase{"world/player/hand", "hand-in-world"},
                                           FindCase{"player/hand", "hand-in-world"},
                                           FindCase{"/world/player/hand", "hand-in-world"},
                                           FindCase{"/hand", "root-hand"},
                                           FindCase{"/player/hand", nullptr},  // player is no root
                                           FindCase{"gem", nullptr},           // inactive parent
                                           FindCase{"hidden", nullptr},        // inactive itself
                                           FindCase{"world/hand", nullptr},    // hand's parent is player
                                           FindCase{"missing", nullptr}, FindCase{"", nullptr}, FindCase{"/", nullptr}),
                         [](const ::testing::TestParamInfo<FindCase>& info) {
                             // Test names must be unique and free of characters such as a slash.
                             // The index keeps queries apart that look alike once replaced:
                             // "/hand" at index 4 becomes q4__hand.
                             std::string name = "q" + std::to_string(info.index) + "_";
                             // isalnum is undefined for negative values, hence the cast to
                             // unsigned char.
                             for (const char* p = info.param.query; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(GameObjects, FindSkipsDestroyedAndTagsAreSearchable) {
    GameObject* a = GameObject::Create("a");
    a->SetTag("enemy");
    GameObject* b = GameObject::Create("b");
    b->SetTag("enemy");
    // Both objects carry the tag; the single search returns the first one, and the list keeps the
    // same order.
    EXPECT_EQ(GameObject::FindWithTag("enemy"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("enemy"), (std::vector<GameObject*>{a, b}));
    EXPECT_TRUE(b->CompareTag("enemy"));
    Object::DestroyImmediate(a);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("enemy"), b);
}

TEST_F(GameObjects, LayerOutsideRangeIsRefused) {
    GameObject* go = GameObject::Create("go");
    go->SetLayer(5);
    // 32 and -1 are each refused with one error and leave the layer at 5, hence two errors below.
    go->SetLayer(32);
    go->SetLayer(-1);
    EXPECT_EQ(go->GetLayer(), 5);
    EXPECT_EQ(errors.size(), 2u);
}

struct Listener : Behaviour {
    // Holds the caller's vector by reference, so the vector must outlive every message sent.
    // Registering in the constructor means the handler is there as soon as AddComponent returns.
    explicit Listener(std::vector<std::string>& sink) : m_Sink(sink) {
        RegisterMessage("OnMessage", [this](const std::string& text) { m_Sink.push_back("got:" + text); });
    }
    // Takes away the handler but leaves the component enabled, so a test can tell the two reasons
    // for silence apart.
    void Forget() { UnregisterMessage("OnMessage"); }
    std::vector<std::string>& m_Sink;
};

TEST_F(GameObjects, SendMessageReachesEnabledHandlersOnly) {
    std::vector<std::string> got;
    GameObject* go = GameObject::Create("go");
    auto* first = go->AddComponent<Listener>(got);
    auto* second = go->AddComponent<Listener>(got);
    go->AddComponent<Recorder>();  // no handler

    // The result is true when at least one handler ran; the Recorder without a handler does not
    // spoil it.
    EXPECT_TRUE(go->SendMessage("OnMessage", "hi"));
    EXPECT_EQ(got, (std::vector<std::string>{"got:hi", "got:hi"}));
    got.clear();

    second->SetEnabled(false);
    EXPECT_TRUE(go->SendMessage("OnMessage", "x"));
    EXPECT_EQ(got.size(), 1u);
    first->SetEnabled(false);
    // Both listeners still have their handlers, but disabled components are passed over, so
    // nothing received the message.
    EXPECT_FALSE(go->SendMessage("OnMessage", "y"));
    first->SetEnabled(true);
    first->Forget();
    EXPECT_FALSE(go->SendMessage("OnMessage", "z"));
    EXPECT_FALSE(go->SendMessage("Unknown", "z"));
}

TEST_F(GameObjects, SendMessageSurvivesAHandlerThatDestroysTheObject) {
    std::vector<std::string> got;
    GameObject* go = GameObject::Create("go");
    // Added before the Listener, so its handler runs first and the object is gone when the
    // Listener's turn comes.
    struct Killer : Behaviour {
        Killer() {
            RegisterMessage("OnMessage", [this](const std::string&) { Object::DestroyImmediate(GetGameObject()); });
        }
    };
    go->AddComponent<Killer>();
    go->AddComponent<Listener>(got);
    // The Ref is made beforehand because go itself can no longer be used to ask whether the object
    // is alive.
    Ref<GameObject> ref(go);
    // True because Killer's own handler did run.
    EXPECT_TRUE(go->SendMessage("OnMessage", "bye"));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(got.empty());  // the second listener was destroyed before its turn
}

TEST_F(GameObjects, DeferredDestroyLeavesTheObjectUsableUntilTheFrameEnds) {
    GameObject* go = GameObject::Create("go");
    Ref<GameObject> ref(go);
    // Only requests the destroy: until the end of the frame the object still takes new components,
    // and those go down together with it.
    Object::Destroy(go);
    auto* data = go->AddComponent<Data>(1);
    ASSERT_NE(data, nullptr);
    Ref<Data> dataRef(data);
    EXPECT_TRUE(ref);
    // A frame of zero length is enough to carry out the pending destroy.
    Step(0.0f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(dataRef);
}

}  // namespace
