// Meshes built by Recast from box colliders: the walkable tops, walls kept clear by the agent's
// radius, areas and leaving-out by NavMeshModifier, scenes that build their mesh when they load,
// and builds that fail or are malformed.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class NavBuild : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        NavMesh::Clear();
    }
    GameObject* Box(const char* name, Vector3 at, Vector3 size) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }
    bool Build() {
        std::string error;
        const bool ok = NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), NavMeshBuildSettings{}, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

TEST_F(NavBuild, BoxesMakeAFloorWithAWallToGoAround) {
    Box("floor", {5, -0.5f, 5}, {10, 1, 10});
    GameObject* wall = Box("wall", {5, 1.5f, 3.5f}, {1, 3, 7});
    ASSERT_TRUE(Build());
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0.5f, 2}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_EQ(hit.mask, 1);
    // Nothing on the wall's top (too narrow for the agent) and a margin of the radius beside it.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 3, 3}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({4.3f, 0, 3}, hit, 0.1f, NavMesh::AllAreas));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 2}, {8, 0, 2}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    float farthest = 0;
    for (const Vector3& c : path.corners()) farthest = std::max(farthest, c.z);
    EXPECT_GT(farthest, 7.3f);  // round the wall's end
    EXPECT_TRUE(NavMesh::Raycast({2, 0, 2}, {8, 0, 2}, hit, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 4.0f, 0.2f);
    EXPECT_EQ(hit.normal.x, -1);
    // Without the wall's collider the way is straight.
    wall->GetComponent<BoxCollider>()->enabled = false;
    ASSERT_TRUE(Build());
    EXPECT_FALSE(NavMesh::Raycast({2, 0, 2}, {8, 0, 2}, hit, NavMesh::AllAreas));
}

TEST_F(NavBuild, ModifiersGiveAreasOrLeaveCollidersOut) {
    Box("left", {2.5f, -0.5f, 5}, {5, 1, 10});
    GameObject* right = Box("right", {7.5f, -0.5f, 5}, {5, 1, 10});
    auto* road = right->AddComponent<NavMeshModifier>();
    road->area = 3;
    GameObject* wall = Box("wall", {5, 1.5f, 5}, {1, 3, 10});
    wall->AddComponent<NavMeshModifier>()->ignore = true;
    // A modifier above the collider counts for it: this block is not walked on.
    GameObject* pen = GameObject::Create("pen");
    auto* fence = pen->AddComponent<NavMeshModifier>();
    fence->area = 1;
    GameObject* block = Box("block", {2.5f, 0.5f, 8.5f}, {3, 1, 3});
    block->GetTransform()->SetParent(pen->GetTransform());
    ASSERT_TRUE(Build());
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({7.5f, 0, 5}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0, 3}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1);
    EXPECT_FALSE(NavMesh::Raycast({2, 0, 5}, {8, 0, 5}, hit, NavMesh::AllAreas));  // the wall is left out
    EXPECT_FALSE(NavMesh::SamplePosition({2.5f, 1, 8.5f}, hit, 0.3f, NavMesh::AllAreas));
    // The area's bit alone: only the road.
    EXPECT_FALSE(NavMesh::SamplePosition({2, 0, 3}, hit, 0.5f, 1 << 3));
    // A disabled modifier counts for nothing: the block's top is walked on.
    fence->SetEnabled(false);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(NavMesh::SamplePosition({2.5f, 1, 8.5f}, hit, 0.3f, NavMesh::AllAreas));
}

TEST_F(NavBuild, FailedBuildsLeaveTheMeshAsItWas) {
    std::string error;
    EXPECT_FALSE(NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), NavMeshBuildSettings{}, error));
    EXPECT_NE(error.find("no geometry"), std::string::npos) << error;
    EXPECT_FALSE(NavMesh::HasMesh());
    // Only a wall too steep to stand on... and a box too small for the agent.
    GameObject* ramp = Box("ramp", {0, 0, 0}, {4, 0.2f, 4});
    ramp->GetTransform()->SetRotation(Quaternion::Euler(0, 0, 70));
    Box("pebble", {10, 0, 10}, {0.3f, 0.3f, 0.3f});
    EXPECT_FALSE(NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), NavMeshBuildSettings{}, error));
    EXPECT_NE(error.find("nothing walkable"), std::string::npos) << error;
    EXPECT_FALSE(NavMesh::HasMesh());
    // Too many cells for the size.
    Box("plain", {0, -10, 0}, {100000, 1, 10});
    EXPECT_FALSE(NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), NavMeshBuildSettings{}, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST_F(NavBuild, SettingsAndGridsRecastCannotTakeAreRefusedBeforeItRuns) {
    // Each case is one box and the settings it is built with; all refused with the mesh left
    // unbuilt. Grids are checked in float before any cast (a cell of 1e-30 over an ordinary box
    // overflowed the int casts) and rounded as Recast rounds them (a box under half a cell wide
    // made a grid of no cells, which the rasteriser wrote past).
    auto with = [](auto change) {
        NavMeshBuildSettings s;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        Vector3 size;
        NavMeshBuildSettings settings;
        const char* error;
    } cases[] = {
        {"no width", {0, 1, 8}, {}, "less than half a cell (0.166667) wide"},
        {"a hundredth wide", {0.01f, 1, 8}, {}, "less than half a cell"},
        {"no depth", {8, 1, 0}, {}, "less than half a cell"},
        {"a cell of 1e-30", {8, 1, 8}, with([](auto& s) { s.cellSize = 1e-30f; }), "too large for the cell size 1e-30"},
        {"a cell of 0.00005", {8, 1, 8}, with([](auto& s) { s.cellSize = 0.00005f; }), "too large"},
        {"a cell height of 1e-30", {8, 1, 8}, with([](auto& s) { s.cellHeight = 1e-30f; }), "too large"},
        // Recast keeps the erosion distance in a byte: 130 cells would wrap to 2.
        {"a radius of 130 cells",
         {50, 1, 50},
         with([](auto& s) {
             s.cellSize = 0.1f;
             s.agentRadius = 13;
         }),
         "radius is more than 127 cells"},
        // ... and the room above a span: an agent 2 high in cells of 0.001 fitted nowhere.
        {"a height of 2000 cells",
         {8, 1, 8},
         with([](auto& s) { s.cellHeight = 0.001f; }),
         "height is more than 255 cells of the cell height 0.001"},
        // Settings made in code keep the ranges the manifest has.
        {"a cell size that is not a number",
         {8, 1, 8},
         with([](auto& s) { s.cellSize = std::nanf(""); }),
         "cellSize must be a number of 0 or more"},
        {"an agent of no height",
         {8, 1, 8},
         with([](auto& s) { s.agentHeight = 0; }),
         "agentHeight must be a number above 0"},
        {"a radius of 1e9", {8, 1, 8}, with([](auto& s) { s.agentRadius = 1e9f; }), "at most 1e6"},
        {"a slope of 120", {8, 1, 8}, with([](auto& s) { s.agentSlope = 120; }), "0 to 90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* box = Box("box", {0, -0.5f, 0}, c.size);
        std::string error;
        EXPECT_FALSE(NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), c.settings, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(NavMesh::HasMesh());
        Object::DestroyImmediate(box);
    }
    // A cell this fine still builds where the grid allows it: the agent and region settings in
    // cells (an edge of 240000 cells, a merge area of 8e9) are capped, not cast past int.
    Box("chip", {0, -0.01f, 0}, {0.02f, 0.02f, 0.02f});
    NavMeshBuildSettings fine;
    fine.cellSize = 0.00005f;
    fine.agentRadius = 0;
    fine.agentHeight = 0.005f;
    fine.minRegionArea = 0;
    std::string error;
    ASSERT_TRUE(NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), fine, error)) << error;
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0.05f, 0}, hit, 0.1f, NavMesh::AllAreas));
}

TEST_F(NavBuild, ScenesBuildTheirMeshWhenTheyLoad) {
    ovtest::TempDir dir;
    auto box = [](const char* name, std::vector<float> at, std::vector<float> size) {
        return nlohmann::json{{"name", name},
                              {"position", at},
                              {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", size}}}}}}};
    };
    nlohmann::json manifest = {{"format", "ovbundle"}, {"version", 1}};
    manifest["scenes"] = {
        {{"name", "yard"},
         {"roots",
          {box("ground", {0, -0.5f, 0}, {8, 1, 8}),
           {{"name", "path"},
            {"components", {{{"type", "NavMeshModifier"}, {"fields", {{"area", 3}}}}}},
            {"children", {box("stones", {0, 0, 3}, {8, 0.1f, 1})}}}}},
         {"navmesh", {{"build", {{"agentRadius", 0.3}, {"areas", {{{"index", 3}, {"name", "Road"}, {"cost", 2}}}}}}}}},
        {{"name", "void"}, {"roots", {{{"name", "nothing"}}}}, {"navmesh", {{"build", nlohmann::json::object()}}}},
    };
    std::string error;
    ASSERT_TRUE(engine::BundleWriter::WriteBundle(manifest.dump(), {}, dir.Join("yard.bundle"), error)) << error;
    ASSERT_NE(engine::AssetBundle::LoadFromFile(dir.Join("yard.bundle")), nullptr);
    SceneManager::LoadScene("yard", LoadSceneMode::Single);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 0.5f, -1}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_EQ(NavMesh::GetAreaFromName("Road"), 3);
    EXPECT_EQ(NavMesh::GetAreaCost(3), 2);
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0.1f, 3}, hit, 0.3f, 1 << 3));
    EXPECT_TRUE(errors.empty());
    // A scene with nothing to build from logs and loads without a mesh.
    NavMesh::Clear();
    SceneManager::LoadScene("void", LoadSceneMode::Single);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "void");
    EXPECT_FALSE(NavMesh::HasMesh());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the scene 'void' cannot build its navigation mesh: "), std::string::npos) << errors[0];
    // Malformed builds are refused when the bundle is written.
    struct Case {
        nlohmann::json navmesh;
        const char* error;
    } cases[] = {
        {{{"build", {{"agentRadius", -1}}}}, "agentRadius must be a number of 0 or more"},
        {{{"build", {{"agentHeight", 0}}}}, "agentHeight must be a number above 0"},
        {{{"build", {{"agentSlope", 95}}}}, "0 to 90"},
        {{{"build", {{"cellSize", 1e7}}}}, "cellSize must be a number of 0 or more, at most 1e6"},
        // Above 0 as a double, 0 as the float it is kept in.
        {{{"build", {{"agentHeight", 1e-50}}}}, "agentHeight must be a number above 0"},
        {{{"build", 3}}, "an object of settings"},
        {{{"build", {{"areas", {{{"index", 20}, {"name", "x"}}}}}}}, "index from 0 to 14"},
        {{{"built", nlohmann::json::object()}}, "or be {\"build\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        nlohmann::json bad = manifest;
        bad["scenes"][0]["navmesh"] = c.navmesh;
        EXPECT_FALSE(engine::BundleWriter::WriteBundle(bad.dump(), {}, dir.Join("bad.bundle"), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
