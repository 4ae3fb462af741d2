// The local player's stick move against its floor of nav-mesh work, side by side in alternating
// batches: one MoveByJoystick (stick direction from the camera, the agent taken off its path,
// the script notice, the nav-mesh ray, the crossed cells on the floor map, the walkable tests and
// the queued Move event) against two bare nav-mesh ray casts, the most a stick move casts, along
// the same directions. Directions come in turn from a ring of sixteen, so some rays stop at the
// mesh edge and slide. Prints the ratio (ours over the two rays, so 1 is as fast).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "engine/assets/TextAsset.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelManager.h"

namespace {

using engine::Vector3;
using ovbench::Pair;
using ovbench::Pairs;

constexpr int kCells = 64;  // 32 x 32 units
constexpr int kDirs = 16;

struct Fixture {
    std::vector<engine::Vector2> sticks;
    std::vector<Vector3> targets;  // P + d for each stick, for the bare rays
    Vector3 start{15.8f, 0, 16};
    bool ok = false;

    Fixture() {
        OVVoxelFloorMapData data;
        data.mapSizeX = data.mapSizeY = kCells;
        data.mapMaskTables.assign(kCells * kCells, 1);
        data.mapHeightTables.assign(kCells * kCells, 0.0f);
        auto terrain = std::make_shared<OVVoxelManager::Terrain>();
        terrain->curFloor = std::make_shared<OVVoxelFloorMap>();
        OVVoxelManager::Instance().curTerrain = terrain;
        const auto bytes = data.Write();
        terrain->curFloor->OnLoadFloorMap(std::make_shared<engine::TextAsset>("mapdata_f0", bytes.bytes),
                                          "voxel/mapdata_f0.bundle", AssetType::Scene);

        // A mesh that ends at x = 16, just right of the start: rays to the right stop and slide.
        engine::NavMeshData mesh;
        mesh.vertices = {{0, 0, 0}, {16, 0, 0}, {16, 0, 32}, {0, 0, 32}};
        mesh.polygons = {{{0, 1, 2, 3}, 0}};
        std::string error;
        if (!engine::NavMesh::Install(mesh, error)) {
            std::fprintf(stderr, "nav mesh: %s\n", error.c_str());
            return;
        }

        engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
        OVActorManager::Instance().Init();
        OVActor* a = OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
        a->ActorObject = engine::GameObject::Create("player");
        a->ColliderRadius = 0.4f;
        for (int i = 0; i < kDirs; ++i) {
            const double angle = 2 * 3.14159265358979 * i / kDirs;
            const engine::Vector2 s{static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle))};
            sticks.push_back(s);
            targets.push_back(start + OVActorMain::JoystickWorldDir(s, {0, 0, 1}));
        }
        ok = true;
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void TwoRays(int n) {
    engine::NavMeshHit hit;
    for (int i = 0; i < n; ++i) {
        const Vector3& t = F().targets[static_cast<std::size_t>(i % kDirs)];
        bool a = engine::NavMesh::Raycast(F().start, t, hit, 9);
        bool b = engine::NavMesh::Raycast(F().start, hit.position, hit, 9);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}

void StickMoves(int n) {
    OVActorMain& p = OVActorMain::Instance();
    for (int i = 0; i < n; ++i) {
        const engine::Vector2& s = F().sticks[static_cast<std::size_t>(i % kDirs)];
        p.SetPos(F().start);
        p.MoveByJoystick(s.x, s.y);
        // The queued move is dropped again, so the pool never runs dry.
        p.ActorEvents()->Release();
    }
    engine::DebugDraw::Clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (!F().ok) return 1;
    // The stick move must really reach the ray casts: it queues a move.
    OVActorMain& p = OVActorMain::Instance();
    p.SetPos(F().start);
    p.MoveByJoystick(0, 1);
    if (p.ActorEvents()->Events().empty()) {
        std::fprintf(stderr, "the stick move queued nothing\n");
        return 1;
    }
    p.ActorEvents()->Release();
    Pairs() = {
        {"MoveByJoystick vs two nav rays:", "BM_TwoNavMeshRaycasts", "BM_MoveByJoystick", TwoRays, StickMoves, 256},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& pair : Pairs()) {
        const double ratio = ovbench::PairedRatio(pair, 15);
        std::printf("%-34s %.2fx two bare ray casts (alternating batches)\n", pair.what, ratio);
    }
    return 0;
}
