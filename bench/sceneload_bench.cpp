// The scene manager's ground answers against bare array answers of the same cells, side by
// side in alternating batches, on a 512 x 512 floor with a wall in every fourth cell:
// - GetTerrainY (floor loaded test, the voxel manager, the map) against a height table read;
// - IsWalkablePosition (carriers, the map's walkable rule) against a mask read and test;
// - TryGetWalkablePos over 16 cells (the crossed-cell list, one walkable test per cell)
//   against a bare loop over the same 16 masks.
// Prints each pair's ratio (ours over the bare work, so 1 is as fast).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "scene/OVSceneManager.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovbench::Pair;
using ovbench::Pairs;

constexpr int kSize = 512;
constexpr int kQueries = 4096;
constexpr int kLineCells = 16;

struct Fixture {
    OVVoxelFloorMapData data;
    std::vector<float> xs, zs;
    std::shared_ptr<OVVoxelFloorMap> floor;

    Fixture() {
        data.mapSizeX = data.mapSizeY = kSize;
        const std::size_t n = static_cast<std::size_t>(kSize) * kSize;
        std::mt19937 gen(11);
        data.mapMaskTables.resize(n);
        data.mapHeightTables.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            data.mapMaskTables[i] = (gen() % 4 == 0) ? 129 : 1;
            data.mapHeightTables[i] = static_cast<float>(gen() % 1000) * 0.001f;
        }
        // Points whose 16-cell run along +x stays inside the map.
        for (int i = 0; i < kQueries; ++i) {
            xs.push_back(static_cast<float>(gen() % ((kSize - kLineCells - 1) * 50)) * 0.01f + 0.01f);
            zs.push_back(static_cast<float>(gen() % (kSize * 50 - 1)) * 0.01f + 0.01f);
        }
        floor = std::make_shared<OVVoxelFloorMap>();
        floor->ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(data));
        floor->CheckDynamicFlagData();
        auto terrain = std::make_shared<OVVoxelManager::Terrain>();
        terrain->curFloor = floor;
        OVVoxelManager::Instance().curTerrain = terrain;
    }
    int Cell(float x, float z) const { return static_cast<int>(x * 2) + kSize * static_cast<int>(z * 2); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BareHeights(int n) {
    Fixture& f = F();
    float sum = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i)
            sum += f.data.mapHeightTables[static_cast<std::size_t>(
                f.Cell(f.xs[static_cast<std::size_t>(i)], f.zs[static_cast<std::size_t>(i)]))];
    benchmark::DoNotOptimize(sum);
}

void SceneHeights(int n) {
    Fixture& f = F();
    const OVSceneManager& scenes = OVSceneManager::Instance();
    float sum = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i)
            sum += scenes.GetTerrainY(f.xs[static_cast<std::size_t>(i)], f.zs[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(sum);
}

bool BareWalkable(const Fixture& f, int cell) {
    return (f.data.mapMaskTables[static_cast<std::size_t>(cell)] & 129) == 1;
}

void BareWalkables(int n) {
    Fixture& f = F();
    int count = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i)
            count += BareWalkable(f, f.Cell(f.xs[static_cast<std::size_t>(i)], f.zs[static_cast<std::size_t>(i)]));
    benchmark::DoNotOptimize(count);
}

void SceneWalkables(int n) {
    Fixture& f = F();
    const OVSceneManager& scenes = OVSceneManager::Instance();
    int count = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i)
            count += scenes.IsWalkablePosition(f.xs[static_cast<std::size_t>(i)], f.zs[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(count);
}

// The same walk done bare: the 16 cells of the row from the source's, stopping before the first
// unwalkable one.
void BareLines(int n) {
    Fixture& f = F();
    float sum = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            const float x = f.xs[static_cast<std::size_t>(i)], z = f.zs[static_cast<std::size_t>(i)];
            const int first = f.Cell(x, z);
            float dst = x + (kLineCells - 1) * 0.5f;
            for (int c = 0; c < kLineCells; ++c) {
                if (BareWalkable(f, first + c)) continue;
                dst = c == 0 ? -1.0f : static_cast<float>(static_cast<int>(x * 2) + c - 1) * 0.5f + 0.25f;
                break;
            }
            sum += dst;
        }
    benchmark::DoNotOptimize(sum);
}

void SceneLines(int n) {
    Fixture& f = F();
    const OVSceneManager& scenes = OVSceneManager::Instance();
    float sum = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            const float x = f.xs[static_cast<std::size_t>(i)], z = f.zs[static_cast<std::size_t>(i)];
            float dx = x + (kLineCells - 1) * 0.5f, dz = z;
            sum += scenes.TryGetWalkablePos(x, z, dx, dz) ? dx : -1.0f;
        }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

int main(int argc, char** argv) {
    F();
    Pairs() = {
        {"GetTerrainY:", "BM_Height_BareRead", "BM_Height_SceneManager", BareHeights, SceneHeights, 16},
        {"IsWalkablePosition:", "BM_Walkable_BareRead", "BM_Walkable_SceneManager", BareWalkables, SceneWalkables, 16},
        {"TryGetWalkablePos, 16 cells:", "BM_Line_BareLoop", "BM_Line_SceneManager", BareLines, SceneLines, 2},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs()) {
        const double ratio = ovbench::PairedRatio(p, 15);
        std::printf("%-32s %.2fx the bare work (alternating batches)\n", p.what, ratio);
    }
    for (const Pair& p : Pairs()) {
        const auto t0 = ovbench::Clock::now();
        p.ours(p.batch);
        const double s = ovbench::SecondsSince(t0);
        std::printf("%-32s %.1f million queries/s\n", p.oursName, p.batch * kQueries / s / 1e6);
    }
    return 0;
}
