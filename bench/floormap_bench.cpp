// The floor map against the bare work under it, side by side in alternating batches:
// - importing a 512 x 512 map from its MS-NRBF bytes (reading the stream, mapping the record,
//   installing it) against copying its two tables out of the same bytes at known offsets;
// - height queries on flat cells, on slope cells (neighbour blend and the navigation mesh's
//   nearest point) and through the voxel manager (dynamic flags, carriers), against a bare
//   array read of the same cells.
// Prints each pair's ratio (ours over the bare work, so 1 is as fast).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/navigation/NavMesh.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovbench::Pair;
using ovbench::Pairs;

constexpr int kSize = 512;
constexpr int kQueries = 4096;

struct Fixture {
    OVVoxelFloorMapData data;
    std::vector<std::uint8_t> bytes;
    std::size_t maskOffset = 0, heightOffset = 0;  // first table byte of each primitive array
    std::vector<float> xs, zs;
    std::shared_ptr<OVVoxelFloorMap> flat, slope;

    Fixture() {
        data.mapSizeX = data.mapSizeY = kSize;
        const std::size_t n = static_cast<std::size_t>(kSize) * kSize;
        std::mt19937 gen(7);
        data.mapMaskTables.resize(n);
        data.mapHeightTables.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            data.mapMaskTables[i] = (gen() % 4 == 0) ? 129 : 1;
            data.mapHeightTables[i] = static_cast<float>(gen() % 1000) * 0.001f;
        }
        data.mapChannels = std::vector<std::optional<OVVoxelChannelData>>(8, OVVoxelChannelData{1, 0, 0, 2, 2, 1, 0});
        for (std::size_t i = 0; i < 8; ++i) (*data.mapChannels)[i]->designID = static_cast<std::int32_t>(i);
        bytes = data.Write().bytes;
        // The tables' payloads: the 15-record headers followed by kSize * kSize entries.
        auto find = [&](std::uint8_t type) {
            for (std::size_t i = 0; i + 10 < bytes.size(); ++i) {
                std::int32_t len;
                std::memcpy(&len, &bytes[i + 5], 4);
                if (bytes[i] == 15 && len == kSize * kSize && bytes[i + 9] == type) return i + 10;
            }
            return std::size_t{0};
        };
        maskOffset = find(8);
        heightOffset = find(11);
        for (int i = 0; i < kQueries; ++i) {
            xs.push_back(static_cast<float>(gen() % (kSize * 50)) * 0.01f);
            zs.push_back(static_cast<float>(gen() % (kSize * 50)) * 0.01f);
        }
        flat = std::make_shared<OVVoxelFloorMap>();
        flat->ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(data));
        OVVoxelFloorMapData s = data;
        for (auto& m : s.mapMaskTables) m |= OVVoxelFloorMap::VOXEL_MASK_SLOPE;
        slope = std::make_shared<OVVoxelFloorMap>();
        slope->ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(s));
        // The navigation mesh over the whole floor, two triangles a little above it.
        engine::NavMeshData mesh;
        const float w = kSize * 0.5f;
        mesh.vertices = {{0, 0.5f, 0}, {w, 0.5f, 0}, {w, 0.5f, w}, {0, 0.5f, w}};
        mesh.polygons = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
        std::string error;
        engine::NavMesh::Install(mesh, error);
        auto terrain = std::make_shared<OVVoxelManager::Terrain>();
        terrain->curFloor = flat;
        OVVoxelManager::Instance().curTerrain = terrain;
        flat->CheckDynamicFlagData();
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void CopyTables(int n) {
    Fixture& f = F();
    for (int i = 0; i < n; ++i) {
        std::vector<std::int32_t> masks(static_cast<std::size_t>(kSize) * kSize);
        std::vector<float> heights(masks.size());
        std::memcpy(masks.data(), &f.bytes[f.maskOffset], masks.size() * 4);
        std::memcpy(heights.data(), &f.bytes[f.heightOffset], heights.size() * 4);
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(heights.data());
    }
}

void ImportMap(int n) {
    Fixture& f = F();
    for (int i = 0; i < n; ++i) {
        OVVoxelFloorMapData::Result r = OVVoxelFloorMapData::Read(f.bytes);
        OVVoxelFloorMap floor;
        floor.ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(std::move(*r.map)));
        benchmark::DoNotOptimize(floor.HasMapTables());
    }
}

// The bare read: the cell index and the height table, nothing else.
void BareReads(int n) {
    Fixture& f = F();
    const float* heights = f.data.mapHeightTables.data();
    float sum = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            const int cx = static_cast<int>(f.xs[static_cast<std::size_t>(i)] * 2),
                      cy = static_cast<int>(f.zs[static_cast<std::size_t>(i)] * 2);
            sum += heights[cx + kSize * cy];
        }
    benchmark::DoNotOptimize(sum);
}

template <class Query>
void Queries(int n, Query q) {
    Fixture& f = F();
    float sum = 0, h = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            q(f.xs[static_cast<std::size_t>(i)], f.zs[static_cast<std::size_t>(i)], h);
            sum += h;
        }
    benchmark::DoNotOptimize(sum);
}

void FlatQueries(int n) {
    Queries(n, [](float x, float z, float& h) { F().flat->GetHeightByPos(x, z, h); });
}
void SlopeQueries(int n) {
    Queries(n, [](float x, float z, float& h) { F().slope->GetHeightByPos(x, z, h); });
}
void ManagerQueries(int n) {
    Queries(n, [](float x, float z, float& h) { OVVoxelManager::Instance().GetHeightByPos(x, z, h); });
}

}  // namespace

int main(int argc, char** argv) {
    F();
    if (F().maskOffset == 0 || F().heightOffset == 0) {
        std::fprintf(stderr, "the tables were not found in the stream\n");
        return 1;
    }
    Pairs() = {
        {"import of a 512 x 512 map:", "BM_Import_CopyTables", "BM_Import_FloorMap", CopyTables, ImportMap, 4},
        {"height queries, flat cells:", "BM_Height_BareRead", "BM_Height_Flat", BareReads, FlatQueries, 16},
        {"height queries, slope cells:", "BM_Height_BareRead", "BM_Height_Slope", BareReads, SlopeQueries, 2},
        {"height queries, the manager:", "BM_Height_BareRead", "BM_Height_Manager", BareReads, ManagerQueries, 16},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs()) {
        const double ratio = ovbench::PairedRatio(p, 15);
        std::printf("%-32s %.2fx the bare work (alternating batches)\n", p.what, ratio);
    }
    // Queries per second of each side, from one timed batch.
    for (const Pair& p : Pairs()) {
        if (p.batch == 4) continue;
        const auto t0 = ovbench::Clock::now();
        p.ours(p.batch);
        const double s = ovbench::SecondsSince(t0);
        std::printf("%-32s %.1f million queries/s\n", p.oursName, p.batch * kQueries / s / 1e6);
    }
    return 0;
}
