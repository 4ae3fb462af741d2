// The navigation mesh on hostile data: a `navmesh` bundle object, a build's settings with the
// geometry the builder takes (triangles, and box colliders of scene objects with their
// modifiers), then queries on the mesh installed and agents walking it for a few frames.
//
// The input is one JSON object, each key optional:
//   {"navmesh": {navmesh object}, "build": {settings}, "geometry": {"vertices": [[x, y, z], ...],
//    "triangles": [i, ...], "areas": [a, ...]}, "roots": [scene node, ...], "points": [[x, y, z], ...]}
// "roots" are scene trees in the bundle's node form, so box colliders, modifiers, obstacles,
// links and agents come with the fields their readers take.
//
// Oracles: the mesh data and the build settings read back equal from the JSON they write (as
// text, as a bundle would hold it); mesh data that reads installs; a build that succeeds gives
// data that is sound, reads back from its JSON and installs; SamplePosition answers a finite
// point within the distance asked on an area of the mask; every path corner, ray end and agent
// position is finite.

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/ComponentContext.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "fuzz/FuzzSupport.h"

namespace {

using nlohmann::json;
using namespace engine;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool Same(const NavMeshData& a, const NavMeshData& b) {
    if (a.vertices.size() != b.vertices.size() || a.polygons.size() != b.polygons.size() ||
        a.areas.size() != b.areas.size() || a.links.size() != b.links.size())
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (!Same(a.vertices[i], b.vertices[i])) return false;
    for (std::size_t i = 0; i < a.polygons.size(); ++i)
        if (a.polygons[i].indices != b.polygons[i].indices || a.polygons[i].area != b.polygons[i].area) return false;
    for (std::size_t i = 0; i < a.areas.size(); ++i)
        if (a.areas[i].index != b.areas[i].index || a.areas[i].name != b.areas[i].name ||
            a.areas[i].cost != b.areas[i].cost)
            return false;
    for (std::size_t i = 0; i < a.links.size(); ++i) {
        const NavMeshData::Link &x = a.links[i], &y = b.links[i];
        if (!Same(x.start, y.start) || !Same(x.end, y.end) || x.bidirectional != y.bidirectional || x.type != y.type ||
            x.area != y.area)
            return false;
    }
    return true;
}

bool Same(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    NavMeshData x, y;
    x.areas = a.areas;
    y.areas = b.areas;
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.agentClimb == b.agentClimb &&
           a.agentSlope == b.agentSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionArea == b.minRegionArea && Same(x, y);
}

// The data, written as text and read again, is the same data.
void ReadsBack(const NavMeshData& data) {
    const json again = json::parse(data.ToJson().dump(), nullptr, false);
    NavMeshData back;
    std::string error;
    OVFUZZ_CHECK(NavMeshData::FromJson(again, back, error));
    OVFUZZ_CHECK(Same(data, back));
}

// A few masks: every area, the walkable one, a road and a jump, none.
const int kMasks[] = {NavMesh::AllAreas, 1, (1 << 3) | (1 << 2), 0};

// Queries between the points; every answer is finite, and a sample lies within its distance on
// an area of the mask.
void Query(const std::vector<Vector3>& points) {
    const std::size_t n = std::min<std::size_t>(points.size(), 12);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& a = points[i];
        for (float distance : {0.0f, 0.5f, 2.0f, 100.0f}) {
            for (int mask : kMasks) {
                NavMeshHit hit;
                if (NavMesh::SamplePosition(a, hit, distance, mask)) {
                    OVFUZZ_CHECK(Finite(hit.position) && std::isfinite(hit.distance));
                    OVFUZZ_CHECK(hit.distance <= distance && hit.hit);
                    OVFUZZ_CHECK((hit.mask & mask) != 0);
                }
            }
        }
        const Vector3& b = points[(i * 7 + 3) % points.size()];
        for (int mask : {NavMesh::AllAreas, 1}) {
            NavMeshPath path;
            if (NavMesh::CalculatePath(a, b, mask, path)) {
                OVFUZZ_CHECK(!path.corners().empty() && path.corners().size() <= std::size_t(NavMesh::MaxPathPolygons));
                OVFUZZ_CHECK(path.status != NavMeshPathStatus::PathInvalid);
                for (const Vector3& c : path.corners()) OVFUZZ_CHECK(Finite(c));
            } else {
                OVFUZZ_CHECK(path.corners().empty() && path.status == NavMeshPathStatus::PathInvalid);
            }
            NavMeshHit hit;
            NavMesh::Raycast(a, b, hit, mask);
            if (Finite(a) && Finite(b)) OVFUZZ_CHECK(Finite(hit.position) && std::isfinite(hit.distance));
        }
    }
}

// Points to ask about: the input's, the mesh's vertices and polygon centres, a little off them,
// and the links' ends.
std::vector<Vector3> PointsOf(const NavMeshData& data, const std::vector<Vector3>& given) {
    std::vector<Vector3> out = given;
    for (std::size_t p = 0; p < data.polygons.size() && out.size() < 24; ++p) {
        Vector3 c;
        for (int i : data.polygons[p].indices) c = c + data.vertices[std::size_t(i)];
        const float k = 1.0f / float(data.polygons[p].indices.size());
        c = {c.x * k, c.y * k, c.z * k};
        out.push_back(c);
        out.push_back({c.x + 0.3f, c.y + 0.5f, c.z - 0.2f});
    }
    for (std::size_t v = 0; v < data.vertices.size() && v < 4; ++v) out.push_back(data.vertices[v]);
    for (const NavMeshData::Link& l : data.links) {
        if (out.size() >= 32) break;
        out.push_back(l.start);
        out.push_back(l.end);
    }
    return out;
}

// Agents of the scene (those the roots brought, and one more put on the first point that has a
// polygon near) sent to the points in turn, a few frames each.
void Walk(const std::vector<Vector3>& points) {
    if (points.empty()) return;
    std::vector<NavMeshAgent*> agents;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        for (NavMeshAgent* a : root->GetComponentsInChildren<NavMeshAgent>(true)) agents.push_back(a);
    for (const Vector3& p : points) {
        NavMeshHit hit;
        if (!NavMesh::SamplePosition(p, hit, 2, NavMesh::AllAreas)) continue;
        GameObject* walker = GameObject::Create("walker");
        walker->GetTransform()->SetPosition(hit.position);
        agents.push_back(walker->AddComponent<NavMeshAgent>());
        break;
    }
    if (agents.size() > 8) agents.resize(8);
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < agents.size(); ++i) {
            NavMeshAgent* a = agents[i];
            const Vector3& target = points[(i + std::size_t(round) * 5) % points.size()];
            if (round == 2) {
                a->Warp(target);
            } else if (round == 3) {
                a->Move({target.x * 0.01f, 0, target.z * 0.01f});
            }
            a->SetDestination(target);
            NavMeshPath path;
            if (a->CalculatePath(target, path))
                for (const Vector3& c : path.corners()) OVFUZZ_CHECK(Finite(c));
        }
        for (int frame = 0; frame < 4; ++frame) {
            Engine::Instance().Step(0.25f);
            for (NavMeshAgent* a : agents) {
                OVFUZZ_CHECK(Finite(a->nextPosition()) && Finite(a->velocity()));
                OVFUZZ_CHECK(Finite(a->GetGameObject()->GetTransform()->position()));
                OVFUZZ_CHECK(std::isfinite(a->remainingDistance()));
                if (a->hasPath())
                    for (const Vector3& c : a->path().corners()) OVFUZZ_CHECK(Finite(c));
                if (a->isOnOffMeshLink()) a->CompleteOffMeshLink();
            }
        }
    }
}

bool ReadPoint(const json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& c : v)
        if (!c.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

void Input(const json& doc) {
    std::vector<Vector3> given;
    if (const auto p = doc.find("points"); p != doc.end() && p->is_array())
        for (const json& v : *p) {
            Vector3 point;
            if (given.size() < 8 && ReadPoint(v, point)) given.push_back(point);
        }

    // The authored mesh.
    if (const auto m = doc.find("navmesh"); m != doc.end()) {
        NavMeshData data;
        std::string error;
        if (NavMeshData::FromJson(*m, data, error)) {
            ReadsBack(data);
            // Read data installs unless it is what Install alone refuses: a concave polygon,
            // which Detour cannot walk, or a vertex or link end beyond MaxCoordinate.
            if (NavMesh::Install(data, error)) {
                const std::vector<Vector3> points = PointsOf(data, given);
                Query(points);
                for (const NavMeshData::Area& a : data.areas)
                    OVFUZZ_CHECK(NavMesh::GetAreaFromName(a.name) == a.index);
            } else {
                OVFUZZ_CHECK(error.find("is not convex") != std::string::npos ||
                             error.find("outside -1e6 to 1e6") != std::string::npos);
            }
        } else {
            OVFUZZ_CHECK(!error.empty());
        }
    }

    // The built mesh.
    const auto b = doc.find("build");
    const auto g = doc.find("geometry");
    const auto r = doc.find("roots");
    if (b == doc.end() && g == doc.end() && r == doc.end()) return;
    NavMeshBuildSettings settings;
    std::string error;
    if (b != doc.end()) {
        if (!NavMeshBuildSettings::FromJson(*b, settings, error)) {
            OVFUZZ_CHECK(!error.empty());
            return;
        }
        NavMeshBuildSettings back;
        OVFUZZ_CHECK(
            NavMeshBuildSettings::FromJson(json::parse(settings.ToJson().dump(), nullptr, false), back, error));
        OVFUZZ_CHECK(Same(settings, back));
    }
    if (r != doc.end() && r->is_array()) {
        const ComponentContext ctx;
        for (const json& node : *r) {
            PrefabNode tree;
            if (PrefabNode::FromJson(node, tree, error) && tree.NodeCount() <= 64) tree.Build(nullptr, ctx);
        }
    }
    NavMeshBuildSource source = NavMeshBuilder::CollectScene(SceneManager::GetActiveScene());
    OVFUZZ_CHECK(source.triangles.size() == source.areas.size() * 3);
    for (int i : source.triangles) OVFUZZ_CHECK(i >= 0 && std::size_t(i) < source.vertices.size());
    if (g != doc.end() && g->is_object()) {
        // Triangles over the vertices given, each with its area; those that name no vertex, or
        // an area outside the table, are left out (the builder takes sound geometry).
        const std::size_t base = source.vertices.size();
        std::vector<Vector3> vertices;
        if (const auto v = g->find("vertices"); v != g->end() && v->is_array())
            for (const json& p : *v) {
                Vector3 point;
                if (ReadPoint(p, point) && Finite(point)) vertices.push_back(point);
            }
        source.vertices.insert(source.vertices.end(), vertices.begin(), vertices.end());
        const auto t = g->find("triangles");
        const auto a = g->find("areas");
        if (t != g->end() && t->is_array()) {
            for (std::size_t k = 0; k + 2 < t->size(); k += 3) {
                int idx[3];
                bool ok = true;
                for (int j = 0; j < 3; ++j) {
                    const json& x = (*t)[k + std::size_t(j)];
                    ok = ok && x.is_number_integer() && x.get<std::int64_t>() >= 0 &&
                         x.get<std::int64_t>() < std::int64_t(vertices.size());
                    idx[j] = ok ? int(base + x.get<std::size_t>()) : 0;
                }
                int area = 0;
                if (a != g->end() && a->is_array() && k / 3 < a->size()) {
                    const json& x = (*a)[k / 3];
                    if (x.is_number_integer() && x.get<std::int64_t>() >= 0 && x.get<std::int64_t>() <= 14)
                        area = x.get<int>();
                }
                if (!ok) continue;
                source.triangles.insert(source.triangles.end(), idx, idx + 3);
                source.areas.push_back(area);
            }
        }
    }
    NavMeshData built;
    if (NavMeshBuilder::Build(source, settings, built, error)) {
        OVFUZZ_CHECK(built.Check().empty());
        ReadsBack(built);
        OVFUZZ_CHECK(NavMesh::Install(built, error));
        std::vector<Vector3> points = PointsOf(built, given);
        Query(points);
        Walk(points);
    } else {
        OVFUZZ_CHECK(!error.empty());
    }
    // The scene's own build: the same geometry from its colliders, installed (or the mesh left).
    if (NavMeshBuilder::BuildScene(SceneManager::GetActiveScene(), settings, error) && NavMesh::HasMesh())
        Query(given.empty() ? std::vector<Vector3>{{0, 0, 0}} : given);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovfuzz::RegisterBundleTypes();
    const json doc = json::parse(data, data + size, nullptr, false);
    if (!doc.is_object()) return 0;
    Input(doc);
    ovfuzz::ClearWorld();
    NavMesh::Clear();
    return 0;
}
