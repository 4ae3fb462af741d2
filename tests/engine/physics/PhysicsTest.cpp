// Ray queries against the mirrored colliders: nearest and all hits, the buffer form, masks,
// distances, rays starting inside convex shapes, mesh faces, and the mirror following the
// scene (moves, reshapes, disabled, inactive and destroyed colliders).

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

// Places colliders around a few fixed rays and checks what the static Physics queries report.
// Physics keeps its own mirror of the scene's colliders, and the tests change transforms, fields,
// layers or activity between queries without telling it, so each following query has to pick the
// change up by itself. mirroredCount() shows how many colliders the mirror holds, and the tests
// read it after a query. Because the mirror outlives a single query and is shared, it is reset
// when a test ends.
class PhysicsQueries : public enginetest::EngineFixture {
protected:
    // The physics state is static, so without the reset colliders mirrored by one test could still
    // be there in the next. It is dropped before the base fixture tears down.
    void TearDown() override {
        Physics::ResetForTests();
        EngineFixture::TearDown();
    }
    // The position is in world space and the default size is a unit cube, so a box at z has its
    // near face at z - 0.5. The game object holds the component; the returned pointer dies with
    // it.
    static BoxCollider* Box(const char* name, const Vector3& at, const Vector3& size = {1, 1, 1}, int layer = 0) {
        auto* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    static const Ray kAlongZ;
};

// Starts at z = -10 with a unit direction, so a surface at z is hit at distance z + 10: the near
// face of a unit box at the origin, z = -0.5, gives 9.5.
const Ray PhysicsQueries::kAlongZ{{0, 0, -10}, {0, 0, 1}};

TEST_F(PhysicsQueries, NearestAllAndBufferedHitsAreSortedByDistance) {
    Box("far", {0, 0, 5});
    Box("near", {0, 0, 0});
    Box("aside", {5, 0, 0});
    RaycastHit hit;
    // The farther box was created first, so returning the first collider found instead of the
    // nearest would fail here.
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    EXPECT_EQ(hit.collider->GetGameObject()->GetName(), "near");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.transform(), hit.collider->GetTransform());

    const std::vector<RaycastHit> all = Physics::RaycastAll(kAlongZ);
    // "aside" spans x from 4.5 to 5.5 and the ray runs at x = 0, which leaves two hits. The far
    // box's face at z = 4.5 gives 14.5.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->GetGameObject()->GetName(), "near");
    EXPECT_EQ(all[1].collider->GetGameObject()->GetName(), "far");
    EXPECT_NEAR(all[1].distance, 14.5f, 1e-4f);

    std::array<RaycastHit, 1> one;
    ASSERT_EQ(Physics::RaycastNonAlloc(kAlongZ, one), 1);
    EXPECT_EQ(one[0].collider->GetGameObject()->GetName(), "near") << "a short buffer keeps the nearest";
    std::array<RaycastHit, 4> four;
    // The result is the number of hits written, not the buffer's size; entries past it are not to
    // be read.
    EXPECT_EQ(Physics::RaycastNonAlloc(kAlongZ, four), 2);
}

TEST_F(PhysicsQueries, MovesWhileALayerIsMaskedOutCountForTheNextQueryOfThatLayer) {
    BoxCollider* box = Box("walker", {0, 0, 0}, {1, 1, 1}, 3);
    BoxCollider* wall = Box("wall", {4, 0, 0}, {1, 1, 1}, 8);
    // This first query brings the walker into the mirror at its old place, so the move that
    // follows has something stale to correct.
    ASSERT_TRUE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 3));
    // Moved off the ray, then queried with other layers only, then with its own again.
    box->GetTransform()->SetPosition({0, 0, 8});
    const Ray atWall{{4, 0, -10}, {0, 0, 1}};
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    RaycastHit hit;
    // At z = 8 the walker's near face is at 7.5, which is 17.5 from the origin and beyond the
    // limit of 15. A mirror still holding the old place would report a hit at 9.5.
    EXPECT_FALSE(Physics::Raycast(kAlongZ, &hit, 15, 1 << 3)) << "the walker left the ray's first 15 units";
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit, 100, 1 << 3));
    EXPECT_NEAR(hit.point.z, 7.5f, 1e-4f) << "where it went";
    // Its layer changed while masked out: found under the new layer.
    box->GetGameObject()->SetLayer(8);
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit, 100, 1 << 8));
    EXPECT_EQ(hit.collider, box);
    // The walker is still on the ray, so this can only miss because the old layer no longer
    // counts.
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 3));
    (void)wall;
}

// Queries of masks without a collider's layer only mark it as met; what they must still learn is
// a new layer and a collider gone from the world.
TEST_F(PhysicsQueries, ChangesWhileMaskedOutReachTheQueriesThatFollow) {
    BoxCollider* box = Box("walker", {0, 0, 0}, {1, 1, 1}, 3);
    BoxCollider* wall = Box("wall", {4, 0, 0}, {1, 1, 1}, 8);
    const Ray atWall{{4, 0, -10}, {0, 0, 1}};
    ASSERT_TRUE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 3));
    // To a layer that neither the next query nor the one after holds.
    box->GetGameObject()->SetLayer(5);
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 3)) << "no longer on layer 3";
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 5));
    // Both colliders stay mirrored whatever the masks were: a mask decides what a query may hit,
    // not what the mirror holds.
    EXPECT_EQ(Physics::mirroredCount(), 2);
    // Disabled or destroyed while only other layers are asked for: out of the world all the same.
    box->enabled = false;
    // The ray is aimed at the wall and masked to layer 8, so the walker plays no part in the
    // answer; the count afterwards shows that the query still took it out.
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    EXPECT_EQ(Physics::mirroredCount(), 1);
    box->enabled = true;
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    EXPECT_EQ(Physics::mirroredCount(), 2);
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr, 100, 1 << 5));
    // The walker and its collider are gone from here on, so box must not be used below.
    GameObject::DestroyImmediate(box->GetGameObject());
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    EXPECT_EQ(Physics::mirroredCount(), 1);
    // A new world: the wall is mirrored again, found by the mask that skips it and then by its own.
    Physics::ResetForTests();
    EXPECT_FALSE(Physics::Raycast(atWall, nullptr, 100, 1 << 3));
    EXPECT_EQ(Physics::mirroredCount(), 1);
    EXPECT_TRUE(Physics::Raycast(atWall, nullptr, 100, 1 << 8));
    (void)wall;
}

TEST_F(PhysicsQueries, DistanceMaskAndDirectionLimitTheQuery) {
    Box("wall", {0, 0, 0}, {1, 1, 1}, 8);
    struct Case {
        const char* what;
        float maxDistance;
        int mask;
        Vector3 direction;
        bool hits;
    };
    for (const Case& c : {
             // The near face is at 9.5, so 9.51 and 9.49 bracket the limit. A mask of -1 has each
             // bit set and so admits layer 8.
             Case{"reaches the face", 9.51f, Physics::DefaultRaycastLayers, {0, 0, 1}, true},
             Case{"stops short of it", 9.49f, Physics::DefaultRaycastLayers, {0, 0, 1}, false},
             Case{"its layer in the mask", 100, 1 << 8, {0, 0, 1}, true},
             Case{"other layers only", 100, ~(1 << 8), {0, 0, 1}, false},
             Case{"a direction of any length", 100, -1, {0, 0, 7}, true},
             Case{"the other way", 100, -1, {0, 0, -1}, false},
             Case{"no direction", 100, -1, {0, 0, 0}, false},
             Case{"negative distance", -1, -1, {0, 0, 1}, false},
         }) {
        RaycastHit hit;
        // The direction is normalised: {0, 0, 7} still measures 9.5, so both distance and
        // maxDistance are in world units and not in multiples of the direction. A zero direction
        // gives a miss.
        EXPECT_EQ(Physics::Raycast(kAlongZ.origin, c.direction, &hit, c.maxDistance, c.mask), c.hits) << c.what;
        if (c.hits) {
            EXPECT_NEAR(hit.distance, 9.5f, 1e-4f) << c.what;
        }
    }
    GameObject::Find("wall")->SetLayer(2);
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr)) << "Ignore Raycast is outside the default mask";
    // Same wall, same ray: only the mask differs from the miss above.
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr, Physics::kInfinity, Physics::kAllLayers));
}

TEST_F(PhysicsQueries, ARayStartingInsideAConvexColliderPassesThroughIt) {
    // Along z the shapes stand in the order pill (-41 to -39), ball (-20.5 to -19.5), around (-2
    // to 2) and beyond (from 4.5). Each ray goes towards +z and should report the next near face:
    // from -20 to -2 is 18, from -40 to -20.5 is 19.5, from -45 to -41 is 4.
    Box("around", {0, 0, 0}, {4, 4, 4});
    Box("beyond", {0, 0, 5});
    auto* sphere = GameObject::Create("ball")->AddComponent<SphereCollider>();
    sphere->GetTransform()->SetPosition({0, 0, -20});
    auto* capsule = GameObject::Create("pill")->AddComponent<CapsuleCollider>();
    capsule->GetTransform()->SetPosition({0, 0, -40});
    capsule->direction = 2;
    struct Case {
        const char* what;
        Vector3 origin;
        const char* first;
        float distance;
    };
    for (const Case& c : {
             Case{"inside the box", {0, 0, 0}, "beyond", 4.5f},
             Case{"inside the sphere", {0, 0, -20}, "around", 18.0f},
             // The capsule lies along z: 2 long, radius 0.5; from its centre to the box at z = -2.
             Case{"inside the capsule", {0, 0, -40}, "ball", 19.5f},
             Case{"before the capsule", {0, 0, -45}, "pill", 4.0f},
         }) {
        RaycastHit hit;
        // A fatal check, because the collider is dereferenced next; one miss therefore ends the
        // test and leaves the remaining cases unrun.
        ASSERT_TRUE(Physics::Raycast(c.origin, {0, 0, 1}, &hit)) << c.what;
        EXPECT_EQ(hit.collider->GetGameObject()->GetName(), c.first) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
    }
}

TEST_F(PhysicsQueries, ShapesFollowTheirTransformsScaleAndFields) {
    BoxCollider* box = Box("box", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    // Half of 1 × 4 puts the near face at z = -2, hence 8 from the origin at -10.
    box->GetTransform()->SetLocalScale({1, 1, 4});
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f) << "scaled along z";

    box->size = {1, 1, 2};
    box->center = {0, 0, -1};  // local, scaled by 4: the box now spans z -8..0
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f) << "reshaped and moved by its centre";

    box->GetTransform()->SetPosition({3, 0, 0});
    EXPECT_FALSE(Physics::Raycast(kAlongZ, &hit)) << "moved out of the ray";

    // Puts back the position, scale, size and centre, so that the turn alone explains the last
    // distance.
    box->GetTransform()->SetPosition({0, 0, 0});
    box->GetTransform()->SetLocalScale({1, 1, 1});
    box->size = {1, 1, 1};
    box->center = {};
    box->GetTransform()->SetRotation(Quaternion::Euler(0, 45, 0));
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    // A unit square turned by 45° reaches half its diagonal, √0.5 ≈ 0.707, towards the ray: 10 -
    // 0.707 ≈ 9.293.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(0.5f), 1e-4f) << "turned: the ray meets an edge";
}

TEST_F(PhysicsQueries, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    BoxCollider* box = Box("box", {0, 0, 0});
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr));
    EXPECT_EQ(Physics::mirroredCount(), 1);
    box->enabled = false;
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr));
    // Enabled again before the object is made inactive, so that each of the two causes is seen to
    // hide the collider on its own.
    box->enabled = true;
    box->GetGameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr));
    box->GetGameObject()->SetActive(true);
    box->isTrigger = true;
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr)) << "triggers are hit";
    GameObject::DestroyImmediate(box->GetGameObject());
    EXPECT_FALSE(Physics::Raycast(kAlongZ, nullptr));
    EXPECT_EQ(Physics::mirroredCount(), 0);
}

TEST_F(PhysicsQueries, MeshesAreHitOnTheirFrontFacesOnly) {
    auto* go = GameObject::Create("mesh");
    auto* mesh = go->AddComponent<MeshCollider>();
    mesh->sharedMesh = "cube";
    mesh->meshSize = {2, 2, 2};
    RaycastHit hit;
    // Without a mesh source the mesh is its bounds' closed box, faces outward.
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    // Half of the mesh size of 2 puts the face at z = -1.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 10}, {0, 0, -1}}, &hit)) << "from the other side";
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, &hit)) << "from inside only back faces are met";

    // One triangle in the plane z = 0, clockwise seen from -z (its front).
    Physics::SetMeshSource([](const MeshCollider& c, std::vector<Vector3>& v, std::vector<int>& idx) {
        // The source is asked per collider and recognises the mesh by its sharedMesh name; it
        // fills vertices in local space and three indices per triangle.
        if (c.sharedMesh != "cube") return false;
        v = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
        idx = {0, 1, 2};
        return true;
    });
    go->GetTransform()->SetLocalScale({3, 3, 3});
    ASSERT_TRUE(Physics::Raycast(kAlongZ, &hit));
    // The triangle has replaced the bounds' box: that box, scaled by 3, would have been met at z =
    // -3, at distance 7.
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 10}, {0, 0, -1}}, &hit)) << "its back";
    // Scaled, the corners are (-3, -3), (0, 3) and (3, -3). At y = -2.5 the half width is (3 +
    // 2.5) / 2 = 2.75, so x = 2.5 is inside; at y = 2.5 it is only 0.25, so the next ray misses
    // although it passes within the bounds.
    EXPECT_TRUE(Physics::Raycast(Ray{{2.5f, -2.5f, -10}, {0, 0, 1}}, &hit)) << "scaled by 3";
    EXPECT_FALSE(Physics::Raycast(Ray{{2.5f, 2.5f, -10}, {0, 0, 1}}, &hit));
}

TEST_F(PhysicsQueries, CollidersOfKeptObjectsAreMirrored) {
    BoxCollider* box = Box("kept", {0, 0, 0});
    // Marked as kept before the first query, so the mirror must gather the collider from among the
    // kept objects and cannot have it from earlier.
    Object::DontDestroyOnLoad(box->GetGameObject());
    EXPECT_TRUE(Physics::Raycast(kAlongZ, nullptr));
}

}  // namespace
