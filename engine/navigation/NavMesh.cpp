#include "engine/navigation/NavMesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshInternal.h"

namespace engine {

namespace {

constexpr unsigned short NullIndex = 0xffff;
constexpr unsigned short DisabledFlag = 0x8000;

struct MeshState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // One filter and one set of buffers for every query: the queries run on the main thread.
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    std::vector<float> straight = std::vector<float>(static_cast<std::size_t>(NavMesh::MaxPathPolygons) * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(NavMesh::MaxPathPolygons);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    unsigned version = 1;
    ~MeshState() { Reset(); }
    void Reset() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        ++version;
    }
};

MeshState& State() {
    static MeshState s;
    return s;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

namespace navdetail {

dtNavMesh* Mesh() { return State().mesh; }
dtNavMeshQuery* Query() { return State().query; }
unsigned Version() { return State().version; }
void Touch() { ++State().version; }

const dtQueryFilter* Filter(int areaMask) {
    dtQueryFilter& f = State().filter;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0x7fffu));
    f.setExcludeFlags(DisabledFlag);
    return &f;
}

bool Locate(const Vector3& p, float horizontal, float vertical, int areaMask, dtPolyRef& ref, Vector3& onMesh) {
    ref = 0;
    MeshState& s = State();
    if (!s.query || !Finite(p)) return false;
    const float center[3] = {p.x, p.y, p.z};
    const float extents[3] = {horizontal, vertical, horizontal};
    float nearest[3];
    if (dtStatusFailed(s.query->findNearestPoly(center, extents, Filter(areaMask), &ref, nearest)) || ref == 0) {
        ref = 0;
        return false;
    }
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

float HeightAt(dtPolyRef ref, const Vector3& p, float fallback) {
    MeshState& s = State();
    if (!s.query || ref == 0) return fallback;
    const float pos[3] = {p.x, p.y, p.z};
    float h = fallback;
    if (dtStatusFailed(s.query->getPolyHeight(ref, pos, &h))) {
        float closest[3];
        if (dtStatusSucceed(s.query->closestPointOnPoly(ref, pos, closest, nullptr))) return closest[1];
        return fallback;
    }
    return h;
}

int AreaOf(dtPolyRef ref) {
    MeshState& s = State();
    if (!s.mesh || ref == 0) return -1;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(s.mesh->getTileAndPolyByRef(ref, &tile, &poly)) || !poly) return -1;
    return poly->getArea();
}

dtPolyRef NeighbourAcross(dtPolyRef ref, const Vector3& p, const dtQueryFilter* filter) {
    MeshState& s = State();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!s.mesh || dtStatusFailed(s.mesh->getTileAndPolyByRef(ref, &tile, &poly)) || !poly) return 0;
    const float pt[3] = {p.x, 0, p.z};
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtLink& link = tile->links[k];
        if (link.edge >= poly->vertCount) continue;
        const float* va = &tile->verts[poly->verts[link.edge] * 3];
        const float* vb = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
        float along = 0;
        if (dtDistancePtSegSqr2D(pt, va, vb, along) > 1e-6f) continue;
        const dtMeshTile* nt = nullptr;
        const dtPoly* np = nullptr;
        if (dtStatusFailed(s.mesh->getTileAndPolyByRef(link.ref, &nt, &np)) || !np) continue;
        // (The library keeps its filter test out of line and unexported: the same test by hand.)
        if (np->getType() != DT_POLYTYPE_GROUND || (np->flags & filter->getIncludeFlags()) == 0 ||
            (np->flags & filter->getExcludeFlags()) != 0)
            continue;
        return link.ref;
    }
    return 0;
}

void DescribeLink(std::uint64_t ref, OffMeshLinkData& data) {
    (void)ref;
    (void)data;
}

}  // namespace navdetail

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
    if (!s.query || !(maxDistance >= 0) || !Finite(sourcePosition)) return false;
    // A box of half-size maxDistance can hold a point further than maxDistance (its corners):
    // the distance is checked again below.
    const float extent = std::min(maxDistance, 1e30f);
    dtPolyRef ref = 0;
    Vector3 p;
    if (!navdetail::Locate(sourcePosition, extent, extent, areaMask, ref, p)) return false;
    const float d = Vector3::Distance(p, sourcePosition);
    if (d > maxDistance) return false;
    hit.position = p;
    hit.normal = {0, 1, 0};
    hit.distance = d;
    const int area = navdetail::AreaOf(ref);
    hit.mask = area >= 0 ? static_cast<int>(1u << area) : 0;
    hit.hit = true;
    return true;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    // Blocked at the start unless the start stands over a polygon the mask accepts.
    hit.position = sourcePosition;
    hit.hit = true;
    MeshState& s = State();
    if (!s.query || !Finite(sourcePosition) || !Finite(targetPosition)) return true;
    dtPolyRef startRef = 0;
    Vector3 start;
    if (!navdetail::Locate(sourcePosition, RaycastStartTolerance, PathSampleDistance, areaMask, startRef, start))
        return true;
    if (std::abs(start.x - sourcePosition.x) > RaycastStartTolerance ||
        std::abs(start.z - sourcePosition.z) > RaycastStartTolerance)
        return true;
    if (std::abs(start.y - sourcePosition.y) > PathSampleDistance) return true;
    const dtQueryFilter* filter = navdetail::Filter(areaMask);
    const float to[3] = {targetPosition.x, targetPosition.y, targetPosition.z};
    float t = 0;
    float normal[3] = {0, 0, 0};
    int visited = 0;
    // Detour stops at an edge that lies on the same line as a neighbour's portal (a polygon with
    // three vertices in a row). Such a stop is carried on from the neighbour, from the point
    // where the ray left; t stays measured over the whole ray.
    dtPolyRef from = startRef;
    Vector3 at = start;
    float done = 0;
    for (int round = 0;; ++round) {
        const float f[3] = {at.x, at.y, at.z};
        float part = 0;
        const dtStatus st = s.query->raycast(from, f, to, filter, &part, normal, s.polys.data(), &visited,
                                             static_cast<int>(s.polys.size()));
        if (dtStatusFailed(st) || visited == 0) {
            hit.position = start;
            return true;
        }
        if (part >= 1.0f) {
            t = std::numeric_limits<float>::max();
            break;
        }
        t = done + (1 - done) * part;
        const dtPolyRef lastRef = s.polys[static_cast<std::size_t>(visited - 1)];
        const Vector3 exit{start.x + (targetPosition.x - start.x) * t, 0, start.z + (targetPosition.z - start.z) * t};
        const dtPolyRef next = round < 16 ? navdetail::NeighbourAcross(lastRef, exit, filter) : 0;
        if (next == 0) break;
        from = next;
        at = {exit.x, navdetail::HeightAt(next, exit, at.y), exit.z};
        done = t;
    }
    const dtPolyRef last = s.polys[static_cast<std::size_t>(visited - 1)];
    const int area = navdetail::AreaOf(last);
    hit.mask = area >= 0 ? static_cast<int>(1u << area) : 0;
    if (t >= 1.0f) {
        // Reached: the point itself, at the height of the mesh under it.
        hit.position = {targetPosition.x, navdetail::HeightAt(last, targetPosition, targetPosition.y),
                        targetPosition.z};
        hit.distance = Vector3::Distance(start, hit.position);
        hit.hit = false;
        return false;
    }
    const Vector3 exit{start.x + (targetPosition.x - start.x) * t, 0, start.z + (targetPosition.z - start.z) * t};
    hit.position = {exit.x, navdetail::HeightAt(last, exit, at.y), exit.z};
    // The edge's normal in x-z, turned to face the ray's start (back into the mesh).
    Vector3 n{normal[0], 0, normal[2]};
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    if (len > 1e-6f) {
        n = {n.x / len, 0, n.z / len};
        const float dx = targetPosition.x - start.x, dz = targetPosition.z - start.z;
        if (n.x * dx + n.z * dz > 0) n = {-n.x, 0, -n.z};
        // Exact axes stay exact, so callers may compare them with 1 and 0.
        if (std::abs(n.x) < 1e-6f) n = {0, 0, n.z > 0 ? 1.0f : -1.0f};
        if (std::abs(n.z) < 1e-6f) n = {n.x > 0 ? 1.0f : -1.0f, 0, 0};
    } else {
        n = {0, 0, 0};
    }
    hit.normal = n;
    hit.distance = Vector3::Distance(start, hit.position);
    return true;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    path.ClearCorners();
    MeshState& s = State();
    if (!s.query || !Finite(sourcePosition) || !Finite(targetPosition)) return false;
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 startV, endV;
    if (!navdetail::Locate(sourcePosition, PathSampleDistance, PathSampleDistance, areaMask, startRef, startV))
        return false;
    if (!navdetail::Locate(targetPosition, PathSampleDistance, PathSampleDistance, areaMask, endRef, endV))
        return false;
    const dtQueryFilter* filter = navdetail::Filter(areaMask);
    const float startPos[3] = {startV.x, startV.y, startV.z};
    const float endPos[3] = {endV.x, endV.y, endV.z};
    int polyCount = 0;
    const dtStatus found =
        s.query->findPath(startRef, endRef, startPos, endPos, filter, s.polys.data(), &polyCount, MaxPathPolygons);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    const dtPolyRef lastRef = s.polys[static_cast<std::size_t>(polyCount - 1)];
    const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || lastRef != endRef;
    float goal[3] = {endPos[0], endPos[1], endPos[2]};
    if (lastRef != endRef) {
        // The nearest reachable point: the goal clamped onto the last polygon reached.
        if (dtStatusFailed(s.query->closestPointOnPoly(lastRef, endPos, goal, nullptr))) return false;
    }
    int cornerCount = 0;
    if (dtStatusFailed(s.query->findStraightPath(startPos, goal, s.polys.data(), polyCount, s.straight.data(),
                                                 s.straightFlags.data(), s.straightRefs.data(), &cornerCount,
                                                 MaxPathPolygons)) ||
        cornerCount == 0)
        return false;
    path.m_Corners.reserve(static_cast<std::size_t>(cornerCount));
    path.m_Polys.assign(s.polys.begin(), s.polys.begin() + polyCount);
    for (int i = 0; i < cornerCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        path.m_Corners.push_back({s.straight[k], s.straight[k + 1], s.straight[k + 2]});
        path.m_CornerFlags.push_back(s.straightFlags[static_cast<std::size_t>(i)]);
        path.m_CornerRefs.push_back(s.straightRefs[static_cast<std::size_t>(i)]);
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace engine
