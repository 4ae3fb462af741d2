// Ray casts along the mesh (blocked with the exit point and an edge normal facing back, reached,
// started off the mesh) and the agent: snapping when enabled, walking corners at speed x dt with
// instant acceleration and turns, stopping, warping, moving along the surface, and the frame's
// order (agents before Update).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

NavMeshData Square(float x0, float x1, float z0, float z1, float y = 0) {
    NavMeshData d;
    d.vertices = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    d.polygons = {{{0, 1, 2, 3}, 0}};
    return d;
}

// An L: 0..4 x 0..4 and 4..8 x 0..2, the square 4..8 x 2..4 missing.
NavMeshData L() {
    NavMeshData d;
    d.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {4, 0, 4}, {0, 0, 4}, {8, 0, 0}, {8, 0, 2}};
    d.polygons = {{{0, 1, 2, 3, 4}, 0}, {{1, 5, 6, 2}, 0}};
    return d;
}

void Install(const NavMeshData& d) {
    std::string error;
    ASSERT_TRUE(NavMesh::Install(d, error)) << error;
}

bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

class NavRaycast : public ::testing::Test {
protected:
    void TearDown() override { NavMesh::Clear(); }
};

TEST_F(NavRaycast, BlockedRaysGiveTheExitPointAndANormalFacingBack) {
    Install(L());
    struct Case {
        const char* name;
        Vector3 from, to;
        Vector3 at, normal;
    } cases[] = {
        {"east wall", {1, 0, 1}, {12, 0, 1}, {8, 0, 1}, {-1, 0, 0}},
        {"west wall", {3, 0, 1}, {-2, 0, 1}, {0, 0, 1}, {1, 0, 0}},
        {"north wall", {1, 0, 1}, {1, 0, 9}, {1, 0, 4}, {0, 0, -1}},
        {"south wall", {6, 0, 1}, {6, 0, -3}, {6, 0, 0}, {0, 0, 1}},
        {"into the missing square", {6, 0, 1}, {6, 0, 3}, {6, 0, 2}, {0, 0, -1}},
        {"diagonal onto the inner wall", {2, 0, 3}, {6, 0, 3}, {4, 0, 3}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::Raycast(c.from, c.to, hit, NavMesh::AllAreas));
        EXPECT_TRUE(hit.hit);
        EXPECT_TRUE(Near(hit.position, c.at)) << hit.position.x << " " << hit.position.z;
        EXPECT_EQ(hit.normal.x, c.normal.x);
        EXPECT_EQ(hit.normal.y, 0);
        EXPECT_EQ(hit.normal.z, c.normal.z);
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, c.at), 1e-3f);
    }
    // A slanted edge: its normal is unit length in x-z and faces the start.
    NavMeshData tri;
    tri.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    tri.polygons = {{{0, 1, 2}, 0}};
    Install(tri);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::Raycast({1, 0, 1}, {5, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(Near(hit.position, {2, 0, 2}));
    EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(hit.normal.z, -std::sqrt(0.5f), 1e-4f);
}

TEST_F(NavRaycast, ReachedRaysAndStartsOffTheMesh) {
    Install(L());
    NavMeshHit hit;
    // Around no corner: reached, the point itself.
    EXPECT_FALSE(NavMesh::Raycast({1, 0.5f, 1}, {7, 0, 1.5f}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_TRUE(Near(hit.position, {7, 0, 1.5f}));
    EXPECT_NEAR(hit.distance, Vector3::Distance({1, 0, 1}, {7, 0, 1.5f}), 1e-3f);
    EXPECT_FALSE(NavMesh::Raycast({2, 0, 2}, {2, 0, 2}, hit, NavMesh::AllAreas));  // zero length
    // The mask leaves the polygons out: blocked at the start.
    EXPECT_TRUE(NavMesh::Raycast({1, 0, 1}, {2, 0, 1}, hit, 1 << 3));
    // Off the mesh, or no mesh: blocked at the start with a zero normal.
    for (Vector3 from : {Vector3{-1, 0, 1}, Vector3{6, 0, 3}, Vector3{1, 5, 1}}) {
        EXPECT_TRUE(NavMesh::Raycast(from, {2, 0, 1}, hit, NavMesh::AllAreas));
        EXPECT_TRUE(Near(hit.position, from));
        EXPECT_EQ(hit.normal.sqrMagnitude(), 0);
        EXPECT_EQ(hit.distance, 0);
    }
    EXPECT_TRUE(NavMesh::Raycast({1, 0, 1}, {2, 0, std::nanf("")}, hit, NavMesh::AllAreas));
    NavMesh::Clear();
    EXPECT_TRUE(NavMesh::Raycast({1, 0, 1}, {2, 0, 1}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(Near(hit.position, {1, 0, 1}));
}

class NavAgent : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        NavMesh::Clear();
    }
    NavMeshAgent* Agent(const Vector3& at, float speed = 2) {
        GameObject* go = GameObject::Create("walker");
        go->GetTransform()->SetPosition(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->speed = speed;
        a->acceleration = FLT_MAX;
        a->angularSpeed = FLT_MAX;
        return a;
    }
};

TEST_F(NavAgent, EnablingSnapsOntoTheMesh) {
    Install(Square(0, 10, 0, 10, 1));
    NavMeshAgent* a = Agent({3, 2.5f, 4});
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(Near(a->GetTransform()->position(), {3, 1, 4}));
    a->SetEnabled(false);
    EXPECT_FALSE(a->isOnNavMesh());
    a->GetTransform()->SetPosition({5, 1.5f, 5});
    a->baseOffset = 0.25f;
    a->SetEnabled(true);
    EXPECT_TRUE(Near(a->nextPosition(), {5, 1, 5}));
    EXPECT_TRUE(Near(a->GetTransform()->position(), {5, 1.25f, 5}));
    // Too far from any polygon: off the mesh, and destinations are refused.
    NavMeshAgent* lost = Agent({30, 0, 30});
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->SetDestination({1, 1, 1}));
    EXPECT_FALSE(lost->hasPath());
}

TEST_F(NavAgent, WalksTheCornersAtSpeedTimesDtWithInstantAccelerationAndTurns) {
    Install(L());
    NavMeshAgent* a = Agent({1, 0, 3.5f}, 2);
    ASSERT_TRUE(a->SetDestination({7.5f, 0, 1}));
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(a->path().corners().size(), 3u);
    const float total = Vector3::Distance({1, 0, 3.5f}, {4, 0, 2}) + Vector3::Distance({4, 0, 2}, {7.5f, 0, 1});
    EXPECT_NEAR(a->remainingDistance(), total, 1e-3f);
    EXPECT_TRUE(Near(a->steeringTarget(), {4, 0, 2}));
    const float dt = 1.0f / 30;
    Step(dt);
    // One frame: speed x dt along the first leg, full speed at once, facing the travel.
    const Vector3 leg = (Vector3{4, 0, 2} - Vector3{1, 0, 3.5f}).normalized();
    const Vector3 p1 = Vector3{1, 0, 3.5f} + leg * (2 * dt);
    EXPECT_TRUE(Near(a->nextPosition(), p1, 1e-4f));
    EXPECT_TRUE(Near(a->GetTransform()->position(), p1, 1e-4f));
    EXPECT_NEAR(a->velocity().magnitude(), 2, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(a->GetTransform()->forward(), leg), 1, 1e-4f);
    EXPECT_NEAR(a->remainingDistance(), total - 2 * dt, 1e-3f);
    int frames = 1;
    while (a->remainingDistance() > 0 && frames < 1000) {
        Step(dt);
        ++frames;
        ASSERT_TRUE(std::isfinite(a->nextPosition().x) && std::isfinite(a->velocity().x));
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil(total / (2 * dt) - 1e-4f)));
    EXPECT_TRUE(Near(a->nextPosition(), {7.5f, 0, 1}));
    EXPECT_NEAR(Vector3::Dot(a->GetTransform()->forward(), (Vector3{7.5f, 0, 1} - Vector3{4, 0, 2}).normalized()), 1,
                1e-4f);
    // Arrived: the path is kept, nothing is left to walk, and the agent stands still.
    EXPECT_TRUE(a->hasPath());
    EXPECT_TRUE(Near(a->pathEndPosition(), {7.5f, 0, 1}));
    Step(dt);
    EXPECT_EQ(a->velocity().sqrMagnitude(), 0);
    EXPECT_TRUE(Near(a->destination(), {7.5f, 0, 1}));
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(Near(a->destination(), a->nextPosition()));
}

// Every frame the agent faces exactly the look rotation of the way it moved that frame: along a
// straight leg (the same facing frame after frame), round a corner, back the way it came, and
// after someone else turned it between frames.
TEST_F(NavAgent, EachFrameFacesTheLookRotationOfThatFramesTravel) {
    Install(L());
    NavMeshAgent* a = Agent({1, 0, 1}, 2);
    Transform* t = a->GetTransform();
    const float dt = 1.0f / 30;
    const auto frame = [&](const char* what) {
        SCOPED_TRACE(what);
        const Vector3 before = t->position();
        Step(dt);
        const Vector3 moved = t->position() - before;
        const Vector3 flat{moved.x, 0, moved.z};
        ASSERT_GT(flat.sqrMagnitude(), 0);
        const Quaternion want = Quaternion::LookRotation(flat.normalized());
        const Quaternion got = t->rotation();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    };
    ASSERT_TRUE(a->SetDestination({7.5f, 0, 1}));  // a straight leg along x
    for (int i = 0; i < 5; ++i) frame("straight on");
    t->SetRotation(Quaternion::Euler({0, 90, 0}));
    frame("turned by someone else in between");
    ASSERT_TRUE(a->SetDestination({2, 0, 3.5f}));  // round the inner corner
    for (int i = 0; i < 40 && a->remainingDistance() > 2 * dt; ++i) frame("towards the corner and round it");
    ASSERT_TRUE(a->SetDestination({7.5f, 0, 1}));
    for (int i = 0; i < 5; ++i) frame("back");
}

TEST_F(NavAgent, LargeFrameTimesAndLimitsStayFinite) {
    Install(Square(0, 100, 0, 100));
    NavMeshAgent* a = Agent({1, 0, 1}, FLT_MAX);
    ASSERT_TRUE(a->SetDestination({90, 0, 1}));
    Step(5.0f);  // FLT_MAX x 5 overflows a float
    EXPECT_TRUE(Near(a->nextPosition(), {90, 0, 1}));
    EXPECT_TRUE(std::isfinite(a->velocity().x));
    // Finite limits: acceleration ramps the speed, the turn is bounded per frame.
    NavMeshAgent* b = Agent({1, 0, 50}, 4);
    b->acceleration = 2;
    b->angularSpeed = 90;
    b->GetTransform()->SetForward({0, 0, 1});
    ASSERT_TRUE(b->SetDestination({50, 0, 50}));
    Step(0.5f);
    EXPECT_NEAR(b->nextPosition().x, 1 + 1 * 0.5f, 1e-3f);  // speed 1 after 0.5 s at 2
    EXPECT_NEAR(Vector3::Angle(b->GetTransform()->forward(), {0, 0, 1}), 45, 0.1f);
    // Negative and non-finite speeds do not move the agent.
    for (float s : {-3.0f, std::nanf(""), -FLT_MAX}) {
        b->speed = s;
        const Vector3 before = b->nextPosition();
        Step(0.5f);
        EXPECT_TRUE(Near(b->nextPosition(), before));
    }
}

TEST_F(NavAgent, StoppingWarpingAndMovingAlongTheSurface) {
    Install(L());
    NavMeshAgent* a = Agent({1, 0, 1}, 2);
    ASSERT_TRUE(a->SetDestination({7, 0, 1}));
    a->isStopped = true;
    Step(0.5f);
    EXPECT_TRUE(Near(a->nextPosition(), {1, 0, 1}));
    EXPECT_TRUE(a->hasPath());
    a->isStopped = false;
    Step(0.5f);
    EXPECT_TRUE(Near(a->nextPosition(), {2, 0, 1}));
    // Warp: onto the mesh near the point, path dropped; refused far from it.
    EXPECT_TRUE(a->Warp({3, 0.7f, 3}));
    EXPECT_TRUE(Near(a->GetTransform()->position(), {3, 0, 3}));
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->Warp({50, 0, 50}));
    EXPECT_TRUE(Near(a->nextPosition(), {3, 0, 3}));
    // Move: along the surface, stopped by the edge of the missing square.
    a->Move({0.5f, 0, 0});
    EXPECT_TRUE(Near(a->nextPosition(), {3.5f, 0, 3}));
    a->Move({0, 0, 3});
    EXPECT_TRUE(Near(a->nextPosition(), {3.5f, 0, 4}));
    EXPECT_TRUE(Near(a->GetTransform()->position(), {3.5f, 0, 4}));
    // Toward the missing square: the agent ends on the mesh, nearer to where the move would end.
    a->Move({3, 0, -1});
    const Vector3 p = a->nextPosition();
    EXPECT_TRUE(p.x <= 4 + 1e-3f || p.z <= 2 + 1e-3f) << p.x << " " << p.z;
    EXPECT_LT(Vector3::Distance(p, {6.5f, 0, 3}), Vector3::Distance({3.5f, 0, 4}, {6.5f, 0, 3}));
    // Moving the transform by other code puts the agent back on the mesh from there.
    a->GetTransform()->SetPosition({6, 0.3f, 1});
    Step(0.1f);
    EXPECT_TRUE(Near(a->nextPosition(), {6, 0, 1}));
    // Disabling drops the path and the agent cannot warp.
    ASSERT_TRUE(a->SetDestination({1, 0, 1}));
    a->SetEnabled(false);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->Warp({1, 0, 1}));
}

// Records where the agent stood when Update ran.
class Watcher final : public Behaviour {
public:
    NavMeshAgent* agent = nullptr;
    float seenX = -1;
    void Update() override { seenX = agent->GetTransform()->position().x; }
};

// Flat at 0 up to x = 2, a ramp to height 1 at x = 4, flat at 1 beyond, each part a polygon of
// its own (the ramp in area 3); a wall of a mesh elsewhere at height 5, below nothing.
NavMeshData Ramp() {
    NavMeshData d;
    d.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {4, 1, 0}, {4, 1, 2}, {6, 1, 0}, {6, 1, 2}};
    d.polygons = {{{0, 1, 2, 3}, 0}, {{1, 4, 5, 2}, 3}, {{4, 6, 7, 5}, 0}};
    return d;
}

TEST_F(NavAgent, TheWalkKeepsToTheHeightOfEveryPolygonItCrosses) {
    Install(Ramp());
    const auto ground = [](float x) { return x <= 2 ? 0.0f : x >= 4 ? 1.0f : (x - 2) / 2; };
    NavMeshAgent* a = Agent({0.5f, 0, 1}, 2);
    ASSERT_TRUE(a->SetDestination({5.5f, 1, 1}));
    const float dt = 1.0f / 30;
    int frames = 0;
    for (; a->remainingDistance() > 0 && frames < 200; ++frames) {
        Step(dt);
        const Vector3 p = a->nextPosition();
        ASSERT_NEAR(p.y, ground(p.x), 1e-4f) << "at x " << p.x << " after " << frames + 1 << " frames";
        ASSERT_NEAR(a->GetTransform()->position().y, p.y, 1e-5f);
    }
    EXPECT_TRUE(Near(a->nextPosition(), {5.5f, 1, 1}));
    // Walked back with the ramp's area no longer allowed: the walk keeps the heights it finds
    // on the polygons it may use, as when it searched for them every step.
    ASSERT_TRUE(a->SetDestination({0.5f, 0, 1}));
    Step(dt);
    a->areaMask = ~(1 << 3);
    for (frames = 0; a->remainingDistance() > 0 && frames < 200; ++frames) {
        Step(dt);
        const Vector3 p = a->nextPosition();
        if (p.x >= 4 || p.x <= 2) {
            ASSERT_NEAR(p.y, ground(p.x), 1e-4f) << "at x " << p.x;
        }
    }
}

// Over flat squares of nine heights and the ramp beside them, the walk stands exactly at the
// height Detour gives for the polygon under it, frame by frame, across edges and corners.
TEST_F(NavAgent, TheWalkStandsAtDetoursHeightOfThePolygonUnderIt) {
    NavMeshData d;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) {
            const float y = 0.1f * static_cast<float>(x + 3 * z);
            const int base = static_cast<int>(d.vertices.size());
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            d.vertices.insert(d.vertices.end(), {{fx, y, fz}, {fx + 1, y, fz}, {fx + 1, y, fz + 1}, {fx, y, fz + 1}});
            d.polygons.push_back({{base, base + 1, base + 2, base + 3}, 0});
        }
    // A ramp east of the middle row, from its height up by a half.
    const int base = static_cast<int>(d.vertices.size());
    d.vertices.insert(d.vertices.end(), {{3, 0.5f, 1}, {5, 1.0f, 1}, {5, 1.0f, 2}, {3, 0.5f, 2}});
    d.polygons.push_back({{base, base + 1, base + 2, base + 3}, 0});
    Install(d);
    const auto under = [](const Vector3& p, float& h) {
        const float pos[3] = {p.x, p.y, p.z};
        const float extents[3] = {0.01f, 2, 0.01f};
        dtPolyRef ref = 0;
        float nearest[3];
        navdetail::Query()->findNearestPoly(pos, extents, navdetail::Filter(NavMesh::AllAreas), &ref, nearest);
        return ref != 0 && dtStatusSucceed(navdetail::Query()->getPolyHeight(ref, pos, &h));
    };
    const struct Walk {
        Vector3 from, to;
    } walks[] = {{{0.5f, 0, 0.5f}, {2.5f, 0, 2.5f}},  // through two shared corners
                 {{0.3f, 0, 2.7f}, {2.7f, 0, 0.3f}},
                 {{0.5f, 0, 1.5f}, {4.5f, 0, 1.5f}}};  // along the middle row onto the ramp
    const float dt = 1.0f / 30;
    for (const Walk& w : walks) {
        NavMeshAgent* a = Agent(w.from, 1.7f);
        ASSERT_TRUE(a->SetDestination(w.to));
        for (int frames = 0; a->remainingDistance() > 0 && frames < 300; ++frames) {
            Step(dt);
            const Vector3 p = a->nextPosition();
            // Away from the edges only one polygon lies under the point.
            const auto off = [](float v) { return std::abs(v - std::round(v)) > 1e-3f; };
            float h = 0;
            if (off(p.x) && off(p.z) && under(p, h)) {
                ASSERT_EQ(p.y, h) << "at " << p.x << ", " << p.z;
            }
        }
        a->GetGameObject()->SetActive(false);
    }
}

TEST_F(NavAgent, AgentsStepBeforeUpdate) {
    Install(Square(0, 10, 0, 10));
    NavMeshAgent* a = Agent({1, 0, 1}, 1);
    auto* w = GameObject::Create("watcher")->AddComponent<Watcher>();
    w->agent = a;
    ASSERT_TRUE(a->SetDestination({9, 0, 1}));
    Step(0.25f);
    EXPECT_NEAR(w->seenX, 1.25f, 1e-4f);
    // A mesh installed after enabling is found at the next step.
    NavMesh::Clear();
    GameObject* late = GameObject::Create("late");
    late->GetTransform()->SetPosition({2, 0, 2});
    auto* b = late->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(b->isOnNavMesh());
    Install(Square(0, 10, 0, 10));
    Step(0.1f);
    EXPECT_TRUE(b->isOnNavMesh());
}

}  // namespace
