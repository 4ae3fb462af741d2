// The navigation mesh's nearest-point query on Detour: points over a polygon, beside it and out
// of reach, area masks, either winding, sloped and six-sided polygons, bad mesh data refused,
// meshes carried in bundles, and paths: complete, around a corner, partial toward another
// island, and refused ends.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshInternal.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempDir.h"

namespace {

using engine::NavMesh;
using engine::NavMeshData;
using engine::NavMeshHit;
using engine::Vector3;

NavMeshData Square(float x0, float x1, float z0, float z1, float y, int area = 0, bool clockwise = false) {
    NavMeshData d;
    d.vertices = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    d.polygons = {{clockwise ? std::vector<int>{0, 3, 2, 1} : std::vector<int>{0, 1, 2, 3}, area}};
    return d;
}

void Install(const NavMeshData& d) {
    std::string error;
    ASSERT_TRUE(NavMesh::Install(d, error)) << error;
}

class NavMeshTest : public ::testing::Test {
protected:
    void TearDown() override { NavMesh::Clear(); }
};

TEST_F(NavMeshTest, NearestPointWithinTheDistance) {
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        Install(Square(0, 10, 0, 10, 2.0f, 0, clockwise));
        NavMeshHit hit;
        struct Case {
            Vector3 p;
            float maxDistance;
            bool found;
            Vector3 at;
        } cases[] = {
            {{3, 3, 3}, 2.0f, true, {3, 2, 3}},     // above: straight down
            {{3, 1.5f, 7}, 2.0f, true, {3, 2, 7}},  // below: straight up
            {{11, 2, 5}, 2.0f, true, {10, 2, 5}},   // beside: the nearest edge point
            {{12.5f, 2, 5}, 2.0f, false, {}},       // beside, out of reach
            {{3, 4.5f, 3}, 2.0f, false, {}},        // above, out of reach
            {{3, 4.5f, 3}, 3.0f, true, {3, 2, 3}},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(NavMesh::SamplePosition(c.p, hit, c.maxDistance, NavMesh::AllAreas), c.found);
            EXPECT_EQ(hit.hit, c.found);
            if (c.found) {
                EXPECT_NEAR(hit.position.x, c.at.x, 1e-3f);
                EXPECT_NEAR(hit.position.y, c.at.y, 1e-3f);
                EXPECT_NEAR(hit.position.z, c.at.z, 1e-3f);
                EXPECT_NEAR(hit.distance,
                            std::sqrt((c.p.x - c.at.x) * (c.p.x - c.at.x) + (c.p.y - c.at.y) * (c.p.y - c.at.y)),
                            1e-3f);
                EXPECT_EQ(hit.mask, 1);
            } else {
                EXPECT_TRUE(std::isinf(hit.position.x));
            }
        }
    }
}

// The nearest polygon is the one Detour's search over the whole box picks, also where several
// polygons tie (at a corner or an edge they share, between two floors within climb height) and
// where the polygon under the point is beyond climb height and another beside it is nearer.
TEST_F(NavMeshTest, TheNearestPolygonIsDetoursOwnChoiceWhereverPolygonsTie) {
    NavMeshData d;
    // Four squares of four areas meeting at (1, 0, 1), and a floor over them at 0.6.
    for (float y : {0.0f, 0.6f})
        for (float z : {0.0f, 1.0f})
            for (float x : {0.0f, 1.0f}) {
                const int base = static_cast<int>(d.vertices.size());
                d.vertices.insert(d.vertices.end(), {{x, y, z}, {x + 1, y, z}, {x + 1, y, z + 1}, {x, y, z + 1}});
                const int area = y > 0 ? 6 : static_cast<int>(x + 2 * z) + 2;
                d.polygons.push_back({{base, base + 1, base + 2, base + 3}, area});
            }
    // A shelf beside them, higher than climb above the floor.
    const int shelf = static_cast<int>(d.vertices.size());
    d.vertices.insert(d.vertices.end(), {{2.1f, 2, 0}, {3, 2, 0}, {3, 2, 1}, {2.1f, 2, 1}});
    d.polygons.push_back({{shelf, shelf + 1, shelf + 2, shelf + 3}, 7});
    Install(d);
    const struct Case {
        const char* name;
        Vector3 p;
    } cases[] = {
        {"inside a square", {0.5f, 0, 0.5f}},        {"the corner all share", {1, 0, 1}},
        {"an edge two share", {1, 0, 0.5f}},         {"an outer corner", {2, 0, 2}},
        {"between the floors", {0.5f, 0.3f, 0.5f}},  {"on the upper floor", {1.5f, 0.6f, 1.5f}},
        {"above beyond climb", {0.5f, 1.9f, 0.5f}},  {"beside the mesh", {2.5f, 0, 0.5f}},
        {"beside a corner", {-0.5f, 0.2f, -0.5f}},   {"a hair inside an edge", {0.9999999f, 0, 0.5f}},
        {"over the floor beyond climb, the shelf beside nearer", {1.9f, 2, 0.5f}},
        {"under the shelf", {2.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float center[3] = {c.p.x, c.p.y, c.p.z};
        const float extents[3] = {2, 2, 2};
        dtPolyRef ref = 0;
        float nearest[3];
        ASSERT_TRUE(dtStatusSucceed(engine::navdetail::Query()->findNearestPoly(
            center, extents, engine::navdetail::Filter(NavMesh::AllAreas), &ref, nearest)));
        ASSERT_NE(ref, 0u);
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(c.p, hit, 2, NavMesh::AllAreas));
        EXPECT_EQ(hit.mask, 1 << engine::navdetail::AreaOf(ref));
        EXPECT_EQ(hit.position.x, nearest[0]);
        EXPECT_EQ(hit.position.y, nearest[1]);
        EXPECT_EQ(hit.position.z, nearest[2]);
    }
}

TEST_F(NavMeshTest, AreaMasksPickThePolygons) {
    NavMeshData d = Square(0, 4, 0, 4, 0, 3);
    d.vertices.insert(d.vertices.end(), {{0, 5, 0}, {4, 5, 0}, {4, 5, 4}, {0, 5, 4}});
    d.polygons.push_back({{4, 5, 6, 7}, 14});
    Install(d);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 1, 2}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0, 1e-3f);
    EXPECT_EQ(hit.mask, 1 << 3);
    ASSERT_TRUE(NavMesh::SamplePosition({2, 1, 2}, hit, 5, 1 << 14));  // only the upper one
    EXPECT_NEAR(hit.position.y, 5, 1e-3f);
    EXPECT_FALSE(NavMesh::SamplePosition({2, 1, 2}, hit, 5, 1 << 2));
    EXPECT_FALSE(NavMesh::SamplePosition({2, 1, 2}, hit, 5, 1 << 15));  // bit 15 names no area
    ASSERT_TRUE(NavMesh::SamplePosition({2, 1, 2}, hit, 5, 0x7fffffff));
    EXPECT_NEAR(hit.position.y, 0, 1e-3f);
}

TEST_F(NavMeshTest, SlopedAndSixSidedPolygons) {
    NavMeshData d;
    // A ramp rising from y 0 at x 0 to y 2 at x 4, and a hexagon beside it.
    d.vertices = {{0, 0, 0},  {4, 2, 0},  {4, 2, 4},  {0, 0, 4},  {10, 1, 0},
                  {12, 1, 0}, {13, 1, 2}, {12, 1, 4}, {10, 1, 4}, {9, 1, 2}};
    // (area 1, "Not Walkable", would be left out of the mesh)
    d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7, 8, 9}, 4}};
    Install(d);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1.5f, 2}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.5f, 1e-2f);
    EXPECT_NEAR(hit.position.x, 1, 1e-2f);
    ASSERT_TRUE(NavMesh::SamplePosition({12.8f, 1.2f, 2}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 12.8f, 1e-3f);
    EXPECT_EQ(hit.mask, 1 << 4);
}

TEST_F(NavMeshTest, BadMeshDataIsRefusedAndTheOldMeshKept) {
    Install(Square(0, 1, 0, 1, 0));
    auto with = [](auto change) {
        NavMeshData d = Square(0, 1, 0, 1, 0);
        change(d);
        return d;
    };
    struct Case {
        const char* name;
        NavMeshData data;
        const char* error;
    } cases[] = {
        {"no polygons", with([](NavMeshData& d) { d.polygons.clear(); }), "needs vertices and polygons"},
        {"two vertices", with([](NavMeshData& d) {
             d.polygons[0].indices = {0, 1};
         }),
         "3 to 6 vertices"},
        {"seven vertices", with([](NavMeshData& d) { d.polygons[0].indices = {0, 1, 2, 3, 0, 1, 2}; }),
         "3 to 6 vertices"},
        {"area 15", with([](NavMeshData& d) { d.polygons[0].area = 15; }), "area 15"},
        {"negative area", with([](NavMeshData& d) { d.polygons[0].area = -1; }), "area -1"},
        {"vertex out of range", with([](NavMeshData& d) { d.polygons[0].indices[2] = 4; }), "vertex 4"},
        {"repeated vertex", with([](NavMeshData& d) { d.polygons[0].indices[2] = 0; }), "twice"},
        {"vertex not finite", with([](NavMeshData& d) { d.vertices[1].y = std::nanf(""); }), "not finite"},
        // Far out Detour's squared distances overflow float and its nearest-point search read a
        // null edge on the next query.
        {"vertices near 1e20", with([](NavMeshData& d) {
             d.vertices.insert(d.vertices.end(), {{1e20f, 0, 0}, {1e20f, 0, 1e20f}, {0, 0, 1e20f}});
             d.polygons.push_back({{4, 5, 6}, 0});
         }),
         "the vertex 4 lies outside -1e6 to 1e6"},
        {"a vertex just beyond the bound", with([](NavMeshData& d) { d.vertices[2].y = -1.1e6f; }),
         "the vertex 2 lies outside"},
        // A ray through a concave polygon stepped between neighbours for ever inside Detour.
        {"a concave polygon", with([](NavMeshData& d) {
             d.vertices.push_back({0.5f, 0, 0.25f});
             d.polygons[0].indices = {0, 1, 4, 2, 3};
         }),
         "polygon 0 is not convex"},
        {"a link end beyond the bound", with([](NavMeshData& d) {
             d.links.push_back({{0.5f, 0, 0.5f}, {0, 0, 2e6f}});
         }),
         "link 0 has an end outside -1e6 to 1e6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(NavMesh::Install(c.data, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition({0.5f, 0.5f, 0.5f}, hit, 1, NavMesh::AllAreas));
    }
    NavMesh::Clear();
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::HasMesh());
    EXPECT_FALSE(NavMesh::SamplePosition({0.5f, 0, 0.5f}, hit, 1, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, MeshesAtTheBoundOrAHairWideAnswerQueries) {
    // Corners at the bound install, and the mesh is found from a corner and from beyond it.
    NavMeshData wide = Square(-1e6f, 1e6f, -1e6f, 1e6f, 0);
    Install(wide);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({1e6f - 1, 0, 1e6f - 1}, hit, 1, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({2e6f, 0, 0}, hit, 2e6f, NavMesh::AllAreas));
    // A query from ever so far finds nothing, however far it may look.
    EXPECT_FALSE(NavMesh::SamplePosition({1e20f, 0, 0}, hit, 1e30f, NavMesh::AllAreas));
    // A mesh a hundred-thousandth wide: Detour's tiles were as wide as the mesh and a query
    // walked every tile its box touched, billions of them for a box of a few units.
    NavMeshData hair;
    hair.vertices = {{0, 0, 0}, {1e-5f, 0, 0}, {0, 0, 1e-5f}};
    hair.polygons = {{{0, 1, 2}, 0}};
    Install(hair);
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 2, NavMesh::AllAreas));
    engine::NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
}

TEST_F(NavMeshTest, MeshesTravelInBundles) {
    ovtest::TempDir dir;
    engine::BundleWriter w("nav.bundle");
    w.AddNavMesh("floor_1", Square(0, 2, 0, 2, 1.5f, 4));
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("nav.bundle"), error)) << error;
    auto bundle = engine::AssetBundle::LoadFromFile(dir.Join("nav.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto mesh = std::dynamic_pointer_cast<engine::NavMeshAsset>(bundle->LoadAsset("floor_1"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->data.vertices.size(), 4u);
    EXPECT_EQ(mesh->data.polygons[0].area, 4);
    Install(mesh->data);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1, 1}, hit, 1, 1 << 4));
    EXPECT_NEAR(hit.position.y, 1.5f, 1e-3f);
    // Malformed entries are refused when the bundle is read, naming the fault.
    struct Case {
        const char* name;
        nlohmann::json entry;
        const char* error;
    } cases[] = {
        {"no vertices", {{"type", "navmesh"}, {"name", "n"}, {"polygons", nlohmann::json::array()}}, "vertices"},
        {"a short vertex",
         {{"type", "navmesh"}, {"name", "n"}, {"vertices", {{1, 2}}}, {"polygons", nlohmann::json::array()}},
         "[x, y, z]"},
        {"no indices",
         {{"type", "navmesh"},
          {"name", "n"},
          {"vertices", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
          {"polygons", {{{"area", 1}}}}},
         "indices"},
        {"area 20",
         {{"type", "navmesh"},
          {"name", "n"},
          {"vertices", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
          {"polygons", {{{"indices", {0, 1, 2}}, {"area", 20}}}}},
         "0 to 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::BundleWriter bad("bad.bundle");
        bad.AddObject(c.entry);
        std::string e;
        EXPECT_FALSE(bad.Write(dir.Join("bad.bundle"), e));
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
}

TEST_F(NavMeshTest, AScenesNavmeshIsInstalledWhenItLoads) {
    ovtest::TempDir dir;
    nlohmann::json manifest = {{"format", "ovbundle"}, {"version", 1}};
    nlohmann::json mesh = Square(0, 3, 0, 3, 0.75f).ToJson();
    mesh["type"] = "navmesh";
    mesh["name"] = "city_nav";
    manifest["objects"] = {mesh};
    manifest["scenes"] = {{{"name", "city"}, {"roots", {{{"name", "ground"}}}}, {"navmesh", "city_nav"}}};
    std::string error;
    ASSERT_TRUE(engine::BundleWriter::WriteBundle(manifest.dump(), {}, dir.Join("city.bundle"), error)) << error;
    ASSERT_NE(engine::AssetBundle::LoadFromFile(dir.Join("city.bundle")), nullptr);
    EXPECT_FALSE(NavMesh::HasMesh());
    engine::SceneManager::LoadScene("city", engine::LoadSceneMode::Single);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1, 1}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.75f, 1e-3f);
    // A scene naming no navmesh object of its bundle is refused.
    manifest["scenes"][0]["navmesh"] = "elsewhere";
    EXPECT_FALSE(engine::BundleWriter::WriteBundle(manifest.dump(), {}, dir.Join("bad.bundle"), error));
    EXPECT_NE(error.find("navmesh must name a navmesh object"), std::string::npos) << error;
}

}  // namespace

namespace {

// An L of two squares (0..4 x 0..4 and 4..8 x 0..2 joined along x = 4, z in 0..2) with the
// corner square 4..8 x 2..4 missing, and a separate island 10..12 x 0..4; areas as given.
NavMeshData LAndIsland(int islandArea = 0) {
    NavMeshData d;
    d.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {4, 0, 4}, {0, 0, 4}, {8, 0, 0}, {8, 0, 2},
                  {10, 0, 0}, {12, 0, 0}, {12, 0, 4}, {10, 0, 4}, {0, 0, 6}, {4, 0, 6}};
    d.polygons = {{{0, 1, 2, 3, 4}, 0}, {{1, 5, 6, 2}, 0}, {{7, 8, 9, 10}, islandArea}, {{4, 3, 12, 11}, 3}};
    return d;
}

}  // namespace

TEST_F(NavMeshTest, PathsRunBetweenSampledEndsAndStopNearestWhenTheGoalIsOutOfReach) {
    Install(LAndIsland());
    engine::NavMeshPath path;
    // Straight within one polygon: two corners, the ends themselves.
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {3, 0, 3}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners().size(), 2u);
    EXPECT_NEAR(path.corners()[0].x, 1, 1e-3);
    EXPECT_NEAR(path.corners()[1].z, 3, 1e-3);
    // Around the missing square: the inner corner (4, 0, 2) in between.
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 3.5f}, {7.5f, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners().size(), 3u);
    EXPECT_NEAR(path.corners()[1].x, 4, 1e-3);
    EXPECT_NEAR(path.corners()[1].z, 2, 1e-3);
    EXPECT_NEAR(path.corners()[2].x, 7.5f, 1e-3);
    // The island cannot be reached: a partial path ending at the nearest reachable point.
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {11, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners().size(), 2u);
    EXPECT_NEAR(path.corners().back().x, 8, 1e-3);
    EXPECT_NEAR(path.corners().back().z, 1, 1e-3);
    // The mask leaves out the strip of area 3: the goal on it is sampled onto the nearest
    // polygon the mask accepts; with the strip's bit the path ends at the goal itself.
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {2, 0, 5.5f}, 1, path));
    EXPECT_NEAR(path.corners().back().z, 4, 1e-3);
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {2, 0, 5.5f}, 1 | 8, path));
    EXPECT_NEAR(path.corners().back().z, 5.5f, 1e-3);
}

TEST_F(NavMeshTest, PathEndsWithoutAPolygonOrMeshAreRefused) {
    engine::NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {2, 0, 2}, NavMesh::AllAreas, path));  // no mesh
    Install(LAndIsland());
    const float nan = std::nanf("");
    struct Case {
        Vector3 from, to;
    } cases[] = {
        {{1, 0, 1}, {30, 0, 30}},   // goal far from any polygon
        {{-5, 0, -5}, {1, 0, 1}},   // start far from any polygon
        {{nan, 0, 1}, {1, 0, 1}},   // not finite
        {{1, 0, 1}, {1, 0, std::numeric_limits<float>::infinity()}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {2, 0, 2}, NavMesh::AllAreas, path));
        EXPECT_FALSE(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(path.corners().empty());
    }
}

// A path asked again between the same ends is the one a search finds under the mask and costs
// of the moment: a mask that leaves out an area the last path crossed, or a cost raised since,
// sends it around; a mask that differs only in areas the mesh does not have finds the same.
TEST_F(NavMeshTest, APathAskedAgainFollowsTheMaskAndCostsOfTheMoment) {
    // A row of three squares, the middle one of area 3, over a row of area 0 to go around by.
    NavMeshData d;
    for (int z = -2; z <= 2; z += 2)
        for (int x = 0; x <= 6; x += 2) d.vertices.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    const auto v = [](int col, int row) { return row * 4 + col; };
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            d.polygons.push_back({{v(col, row), v(col + 1, row), v(col + 1, row + 1), v(col, row + 1)},
                                  row == 1 && col == 1 ? 3 : 0});
    Install(d);
    const Vector3 from{1, 0, 1}, to{5, 0, 1};
    const auto corners = [&](int mask) {
        engine::NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath(from, to, mask, path));
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
        return path.corners().size();
    };
    EXPECT_EQ(corners(NavMesh::AllAreas), 2u);  // straight over the middle
    EXPECT_GT(corners(1), 2u);                  // around it
    EXPECT_EQ(corners(1 | 2), corners(1));      // area 1 is nowhere on the mesh
    EXPECT_EQ(corners(NavMesh::AllAreas), 2u);
    ASSERT_TRUE(NavMesh::SetAreaCost(3, 100));
    EXPECT_GT(corners(NavMesh::AllAreas), 2u);  // dearer than the way around
    ASSERT_TRUE(NavMesh::SetAreaCost(3, 1));
    EXPECT_EQ(corners(NavMesh::AllAreas), 2u);
    // The middle square given area 0 on a new mesh: a mask without area 3 goes straight too.
    d.polygons[4].area = 0;
    Install(d);
    EXPECT_EQ(corners(1), 2u);
}
