// Hierarchy and world-space composition of Transform.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using enginetest::EngineFixture;

namespace {

class Transforms : public EngineFixture {};

// A quaternion holds the sine and cosine of half the angle, hence pi / 360 instead of pi / 180.
// For 90 degrees half is about 0.785 radians, so y and w are both about 0.7071.
Quaternion AboutY(float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return {0, std::sin(half), 0, std::cos(half)};
}

// Allows for rounding in sines and products; the test of exact world positions below compares
// without tolerance.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(Transforms, QuaternionRotatesForwardToRightAboutUp) {
    ExpectNear(AboutY(90) * Vector3{0, 0, 1}, {1, 0, 0});
    // Two quarter turns multiply into a half turn, so +z ends at -z.
    ExpectNear((AboutY(90) * AboutY(90)) * Vector3{0, 0, 1}, {0, 0, -1});
    ExpectNear(Quaternion::Inverse(AboutY(90)) * Vector3{1, 0, 0}, {0, 0, 1});
}

TEST_F(Transforms, WorldPositionComposesParentTranslationRotationAndScale) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    Transform* p = parent->GetTransform();
    Transform* c = child->GetTransform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalRotation(AboutY(90));
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 1, 1});
    // Scaled to (0,2,2), rotated to (2,2,0), moved to (12,2,0).
    ExpectNear(c->position(), {12, 2, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
    ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0});
    // The same steps backwards: less the translation (2, 2, 0), turned back (0, 2, 2), halved (0,
    // 1, 1).
    ExpectNear(p->InverseTransformPoint({12, 2, 0}), {0, 1, 1});

    // A world position is stored as a local one: (10, 0, 4) less the parent's (10, 0, 0) is (0, 0,
    // 4), turned back by 90 degrees (-4, 0, 0), and halved (-2, 0, 0).
    c->SetPosition({10, 0, 4});
    ExpectNear(c->localPosition(), {-2, 0, 0});
    ExpectNear(c->position(), {10, 0, 4});
    // The parent already supplies 90 of the 180 degrees, so the local rotation is the other 90 and
    // takes +z to +x.
    c->SetRotation(AboutY(180));
    ExpectNear(c->localRotation() * Vector3{0, 0, 1}, {1, 0, 0});
}

TEST_F(Transforms, SetParentKeepsWorldValuesOrLocalValues) {
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform()->SetLocalPosition({5, 0, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    GameObject* a = GameObject::Create("a");
    a->GetTransform()->SetLocalPosition({7, 0, 0});
    // By default the world placement is kept and the local values are worked out again: (7 - 5) /
    // 2 = 1, and a world scale of 1 under a parent of 2 becomes 0.5.
    a->GetTransform()->SetParent(parent->GetTransform());
    ExpectNear(a->GetTransform()->position(), {7, 0, 0});
    ExpectNear(a->GetTransform()->localPosition(), {1, 0, 0});
    ExpectNear(a->GetTransform()->localScale(), {0.5f, 0.5f, 0.5f});

    GameObject* b = GameObject::Create("b");
    b->GetTransform()->SetLocalPosition({7, 0, 0});
    // With false the local values are kept instead, so the object jumps in the world: 5 + 2 * 7 =
    // 19.
    b->GetTransform()->SetParent(parent->GetTransform(), false);
    ExpectNear(b->GetTransform()->localPosition(), {7, 0, 0});
    ExpectNear(b->GetTransform()->position(), {19, 0, 0});
}

TEST_F(Transforms, ChildrenKeepOrderAndRootsMoveBetweenLists) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", root);
    GameObject* loose = GameObject::Create("loose");
    Transform* r = root->GetTransform();
    ASSERT_EQ(r->childCount(), 2);
    EXPECT_EQ(r->GetChild(0), a->GetTransform());
    EXPECT_EQ(r->GetChild(1), b->GetTransform());
    // An index past the end gives null.
    EXPECT_EQ(r->GetChild(2), nullptr);

    // Parenting appends to the children and takes the object out of the scene's list of roots.
    loose->GetTransform()->SetParent(r);
    EXPECT_EQ(r->GetChild(2), loose->GetTransform());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetRootGameObjects(), (std::vector<GameObject*>{root}));
    loose->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(loose->GetTransform()->GetSiblingIndex(), 0);
    EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 1);

    // The reverse move: a leaves the children, loose and b remain, and a joins the roots behind
    // root.
    a->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(r->childCount(), 2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetRootGameObjects(), (std::vector<GameObject*>{root, a}));
    EXPECT_EQ(a->GetTransform()->root(), a->GetTransform());
    EXPECT_EQ(b->GetTransform()->root(), r);
}

TEST_F(Transforms, ParentingIntoItsOwnSubtreeIsRefused) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    // Both calls would close a loop in the hierarchy, the first through a descendant and the
    // second through the object itself. Each is refused with one error, and the tree stays as it
    // was.
    root->GetTransform()->SetParent(child->GetTransform());
    root->GetTransform()->SetParent(root->GetTransform());
    EXPECT_EQ(root->GetTransform()->parent(), nullptr);
    EXPECT_EQ(child->GetTransform()->parent(), root->GetTransform());
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(child->GetTransform()->IsChildOf(root->GetTransform()));
    // An object counts as a child of itself here.
    EXPECT_TRUE(root->GetTransform()->IsChildOf(root->GetTransform()));
    EXPECT_FALSE(root->GetTransform()->IsChildOf(child->GetTransform()));
}

TEST_F(Transforms, FindWalksChildNamesIncludingInactive) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", a);
    a->SetActive(false);
    Transform* r = root->GetTransform();
    EXPECT_EQ(r->Find("a"), a->GetTransform());
    EXPECT_EQ(r->Find("a/b"), b->GetTransform());
    EXPECT_EQ(r->Find("b"), nullptr);  // only direct children by name
    EXPECT_EQ(r->Find("a/c"), nullptr);
    // An empty path finds nothing, not the transform itself.
    EXPECT_EQ(r->Find(""), nullptr);
}

// A world position is the parents' TransformPoint of the local position to the last bit, read
// again and again while the chain changes: the root moving, values below it changing at every
// level, re-parenting onto other roots or making a root, and a parent destroyed under a child.
TEST_F(Transforms, WorldPositionsStayExactThroughEveryChangeOfTheChain) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", b);
    GameObject* other = GameObject::Create("other");
    const std::vector<GameObject*> all{root, a, b, c, other};
    int n = 0;
    for (GameObject* go : all) {
        ++n;
        // Most of these decimals have no exact binary form, so composing the chain in a different
        // order would tend to show in the last bits.
        go->GetTransform()->SetLocalPosition({0.1f * n, 0.37f * n, -0.29f * n});
        go->GetTransform()->SetLocalRotation(AboutY(13.0f * n));
        go->GetTransform()->SetLocalScale({1.1f, 0.9f + 0.01f * n, 1.3f});
    }
    // Compares without tolerance, since the test is about identical results and not close ones.
    const auto same = [](const Vector3& x, const Vector3& y) { return x.x == y.x && x.y == y.y && x.z == y.z; };
    // Handles: a destroyed object is gone at once outside a frame.
    const std::vector<engine::Ref<GameObject>> handles(all.begin(), all.end());
    const auto check = [&](const char* what) {
        for (const auto& handle : handles) {
            GameObject* go = handle.Get();
            // Handles of destroyed objects read null and are skipped, which lets the same check
            // run after the last step.
            if (!go) continue;
            const Transform* t = go->GetTransform();
            // The expected value is built from the parent's TransformPoint at the moment of the
            // check; for a root, the local position is the world position.
            const Vector3 want = t->parent() ? t->parent()->TransformPoint(t->localPosition()) : t->localPosition();
            // Reads twice, so a first read that computes the value and a second that might reuse
            // it must agree.
            for (int read = 0; read < 2; ++read)
                EXPECT_TRUE(same(t->position(), want)) << what << ": " << go->GetName() << " read " << read;
        }
    };
    Transform* tr = root->GetTransform();
    Transform* ta = a->GetTransform();
    Transform* tb = b->GetTransform();
    Transform* tc = c->GetTransform();
    // The steps run in this order and build on one another. Near the end a has become a root, and
    // the old root hangs below c, giving a, b, c, root. Destroying c has to stay last, because
    // earlier steps use the raw pointer tc, which is of no use afterwards.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"nothing", [] {}},
        {"root moved", [&] { tr->SetPosition({3.3f, 0.1f, -7.7f}); }},
        {"root turned", [&] { tr->SetRotation(AboutY(71)); }},
        {"root scaled", [&] { tr->SetLocalScale({2, 2, 0.5f}); }},
        {"a moved", [&] { ta->SetLocalPosition({-1.25f, 0.5f, 0.75f}); }},
        {"b turned", [&] { tb->SetLocalRotation(AboutY(-33)); }},
        {"b turned by Euler angles", [&] { tb->SetLocalEulerAngles({10, 20, 30}); }},
        {"a rotated about itself", [&] { ta->Rotate({0, 1, 0}, 17); }},
        {"a rotated about the world", [&] { ta->Rotate({1, 0, 0}, 9, Transform::Space::World); }},
        {"b scaled", [&] { tb->SetLocalScale({0.7f, 1.7f, 1}); }},
        {"c set in the world", [&] { tc->SetPosition({1, 2, 3}); }},
        {"b looks somewhere", [&] { tb->LookAt({5, 0, 5}); }},
        {"c faces a direction", [&] { tc->SetForward({1, 0, 1}); }},
        {"b moved to the other root, world kept", [&] { tb->SetParent(other->GetTransform()); }},
        {"the other root moved", [&] { other->GetTransform()->SetPosition({-4, 1, 2}); }},
        {"b back under a, locals kept", [&] { tb->SetParent(ta, false); }},
        {"a made a root", [&] { ta->SetParent(nullptr); }},
        {"root put under c", [&] { tr->SetParent(tc); }},
        {"the new root a moved", [&] { ta->SetLocalPosition({9, 9, 9}); }},
        {"c destroyed under the old root", [&] { engine::Object::DestroyImmediate(c); }},
    };
    for (const auto& [what, step] : steps) {
        // Reads every position just before the step, so a value remembered from then would show up
        // as stale right after it.
        check("before");
        step();
        check(what);
    }
}

}  // namespace
