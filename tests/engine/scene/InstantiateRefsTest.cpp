// References between objects of one tree through Instantiate: a prefab's and a live tree's copies
// lead to their own objects (transforms, game objects, components, empty slots, same-named
// siblings), while a reference leaving the copied tree keeps its target.

#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/ObjectPath.h"
#include "tests/engine/scene/Recorder.h"

namespace {

using engine::GameObject;
using engine::Instantiate;
using engine::ObjectPath;
using engine::ObjectPathRef;
using engine::PrefabNode;
using engine::Transform;

// Has no state; its presence alone marks which of the two same-named children a reference must
// reach.
struct Marker : engine::Component {};

// A component holding one reference of each kind and a list with an empty slot.
struct Holder : engine::Component {
    ObjectPathRef<Transform> bone;
    ObjectPathRef<GameObject> object;
    ObjectPathRef<Marker> marker;
    std::vector<ObjectPathRef<Transform>> list;
};

// Gives each type a name, a reader and a writer. The prefab's component entries use the same
// names, so this has to run before anything is instantiated.
void RegisterTypes() {
    engine::ComponentRegistry::Register<Marker>(
        "RefsMarker", [](Marker&, const nlohmann::json&, const engine::ComponentContext&) {},
        [](const Marker&) { return nlohmann::json::object(); });
    engine::ComponentRegistry::Register<Holder>(
        "RefsHolder",
        [](Holder& h, const nlohmann::json& f, const engine::ComponentContext&) {
            // A missing key yields a null json instead of an exception, so every reference is read
            // even when a prefab leaves fields out.
            h.bone.FromJson(f.value("bone", nlohmann::json()));
            h.object.FromJson(f.value("object", nlohmann::json()));
            h.marker.FromJson(f.value("marker", nlohmann::json()));
            h.list = ObjectPathRef<Transform>::FromJsonList(f.value("list", nlohmann::json()));
        },
        [](const Holder& h) {
            // The writers are given the holder because a reference is written as seen from the
            // component that owns it.
            return nlohmann::json{{"bone", h.bone.ToJson(h)},
                                  {"object", h.object.ToJson(h)},
                                  {"marker", h.marker.ToJson(h)},
                                  {"list", ObjectPathRef<Transform>::ToJsonList(h.list, h)}};
        });
}

// Children come before components, so a node with components only has to pass an empty list first,
// as the second fx in Model does.
PrefabNode Node(const std::string& name, std::vector<PrefabNode> children = {},
                std::vector<engine::PrefabComponent> components = {}) {
    PrefabNode n;
    n.name = name;
    n.children = std::move(children);
    n.components = std::move(components);
    return n;
}

class InstantiateRefs : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Done after the base set-up, and undone in the opposite order in TearDown.
        RegisterTypes();
    }
    void TearDown() override {
        // The registry is reached through static calls and is not owned by this fixture, so
        // entries left behind would still be there for later tests.
        engine::ComponentRegistry::Unregister("RefsMarker");
        engine::ComponentRegistry::Unregister("RefsHolder");
        EngineFixture::TearDown();
    }
    // model: Holder on the root; "fx" twice (the second carries the marker); "Bip01/hand".
    static std::shared_ptr<engine::Prefab> Model() {
        // The number after # counts same-named siblings from zero, so fx#1 is the second fx. All
        // paths start at the object that carries the Holder.
        const nlohmann::json fields = {
            {"bone", "Bip01/hand"}, {"object", "fx#1"}, {"marker", "fx#1"}, {"list", {"Bip01", nullptr, ""}}};
        // The order of the nodes matters: the tests expect three children with the marked fx at
        // index 1.
        return std::make_shared<engine::Prefab>(
            "model", Node("model", {Node("fx"), Node("fx", {}, {{"RefsMarker", {}}}), Node("Bip01", {Node("hand")})},
                          {{"RefsHolder", fields}}));
    }
};

TEST_F(InstantiateRefs, EachPrefabCopyLeadsToItsOwnObjects) {
    const auto prefab = Model();
    // With one copy alone, references kept in the prefab and shared by its copies would go
    // unnoticed; the second copy would then lead to the first one's objects.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        // Instantiate returns a more general pointer, so the result is cast and checked before
        // use.
        auto* go = dynamic_cast<GameObject*>(Instantiate(prefab.get()));
        ASSERT_NE(go, nullptr);
        Holder* h = go->GetComponent<Holder>();
        Transform* t = go->GetTransform();
        ASSERT_EQ(t->childCount(), 3);
        // Get takes the component that holds the reference, which is where a stored path starts.
        EXPECT_EQ(h->bone.Get(*h), t->Find("Bip01/hand"));
        EXPECT_EQ(h->object.Get(*h), t->GetChild(1)->GetGameObject()) << "the second of two same-named children";
        EXPECT_EQ(h->marker.Get(*h), t->GetChild(1)->GetGameObject()->GetComponent<Marker>());
        ASSERT_EQ(h->list.size(), 3u);
        EXPECT_EQ(h->list[0].Get(*h), t->Find("Bip01"));
        EXPECT_EQ(h->list[1].Get(*h), nullptr) << "an empty slot stays empty";
        EXPECT_EQ(h->list[2].Get(*h), t) << "\"\" is the object itself";
    }
}

TEST_F(InstantiateRefs, ALiveTreeCopiedLeadsIntoTheCopyAndKeepsTargetsOutsideIt) {
    const auto prefab = Model();
    auto* original = dynamic_cast<GameObject*>(Instantiate(prefab.get()));
    GameObject* elsewhere = GameObject::Create("elsewhere");
    Holder* h = original->GetComponent<Holder>();
    // Becomes the fourth entry, index 3, and is the only reference here whose target lies outside
    // the tree about to be copied.
    h->list.push_back(elsewhere->GetTransform());  // set directly, outside the tree

    auto* copy = dynamic_cast<GameObject*>(Instantiate(original));
    ASSERT_NE(copy, nullptr);
    Holder* c = copy->GetComponent<Holder>();
    EXPECT_EQ(c->bone.Get(*c), copy->GetTransform()->Find("Bip01/hand"));
    EXPECT_EQ(c->object.Get(*c), copy->GetTransform()->GetChild(1)->GetGameObject());
    // Guards against a copy that still points into the original: both references have the same
    // place in their tree but must give different objects.
    EXPECT_NE(c->object.Get(*c), h->object.Get(*h));
    ASSERT_EQ(c->list.size(), 4u);
    EXPECT_EQ(c->list[1].Get(*c), nullptr);
    EXPECT_EQ(c->list[3].Get(*c), elsewhere->GetTransform()) << "a target outside the tree is kept";

    // A subtree copied on its own: its reference to the tree above it keeps the original target
    // instead of a path read again from wherever the copy lands.
    GameObject* hand = original->GetTransform()->Find("Bip01/hand")->GetGameObject();
    // This Holder sits on hand, so copying hand alone leaves Bip01 outside the copied tree while
    // hand itself is inside.
    Holder* up = hand->AddComponent<Holder>();
    up->bone.Set(original->GetTransform()->Find("Bip01"));
    up->object.Set(hand);
    // The copy lands below elsewhere. Going one step up from there gives elsewhere and not Bip01,
    // so the reference must keep its target instead of a relative path.
    auto* handCopy = dynamic_cast<GameObject*>(Instantiate(hand, elsewhere->GetTransform()));
    ASSERT_NE(handCopy, nullptr);
    Holder* u = handCopy->GetComponent<Holder>();
    EXPECT_EQ(u->bone.Get(*u), original->GetTransform()->Find("Bip01"));
    EXPECT_EQ(u->object.Get(*u), handCopy) << "the copy's own root";
    // Outside a copy the object form names nothing.
    EXPECT_EQ(ObjectPath::Copied({{"$object", hand->GetTransform()->GetInstanceID()}}), nullptr);
}

TEST_F(InstantiateRefs, PathsTellSameNamedSiblingsApart) {
    GameObject* root = GameObject::Create("root");
    GameObject* a0 = GameObject::Create("a", root);
    GameObject* a1 = GameObject::Create("a", root);
    // A # inside a name is not always an index: 0x is no plain number, so the whole text has to be
    // taken as the name.
    GameObject* literal = GameObject::Create("a#0x", root);
    Transform* r = root->GetTransform();
    struct Case {
        GameObject* target;
        const char* path;
    };
    // Each path is checked both ways: Between must produce it from the objects, and Resolve must
    // lead back to the same object. The first of a name is written without a number.
    for (const Case& c : {Case{a0, "a"}, Case{a1, "a#1"}, Case{literal, "a#0x"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ObjectPath::Between(r, c.target->GetTransform()), std::optional<std::string>(c.path));
        EXPECT_EQ(ObjectPath::Resolve(r, c.path), c.target->GetTransform());
    }
    EXPECT_EQ(ObjectPath::Resolve(r, "a#2"), nullptr) << "past the last of the name";
    // Neither a negative nor a missing number picks a sibling, and no child has such a name, so
    // the result is null rather than the first a.
    EXPECT_EQ(ObjectPath::Resolve(r, "a#-1"), nullptr);
    EXPECT_EQ(ObjectPath::Resolve(r, "a#"), nullptr);
    // Between siblings the path goes up to the shared parent and down again.
    EXPECT_EQ(ObjectPath::Between(a1->GetTransform(), a0->GetTransform()), std::optional<std::string>("../a"));
}

}  // namespace
