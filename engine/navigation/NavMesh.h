#pragma once
// The navigation mesh of the scene, on Detour: one mesh of convex polygons (up to six vertices
// each, an area 0 to 14 per polygon) installed from a `navmesh` bundle object or by code, and
// the nearest-point query on it. A polygon's flags are 1 << area; an area mask's bits 0 to 14
// pick the areas a query accepts, and bit 15 is the flag of disabled polygons, which no query
// accepts. Links, costs and agents come with path finding.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector3.h"

namespace engine {

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0;
    int mask = 0;
    bool hit = false;
};

// The authored form: vertices and convex polygons over them.
struct NavMeshData {
    struct Polygon {
        std::vector<int> indices;  // 3 to 6 vertex indices, either winding
        int area = 0;              // 0 to 14
    };

    std::vector<Vector3> vertices;
    std::vector<Polygon> polygons;

    static constexpr int MaxPolygonVertices = 6;
    static constexpr int MaxArea = 14;
    // Empty when the data can make a mesh, else what is wrong with it.
    std::string Check() const;

    // The manifest form of a `navmesh` bundle object: {"vertices": [[x, y, z], ...],
    // "polygons": [{"indices": [i, ...], "area": a}, ...]} ("area" 0 when absent). False, with
    // the field at fault, when it is malformed or makes no mesh.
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

class NavMesh {
public:
    // All areas: the mask that includes every area.
    static constexpr int AllAreas = -1;

    // The nearest point, within maxDistance of sourcePosition, on a polygon whose area the mask
    // includes. False (hit reset, position infinite) when there is none or no mesh is installed.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);

    // Replaces the mesh. False, with the reason and the old mesh kept, for bad data.
    static bool Install(const NavMeshData& data, std::string& error);
    static void Clear();
    static bool HasMesh();
};

}  // namespace engine
