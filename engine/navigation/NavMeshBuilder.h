#pragma once
// Navigation meshes built by Recast from geometry: triangles with an area each, voxelised for an
// agent of the given size, turned into convex polygons and installed like authored data. A
// scene's `"navmesh": {"build": {...}}` entry builds from its enabled box colliders when it
// loads; a NavMeshModifier on a collider's object (or above it) gives the collider's area or
// leaves it out.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Component.h"

namespace engine {

struct Scene;

// Marks the geometry of its object and the objects below it for builds: of the area given
// (0 to 14; 1, "Not Walkable", blocks without being walked on), or left out when ignore is set.
class NavMeshModifier final : public Behaviour {
public:
    int area = 0;
    bool ignore = false;
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;               // the highest step walked up
    float agentSlope = 45.0f;              // degrees, the steepest slope walked on
    float cellSize = 0;                    // x-z voxel size; 0 for agentRadius / 3
    float cellHeight = 0;                  // voxel height; 0 for cellSize / 2
    float minRegionArea = 2;               // square units: smaller islands are dropped
    std::vector<NavMeshData::Area> areas;  // the built mesh's area table

    static constexpr int MaxCells = 4096;  // per side of the voxel grid

    // Empty when every setting is in its range (each finite, 0 to 1e6, agentHeight above 0,
    // agentSlope at most 90), else the setting at fault.
    std::string Check() const;

    // {"agentRadius": r, "agentHeight": h, "agentClimb": c, "agentSlope": deg, "cellSize": s,
    // "cellHeight": s, "minRegionArea": a, "areas": [...]} (each optional). False, with the field
    // at fault, for a malformed or out-of-range value.
    static bool FromJson(const nlohmann::json& desc, NavMeshBuildSettings& out, std::string& error);
    nlohmann::json ToJson() const;
};

struct NavMeshBuildSource {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices each
    std::vector<int> areas;      // one per triangle, 0 to 14
};

class NavMeshBuilder {
public:
    // Builds mesh data from the geometry. False, with the reason, for settings out of range, a
    // voxel grid with no cell or more than MaxCells on a side, an agent more than 127 cells in
    // radius or 255 high, when nothing walkable comes out or a step fails.
    static bool Build(const NavMeshBuildSource& source, const NavMeshBuildSettings& settings, NavMeshData& out,
                      std::string& error);
    // The triangles of the scene's enabled box colliders on active objects, with the areas of
    // their modifiers.
    static NavMeshBuildSource CollectScene(const Scene& scene);
    // Collects, builds and installs. False (and the mesh left as it was) on failure.
    static bool BuildScene(const Scene& scene, const NavMeshBuildSettings& settings, std::string& error);
};

}  // namespace engine
