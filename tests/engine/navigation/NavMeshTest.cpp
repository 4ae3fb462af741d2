// The navigation mesh's nearest-point query on Detour: points over a polygon, beside it and out
// of reach, area masks, either winding, sloped and six-sided polygons, bad mesh data refused,
// and meshes carried in bundles.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/navigation/NavMesh.h"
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
    d.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7, 8, 9}, 1}};
    Install(d);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1.5f, 2}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.5f, 1e-2f);
    EXPECT_NEAR(hit.position.x, 1, 1e-2f);
    ASSERT_TRUE(NavMesh::SamplePosition({12.8f, 1.2f, 2}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 12.8f, 1e-3f);
    EXPECT_EQ(hit.mask, 2);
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
