#include "engine/navigation/NavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <utility>

namespace engine {

namespace {

constexpr unsigned short NullIndex = 0xffff;
constexpr unsigned short DisabledFlag = 0x8000;

struct MeshState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~MeshState() { Reset(); }
    void Reset() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
    }
};

MeshState& State() {
    static MeshState s;
    return s;
}

}  // namespace

std::string NavMeshData::Check() const {
    if (vertices.empty() || polygons.empty()) return "a navigation mesh needs vertices and polygons";
    if (vertices.size() >= NullIndex) return "a navigation mesh holds at most 65534 vertices";
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex is not finite";
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        const Polygon& poly = polygons[p];
        const std::string which = "polygon " + std::to_string(p);
        if (poly.indices.size() < 3 || poly.indices.size() > MaxPolygonVertices)
            return which + " needs 3 to 6 vertices";
        if (poly.area < 0 || poly.area > MaxArea)
            return which + " has the area " + std::to_string(poly.area) + ", not 0 to 14";
        std::set<int> seen;
        for (int i : poly.indices) {
            if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
                return which + " names the vertex " + std::to_string(i) + ", which does not exist";
            if (!seen.insert(i).second) return which + " names the vertex " + std::to_string(i) + " twice";
        }
    }
    return {};
}

bool NavMeshData::FromJson(const nlohmann::json& desc, NavMeshData& out, std::string& error) {
    out.vertices.clear();
    out.polygons.clear();
    const auto verts = desc.find("vertices");
    if (verts == desc.end() || !verts->is_array()) {
        error = "vertices must be a list of [x, y, z]";
        return false;
    }
    for (const auto& v : *verts) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            error = "vertices must be a list of [x, y, z]";
            return false;
        }
        out.vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
    }
    const auto polys = desc.find("polygons");
    if (polys == desc.end() || !polys->is_array()) {
        error = "polygons must be a list of {indices, area}";
        return false;
    }
    for (const auto& p : *polys) {
        const auto idx = p.is_object() ? p.find("indices") : p.end();
        if (idx == p.end() || !idx->is_array()) {
            error = "every polygon needs a list of indices";
            return false;
        }
        Polygon poly;
        for (const auto& i : *idx) {
            if (!i.is_number_integer() || i.get<std::int64_t>() < 0 || i.get<std::int64_t>() > 65535) {
                error = "polygon indices must be integers from 0 to 65535";
                return false;
            }
            poly.indices.push_back(i.get<int>());
        }
        if (const auto area = p.find("area"); area != p.end()) {
            if (!area->is_number_integer() || area->get<std::int64_t>() < 0 || area->get<std::int64_t>() > MaxArea) {
                error = "a polygon's area must be an integer from 0 to 14";
                return false;
            }
            poly.area = area->get<int>();
        }
        out.polygons.push_back(std::move(poly));
    }
    error = out.Check();
    return error.empty();
}

nlohmann::json NavMeshData::ToJson() const {
    nlohmann::json verts = nlohmann::json::array(), polys = nlohmann::json::array();
    for (const Vector3& v : vertices) verts.push_back({v.x, v.y, v.z});
    for (const Polygon& p : polygons) polys.push_back({{"indices", p.indices}, {"area", p.area}});
    return {{"vertices", verts}, {"polygons", polys}};
}

std::shared_ptr<Asset> NavMeshAsset::CloneAsset() const { return std::make_shared<NavMeshAsset>(GetName(), data); }

std::int64_t NavMeshAsset::PayloadSize() const {
    return static_cast<std::int64_t>(data.vertices.size() * sizeof(Vector3) +
                                     data.polygons.size() * sizeof(NavMeshData::Polygon));
}

bool NavMesh::Install(const NavMeshData& data, std::string& error) {
    error = data.Check();
    if (!error.empty()) return false;
    Vector3 lo = data.vertices[0], hi = data.vertices[0];
    for (const Vector3& v : data.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Detour keeps vertices as 16-bit steps from the lower corner: the steps are chosen so the
    // mesh's extent fits, and no finer than a tenth of a millimetre.
    const float cs = std::max(std::max(hi.x - lo.x, hi.z - lo.z) / 60000.0f, 0.0001f);
    const float ch = std::max((hi.y - lo.y) / 60000.0f, 0.0001f);
    std::vector<unsigned short> verts;
    verts.reserve(data.vertices.size() * 3);
    for (const Vector3& v : data.vertices) {
        verts.push_back(static_cast<unsigned short>(std::lround((v.x - lo.x) / cs)));
        verts.push_back(static_cast<unsigned short>(std::lround((v.y - lo.y) / ch)));
        verts.push_back(static_cast<unsigned short>(std::lround((v.z - lo.z) / cs)));
    }
    const int nvp = NavMeshData::MaxPolygonVertices;
    std::vector<unsigned short> polys(data.polygons.size() * nvp * 2, NullIndex);
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    for (std::size_t p = 0; p < data.polygons.size(); ++p) {
        std::vector<int> idx = data.polygons[p].indices;
        // Detour's polygons turn clockwise seen from above; authored ones may turn either way.
        double twiceArea = 0;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const Vector3& a = data.vertices[static_cast<std::size_t>(idx[i])];
            const Vector3& b = data.vertices[static_cast<std::size_t>(idx[(i + 1) % idx.size()])];
            twiceArea += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
        }
        if (twiceArea > 0) std::reverse(idx.begin(), idx.end());
        for (std::size_t i = 0; i < idx.size(); ++i) polys[p * nvp * 2 + i] = static_cast<unsigned short>(idx[i]);
        areas.push_back(static_cast<unsigned char>(data.polygons[p].area));
        flags.push_back(static_cast<unsigned short>(1u << data.polygons[p].area));
    }
    // Neighbours: polygons that share an edge (the same two vertex indices) are linked, so
    // paths can cross between them.
    std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> edges;
    for (std::size_t p = 0; p < data.polygons.size(); ++p) {
        for (int i = 0; i < nvp && polys[p * nvp * 2 + i] != NullIndex; ++i) {
            const int next = (i + 1 < nvp && polys[p * nvp * 2 + i + 1] != NullIndex) ? i + 1 : 0;
            edges[{polys[p * nvp * 2 + i], polys[p * nvp * 2 + next]}] = {p, static_cast<std::size_t>(i)};
        }
    }
    for (const auto& [edge, at] : edges) {
        const auto other = edges.find({edge.second, edge.first});
        if (other != edges.end() && other->second.first != at.first)
            polys[at.first * nvp * 2 + nvp + at.second] = static_cast<unsigned short>(other->second.first);
    }
    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = static_cast<int>(data.vertices.size());
    params.polys = polys.data();
    params.polyAreas = areas.data();
    params.polyFlags = flags.data();
    params.polyCount = static_cast<int>(data.polygons.size());
    params.nvp = nvp;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.bmin[0] = lo.x;
    params.bmin[1] = lo.y;
    params.bmin[2] = lo.z;
    params.bmax[0] = hi.x;
    params.bmax[1] = hi.y;
    params.bmax[2] = hi.z;
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize)) {
        error = "the navigation mesh could not be built";
        return false;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(navData, navSize, DT_TILE_FREE_DATA))) {
        if (mesh)
            dtFreeNavMesh(mesh);
        else
            dtFree(navData);
        error = "the navigation mesh could not be set up";
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        error = "the navigation mesh query could not be set up";
        return false;
    }
    MeshState& s = State();
    s.Reset();
    s.mesh = mesh;
    s.query = query;
    return true;
}

void NavMesh::Clear() { State().Reset(); }

bool NavMesh::HasMesh() { return State().query != nullptr; }

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    const float inf = std::numeric_limits<float>::infinity();
    hit = NavMeshHit{};
    hit.position = {inf, inf, inf};
    hit.distance = inf;
    MeshState& s = State();
    if (!s.query || !(maxDistance >= 0) || !std::isfinite(sourcePosition.x) || !std::isfinite(sourcePosition.y) ||
        !std::isfinite(sourcePosition.z))
        return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0x7fffu));
    filter.setExcludeFlags(DisabledFlag);
    const float center[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(s.query->findNearestPoly(center, extents, &filter, &ref, nearest)) || ref == 0) return false;
    const Vector3 p{nearest[0], nearest[1], nearest[2]};
    const float dx = p.x - sourcePosition.x, dy = p.y - sourcePosition.y, dz = p.z - sourcePosition.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    s.mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.position = p;
    hit.normal = {0, 1, 0};
    hit.distance = d;
    hit.mask = poly ? static_cast<int>(1u << poly->getArea()) : 0;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    path.ClearCorners();
    MeshState& s = State();
    auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!s.query || !finite(sourcePosition) || !finite(targetPosition)) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0x7fffu));
    filter.setExcludeFlags(DisabledFlag);
    const float extents[3] = {PathSampleDistance, PathSampleDistance, PathSampleDistance};
    const float src[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
    const float dst[3] = {targetPosition.x, targetPosition.y, targetPosition.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    if (dtStatusFailed(s.query->findNearestPoly(src, extents, &filter, &startRef, startPos)) || startRef == 0)
        return false;
    if (dtStatusFailed(s.query->findNearestPoly(dst, extents, &filter, &endRef, endPos)) || endRef == 0) return false;
    std::vector<dtPolyRef> polys(MaxPathPolygons);
    int polyCount = 0;
    const dtStatus found =
        s.query->findPath(startRef, endRef, startPos, endPos, &filter, polys.data(), &polyCount, MaxPathPolygons);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
    float goal[3] = {endPos[0], endPos[1], endPos[2]};
    if (polys[static_cast<std::size_t>(polyCount - 1)] != endRef) {
        // The nearest reachable point: the goal clamped onto the last polygon reached.
        if (dtStatusFailed(s.query->closestPointOnPoly(polys[static_cast<std::size_t>(polyCount - 1)], endPos, goal,
                                                       nullptr)))
            return false;
    }
    std::vector<float> straight(static_cast<std::size_t>(MaxPathPolygons) * 3);
    int cornerCount = 0;
    if (dtStatusFailed(s.query->findStraightPath(startPos, goal, polys.data(), polyCount, straight.data(), nullptr,
                                                 nullptr, &cornerCount, MaxPathPolygons)) ||
        cornerCount == 0)
        return false;
    for (int i = 0; i < cornerCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        path.m_Corners.push_back({straight[k], straight[k + 1], straight[k + 2]});
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace engine
