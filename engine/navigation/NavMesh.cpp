#include "engine/navigation/NavMesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshInternal.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

constexpr unsigned short NullIndex = 0xffff;
constexpr unsigned short DisabledFlag = 0x8000;
constexpr int AreaCount = NavMeshData::MaxArea + 1;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool WithinBound(const Vector3& v) {
    constexpr float m = NavMeshData::MaxCoordinate;
    return std::abs(v.x) <= m && std::abs(v.y) <= m && std::abs(v.z) <= m;
}

// Detour's tiles of the one-tile mesh are made this wide, not as wide as the mesh: a query walks
// every tile cell its box touches, so a mesh of a hair's width (or none) under a box of a few
// units would be millions of cells. Queries reach no further than QueryReach, so a box touches at
// most two cells a side.
constexpr float QueryReach = 10 * NavMeshData::MaxCoordinate;
constexpr float TileSide = 10 * QueryReach;
// Half the side of the box that first looks for the polygon under a point.
constexpr float NarrowReach = 0.01f;

const NavMeshData::Area DefaultAreas[] = {{0, "Walkable", 1}, {1, "Not Walkable", 1}, {2, "Jump", 2}};

// A link as the mesh is built with it: where it runs and what it is.
struct BuiltLink {
    NavMeshData::Link link;
    OffMeshLink* owner = nullptr;  // null for the data's links
    bool activated = true;
};

// The installed mesh in the form Detour is built from, kept so links can be added and taken
// away by building it again.
struct Source {
    std::vector<unsigned short> verts;
    std::vector<unsigned short> polys;
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    int vertCount = 0;
    int polyCount = 0;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float cs = 1;
    float ch = 1;
    std::vector<NavMeshData::Link> links;
};

struct MeshState {
    dtNavMesh* mesh = nullptr;
    // The one query object, set up again on every new mesh.
    dtNavMeshQuery* query = nullptr;
    bool queryReady = false;
    // One filter and one set of buffers for every query: the queries run on the main thread.
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    std::vector<float> straight = std::vector<float>(static_cast<std::size_t>(NavMesh::MaxPathPolygons) * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(NavMesh::MaxPathPolygons);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    unsigned version = 1;

    bool hasSource = false;
    Source source;
    // The links the mesh was last built with: the data's, then the components'.
    std::vector<BuiltLink> built;
    // The polygons carving obstacles disable.
    std::set<dtPolyRef> carved;
    // The links of the last rebuild Detour refused.
    std::vector<BuiltLink> refused;
    // Where the carving obstacles stood when the carved polygons were last found.
    std::vector<float> carveKey;

    std::array<std::string, AreaCount> names;
    std::array<float, AreaCount> costs;

    // Per polygon of the tile: the height of a polygon whose corners all lie at one height, NaN
    // for any other (kept for the mesh version it was taken from).
    std::vector<float> flatHeights;
    unsigned flatVersion = 0;

    // The last path found and what it was found between. A search is a function of its end
    // polygons and points, the mesh and which polygons the filter lets through at what cost: a
    // request that comes to the same (an actor's path, then its agent's to the same end a moment
    // later) takes it without searching again.
    struct LastPath {
        bool valid = false;
        unsigned version = 0;
        int areaMask = 0;
        dtPolyRef startRef = 0, endRef = 0;
        Vector3 start, end;
        NavMeshPath path;
    } last;
    // The areas the polygons of the mesh of version areasVersion belong to, as flag bits.
    unsigned areasVersion = 0;
    unsigned areasPresent = 0;

    MeshState() { ResetAreas({}); }
    ~MeshState() {
        dtFreeNavMesh(mesh);
        dtFreeNavMeshQuery(query);
    }
    void Drop() {
        dtFreeNavMesh(mesh);
        mesh = nullptr;
        queryReady = false;
        hasSource = false;
        source = Source{};
        built.clear();
        carved.clear();
        refused.clear();
        carveKey.clear();
        ++version;
    }
    void ResetAreas(const std::vector<NavMeshData::Area>& table) {
        names.fill({});
        costs.fill(1.0f);
        for (const auto& a : DefaultAreas) {
            names[static_cast<std::size_t>(a.index)] = a.name;
            costs[static_cast<std::size_t>(a.index)] = a.cost;
        }
        for (const auto& a : table) {
            names[static_cast<std::size_t>(a.index)] = a.name;
            costs[static_cast<std::size_t>(a.index)] = a.cost;
        }
        for (int i = 0; i < AreaCount; ++i) filter.setAreaCost(i, costs[static_cast<std::size_t>(i)]);
        last.valid = false;
    }
};

MeshState& State() {
    static MeshState s;
    return s;
}

std::string CheckLink(const NavMeshData::Link& l, const std::string& which) {
    if (!Finite(l.start) || !Finite(l.end)) return which + " has an end that is not finite";
    if (l.type < 0 || l.type > 2) return which + " has the type " + std::to_string(l.type) + ", not 0 to 2";
    if (l.area < 0 || l.area > NavMeshData::MaxArea)
        return which + " has the area " + std::to_string(l.area) + ", not 0 to 14";
    return {};
}

// Empty when every vertex and link end of the data lies within MaxCoordinate, else the first
// that does not. Detour works in float: far out its squared distances overflow (its nearest-point
// search then reads a null edge) and the 16-bit steps the vertices are stored in collapse small
// polygons.
// Detour walks polygons as convex: a ray through a concave one can step back and forth between
// neighbours for ever. Seen from above, every corner of a polygon must turn the same way
// (straight corners allowed).
std::string NotConvex(const NavMeshData& data) {
    for (std::size_t p = 0; p < data.polygons.size(); ++p) {
        const std::vector<int>& idx = data.polygons[p].indices;
        const std::size_t n = idx.size();
        bool left = false, right = false;
        for (std::size_t i = 0; i < n && n >= 3; ++i) {
            const Vector3& a = data.vertices[static_cast<std::size_t>(idx[i])];
            const Vector3& b = data.vertices[static_cast<std::size_t>(idx[(i + 1) % n])];
            const Vector3& c = data.vertices[static_cast<std::size_t>(idx[(i + 2) % n])];
            const double ux = static_cast<double>(b.x) - a.x, uz = static_cast<double>(b.z) - a.z;
            const double vx = static_cast<double>(c.x) - b.x, vz = static_cast<double>(c.z) - b.z;
            const double cross = ux * vz - uz * vx;
            const double scale = (std::abs(ux) + std::abs(uz)) * (std::abs(vx) + std::abs(vz));
            if (cross > 1e-9 * scale) left = true;
            if (cross < -1e-9 * scale) right = true;
        }
        if (left && right) return "polygon " + std::to_string(p) + " is not convex";
    }
    return {};
}

std::string OutOfBound(const NavMeshData& data) {
    for (std::size_t i = 0; i < data.vertices.size(); ++i)
        if (!WithinBound(data.vertices[i])) return "the vertex " + std::to_string(i) + " lies outside -1e6 to 1e6";
    for (std::size_t i = 0; i < data.links.size(); ++i)
        if (!WithinBound(data.links[i].start) || !WithinBound(data.links[i].end))
            return "link " + std::to_string(i) + " has an end outside -1e6 to 1e6";
    return {};
}

// dtNavMesh::init for one tile of data, with tiles TileSide wide. The mesh owns the data once
// this succeeds; on failure the data is freed here.
dtStatus InitOneTile(dtNavMesh& mesh, unsigned char* navData, int navSize) {
    const auto* header = reinterpret_cast<const dtMeshHeader*>(navData);
    dtNavMeshParams params{};
    std::copy(header->bmin, header->bmin + 3, params.orig);
    params.tileWidth = TileSide;
    params.tileHeight = TileSide;
    params.maxTiles = 1;
    params.maxPolys = header->polyCount;
    dtStatus status = mesh.init(&params);
    if (dtStatusSucceed(status)) status = mesh.addTile(navData, navSize, DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(status)) dtFree(navData);
    return status;
}

// Builds Detour's mesh from the source and links; the query is set up on it. False, nothing
// changed, when Detour refuses.
bool Build(MeshState& s, const Source& src, std::vector<BuiltLink> links, std::string& error) {
    std::vector<float> conVerts;
    std::vector<float> conRad;
    std::vector<unsigned short> conFlags;
    std::vector<unsigned char> conAreas, conDir;
    std::vector<unsigned int> conIds;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const NavMeshData::Link& l = links[i].link;
        if (l.area == NavMeshData::NotWalkable) continue;
        conVerts.insert(conVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        conRad.push_back(NavMesh::LinkRadius);
        conFlags.push_back(static_cast<unsigned short>(1u << l.area));
        conAreas.push_back(static_cast<unsigned char>(l.area));
        conDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        conIds.push_back(static_cast<unsigned int>(i));
    }
    dtNavMeshCreateParams params{};
    params.verts = src.verts.data();
    params.vertCount = src.vertCount;
    params.polys = src.polys.data();
    params.polyAreas = src.areas.data();
    params.polyFlags = src.flags.data();
    params.polyCount = src.polyCount;
    params.nvp = NavMeshData::MaxPolygonVertices;
    params.offMeshConVerts = conVerts.data();
    params.offMeshConRad = conRad.data();
    params.offMeshConFlags = conFlags.data();
    params.offMeshConAreas = conAreas.data();
    params.offMeshConDir = conDir.data();
    params.offMeshConUserID = conIds.data();
    params.offMeshConCount = static_cast<int>(conIds.size());
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = NavMesh::LinkClimb;
    std::copy(src.bmin, src.bmin + 3, params.bmin);
    std::copy(src.bmax, src.bmax + 3, params.bmax);
    params.cs = src.cs;
    params.ch = src.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize)) {
        error = "the navigation mesh could not be built";
        return false;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(InitOneTile(*mesh, navData, navSize))) {
        if (mesh)
            dtFreeNavMesh(mesh);
        else
            dtFree(navData);
        error = "the navigation mesh could not be set up";
        return false;
    }
    if (!s.query) s.query = dtAllocNavMeshQuery();
    if (!s.query || dtStatusFailed(s.query->init(mesh, 2048))) {
        dtFreeNavMesh(mesh);
        // The query may now point at nothing: set it up again on the old mesh.
        s.queryReady = s.mesh && s.query && dtStatusSucceed(s.query->init(s.mesh, 2048));
        error = "the navigation mesh query could not be set up";
        return false;
    }
    dtFreeNavMesh(s.mesh);
    s.mesh = mesh;
    s.queryReady = true;
    s.built = std::move(links);
    // Nothing of the new mesh is carved yet: the next update looks at the obstacles again.
    s.carved.clear();
    s.carveKey.clear();
    // Links switched off keep their place in the mesh, disabled.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    if (tile && tile->header) {
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& con = tile->offMeshCons[i];
            if (con.userId < s.built.size() && !s.built[con.userId].activated)
                mesh->setPolyFlags(base | static_cast<dtPolyRef>(con.poly),
                                   static_cast<unsigned short>((1u << tile->polys[con.poly].getArea()) | DisabledFlag));
        }
    }
    ++s.version;
    return true;
}

dtNavMeshQuery* ReadyQuery() {
    MeshState& s = State();
    return s.queryReady ? s.query : nullptr;
}

}  // namespace

namespace navdetail {

dtNavMesh* Mesh() { return State().mesh; }
dtNavMeshQuery* Query() { return ReadyQuery(); }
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
    dtNavMeshQuery* q = ReadyQuery();
    if (!q || !Finite(p)) return false;
    // Beyond the reach nothing is found: every mesh lies within ±1e6, and the reach keeps
    // Detour's tile walk and its float distances small.
    if (std::abs(p.x) > QueryReach || std::abs(p.y) > QueryReach || std::abs(p.z) > QueryReach) return false;
    const float center[3] = {p.x, p.y, p.z};
    // From within the reach, a box twice as wide holds every mesh: a wider one finds the same.
    const float extents[3] = {std::min(horizontal, 2 * QueryReach), std::min(vertical, 2 * QueryReach),
                              std::min(horizontal, 2 * QueryReach)};
    // Detour finds a box's tiles, then clamps the box to each tile's bounds: with a tile wider
    // than the mesh, a box wholly beside the mesh would be clamped onto its edge and find the
    // polygons there. Only a box over the mesh's x-z bounds looks, as when the tile was the mesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(State().mesh)->getTile(0);
    if (!tile || !tile->header) return false;
    const float* lo = tile->header->bmin;
    const float* hi = tile->header->bmax;
    if (p.x + extents[0] < lo[0] || p.x - extents[0] > hi[0] || p.z + extents[2] < lo[2] || p.z - extents[2] > hi[2])
        return false;
    float nearest[3];
    const dtQueryFilter* filter = Filter(areaMask);
    // Detour's nearest polygon is the first one in its walk with the smallest distance, and a
    // polygon the point stands over within climb height has distance 0. Every such polygon
    // covers the point, so a box a hair wide around it walks all of them, in the same order
    // (the walk only skips what a box misses): when that box finds one, it is the answer the
    // wide box gives, at a fraction of the polygons tested.
    if (extents[0] > NarrowReach) {
        const float narrow[3] = {NarrowReach, extents[1], NarrowReach};
        bool over = false;
        if (dtStatusSucceed(q->findNearestPoly(center, narrow, filter, &ref, nearest, &over)) && ref != 0 && over &&
            !(std::fabs(center[1] - nearest[1]) - tile->header->walkableClimb > 0)) {
            onMesh = {nearest[0], nearest[1], nearest[2]};
            return true;
        }
        ref = 0;
    }
    if (dtStatusFailed(q->findNearestPoly(center, extents, filter, &ref, nearest)) || ref == 0) {
        ref = 0;
        return false;
    }
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

float HeightAt(dtPolyRef ref, const Vector3& p, float fallback) {
    dtNavMeshQuery* q = ReadyQuery();
    if (!q || ref == 0) return fallback;
    const float pos[3] = {p.x, p.y, p.z};
    float h = fallback;
    if (dtStatusFailed(q->getPolyHeight(ref, pos, &h))) {
        float closest[3];
        if (dtStatusSucceed(q->closestPointOnPoly(ref, pos, closest, nullptr))) return closest[1];
        return fallback;
    }
    return h;
}

namespace {

// The flat-polygon heights of the mesh as it is now.
const std::vector<float>& FlatHeights(MeshState& s) {
    if (s.flatVersion == s.version) return s.flatHeights;
    s.flatHeights.clear();
    const dtMeshTile* tile = s.mesh ? static_cast<const dtNavMesh*>(s.mesh)->getTile(0) : nullptr;
    if (tile && tile->header) {
        s.flatHeights.assign(static_cast<std::size_t>(tile->header->polyCount), std::nanf(""));
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0) continue;
            const float y = tile->verts[poly.verts[0] * 3 + 1];
            bool flat = true;
            for (int k = 1; k < poly.vertCount && flat; ++k) flat = tile->verts[poly.verts[k] * 3 + 1] == y;
            const dtPolyDetail& pd = tile->detailMeshes[i];
            for (unsigned k = 0; k < pd.vertCount && flat; ++k) flat = tile->detailVerts[(pd.vertBase + k) * 3 + 1] == y;
            if (flat) s.flatHeights[static_cast<std::size_t>(i)] = y;
        }
    }
    s.flatVersion = s.version;
    return s.flatHeights;
}

// Detour's height over a polygon. Over a flat polygon, Detour's answer is the polygon's height
// wherever the point lies inside its outline (its triangles and edges all lie at that height),
// so the outline test alone gives it, without walking the triangles.
bool PolyHeight(MeshState& s, dtNavMeshQuery* q, dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly,
                const float* pos, float& h) {
    const std::vector<float>& flat = FlatHeights(s);
    const auto index = static_cast<std::size_t>(poly - tile->polys);
    if (tile == static_cast<const dtNavMesh*>(s.mesh)->getTile(0) && index < flat.size() && !std::isnan(flat[index])) {
        if (!std::isfinite(pos[0]) || !std::isfinite(pos[2])) return false;
        float verts[DT_VERTS_PER_POLYGON * 3];
        for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        if (!dtPointInPolygon(pos, verts, poly->vertCount)) return false;
        h = flat[index];
        return true;
    }
    return dtStatusSucceed(q->getPolyHeight(ref, pos, &h));
}

}  // namespace

bool HeightOver(dtPolyRef& ref, const Vector3& p, int areaMask, float& height) {
    MeshState& s = State();
    dtNavMeshQuery* q = ReadyQuery();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!q || ref == 0 || dtStatusFailed(s.mesh->getTileAndPolyByRef(ref, &tile, &poly)) || !poly) return false;
    const dtQueryFilter* filter = Filter(areaMask);
    const auto usable = [&](const dtPoly* candidate) {
        return candidate->getType() == DT_POLYTYPE_GROUND && (candidate->flags & filter->getIncludeFlags()) != 0 &&
               (candidate->flags & filter->getExcludeFlags()) == 0;
    };
    const float pos[3] = {p.x, p.y, p.z};
    float h = 0;
    if (usable(poly) && PolyHeight(s, q, ref, tile, poly, pos, h)) {
        height = h;
        return true;
    }
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtPolyRef next = tile->links[k].ref;
        const dtMeshTile* nt = nullptr;
        const dtPoly* np = nullptr;
        if (dtStatusFailed(s.mesh->getTileAndPolyByRef(next, &nt, &np)) || !np || !usable(np)) continue;
        if (PolyHeight(s, q, next, nt, np, pos, h)) {
            ref = next;
            height = h;
            return true;
        }
    }
    return false;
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
    MeshState& s = State();
    if (!s.mesh) return;
    const dtOffMeshConnection* con = s.mesh->getOffMeshConnectionByRef(static_cast<dtPolyRef>(ref));
    if (!con || con->userId >= s.built.size()) return;
    const BuiltLink& b = s.built[con->userId];
    data.linkType = static_cast<OffMeshLinkType>(b.link.type);
    data.offMeshLink = b.owner;
    unsigned short flags = 0;
    s.mesh->getPolyFlags(static_cast<dtPolyRef>(ref), &flags);
    data.activated = (flags & DisabledFlag) == 0;
}

bool IsDisabled(std::uint64_t ref) {
    MeshState& s = State();
    if (!s.mesh) return true;
    unsigned short flags = 0;
    if (dtStatusFailed(s.mesh->getPolyFlags(static_cast<dtPolyRef>(ref), &flags))) return true;
    return (flags & DisabledFlag) != 0;
}

}  // namespace navdetail

std::string NavMeshData::Check() const {
    if (vertices.empty() || polygons.empty()) return "a navigation mesh needs vertices and polygons";
    if (vertices.size() >= NullIndex) return "a navigation mesh holds at most 65534 vertices";
    for (const Vector3& v : vertices)
        if (!Finite(v)) return "a vertex is not finite";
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
    std::set<int> indices;
    std::set<std::string> names;
    for (const Area& a : areas) {
        const std::string which = "the area " + std::to_string(a.index);
        if (a.index < 0 || a.index > MaxArea) return which + " is not 0 to 14";
        if (a.name.empty()) return which + " needs a name";
        if (!std::isfinite(a.cost) || a.cost < 1) return which + " needs a finite cost of at least 1";
        if (!indices.insert(a.index).second) return which + " is given twice";
        if (!names.insert(a.name).second) return "the area name '" + a.name + "' is given twice";
    }
    for (std::size_t i = 0; i < links.size(); ++i)
        if (std::string e = CheckLink(links[i], "link " + std::to_string(i)); !e.empty()) return e;
    bool walkable = false;
    for (const Polygon& poly : polygons) walkable = walkable || poly.area != NotWalkable;
    if (!walkable) return "a navigation mesh needs a polygon that is not of the area Not Walkable";
    return {};
}

namespace {

bool ReadVector(const nlohmann::json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

bool ReadSmallInt(const nlohmann::json& v, int lo, int hi, int& out) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi) return false;
    out = v.get<int>();
    return true;
}

}  // namespace

bool NavMeshData::FromJson(const nlohmann::json& desc, NavMeshData& out, std::string& error) {
    out = NavMeshData{};
    const auto verts = desc.find("vertices");
    if (verts == desc.end() || !verts->is_array()) {
        error = "vertices must be a list of [x, y, z]";
        return false;
    }
    for (const auto& v : *verts) {
        Vector3 p;
        if (!ReadVector(v, p)) {
            error = "vertices must be a list of [x, y, z]";
            return false;
        }
        out.vertices.push_back(p);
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
            int n = 0;
            if (!ReadSmallInt(i, 0, 65535, n)) {
                error = "polygon indices must be integers from 0 to 65535";
                return false;
            }
            poly.indices.push_back(n);
        }
        if (const auto area = p.find("area"); area != p.end() && !ReadSmallInt(*area, 0, MaxArea, poly.area)) {
            error = "a polygon's area must be an integer from 0 to 14";
            return false;
        }
        out.polygons.push_back(std::move(poly));
    }
    if (const auto areas = desc.find("areas"); areas != desc.end()) {
        if (!areas->is_array()) {
            error = "areas must be a list of {index, name, cost}";
            return false;
        }
        for (const auto& a : *areas) {
            Area area;
            const auto index = a.is_object() ? a.find("index") : a.end();
            if (index == a.end() || !ReadSmallInt(*index, 0, MaxArea, area.index)) {
                error = "every area needs an index from 0 to 14";
                return false;
            }
            const auto name = a.find("name");
            if (name == a.end() || !name->is_string() || name->get<std::string>().empty()) {
                error = "every area needs a name";
                return false;
            }
            area.name = name->get<std::string>();
            if (const auto cost = a.find("cost"); cost != a.end()) {
                if (!cost->is_number()) {
                    error = "an area's cost must be a number";
                    return false;
                }
                area.cost = cost->get<float>();
            }
            out.areas.push_back(std::move(area));
        }
    }
    if (const auto links = desc.find("links"); links != desc.end()) {
        if (!links->is_array()) {
            error = "links must be a list of {start, end, bidirectional, type, area}";
            return false;
        }
        for (const auto& l : *links) {
            Link link;
            const auto start = l.is_object() ? l.find("start") : l.end();
            const auto end = l.is_object() ? l.find("end") : l.end();
            if (start == l.end() || end == l.end() || !ReadVector(*start, link.start) || !ReadVector(*end, link.end)) {
                error = "every link needs a start and an end [x, y, z]";
                return false;
            }
            if (const auto b = l.find("bidirectional"); b != l.end()) {
                if (!b->is_boolean()) {
                    error = "a link's bidirectional must be true or false";
                    return false;
                }
                link.bidirectional = b->get<bool>();
            }
            if (const auto t = l.find("type"); t != l.end() && !ReadSmallInt(*t, 0, 2, link.type)) {
                error = "a link's type must be 0 (manual), 1 (drop-down) or 2 (jump)";
                return false;
            }
            if (const auto a = l.find("area"); a != l.end() && !ReadSmallInt(*a, 0, MaxArea, link.area)) {
                error = "a link's area must be an integer from 0 to 14";
                return false;
            }
            out.links.push_back(link);
        }
    }
    error = out.Check();
    return error.empty();
}

nlohmann::json NavMeshData::ToJson() const {
    nlohmann::json verts = nlohmann::json::array(), polys = nlohmann::json::array();
    for (const Vector3& v : vertices) verts.push_back({v.x, v.y, v.z});
    for (const Polygon& p : polygons) polys.push_back({{"indices", p.indices}, {"area", p.area}});
    nlohmann::json j = {{"vertices", verts}, {"polygons", polys}};
    if (!areas.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (const Area& a : areas) list.push_back({{"index", a.index}, {"name", a.name}, {"cost", a.cost}});
        j["areas"] = list;
    }
    if (!links.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (const Link& l : links)
            list.push_back({{"start", {l.start.x, l.start.y, l.start.z}},
                            {"end", {l.end.x, l.end.y, l.end.z}},
                            {"bidirectional", l.bidirectional},
                            {"type", l.type},
                            {"area", l.area}});
        j["links"] = list;
    }
    return j;
}

std::shared_ptr<Asset> NavMeshAsset::CloneAsset() const { return std::make_shared<NavMeshAsset>(GetName(), data); }

std::int64_t NavMeshAsset::PayloadSize() const {
    return static_cast<std::int64_t>(data.vertices.size() * sizeof(Vector3) +
                                     data.polygons.size() * sizeof(NavMeshData::Polygon) +
                                     data.links.size() * sizeof(NavMeshData::Link));
}

bool NavMesh::Install(const NavMeshData& data, std::string& error) {
    error = data.Check();
    if (error.empty()) error = OutOfBound(data);
    if (error.empty()) error = NotConvex(data);
    if (!error.empty()) return false;
    // Polygons of "Not Walkable" are left out, and so are the vertices only they use.
    std::vector<int> remap(data.vertices.size(), -1);
    std::vector<Vector3> used;
    std::vector<const NavMeshData::Polygon*> kept;
    for (const NavMeshData::Polygon& p : data.polygons) {
        if (p.area == NavMeshData::NotWalkable) continue;
        kept.push_back(&p);
        for (int i : p.indices) {
            if (remap[static_cast<std::size_t>(i)] < 0) {
                remap[static_cast<std::size_t>(i)] = static_cast<int>(used.size());
                used.push_back(data.vertices[static_cast<std::size_t>(i)]);
            }
        }
    }
    Vector3 lo = used[0], hi = used[0];
    for (const Vector3& v : used) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    Source src;
    // Detour keeps vertices as 16-bit steps from the lower corner: the steps are chosen so the
    // mesh's extent fits, and no finer than a tenth of a millimetre.
    src.cs = std::max(std::max(hi.x - lo.x, hi.z - lo.z) / 60000.0f, 0.0001f);
    src.ch = std::max((hi.y - lo.y) / 60000.0f, 0.0001f);
    src.verts.reserve(used.size() * 3);
    for (const Vector3& v : used) {
        src.verts.push_back(static_cast<unsigned short>(std::lround((v.x - lo.x) / src.cs)));
        src.verts.push_back(static_cast<unsigned short>(std::lround((v.y - lo.y) / src.ch)));
        src.verts.push_back(static_cast<unsigned short>(std::lround((v.z - lo.z) / src.cs)));
    }
    const int nvp = NavMeshData::MaxPolygonVertices;
    src.polys.assign(kept.size() * nvp * 2, NullIndex);
    for (std::size_t p = 0; p < kept.size(); ++p) {
        std::vector<int> idx;
        for (int i : kept[p]->indices) idx.push_back(remap[static_cast<std::size_t>(i)]);
        // Detour's polygons turn clockwise seen from above; authored ones may turn either way.
        double twiceArea = 0;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const Vector3& a = used[static_cast<std::size_t>(idx[i])];
            const Vector3& b = used[static_cast<std::size_t>(idx[(i + 1) % idx.size()])];
            twiceArea += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
        }
        if (twiceArea > 0) std::reverse(idx.begin(), idx.end());
        for (std::size_t i = 0; i < idx.size(); ++i) src.polys[p * nvp * 2 + i] = static_cast<unsigned short>(idx[i]);
        src.areas.push_back(static_cast<unsigned char>(kept[p]->area));
        src.flags.push_back(static_cast<unsigned short>(1u << kept[p]->area));
    }
    // Neighbours: polygons that share an edge (the same two vertex indices) are linked, so
    // paths can cross between them.
    std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> edges;
    for (std::size_t p = 0; p < kept.size(); ++p) {
        for (int i = 0; i < nvp && src.polys[p * nvp * 2 + i] != NullIndex; ++i) {
            const int next = (i + 1 < nvp && src.polys[p * nvp * 2 + i + 1] != NullIndex) ? i + 1 : 0;
            edges[{src.polys[p * nvp * 2 + i], src.polys[p * nvp * 2 + next]}] = {p, static_cast<std::size_t>(i)};
        }
    }
    for (const auto& [edge, at] : edges) {
        const auto other = edges.find({edge.second, edge.first});
        if (other != edges.end() && other->second.first != at.first)
            src.polys[at.first * nvp * 2 + nvp + at.second] = static_cast<unsigned short>(other->second.first);
    }
    src.vertCount = static_cast<int>(used.size());
    src.polyCount = static_cast<int>(kept.size());
    src.bmin[0] = lo.x;
    src.bmin[1] = lo.y;
    src.bmin[2] = lo.z;
    src.bmax[0] = hi.x;
    src.bmax[1] = hi.y;
    src.bmax[2] = hi.z;
    src.links = data.links;
    MeshState& s = State();
    std::vector<BuiltLink> links;
    for (const NavMeshData::Link& l : src.links) links.push_back({l, nullptr, true});
    // The components' links join the new mesh at the next frame's update.
    if (!Build(s, src, std::move(links), error)) return false;
    s.source = std::move(src);
    s.hasSource = true;
    s.ResetAreas(data.areas);
    return true;
}

void NavMesh::Clear() {
    MeshState& s = State();
    s.Drop();
    s.ResetAreas({});
}

bool NavMesh::HasMesh() { return ReadyQuery() != nullptr; }

int NavMesh::GetAreaFromName(const std::string& name) {
    const MeshState& s = State();
    if (name.empty()) return -1;
    for (int i = 0; i < AreaCount; ++i)
        if (s.names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

bool NavMesh::SetAreaCost(int areaIndex, float cost) {
    if (areaIndex < 0 || areaIndex > NavMeshData::MaxArea) {
        Engine::LogError("NavMesh.SetAreaCost: there is no area " + std::to_string(areaIndex) + " (0 to 14)");
        return false;
    }
    if (!std::isfinite(cost) || cost < 1) {
        Engine::LogError("NavMesh.SetAreaCost: the cost of the area " + std::to_string(areaIndex) +
                         " must be finite and at least 1, not " + std::to_string(cost));
        return false;
    }
    MeshState& s = State();
    s.costs[static_cast<std::size_t>(areaIndex)] = cost;
    s.filter.setAreaCost(areaIndex, cost);
    s.last.valid = false;
    return true;
}

float NavMesh::GetAreaCost(int areaIndex) {
    if (areaIndex < 0 || areaIndex > NavMeshData::MaxArea) return 0;
    return State().costs[static_cast<std::size_t>(areaIndex)];
}

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    const float inf = std::numeric_limits<float>::infinity();
    hit = NavMeshHit{};
    hit.position = {inf, inf, inf};
    hit.distance = inf;
    if (!ReadyQuery() || !(maxDistance >= 0) || !Finite(sourcePosition)) return false;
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
    dtNavMeshQuery* q = ReadyQuery();
    if (!q || !Finite(sourcePosition) || !Finite(targetPosition)) return true;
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
        const dtStatus st =
            q->raycast(from, f, to, filter, &part, normal, s.polys.data(), &visited, static_cast<int>(s.polys.size()));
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

namespace {

// Whether two area masks let the same polygons of the mesh through: a polygon passes when its
// flags share a bit with the mask and it is not disabled, so masks that agree on every flag bit
// the mesh's polygons carry pass the same ones.
bool SamePolygonsPass(MeshState& s, int a, int b) {
    if (a == b) return true;
    if (s.areasVersion != s.version) {
        s.areasPresent = 0;
        const dtNavMesh* mesh = s.mesh;
        for (int t = 0; mesh && t < mesh->getMaxTiles(); ++t) {
            const dtMeshTile* tile = mesh->getTile(t);
            if (!tile || !tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i)
                s.areasPresent |= tile->polys[i].flags & ~static_cast<unsigned>(DisabledFlag);
        }
        s.areasVersion = s.version;
    }
    const unsigned include = 0x7fffu;
    return ((static_cast<unsigned>(a) ^ static_cast<unsigned>(b)) & include & s.areasPresent) == 0;
}

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

}  // namespace

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    path.ClearCorners();
    MeshState& s = State();
    dtNavMeshQuery* q = ReadyQuery();
    if (!q || !Finite(sourcePosition) || !Finite(targetPosition)) return false;
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 startV, endV;
    if (!navdetail::Locate(sourcePosition, PathSampleDistance, PathSampleDistance, areaMask, startRef, startV))
        return false;
    if (!navdetail::Locate(targetPosition, PathSampleDistance, PathSampleDistance, areaMask, endRef, endV))
        return false;
    MeshState::LastPath& last = s.last;
    if (last.valid && last.version == s.version && last.startRef == startRef && last.endRef == endRef &&
        SameBits(last.start, startV) && SameBits(last.end, endV) && SamePolygonsPass(s, last.areaMask, areaMask)) {
        path = last.path;
        return true;
    }
    const dtQueryFilter* filter = navdetail::Filter(areaMask);
    const float startPos[3] = {startV.x, startV.y, startV.z};
    const float endPos[3] = {endV.x, endV.y, endV.z};
    int polyCount = 0;
    const dtStatus found =
        q->findPath(startRef, endRef, startPos, endPos, filter, s.polys.data(), &polyCount, MaxPathPolygons);
    if (dtStatusFailed(found) || polyCount == 0) return false;
    const dtPolyRef lastRef = s.polys[static_cast<std::size_t>(polyCount - 1)];
    const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || lastRef != endRef;
    float goal[3] = {endPos[0], endPos[1], endPos[2]};
    if (lastRef != endRef) {
        // The nearest reachable point: the goal clamped onto the last polygon reached.
        if (dtStatusFailed(q->closestPointOnPoly(lastRef, endPos, goal, nullptr))) return false;
    }
    int cornerCount = 0;
    if (dtStatusFailed(q->findStraightPath(startPos, goal, s.polys.data(), polyCount, s.straight.data(),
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
    last.valid = true;
    last.version = s.version;
    last.areaMask = areaMask;
    last.startRef = startRef;
    last.endRef = endRef;
    last.start = startV;
    last.end = endV;
    last.path = path;
    return true;
}

namespace {

bool SameLink(const BuiltLink& a, const BuiltLink& b) {
    return a.owner == b.owner && Vector3::Distance(a.link.start, b.link.start) <= 1e-4f &&
           Vector3::Distance(a.link.end, b.link.end) <= 1e-4f && a.link.bidirectional == b.link.bidirectional &&
           a.link.area == b.link.area && a.link.type == b.link.type;
}

// The links of OffMeshLink components as the mesh should carry them now.
std::vector<BuiltLink> ComponentLinks() {
    std::vector<BuiltLink> out;
    for (OffMeshLink* l : OffMeshLink::All()) {
        if (!l->IsActiveAndEnabled()) continue;
        Transform* a = l->startTransform();
        Transform* b = l->endTransform();
        if (!a || !b || l->area < 0 || l->area > NavMeshData::MaxArea) continue;
        BuiltLink bl;
        bl.link.start = a->position();
        bl.link.end = b->position();
        bl.link.bidirectional = l->biDirectional;
        bl.link.type = 0;
        bl.link.area = l->area;
        bl.owner = l;
        bl.activated = l->activated;
        if (Finite(bl.link.start) && Finite(bl.link.end)) out.push_back(bl);
    }
    return out;
}

// The x-z outline of what an obstacle blocks (a convex polygon, or a circle when radius > 0)
// and its height range.
struct Footprint {
    std::vector<Vector3> outline;
    Vector3 center;
    float radius = 0;
    float yMin = 0, yMax = 0;
    Vector3 lo, hi;
};

Footprint FootprintOf(const NavMeshObstacle& o, Transform& t) {
    Footprint f;
    if (o.shape == NavMeshObstacle::Shape::Capsule) {
        const Vector3 scale = t.lossyScale();
        f.center = t.TransformPoint(o.center);
        f.radius = std::max(0.0f, o.radius) * std::max(std::abs(scale.x), std::abs(scale.z));
        const float half = std::max(o.height * std::abs(scale.y), 2 * f.radius) / 2;
        f.yMin = f.center.y - half;
        f.yMax = f.center.y + half;
        f.lo = {f.center.x - f.radius, f.yMin, f.center.z - f.radius};
        f.hi = {f.center.x + f.radius, f.yMax, f.center.z + f.radius};
        return f;
    }
    const Vector3 h = o.size * 0.5f;
    Vector3 corners[8];
    int k = 0;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1})
                corners[k++] =
                    t.TransformPoint(o.center + Vector3{h.x * static_cast<float>(sx), h.y * static_cast<float>(sy),
                                                        h.z * static_cast<float>(sz)});
    f.lo = f.hi = corners[0];
    for (const Vector3& c : corners) {
        f.lo = Vector3::Min(f.lo, c);
        f.hi = Vector3::Max(f.hi, c);
    }
    f.yMin = f.lo.y;
    f.yMax = f.hi.y;
    // The outline: the convex hull of the corners in x-z (an upright box gives its rectangle).
    std::vector<Vector3> pts(corners, corners + 8);
    std::sort(pts.begin(), pts.end(),
              [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto cross = [](const Vector3& o2, const Vector3& a, const Vector3& b) {
        return (a.x - o2.x) * (b.z - o2.z) - (a.z - o2.z) * (b.x - o2.x);
    };
    std::vector<Vector3> hull(16);
    std::size_t n = 0;
    for (const Vector3& p : pts) {
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], p) <= 1e-9f) --n;
        hull[n++] = p;
    }
    for (std::size_t i = pts.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && cross(hull[n - 2], hull[n - 1], pts[i]) <= 1e-9f) --n;
        hull[n++] = pts[i];
    }
    hull.resize(n > 1 ? n - 1 : n);
    f.outline = hull;
    return f;
}

// Whether two convex x-z outlines overlap by more than a sliver (touching is not overlapping).
bool Overlap(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    constexpr float eps = 1e-4f;
    for (const auto* poly : {&a, &b}) {
        const auto& p = *poly;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vector3& u = p[i];
            const Vector3& v = p[(i + 1) % p.size()];
            const float nx = -(v.z - u.z), nz = v.x - u.x;
            const float len = std::sqrt(nx * nx + nz * nz);
            if (len < 1e-9f) continue;
            float amin = FLT_MAX, amax = -FLT_MAX, bmin = FLT_MAX, bmax = -FLT_MAX;
            for (const Vector3& q : a) {
                const float d = (q.x * nx + q.z * nz) / len;
                amin = std::min(amin, d);
                amax = std::max(amax, d);
            }
            for (const Vector3& q : b) {
                const float d = (q.x * nx + q.z * nz) / len;
                bmin = std::min(bmin, d);
                bmax = std::max(bmax, d);
            }
            if (amax <= bmin + eps || bmax <= amin + eps) return false;
        }
    }
    return true;
}

bool CircleOverlaps(const std::vector<Vector3>& poly, const Vector3& c, float r) {
    // Inside, or nearer to an edge than the radius.
    bool inside = true;
    float sign = 0;
    float nearest = FLT_MAX;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vector3& u = poly[i];
        const Vector3& v = poly[(i + 1) % poly.size()];
        const float cr = (v.x - u.x) * (c.z - u.z) - (v.z - u.z) * (c.x - u.x);
        if (sign == 0) sign = cr > 0 ? 1.0f : -1.0f;
        if (cr * sign < 0) inside = false;
        const float pt[3] = {c.x, 0, c.z}, a[3] = {u.x, 0, u.z}, b[3] = {v.x, 0, v.z};
        float t = 0;
        nearest = std::min(nearest, std::sqrt(dtDistancePtSegSqr2D(pt, a, b, t)));
    }
    return inside || nearest < r - 1e-4f;
}

bool SameLinks(const std::vector<BuiltLink>& a, const std::vector<BuiltLink>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameLink(a[i], b[i])) return false;
    return true;
}

// The links the mesh should carry: the data's, then the components' as they are now.
std::vector<BuiltLink> WantedLinks(const MeshState& s) {
    std::vector<BuiltLink> want;
    for (const NavMeshData::Link& l : s.source.links) want.push_back({l, nullptr, true});
    for (BuiltLink& b : ComponentLinks()) want.push_back(b);
    return want;
}

// A new mesh with these links; true when Detour built it. A new mesh starts with nothing carved.
bool RebuildLinks(MeshState& s, const std::vector<BuiltLink>& want) {
    std::string error;
    if (Build(s, s.source, want, error)) {
        s.refused.clear();
        return true;
    }
    // Said once for these links, not every frame.
    Engine::LogError("the navigation links could not be added: " + error);
    s.refused = want;
    return false;
}

// The mesh carries these links already: a link whose component was switched on or off changes its
// flags in place.
void ToggleLinks(MeshState& s, const std::vector<BuiltLink>& want) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(s.mesh)->getTile(0);
    bool changed = false;
    if (tile && tile->header) {
        const dtPolyRef base = s.mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& con = tile->offMeshCons[i];
            if (con.userId >= s.built.size()) continue;
            BuiltLink& b = s.built[con.userId];
            const bool on = b.owner ? want[con.userId].activated : true;
            if (on == b.activated) continue;
            b.activated = on;
            const auto flags =
                static_cast<unsigned short>((1u << tile->polys[con.poly].getArea()) | (on ? 0u : DisabledFlag));
            s.mesh->setPolyFlags(base | static_cast<dtPolyRef>(con.poly), flags);
            changed = true;
        }
    }
    if (changed) ++s.version;
}

// Adds to carve the ground polygons of the tile that the footprint covers.
void CoveredPolys(const dtMeshTile& tile, dtPolyRef base, const Footprint& f, std::set<dtPolyRef>& carve) {
    std::vector<Vector3> outline;
    for (int i = 0; i < tile.header->polyCount; ++i) {
        const dtPoly& p = tile.polys[i];
        if (p.getType() != DT_POLYTYPE_GROUND) continue;
        outline.clear();
        Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int k = 0; k < p.vertCount; ++k) {
            const float* v = &tile.verts[p.verts[k] * 3];
            outline.push_back({v[0], v[1], v[2]});
            lo = Vector3::Min(lo, outline.back());
            hi = Vector3::Max(hi, outline.back());
        }
        // Height: the polygon lies within the shape's height range (standing on its floor counts).
        constexpr float slack = 0.1f;
        if (hi.y < f.yMin - slack || lo.y > f.yMax + slack) continue;
        if (hi.x <= f.lo.x || lo.x >= f.hi.x || hi.z <= f.lo.z || lo.z >= f.hi.z) continue;
        const bool hit = f.radius > 0 ? CircleOverlaps(outline, f.center, f.radius) : Overlap(outline, f.outline);
        if (hit) carve.insert(base | static_cast<dtPolyRef>(i));
    }
}

// Disables the polygons to carve and gives back the ones carved before that are not among them.
void ApplyCarving(MeshState& s, std::set<dtPolyRef> carve) {
    if (carve == s.carved) return;
    for (dtPolyRef r : s.carved) {
        if (carve.count(r)) continue;
        const int area = navdetail::AreaOf(r);
        if (area >= 0) s.mesh->setPolyFlags(r, static_cast<unsigned short>(1u << area));
    }
    for (dtPolyRef r : carve) {
        const int area = navdetail::AreaOf(r);
        if (area >= 0) s.mesh->setPolyFlags(r, static_cast<unsigned short>((1u << area) | DisabledFlag));
    }
    s.carved = std::move(carve);
    ++s.version;
}

}  // namespace

void NavMesh::UpdateComponents(float dt) {
    MeshState& s = State();
    if (!s.hasSource || !s.mesh) return;
    // Links: one rebuild when the wanted ones differ from those built (and were not refused already).
    const std::vector<BuiltLink> want = WantedLinks(s);
    bool rebuilt = false;
    if (SameLinks(want, s.built))
        ToggleLinks(s, want);
    else if (s.refused.empty() || !SameLinks(want, s.refused))
        rebuilt = RebuildLinks(s, want);
    Carve(dt, rebuilt);
}

bool NavMesh::CarvesNow(NavMeshObstacle& o, const Vector3& at, float dt) {
    if (!o.m_Placed || Vector3::Distance(at, o.m_Still) > std::max(0.0f, o.carvingMoveThreshold)) {
        o.m_Still = at;
        o.m_StillFor = 0;
        o.m_Placed = true;
    } else if (std::isfinite(dt) && dt > 0) {
        o.m_StillFor += dt;
    }
    return !o.carveOnlyStationary || o.m_StillFor >= o.carvingTimeToStationary;
}

void NavMesh::Carve(float dt, bool meshIsNew) {
    MeshState& s = State();
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(s.mesh)->getTile(0);
    if (!tile || !tile->header) return;
    const dtPolyRef base = s.mesh->getPolyRefBase(tile);
    // Which obstacles carve now, and where: the polygons are looked at again only when that or
    // the mesh changed.
    std::vector<Footprint> carving;
    std::vector<float> key;
    for (NavMeshObstacle* o : NavMeshObstacle::All()) {
        Transform* t = o->GetTransform();
        if (!t || !o->IsActiveAndEnabled() || !o->carving) {
            o->m_Placed = false;
            continue;
        }
        if (!CarvesNow(*o, t->position(), dt)) continue;
        Footprint f = FootprintOf(*o, *t);
        if (!Finite(f.lo) || !Finite(f.hi)) continue;
        key.insert(key.end(), {f.lo.x, f.lo.y, f.lo.z, f.hi.x, f.hi.y, f.hi.z, f.radius});
        carving.push_back(std::move(f));
    }
    if (!meshIsNew && key == s.carveKey) return;
    s.carveKey = std::move(key);
    // The union of what the carving obstacles cover now.
    std::set<dtPolyRef> carve;
    for (const Footprint& f : carving) CoveredPolys(*tile, base, f, carve);
    ApplyCarving(s, std::move(carve));
}

}  // namespace engine
