#pragma once
// The navigation mesh of the scene, on Detour: one mesh of convex polygons (up to six vertices
// each, an area 0 to 14 per polygon) with links between points, installed from a `navmesh`
// bundle object, a scene's build or by code, and the queries on it. A polygon's flags are
// 1 << area; an area mask's bits 0 to 14 pick the areas a query accepts, and bit 15 is the flag
// of disabled polygons (under a carving obstacle, or a link switched off), which no query
// accepts. Polygons of area 1 ("Not Walkable") are left out of the mesh. Every area has a name
// and a cost per unit of path over it: the mesh's table sets them when it is installed and
// SetAreaCost changes them for every query after. Queries from a point beyond ten times
// NavMeshData::MaxCoordinate on an axis find nothing.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector3.h"

namespace engine {

class NavMeshObstacle;

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0;
    int mask = 0;
    bool hit = false;
};

// The authored form: vertices and convex polygons over them, the areas' names and costs, and
// links between points.
struct NavMeshData {
    struct Polygon {
        std::vector<int> indices;  // 3 to 6 vertex indices, either winding
        int area = 0;              // 0 to 14
    };
    // An area of the table; areas 0 "Walkable" (cost 1), 1 "Not Walkable" (1) and 2 "Jump" (2)
    // exist unless the data names them otherwise.
    struct Area {
        int index = 0;  // 0 to 14
        std::string name;
        float cost = 1;  // finite, at least 1
    };
    // A link from start to end (both ways when bidirectional): type 0 manual, 1 drop-down,
    // 2 jump; its ends join the polygons nearest to them (within LinkRadius).
    struct Link {
        Vector3 start;
        Vector3 end;
        bool bidirectional = true;
        int type = 0;
        int area = 0;
    };

    std::vector<Vector3> vertices;
    std::vector<Polygon> polygons;
    std::vector<Area> areas;
    std::vector<Link> links;

    static constexpr int MaxPolygonVertices = 6;
    // How far from the origin, on each axis, the vertices and link ends of an installed mesh
    // may lie (NavMesh::Install refuses others).
    static constexpr float MaxCoordinate = 1e6f;
    static constexpr int MaxArea = 14;
    static constexpr int NotWalkable = 1;
    // Empty when the data can make a mesh, else what is wrong with it.
    std::string Check() const;

    // The manifest form of a `navmesh` bundle object: {"vertices": [[x, y, z], ...],
    // "polygons": [{"indices": [i, ...], "area": a}, ...], "areas": [{"index": i, "name": n,
    // "cost": c}, ...], "links": [{"start": [x, y, z], "end": [x, y, z], "bidirectional": b,
    // "type": t, "area": a}, ...]} ("area" 0, "areas" and "links" empty, "bidirectional" true,
    // "type" 0, "cost" 1 when absent). False, with the field at fault, when it is malformed or
    // makes no mesh.
    static bool FromJson(const nlohmann::json& desc, NavMeshData& out, std::string& error);
    nlohmann::json ToJson() const;
};

// A `navmesh` object of a bundle.
class NavMeshAsset final : public Asset {
public:
    explicit NavMeshAsset(std::string name = {}, NavMeshData mesh = {})
        : Asset(std::move(name)), data(std::move(mesh)) {}
    NavMeshData data;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A path's corners from start to end; reused by the queries that fill it.
class NavMeshPath {
public:
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    const std::vector<Vector3>& corners() const { return m_Corners; }
    void ClearCorners() {
        m_Corners.clear();
        m_CornerFlags.clear();
        m_CornerRefs.clear();
        m_Polys.clear();
        status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    friend class NavMeshAgent;
    std::vector<Vector3> m_Corners;
    // Per corner: Detour's straight-path flags (start, end, link start) and the polygon (or link)
    // it leaves by.
    std::vector<unsigned char> m_CornerFlags;
    std::vector<std::uint64_t> m_CornerRefs;
    // The polygons the path runs over, in order.
    std::vector<std::uint64_t> m_Polys;
};

class NavMesh {
public:
    // All areas: the mask that includes every area.
    static constexpr int AllAreas = -1;

    // The nearest point, within maxDistance of sourcePosition, on a polygon whose area the mask
    // includes. False (hit reset, position infinite) when there is none or no mesh is installed.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);

    // The path between the polygons nearest to both ends (each end sampled within
    // PathSampleDistance on an area of the mask). False, with the path Invalid and no corners,
    // when an end has no polygon or no mesh is installed. The corners start at the sampled
    // start and end at the sampled goal (Complete), or, when the goal cannot be reached, at
    // the reachable point nearest to it (Partial).
    static constexpr float PathSampleDistance = 2.0f;
    static constexpr int MaxPathPolygons = 256;
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);

    // Casts a ray along the surface from sourcePosition toward targetPosition (in x-z, over
    // polygons the mask accepts). True when an edge blocks it: hit.position is where it leaves the
    // mesh, hit.normal the x-z normal of that edge pointing back into the mesh, hit.distance the
    // distance from the start. False when it reaches the target: hit.position is the target at the
    // mesh's height and hit.hit false. A start not over a polygon within RaycastStartTolerance in
    // x-z (and PathSampleDistance in height), or no mesh, is blocked at once: true with the start
    // as the position, a zero normal and distance 0.
    static constexpr float RaycastStartTolerance = 0.01f;
    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask);

    // Replaces the mesh, and the area table and costs with the data's. False, with the reason
    // and the old mesh kept, for bad data or a vertex or link end beyond MaxCoordinate.
    static bool Install(const NavMeshData& data, std::string& error);
    static void Clear();
    static bool HasMesh();

    // The area of that name in the installed table (the default table without a mesh); -1 when
    // there is none.
    static int GetAreaFromName(const std::string& name);
    // The cost of walking a unit over the area (0 to 14); SetAreaCost refuses (logged, false)
    // another area, or a cost that is not finite or is below 1.
    static bool SetAreaCost(int areaIndex, float cost);
    static float GetAreaCost(int areaIndex);

    // How far from a link's end the polygon it joins may be, in x-z and in height.
    static constexpr float LinkRadius = 0.5f;
    static constexpr float LinkClimb = 1.0f;

    // Brings the links of OffMeshLink components and the carving of NavMeshObstacle components
    // up to date (at most one rebuild of the mesh); the frame calls it before the agents step.
    static void UpdateComponents(float dt);

private:
    // The carving step of UpdateComponents: the polygons under the carving obstacles are found
    // again when where they carve changed or the mesh is new.
    static void Carve(float dt, bool meshIsNew);
    // Counts how long the obstacle has stood still at `at` (a move beyond its threshold starts the
    // count again); whether it carves now.
    static bool CarvesNow(NavMeshObstacle& o, const Vector3& at, float dt);
};

}  // namespace engine
