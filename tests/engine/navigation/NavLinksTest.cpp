// The mesh's area table and costs, links from the data and from OffMeshLink components
// (corners at their ends, switched by `activated`, agents stopping on them), carving
// obstacles that reroute agents, and mesh data that is refused.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Compares axis by axis, so the tolerance is a box around b, not a sphere, and a difference of
// exactly eps still passes. A NaN coordinate makes its comparison false, so a broken position
// never counts as near.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

// ASSERT_TRUE returns from this helper alone, which is also why it returns void. After a failed
// install the calling test is marked as failed but runs on, with whatever mesh was there before.
void Install(const NavMeshData& d) {
    std::string error;
    ASSERT_TRUE(NavMesh::Install(d, error)) << error;
}

// A grid of unit squares, cols x rows from the origin, the areas given row by row (0 when
// the list is short).
NavMeshData Grid(int cols, int rows, std::vector<int> areas = {}) {
    NavMeshData d;
    // Vertices go in row by row with x running fastest, one more per side than there are squares.
    // The index arithmetic in `at` depends on this order.
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= cols; ++x) d.vertices.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    // Turns a grid point into its vertex index. With cols = 5 a row holds 6 vertices, so at(2, 1)
    // is 1 * 6 + 2 = 8, the vertex (2, 0, 1).
    auto at = [cols](int x, int z) { return z * (cols + 1) + x; };
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            // Squares are numbered in the same row-first order as the area list. In Grid(5, 3,
            // ...) the entries 5 to 9 are therefore the middle row, z from 1 to 2.
            const std::size_t i = static_cast<std::size_t>(z * cols + x);
            d.polygons.push_back(
                {{at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)}, i < areas.size() ? areas[i] : 0});
        }
    return d;
}

// Two islands, 0..2 x 0..2 at height 2 and 4..6 x 0..2 at height 0.
NavMeshData Islands() {
    // The two squares share no vertex and lie 2 units apart in both x and height, so a path gets
    // from one to the other only over a link.
    NavMeshData d;
    d.vertices = {{0, 2, 0}, {2, 2, 0}, {2, 2, 2}, {0, 2, 2}, {4, 0, 0}, {6, 0, 0}, {6, 0, 2}, {4, 0, 2}};
    d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
    return d;
}

// The mesh is reached through static calls and outlives a test, so the fixture clears it. Without
// that, the next test would start on this one's mesh and area table, and the checks made before an
// install would read the wrong names and costs.
class NavAreas : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        NavMesh::Clear();
    }
};

// Follows the area table through its life: the built-in entries, a table installed with a mesh,
// costs changed at run time, refused changes, and the reset by a second install.
TEST_F(NavAreas, TheTableNamesAreasAndCostsSteerPaths) {
    // Without a mesh: the three areas every table has.
    EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    EXPECT_EQ(NavMesh::GetAreaFromName("Road"), -1);
    EXPECT_EQ(NavMesh::GetAreaFromName(""), -1);
    EXPECT_EQ(NavMesh::GetAreaCost(2), 2);
    // A 3 x 3 grid whose middle row is a road: a straight walk along it, unless roads cost more
    // than going round.
    NavMeshData d = Grid(5, 3, {0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0});
    // Index 3 matches the 3s in the grid's middle row. At cost 1 the road is as cheap as the
    // ground beside it, so the first path has no reason to leave it.
    d.areas = {{3, "Road", 1}};
    Install(d);
    EXPECT_EQ(NavMesh::GetAreaFromName("Road"), 3);
    // Names are matched with their case, and -1 stands for a name that is not in the table.
    EXPECT_EQ(NavMesh::GetAreaFromName("road"), -1);
    EXPECT_EQ(NavMesh::GetAreaCost(3), 1);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 1.5f}, {4.5f, 0, 1.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.corners().size(), 2u);
    // At cost 50 the 4 units along the road come to 200. Leaving it takes about half a unit of
    // road at either end, 25 each, plus some 4 units of plain ground: about 54, so the detour
    // wins.
    ASSERT_TRUE(NavMesh::SetAreaCost(NavMesh::GetAreaFromName("Road"), 50));
    EXPECT_EQ(NavMesh::GetAreaCost(3), 50);
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 1.5f}, {4.5f, 0, 1.5f}, NavMesh::AllAreas, path));
    EXPECT_GT(path.corners().size(), 2u);  // off the road and back
    // Refused costs and areas keep the cost, each logged.
    for (float bad : {0.5f, 0.0f, -2.0f, std::nanf(""), INFINITY}) EXPECT_FALSE(NavMesh::SetAreaCost(3, bad));
    EXPECT_FALSE(NavMesh::SetAreaCost(15, 2));
    EXPECT_FALSE(NavMesh::SetAreaCost(-1, 2));
    // Still the 50 set above, neither the last refused value nor the 1 the mesh came with.
    EXPECT_EQ(NavMesh::GetAreaCost(3), 50);
    // Five refused costs and two refused areas give one message each. The first belongs to the
    // cost 0.5, which is why errors[0] must mention the lower limit.
    EXPECT_EQ(errors.size(), 7u);
    EXPECT_NE(errors[0].find("at least 1"), std::string::npos) << errors[0];
    // A new mesh brings its own table back.
    Install(d);
    // Costs set at run time belong to the installed mesh: installing the same data again drops the
    // 50.
    EXPECT_EQ(NavMesh::GetAreaCost(3), 1);
}

TEST_F(NavAreas, NotWalkablePolygonsAreLeftOut) {
    // Three squares in a row, the middle one of area 1, which leaves a gap from x = 1 to x = 2.
    Install(Grid(3, 1, {0, 1, 0}));
    NavMeshHit hit;
    // The point is the middle of the gap, 0.5 from the squares on either side, so a reach of 0.2
    // finds nothing. Had the polygon been kept, it would be found at distance 0.
    EXPECT_FALSE(NavMesh::SamplePosition({1.5f, 0, 0.5f}, hit, 0.2f, NavMesh::AllAreas));
    NavMeshPath path;
    // The call returns true for a partial path as well; the status alone tells whether the goal
    // was reached.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    // The point of the first square nearest to the goal at x = 2.5 is on its edge x = 1, at the
    // same z.
    EXPECT_TRUE(Near(path.corners().back(), {1, 0, 0.5f}));
}

TEST_F(NavAreas, BadDataIsRefusedWithTheFaultNamed) {
    // The mesh that must survive each refusal covers only 0..1 in x, while the refused ones below
    // reach to 2. A query at x = 1.5 can therefore tell which of them is installed.
    Install(Grid(1, 1));
    // Each case starts from a fresh valid grid and changes one thing, so the refusal can be put
    // down to that change.
    auto with = [](auto change) {
        NavMeshData d = Grid(2, 1);
        change(d);
        return d;
    };
    // Being constexpr, it can be read inside the lambdas below although they capture nothing.
    constexpr float inf = INFINITY;
    struct Case {
        const char* name;
        NavMeshData data;
        // A part of the expected message, searched for within it, so the rest of the wording may
        // change freely.
        const char* error;
    } cases[] = {
        {"area index 15", with([](NavMeshData& d) {
             d.areas = {{15, "Sky", 1}};
         }),
         "not 0 to 14"},
        {"nameless area", with([](NavMeshData& d) {
             d.areas = {{4, "", 1}};
         }),
         "needs a name"},
        {"cheap area", with([](NavMeshData& d) {
             d.areas = {{4, "Ice", 0.5f}};
         }),
         "at least 1"},
        {"endless cost", with([](NavMeshData& d) {
             d.areas = {{4, "Ice", inf}};
         }),
         "at least 1"},
        {"an area twice", with([](NavMeshData& d) {
             d.areas = {{4, "A", 1}, {4, "B", 1}};
         }),
         "twice"},
        {"a name twice", with([](NavMeshData& d) {
             d.areas = {{4, "A", 1}, {5, "A", 1}};
         }),
         "twice"},
        {"link type 3", with([](NavMeshData& d) {
             d.links = {{{0, 0, 0}, {1, 0, 1}, true, 3, 0}};
         }),
         "type 3"},
        {"link area 15", with([](NavMeshData& d) {
             d.links = {{{0, 0, 0}, {1, 0, 1}, true, 0, 15}};
         }),
         "area 15"},
        {"link end not finite", with([](NavMeshData& d) {
             d.links = {{{0, 0, 0}, {1, inf, 1}, true, 0, 0}};
         }),
         "not finite"},
        {"nothing walkable", with([](NavMeshData& d) {
             // Each polygon is fine by itself, but area 1 is left out of the mesh, so nothing
             // would remain to build from.
             for (auto& p : d.polygons) p.area = 1;
         }),
         "Not Walkable"},
        {"seven vertices", with([](NavMeshData& d) { d.polygons[0].indices = {0, 1, 2, 3, 4, 5, 0}; }), "3 to 6"},
        {"index out of range", with([](NavMeshData& d) { d.polygons[1].indices[0] = 99; }), "vertex 99"},
        {"vertex not finite", with([](NavMeshData& d) { d.vertices[0].x = -inf; }), "not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(NavMesh::Install(c.data, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition({0.5f, 0, 0.5f}, hit, 0.1f, NavMesh::AllAreas));  // the old one
        // The old square ends at x = 1, 0.5 away and beyond the reach of 0.1. A hit here would
        // mean that the refused grid had replaced it.
        EXPECT_FALSE(NavMesh::SamplePosition({1.5f, 0, 0.5f}, hit, 0.1f, NavMesh::AllAreas));
    }
    // In a bundle: a coordinate too large for a float is refused when the bundle is written.
    ovtest::TempDir dir;
    engine::BundleWriter w("nav.bundle");
    nlohmann::json entry = Grid(1, 1).ToJson();
    entry["type"] = "navmesh";
    entry["name"] = "big";
    // 1e39 fits a JSON number, which is a double, but exceeds the largest float, about 3.4e38. It
    // is put into the JSON because the float vertices of NavMeshData could not hold it.
    entry["vertices"][0][0] = 1e39;
    w.AddObject(entry);
    std::string error;
    EXPECT_FALSE(w.Write(dir.Join("nav.bundle"), error));
    EXPECT_NE(error.find("not finite"), std::string::npos) << error;
}

// Takes a mesh through writing, loading and reading back, then checks that malformed fields stop a
// bundle from being written.
TEST_F(NavAreas, AreasAndLinksTravelInBundles) {
    NavMeshData d = Islands();
    d.areas = {{3, "Road", 1.5f}};
    // Type 1 and area 2 differ on purpose to the checks below: if the two fields were exchanged on
    // the way, both would fail.
    d.links = {{{1.5f, 2, 1}, {4.5f, 0, 1}, false, 1, 2}};
    ovtest::TempDir dir;
    engine::BundleWriter w("nav.bundle");
    w.AddNavMesh("islands", d);
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("nav.bundle"), error)) << error;
    auto bundle = engine::AssetBundle::LoadFromFile(dir.Join("nav.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto mesh = std::dynamic_pointer_cast<engine::NavMeshAsset>(bundle->LoadAsset("islands"));
    ASSERT_NE(mesh, nullptr);
    // Asserted rather than expected, since the lines below index into the list; the same goes for
    // the links.
    ASSERT_EQ(mesh->data.areas.size(), 1u);
    EXPECT_EQ(mesh->data.areas[0].name, "Road");
    // Compared exactly, which works because 1.5 has an exact binary form and loses nothing on its
    // way through the JSON text.
    EXPECT_EQ(mesh->data.areas[0].cost, 1.5f);
    ASSERT_EQ(mesh->data.links.size(), 1u);
    EXPECT_FALSE(mesh->data.links[0].bidirectional);
    EXPECT_EQ(mesh->data.links[0].type, 1);
    EXPECT_EQ(mesh->data.links[0].area, 2);
    EXPECT_TRUE(Near(mesh->data.links[0].end, {4.5f, 0, 1}));
    // Malformed tables and links name the field.
    struct Case {
        const char* name;
        // Merged over a valid entry. In these brace lists, pairs of a string and a value form an
        // object and other lists an array, hence the extra braces around a single area or link.
        nlohmann::json change;
        const char* error;
    } cases[] = {
        {"areas not a list", {{"areas", 3}}, "areas must be a list"},
        {"area without index", {{"areas", {{{"name", "Road"}}}}}, "index from 0 to 14"},
        {"area cost text", {{"areas", {{{"index", 3}, {"name", "Road"}, {"cost", "x"}}}}}, "cost must be a number"},
        {"link without end", {{"links", {{{"start", {0, 0, 0}}}}}}, "a start and an end"},
        {"link type 5", {{"links", {{{"start", {0, 0, 0}}, {"end", {1, 0, 0}}, {"type", 5}}}}}, "type must be 0"},
        {"link bidirectional 1",
         {{"links", {{{"start", {0, 0, 0}}, {"end", {1, 0, 0}}, {"bidirectional", 1}}}}},
         "true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json entry = Islands().ToJson();
        entry["type"] = "navmesh";
        entry["name"] = "n";
        // Replaces whole top-level fields and leaves the vertices and polygons valid, so the
        // changed field is the one fault to report.
        entry.update(c.change);
        engine::BundleWriter bad("bad.bundle");
        bad.AddObject(entry);
        std::string e;
        EXPECT_FALSE(bad.Write(dir.Join("bad.bundle"), e));
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
}

TEST_F(NavAreas, PathsCrossLinksWithCornersAtTheirEnds) {
    NavMeshData d = Islands();
    d.links = {{{1.5f, 2, 1}, {4.5f, 0, 1}, false, 1, 0}};
    Install(d);
    NavMeshPath path;
    // Neither end is in line with the link, so the path has to bend at both of its ends: start,
    // link start, link end, goal.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 2, 0.5f}, {5.5f, 0, 1.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners().size(), 4u);
    EXPECT_TRUE(Near(path.corners()[0], {0.5f, 2, 0.5f}));
    EXPECT_TRUE(Near(path.corners()[1], {1.5f, 2, 1}));
    EXPECT_TRUE(Near(path.corners()[2], {4.5f, 0, 1}));
    EXPECT_TRUE(Near(path.corners()[3], {5.5f, 0, 1.5f}));
    // One way only: back up is partial, to the nearest point of the lower island.
    ASSERT_TRUE(NavMesh::CalculatePath({5.5f, 0, 1.5f}, {0.5f, 2, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    // The goal is on the upper island at x = 0.5, z = 0.5. The closest the lower island comes is
    // its edge x = 4, at the same z.
    EXPECT_TRUE(Near(path.corners().back(), {4, 0, 0.5f}));
    // A mask without the link's area leaves it out.
    NavMeshData roads = d;
    // Only the link changes area; both islands keep area 0 and stay within either mask below.
    roads.links[0].area = 3;
    Install(roads);
    // Mask 1 is the bit of area 0 alone. The second call adds 8, which is 1 << 3, the bit of the
    // link's area 3.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 2, 0.5f}, {5.5f, 0, 1.5f}, 1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 2, 0.5f}, {5.5f, 0, 1.5f}, 1 | 8, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

class NavLinks : public NavAreas {
protected:
    // Unlimited acceleration and turning let the agent move at full speed from the first moment,
    // so the distance covered in a Step is simply speed times time. Automatic traversal is off, so
    // that it halts at a link until told otherwise.
    NavMeshAgent* Agent(const Vector3& at, float speed = 2) {
        GameObject* go = GameObject::Create("walker");
        go->GetTransform()->SetPosition(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->speed = speed;
        a->acceleration = FLT_MAX;
        a->angularSpeed = FLT_MAX;
        a->autoTraverseOffMeshLink = false;
        return a;
    }
    // Builds a link component whose ends are two child objects, which a test can move later
    // through the link's transforms. The mesh takes it up at the next frame, so Step must run
    // before a path can use it.
    OffMeshLink* Link(const Vector3& from, const Vector3& to) {
        GameObject* ladder = GameObject::Create("ladder");
        GameObject* foot = GameObject::Create("foot", ladder);
        GameObject* top = GameObject::Create("top", ladder);
        foot->GetTransform()->SetPosition(from);
        top->GetTransform()->SetPosition(to);
        auto* l = ladder->AddComponent<OffMeshLink>();
        l->SetStartTransform(foot->GetTransform());
        l->SetEndTransform(top->GetTransform());
        return l;
    }
};

TEST_F(NavLinks, AgentsStopOnALinkUntilItIsCompleted) {
    NavMeshData d = Islands();
    d.links = {{{1.5f, 2, 1}, {4.5f, 0, 1}, false, 1, 0}};
    Install(d);
    NavMeshAgent* a = Agent({0.5f, 2, 1});
    ASSERT_TRUE(a->SetDestination({5.5f, 0, 1}));
    EXPECT_FALSE(a->isOnOffMeshLink());
    EXPECT_FALSE(a->currentOffMeshLinkData().valid);
    Step(1);  // 2 units: one to the link's start, where it stops
    EXPECT_TRUE(a->isOnOffMeshLink());
    EXPECT_TRUE(Near(a->nextPosition(), {1.5f, 2, 1}));
    const OffMeshLinkData& link = a->currentOffMeshLinkData();
    EXPECT_TRUE(link.valid);
    // The type number 1 in the mesh data comes back as this enumerator.
    EXPECT_EQ(link.linkType, OffMeshLinkType::LinkTypeDropDown);
    EXPECT_TRUE(Near(link.startPos, {1.5f, 2, 1}));
    EXPECT_TRUE(Near(link.endPos, {4.5f, 0, 1}));
    // A link from the mesh data has no component behind it; compare the component test below,
    // where this pointer is the link itself.
    EXPECT_EQ(link.offMeshLink, nullptr);
    Step(1);
    EXPECT_TRUE(Near(a->nextPosition(), {1.5f, 2, 1}));  // waits
    a->CompleteOffMeshLink();
    EXPECT_FALSE(a->isOnOffMeshLink());
    // Completing the link puts the object at its far end at once, without a Step in between.
    EXPECT_TRUE(Near(a->GetTransform()->position(), {4.5f, 0, 1}));
    // From x = 4.5 to the goal at 5.5. The next Step could cover 2 units, but the agent ends on
    // the goal and does not run past it.
    EXPECT_NEAR(a->remainingDistance(), 1, 1e-3f);
    Step(1);
    EXPECT_TRUE(Near(a->nextPosition(), {5.5f, 0, 1}));
    // ResetPath, Warp and disabling each leave a link the agent stopped on.
    using Leave = void (*)(NavMeshAgent*);
    // The lambdas capture nothing, so they convert to plain function pointers. Each gets an agent
    // of its own that is already standing on the link.
    const Leave leaves[] = {
        [](NavMeshAgent* g) { g->ResetPath(); },
        [](NavMeshAgent* g) {
            EXPECT_TRUE(g->Warp({0.5f, 2, 0.5f}));
        },
        [](NavMeshAgent* g) { g->SetEnabled(false); },
    };
    for (Leave leave : leaves) {
        NavMeshAgent* b = Agent({0.5f, 2, 1});
        ASSERT_TRUE(b->SetDestination({5.5f, 0, 1}));
        Step(1);
        ASSERT_TRUE(b->isOnOffMeshLink());
        leave(b);
        EXPECT_FALSE(b->isOnOffMeshLink());
        EXPECT_FALSE(b->currentOffMeshLinkData().valid);
    }
    // With auto-traversal the link is crossed at speed like any other leg.
    NavMeshAgent* c = Agent({0.5f, 2, 1}, 100);
    // The way is 1 unit to the link, about 3.6 across it (3 along, 2 down) and 1 beyond, 5.6 in
    // all, so one second at speed 100 is ample.
    c->autoTraverseOffMeshLink = true;
    ASSERT_TRUE(c->SetDestination({5.5f, 0, 1}));
    Step(1);
    EXPECT_TRUE(Near(c->nextPosition(), {5.5f, 0, 1}));
}

TEST_F(NavLinks, ComponentLinksJoinTheMeshAndActivatedSwitchesThem) {
    Install(Islands());
    OffMeshLink* l = Link({1.8f, 2, 1}, {4.2f, 0, 1});
    NavMeshPath path;
    // Searches again on each call and leaves the result in `path`, so the corner checks after it
    // look at the latest search.
    auto status = [&] {
        EXPECT_TRUE(NavMesh::CalculatePath({0.5f, 2, 1}, {5.5f, 0, 1}, NavMesh::AllAreas, path));
        return path.status;
    };
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);  // links join at the next frame
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners().size(), 4u);
    EXPECT_TRUE(Near(path.corners()[1], {1.8f, 2, 1}));
    EXPECT_TRUE(Near(path.corners()[2], {4.2f, 0, 1}));
    // An agent on it reports the component.
    NavMeshAgent* a = Agent({0.5f, 2, 1}, 10);
    ASSERT_TRUE(a->SetDestination({5.5f, 0, 1}));
    // At speed 10 the agent could go far beyond the link, yet it stops at the link's start, 1.3
    // units away.
    Step(1);
    ASSERT_TRUE(a->isOnOffMeshLink());
    EXPECT_EQ(a->currentOffMeshLinkData().offMeshLink, l);
    EXPECT_EQ(a->currentOffMeshLinkData().linkType, OffMeshLinkType::LinkTypeManual);
    // Takes the agent off the link before the link is switched off.
    a->ResetPath();
    // A plain field, so writing it changes nothing in the mesh until the next frame looks at it;
    // the same holds when it is set back.
    l->activated = false;
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    l->activated = true;
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    // Both ways by default; disabled or moved ends change the mesh at the next frame.
    ASSERT_TRUE(NavMesh::CalculatePath({5.5f, 0, 1}, {0.5f, 2, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    l->SetEnabled(false);
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    l->SetEnabled(true);
    // Enabled and moved within one frame: a single Step takes up both, and the path's third corner
    // shows the new end.
    l->endTransform()->SetPosition({5, 0, 1.5f});
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    EXPECT_TRUE(Near(path.corners()[2], {5, 0, 1.5f}));
    // A link whose end is far from any polygon joins nothing.
    l->endTransform()->SetPosition({5, 0, 9});
    // The end at z = 9 is 7 units beyond the island's edge at z = 2. The component stays enabled
    // and activated, yet there is no way across.
    Step(0.02f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
}

// Runs the same scene with and without automatic repathing, then tries a capsule that carves at
// once.
TEST_F(NavLinks, ACarvingObstacleReroutesAnAgentOnceStationary) {
    Install(Grid(5, 3));
    for (bool repath : {true, false}) {
        SCOPED_TRACE(repath ? "auto-repath" : "no repath");
        // At speed 0.5 the agent covers under 0.2 units before the rock carves, so it is still in
        // the first square with the obstacle ahead of it.
        NavMeshAgent* a = Agent({0.5f, 0, 1.5f}, 0.5f);
        a->autoRepath = repath;
        ASSERT_TRUE(a->SetDestination({4.5f, 0, 1.5f}));
        ASSERT_EQ(a->path().corners().size(), 2u);  // straight along the middle row
        GameObject* rock = GameObject::Create("rock");
        rock->GetTransform()->SetPosition({2.5f, 0, 1.5f});
        auto* o = rock->AddComponent<NavMeshObstacle>();
        // The rock is smaller than the unit square it stands in, but carving takes whole polygons:
        // the corner check below treats all of 2..3 x 1..2 as gone.
        o->size = {0.6f, 1, 0.6f};
        o->carving = true;
        o->carvingTimeToStationary = 0.2f;
        Step(0.1f);  // placed: stationary from here
        Step(0.1f);
        EXPECT_FALSE(a->isPathStale());  // not yet 0.2 s
        EXPECT_EQ(a->path().corners().size(), 2u);
        // Counted from the end of the first Step, the rock had been still for 0.1 s at the last
        // check and has now been for 0.25 s, past the 0.2 s it needs.
        Step(0.15f);
        NavMeshHit hit;
        // The middle of the carved square is 0.5 from the nearest polygon left, out of the 0.1
        // reach.
        EXPECT_FALSE(NavMesh::SamplePosition({2.5f, 0, 1.5f}, hit, 0.1f, NavMesh::AllAreas));
        if (repath) {
            EXPECT_FALSE(a->isPathStale());
            EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
            EXPECT_GT(a->path().corners().size(), 2u);
            for (const Vector3& c : a->path().corners())
                EXPECT_FALSE(c.x > 2 && c.x < 3 && c.z > 1 && c.z < 2) << c.x << " " << c.z;
            // 20 seconds at speed 0.5 allow 10 units, more than twice the length of the way round,
            // a little over 4.
            for (int i = 0; i < 40; ++i) Step(0.5f);
            EXPECT_TRUE(Near(a->nextPosition(), {4.5f, 0, 1.5f}));
        } else {
            // Without automatic repathing the agent keeps its old straight path, and the stale
            // flag is the sign that the mesh has changed under it.
            EXPECT_TRUE(a->isPathStale());
            EXPECT_EQ(a->path().corners().size(), 2u);
        }
        // Moving it gives the polygons back until it is still again.
        rock->GetTransform()->SetPosition({2.5f, 0, 0.5f});
        // Enough for the move to be noticed, but shorter than the 0.2 s of standing still, so the
        // square the rock has left is open again.
        Step(0.05f);
        EXPECT_TRUE(NavMesh::SamplePosition({2.5f, 0, 1.5f}, hit, 0.1f, NavMesh::AllAreas));
        rock->GetTransform()->SetPosition({2.5f, 0, 1.5f});
        GameObject::Destroy(rock);
        GameObject::Destroy(a->GetGameObject());
        // Lets the removal reach the mesh. The next round needs the whole grid again, and its
        // agent must start with a straight path.
        Step(0.05f);
        EXPECT_TRUE(NavMesh::SamplePosition({2.5f, 0, 1.5f}, hit, 0.1f, NavMesh::AllAreas));
    }
    // A capsule covers the cells its circle reaches.
    GameObject* post = GameObject::Create("post");
    // A grid point where four squares meet, so a circle of radius 0.3 reaches into each of them.
    post->GetTransform()->SetPosition({1, 0, 1});
    auto* o = post->AddComponent<NavMeshObstacle>();
    o->shape = NavMeshObstacle::Shape::Capsule;
    o->radius = 0.3f;
    o->carving = true;
    // Without the wait for standing still, one short Step is enough to carve.
    o->carveOnlyStationary = false;
    Step(0.02f);
    NavMeshHit hit;
    for (Vector3 p : {Vector3{0.5f, 0, 0.5f}, Vector3{1.5f, 0, 0.5f}, Vector3{0.5f, 0, 1.5f}, Vector3{1.5f, 0, 1.5f}})
        EXPECT_FALSE(NavMesh::SamplePosition(p, hit, 0.1f, NavMesh::AllAreas));
    // The circle ends at x = 1.3 and this square starts at x = 2, so it stays.
    EXPECT_TRUE(NavMesh::SamplePosition({2.5f, 0, 0.5f}, hit, 0.1f, NavMesh::AllAreas));
}

}  // namespace
