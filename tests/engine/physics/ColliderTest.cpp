// World bounds of the collider shapes under turned and scaled transforms, and their fields
// read from a prefab.

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

// Sets up small objects in code or from a prefab node, reads the colliders' bounds() and compares
// them with values worked out by hand. No ray query or engine step runs here: the bounds follow
// from a collider's fields and its object's transform, so changing either between two checks is
// enough to change the next result. ExpectNear does the vector comparisons for the three tests.
class Colliders : public enginetest::EngineFixture {};

// Compares component by component with an absolute tolerance. The checks are non-fatal, so one
// call can report up to three failures, and they carry the line in here, not the caller's.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Colliders, RotatedScaledBoxBounds) {
    auto* parent = GameObject::Create("parent");
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    auto* go = GameObject::Create("box", parent);
    go->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    go->GetTransform()->SetLocalScale({1, 3, 1});
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {2, 1, 2};
    box->center = {0, 0.5f, 0};
    // The centre goes through the same chain as the size: 0.5 × 3 = 1.5 up, doubled by the parent
    // to 3, then shifted by the parent's x of 10. It lies on the Y axis, so the turn leaves it in
    // place.
    const Bounds b = box->bounds();
    // Local box 2 x 1 x 2 at (0, 0.5, 0), scaled (1, 3, 1) then turned 45° about Y and scaled by 2:
    // across x and z the square's diagonal 2√2 times 2; up 3 times 2.
    ExpectNear(b.center, {10, 3, 0});
    ExpectNear(b.size(), {4 * std::sqrt(2.0f), 6, 4 * std::sqrt(2.0f)}, 1e-3f);
}

TEST_F(Colliders, SphereCapsuleAndMeshBounds) {
    auto* go = GameObject::Create("shapes");
    go->GetTransform()->SetLocalPosition({1, 2, 3});
    go->GetTransform()->SetLocalScale({1, 2, 3});
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;
    ExpectNear(sphere->bounds().size(), {3, 3, 3});  // the largest scale
    ExpectNear(sphere->bounds().center, {1, 2, 3});

    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 2;
    capsule->direction = 1;
    // radius × max(1, 3) = 1.5; height × 2 = 4.
    ExpectNear(capsule->bounds().size(), {3, 4, 3});

    auto* flat = GameObject::Create("flat");
    auto* c2 = flat->AddComponent<CapsuleCollider>();
    c2->radius = 1;
    c2->height = 1;  // shorter than its diameter: a sphere
    ExpectNear(c2->bounds().size(), {2, 2, 2});
    flat->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Upright, height 6 and radius 1 would give 2 x 6 x 2; the 90° turn about Z swaps x and y.
    c2->height = 6;
    ExpectNear(c2->bounds().size(), {6, 2, 2});  // lying along X after the roll

    auto* mesh = GameObject::Create("mesh")->AddComponent<MeshCollider>();
    mesh->meshCenter = {0, 1, 0};
    mesh->meshSize = {1, 2, 1};
    mesh->GetTransform()->SetLocalPosition({0, 5, 0});
    // meshCenter is local to the object: 1 above its y of 5 gives 6.
    ExpectNear(mesh->bounds().center, {0, 6, 0});
    ExpectNear(mesh->bounds().size(), {1, 2, 1});
}

TEST_F(Colliders, FieldsTravelInPrefabs) {
    PrefabNode node;
    node.name = "model";
    node.components.push_back({"BoxCollider", {{"center", {0, 1, 0}}, {"size", {1, 2, 1}}, {"isTrigger", true}}});
    node.components.push_back({"Rigidbody", {{"mass", 3}, {"isKinematic", true}, {"velocity", {1, 0, 0}}}});
    node.components.push_back({"CapsuleCollider", {{"radius", 0.3}, {"height", 1.8}, {"direction", 2}}});
    GameObject* go = node.Build(nullptr, ComponentContext());
    auto* box = go->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    ExpectNear(box->size, {1, 2, 1});
    // Centre plus half the size, (0, 1, 0) + (0.5, 1, 0.5), so this also shows that the centre was
    // read.
    ExpectNear(box->bounds().max(), {0.5f, 2, 0.5f});
    auto* rb = go->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 3);
    EXPECT_TRUE(rb->isKinematic);
    ExpectNear(rb->velocity, {1, 0, 0});
    EXPECT_EQ(go->GetComponent<CapsuleCollider>()->direction, 2);
    EXPECT_NE(go->GetComponent<Collider>(), nullptr);  // derived types match
}

}  // namespace
