#include "engine/navigation/NavMeshBuilder.h"

#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Recast's area 0 is "nothing walkable"; our areas go in raised by one.
unsigned char RecastArea(int area) {
    return area == NavMeshData::NotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// The settings' ranges: finite, not negative, at most `most`, and above 0 where 0 would mean
// nothing. One table for the manifest reader and for builds asked for in code.
struct SettingRange {
    const char* name;
    float NavMeshBuildSettings::*field;
    bool zeroAllowed;
    double most;
    const char* fault;
};

constexpr double MaxSetting = 1e6;

constexpr SettingRange SettingRanges[] = {
    {"agentRadius", &NavMeshBuildSettings::agentRadius, true, MaxSetting, "must be a number of 0 or more, at most 1e6"},
    {"agentHeight", &NavMeshBuildSettings::agentHeight, false, MaxSetting, "must be a number above 0, at most 1e6"},
    {"agentClimb", &NavMeshBuildSettings::agentClimb, true, MaxSetting, "must be a number of 0 or more, at most 1e6"},
    {"agentSlope", &NavMeshBuildSettings::agentSlope, true, 90, "must be 0 to 90 degrees"},
    {"cellSize", &NavMeshBuildSettings::cellSize, true, MaxSetting, "must be a number of 0 or more, at most 1e6"},
    {"cellHeight", &NavMeshBuildSettings::cellHeight, true, MaxSetting, "must be a number of 0 or more, at most 1e6"},
    {"minRegionArea", &NavMeshBuildSettings::minRegionArea, true, MaxSetting,
     "must be a number of 0 or more, at most 1e6"},
};

bool InRange(double v, const SettingRange& r) {
    return std::isfinite(v) && v >= 0 && (r.zeroAllowed || v > 0) && v <= r.most;
}

std::string RangeFault(const SettingRange& r) { return std::string("the build's ") + r.name + " " + r.fault; }

// A count of cells as Recast takes it, truncated, capped at `most` so the cast is always defined;
// 0 for a quotient that lost its meaning (0 / 0 when a tiny cell's area underflows).
int Cells(float v, int most) {
    if (!(v > 0)) return 0;
    return v < static_cast<float>(most) ? static_cast<int>(v) : most;
}

// A setting in an error text: 1e-30 as such, not as 0.000000.
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

template <class T>
struct Freer {
    void (*free)(T*);
    void operator()(T* p) const { free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer<T>>;

}  // namespace

bool NavMeshBuildSettings::FromJson(const nlohmann::json& desc, NavMeshBuildSettings& out, std::string& error) {
    out = NavMeshBuildSettings{};
    if (!desc.is_object()) {
        error = "the build must be an object of settings";
        return false;
    }
    for (const SettingRange& r : SettingRanges) {
        const auto it = desc.find(r.name);
        if (it == desc.end()) continue;
        // In range as a double before it becomes a float, and as the float it becomes (a tiny
        // height turns to 0).
        if (!it->is_number() || !InRange(it->get<double>(), r) ||
            !InRange(out.*r.field = static_cast<float>(it->get<double>()), r)) {
            error = RangeFault(r);
            return false;
        }
    }
    if (const auto areas = desc.find("areas"); areas != desc.end()) {
        // The table reads as a mesh's does.
        NavMeshData probe;
        probe.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        probe.polygons = {{{0, 1, 2}, 0}};
        nlohmann::json d = probe.ToJson();
        d["areas"] = *areas;
        if (!NavMeshData::FromJson(d, probe, error)) return false;
        out.areas = probe.areas;
    }
    return true;
}

std::string NavMeshBuildSettings::Check() const {
    for (const SettingRange& r : SettingRanges)
        if (!InRange(this->*r.field, r)) return RangeFault(r);
    return {};
}

nlohmann::json NavMeshBuildSettings::ToJson() const {
    nlohmann::json j = {{"agentRadius", agentRadius},    {"agentHeight", agentHeight}, {"agentClimb", agentClimb},
                        {"agentSlope", agentSlope},      {"cellSize", cellSize},       {"cellHeight", cellHeight},
                        {"minRegionArea", minRegionArea}};
    if (!areas.empty()) {
        NavMeshData d;
        d.areas = areas;
        j["areas"] = d.ToJson()["areas"];
    }
    return j;
}

bool NavMeshBuilder::Build(const NavMeshBuildSource& source, const NavMeshBuildSettings& settings, NavMeshData& out,
                           std::string& error) {
    out = NavMeshData{};
    const int nt = static_cast<int>(source.triangles.size() / 3);
    if (nt == 0 || source.vertices.empty()) {
        error = "there is no geometry to build a navigation mesh from";
        return false;
    }
    if (source.areas.size() != static_cast<std::size_t>(nt)) {
        error = "every triangle needs an area";
        return false;
    }
    std::vector<float> verts;
    verts.reserve(source.vertices.size() * 3);
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (const Vector3& v : source.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            error = "a vertex of the geometry is not finite";
            return false;
        }
        verts.insert(verts.end(), {v.x, v.y, v.z});
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], p[k]);
            bmax[k] = std::max(bmax[k], p[k]);
        }
    }
    for (int i : source.triangles) {
        if (i < 0 || static_cast<std::size_t>(i) >= source.vertices.size()) {
            error = "a triangle names the vertex " + std::to_string(i) + ", which does not exist";
            return false;
        }
    }
    if (error = settings.Check(); !error.empty()) return false;
    rcConfig cfg{};
    cfg.cs = settings.cellSize > 0 ? settings.cellSize : std::max(settings.agentRadius / 3, 0.05f);
    cfg.ch = settings.cellHeight > 0 ? settings.cellHeight : cfg.cs / 2;
    // Room above the highest surface for an agent to stand.
    bmax[1] += settings.agentHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    // The grid exactly as rcCalcGridSize rounds it (to the nearest cell, in float), checked
    // before anything becomes an int: a cell size far below the extent overflows the cast, and a
    // grid with no cell on a side is one the rasteriser writes past.
    const float wide = (bmax[0] - bmin[0]) / cfg.cs + 0.5f, deep = (bmax[2] - bmin[2]) / cfg.cs + 0.5f;
    if (!(wide >= 1) || !(deep >= 1)) {
        error = "the geometry is less than half a cell (" + Number(cfg.cs) +
                ") wide in x or z, which leaves no cell to voxelise";
        return false;
    }
    if (!(wide < NavMeshBuildSettings::MaxCells + 1) || !(deep < NavMeshBuildSettings::MaxCells + 1) ||
        !((bmax[1] - bmin[1]) / cfg.ch <= 65000)) {
        error = "the geometry is too large for the cell size " + Number(cfg.cs) + " and height " + Number(cfg.ch) +
                " (at most 4096 cells a side and 65000 high)";
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The agent and region settings in cells, capped before the cast. Climbs beyond 1 << 16
    // cells, edges beyond twice the grid's side and areas beyond INT_MAX cells compare the same
    // as larger ones would in Recast (its columns are 16-bit, no contour edge is longer than the
    // grid's diagonal, and it squares the edge length in int). The agent's size is refused
    // instead where Recast would quietly go wrong: it keeps erosion distances and the room above
    // a span in a byte, so a radius of more than 127 cells wraps to a small one and a height of
    // more than 255 cells fits nowhere.
    constexpr int Column = 1 << 16, MostRadius = 127, MostHeight = 255;
    const float radius = std::ceil(settings.agentRadius / cfg.cs), height = std::ceil(settings.agentHeight / cfg.ch);
    if (radius > MostRadius) {
        error = "the agent's radius is more than 127 cells of the cell size " + Number(cfg.cs) +
                " (agentRadius / cellSize)";
        return false;
    }
    if (height > MostHeight) {
        error = "the agent's height is more than 255 cells of the cell height " + Number(cfg.ch) +
                " (agentHeight / cellHeight)";
        return false;
    }
    cfg.walkableSlopeAngle = settings.agentSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(height));
    cfg.walkableClimb = Cells(std::floor(settings.agentClimb / cfg.ch), Column);
    cfg.walkableRadius = static_cast<int>(radius);
    cfg.maxEdgeLen = Cells(12 / cfg.cs, 2 * NavMeshBuildSettings::MaxCells);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = Cells(settings.minRegionArea / (cfg.cs * cfg.cs), std::numeric_limits<int>::max());
    cfg.mergeRegionArea = Cells(20 / (cfg.cs * cfg.cs), std::numeric_limits<int>::max());
    cfg.maxVertsPerPoly = NavMeshData::MaxPolygonVertices;

    rcContext ctx(false);
    Owned<rcHeightfield> solid(rcAllocHeightfield(), {rcFreeHeightField});
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "the voxel field could not be made";
        return false;
    }
    // Each triangle: its own area where it is flat enough to walk, else nothing walkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), static_cast<int>(source.vertices.size()),
                            source.triangles.data(), nt, areas.data());
    for (int t = 0; t < nt; ++t) {
        const int a = source.areas[static_cast<std::size_t>(t)];
        if (a < 0 || a > NavMeshData::MaxArea) {
            error = "a triangle has the area " + std::to_string(a) + ", not 0 to 14";
            return false;
        }
        if (areas[static_cast<std::size_t>(t)] != RC_NULL_AREA) areas[static_cast<std::size_t>(t)] = RecastArea(a);
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(source.vertices.size()), source.triangles.data(),
                              areas.data(), nt, *solid, cfg.walkableClimb)) {
        error = "the geometry could not be voxelised";
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield(), {rcFreeCompactHeightfield});
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "the walkable voxels could not be gathered";
        return false;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "the walkable regions could not be found";
        return false;
    }
    Owned<rcContourSet> cset(rcAllocContourSet(), {rcFreeContourSet});
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "the outlines of the walkable regions could not be traced";
        return false;
    }
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh(), {rcFreePolyMesh});
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "the walkable regions could not be made into polygons";
        return false;
    }
    if (pmesh->npolys == 0) {
        error = "nothing walkable was found in the geometry";
        return false;
    }
    for (int i = 0; i < pmesh->nverts; ++i) {
        const unsigned short* v = &pmesh->verts[i * 3];
        out.vertices.push_back(
            {pmesh->bmin[0] + v[0] * pmesh->cs, pmesh->bmin[1] + v[1] * pmesh->ch, pmesh->bmin[2] + v[2] * pmesh->cs});
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned short* p = &pmesh->polys[i * pmesh->nvp * 2];
        NavMeshData::Polygon poly;
        for (int k = 0; k < pmesh->nvp && p[k] != RC_MESH_NULL_IDX; ++k) poly.indices.push_back(p[k]);
        const int code = pmesh->areas[i];
        poly.area = code >= 1 && code <= NavMeshData::MaxArea + 1 ? code - 1 : 0;
        out.polygons.push_back(std::move(poly));
    }
    out.areas = settings.areas;
    error = out.Check();
    return error.empty();
}

NavMeshBuildSource NavMeshBuilder::CollectScene(const Scene& scene) {
    NavMeshBuildSource src;
    for (GameObject* root : scene.GetRootGameObjects()) {
        if (!root) continue;
        for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>()) {
            if (!box->enabled) continue;
            GameObject* go = box->GetGameObject();
            Transform* t = box->GetTransform();
            if (!go || !t) continue;
            int area = 0;
            if (NavMeshModifier* m = go->GetComponentInParent<NavMeshModifier>(); m && m->IsEnabled()) {
                if (m->ignore) continue;
                area = m->area >= 0 && m->area <= NavMeshData::MaxArea ? m->area : 0;
            }
            const Vector3 h = box->size * 0.5f;
            const int first = static_cast<int>(src.vertices.size());
            for (int i = 0; i < 8; ++i)
                src.vertices.push_back(t->TransformPoint(
                    box->center + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
            const Vector3 mid = t->TransformPoint(box->center);
            // The six faces as two triangles each, turned so their normals face out.
            static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                            {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            for (const auto& f : faces) {
                for (const auto& tri : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
                    const Vector3& a = src.vertices[static_cast<std::size_t>(first + tri[0])];
                    const Vector3& b = src.vertices[static_cast<std::size_t>(first + tri[1])];
                    const Vector3& c = src.vertices[static_cast<std::size_t>(first + tri[2])];
                    const Vector3 n = Vector3::Cross(b - a, c - a);
                    const Vector3 out = (a + b + c) * (1.0f / 3) - mid;
                    const bool flip = Vector3::Dot(n, out) < 0;
                    src.triangles.insert(src.triangles.end(), {first + tri[0], first + (flip ? tri[2] : tri[1]),
                                                               first + (flip ? tri[1] : tri[2])});
                    src.areas.push_back(area);
                }
            }
        }
    }
    return src;
}

bool NavMeshBuilder::BuildScene(const Scene& scene, const NavMeshBuildSettings& settings, std::string& error) {
    NavMeshData data;
    if (!Build(CollectScene(scene), settings, data, error)) return false;
    return NavMesh::Install(data, error);
}

}  // namespace engine
