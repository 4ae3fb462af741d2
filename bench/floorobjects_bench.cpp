// Boarding and leaving carriers against the simplest code doing the same tests, in one run:
//   - CheckCarrier for 100 players over 20 carriers (a copy of the carrier list, each carrier's
//     node testing its footprint through its record and casting the standing ray down the floor's
//     height on the moving layer, the floor map's height beside it), half of the players standing
//     on a deck, half beside one;
//   - a bare loop doing the same for 100 points: 20 plain rectangles, and for a point inside one
//     the same physics ray and the map's height.
// Prints the time per pass of each side and their ratio (the carriers over their peer).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"

namespace {

constexpr int kCarriers = 20;
constexpr int kPlayers = 100;
constexpr int kSize = 200;  // cells a side
constexpr int kSizeHeight = 20;

struct Rect {
    float x0, z0, x1, z1;
};

struct World {
    std::vector<std::shared_ptr<OVVoxelObject>> nodes;
    std::vector<Rect> plain;
    std::vector<OVActor*> players;
    std::vector<engine::Vector3> points;
    std::shared_ptr<OVVoxelFloorMap> floor;
};

World& TheWorld() {
    static World w = [] {
        World world;
        OVVoxelFloorMapData data;
        data.mapSizeX = data.mapSizeY = kSize;
        data.mapMaskTables.assign(static_cast<std::size_t>(kSize) * kSize, 1);
        data.mapHeightTables.assign(static_cast<std::size_t>(kSize) * kSize, 0.0f);
        world.floor = std::make_shared<OVVoxelFloorMap>();
        world.floor->ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(data));
        world.floor->SizeHeight = kSizeHeight;
        auto terrain = std::make_shared<OVVoxelManager::Terrain>();
        terrain->curFloor = world.floor;
        OVVoxelManager::Instance().curTerrain = terrain;
        // Lifts of 4 x 4 cells in a row, 5 units apart, each with a deck at height 0.5.
        for (int i = 0; i < kCarriers; ++i) {
            const float x = static_cast<float>(i) * 5, z = 10;
            engine::GameObject* go = engine::GameObject::Create("lift");
            go->SetLayer(9);
            go->GetTransform()->SetPosition({x, 0.5f, z});
            auto* mono = go->AddComponent<OVVoxelMono>();
            mono->serialData->classType = OVVoxelDefine::OBJECT;
            OVVoxelDataObject d(mono->serialData);
            d.SetDesignType(static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CARRIER));
            d.SetDesignID(100 + i);
            d.SetSizeX(4);
            d.SetSizeY(4);
            auto* box = go->AddComponent<engine::BoxCollider>();
            box->center = {1, -0.05f, 1};
            box->size = {2, 0.1f, 2};
            auto node = std::dynamic_pointer_cast<OVVoxelObject>(OVVoxelBase::CreateVoxelInstByMono(mono));
            go->AddComponent<OVVoxelCarrier>()->voxelObject = node;
            world.nodes.push_back(node);
            world.plain.push_back({x, z, x + 2, z + 2});
        }
        OVActorManager::Instance().Init();
        for (int i = 0; i < kPlayers; ++i) {
            const int lift = i % kCarriers;
            // Even players on a deck, odd ones a unit beside it.
            const float x = static_cast<float>(lift) * 5 + 1 + (i % 2 ? 2.5f : 0.0f);
            const engine::Vector3 p{x, 0.5f, 11};
            OVActor* a = OVActorManager::Instance().AddActor(static_cast<std::uint32_t>(1000 + i), EActorType::Player,
                                                             OVActor::EActorState::Normal);
            a->SetPos(p);
            world.players.push_back(a);
            world.points.push_back(p);
        }
        return world;
    }();
    return w;
}

void BM_CheckCarrier(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (OVActor* a : w.players) {
            a->SetOnNewCarrier(nullptr);
            a->CheckCarrier(false);
        }
        benchmark::ClobberMemory();
    }
    int aboard = 0;
    for (OVActor* a : w.players) aboard += a->IsOnCarrier ? 1 : 0;
    state.counters["aboard"] = aboard;
}
BENCHMARK(BM_CheckCarrier);

void BM_BareFootprintsAndRays(benchmark::State& state) {
    World& w = TheWorld();
    const float top = static_cast<float>(kSizeHeight) * 0.5f;
    for (auto _ : state) {
        int aboard = 0;
        for (const engine::Vector3& p : w.points) {
            const Rect* on = nullptr;
            for (const Rect& r : w.plain) {
                if (p.x < r.x0 || p.x >= r.x1 || p.z < r.z0 || p.z >= r.z1) continue;
                engine::Physics::SyncTransforms();
                engine::RaycastHit hit;
                if (!engine::Physics::Raycast({p.x, top, p.z}, {0, -1, 0}, &hit, top * 2, 512)) continue;
                float mapHeight = 0;
                const float g = w.floor->GetHeightByPos(p.x, p.z, mapHeight) ? std::max(mapHeight, hit.point.y)
                                                                             : hit.point.y;
                if (p.y >= g && !on) on = &r;
            }
            aboard += on ? 1 : 0;
        }
        benchmark::DoNotOptimize(aboard);
    }
}
BENCHMARK(BM_BareFootprintsAndRays);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_CheckCarrier") > 0 && t("BM_BareFootprintsAndRays") > 0)
        std::printf("%-56s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "CheckCarrier, 100 players over 20 carriers vs bare loop:", t("BM_CheckCarrier") / 1e3,
                    t("BM_BareFootprintsAndRays") / 1e3, t("BM_CheckCarrier") / t("BM_BareFootprintsAndRays"));
    OVActorManager::Instance().RemoveAll();
    for (auto& n : TheWorld().nodes) n->Release();
    OVVoxelManager::Instance().curTerrain.reset();
    engine::Engine::Instance().Reset();
    return 0;
}
