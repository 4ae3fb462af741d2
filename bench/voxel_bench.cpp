// The chunk against the simplest code over the same footprints, in one run:
//   - point queries: 500 world points, each asking the chunk of 500 objects which object covers
//     it (GetObject: the objects in gathering order, each testing its footprint through its
//     record), against a bare loop over 500 plain rectangles;
//   - the view-auto pass: the chunk's pass for one actor position over 500 view-auto objects
//     (each testing its enter and leave margins around its footprint), against a bare loop doing
//     the same two tests on plain rectangles and flags.
// Prints the time per round of each side and their ratio (the chunk over its peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelMono.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 objects of 2 x 2 cells, one cell apart
constexpr int kObjects = kColumns * kRows;

struct Footprint {
    float x0, y0, x1, y1;  // world units, lower bounds in
    float enter, leave;
    bool entered;
};

struct World {
    std::shared_ptr<OVVoxelChunk> chunk;
    std::vector<Footprint> plain;
    std::vector<std::pair<float, float>> points;
};

World& TheWorld() {
    static World w = [] {
        World world;
        engine::GameObject* chunkObj = engine::GameObject::Create("chunk");
        chunkObj->AddComponent<OVVoxelMono>()->serialData->classType = OVVoxelDefine::CHUNK;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                engine::GameObject* go = engine::GameObject::Create("obj", chunkObj);
                auto* mono = go->AddComponent<OVVoxelMono>();
                mono->serialData->classType = OVVoxelDefine::OBJECT;
                OVVoxelDataObject d(mono->serialData);
                d.SetWorldX(c * 3);
                d.SetWorldY(r * 3);
                d.SetSizeX(2);
                d.SetSizeY(2);
                d.SetViewAutoWork(true);
                d.SetViewAutoEnterDist(2);
                d.SetViewAutoLeaveDist(3);
                const float x0 = static_cast<float>(c * 3) * 0.5f;
                const float y0 = static_cast<float>(r * 3) * 0.5f;
                world.plain.push_back({x0, y0, x0 + 1, y0 + 1, 2, 3, true});
            }
        }
        world.chunk = std::dynamic_pointer_cast<OVVoxelChunk>(
            OVVoxelBase::CreateVoxelInstByMono(chunkObj->GetComponent<OVSerializableMono>()));
        world.chunk->GenObjects();
        for (auto& o : world.chunk->m_objects) o->m_curVoxelState = OVVoxelBase::VoxelState::ENTERED;
        // Points spread over the grid, hits and misses alike.
        for (int i = 0; i < kObjects; ++i)
            world.points.emplace_back(static_cast<float>((i * 37) % 380) * 0.1f,
                                      static_cast<float>((i * 53) % 300) * 0.1f);
        return world;
    }();
    return w;
}

void BM_ChunkPointQueries(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        int hits = 0;
        for (auto [x, y] : w.points) hits += w.chunk->GetObject(x, y) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["objects"] = static_cast<double>(w.chunk->m_objects.size());
}
BENCHMARK(BM_ChunkPointQueries);

void BM_BarePointQueries(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        int hits = 0;
        for (auto [x, y] : w.points) {
            const Footprint* found = nullptr;
            for (const Footprint& f : w.plain)
                if (x >= f.x0 && x < f.x1 && y >= f.y0 && y < f.y1) {
                    found = &f;
                    break;
                }
            hits += found ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BarePointQueries);

// The actor stands in the middle of the grid: the objects around it stay entered, the others
// stay left after the first pass, so each pass tests every object and changes nothing.
constexpr float kActorX = 18.0f, kActorY = 15.0f;

void BM_ChunkViewAuto(benchmark::State& state) {
    World& w = TheWorld();
    w.chunk->SetViewAuto(kActorX, kActorY);
    for (auto _ : state) {
        w.chunk->SetViewAuto(kActorX, kActorY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChunkViewAuto);

void BM_BareViewAuto(benchmark::State& state) {
    World& w = TheWorld();
    auto grown = [](const Footprint& f, float x, float y, float d) {
        return x >= f.x0 - d && x < f.x1 + d && y >= f.y0 - d && y < f.y1 + d;
    };
    for (auto _ : state) {
        for (Footprint& f : w.plain) {
            if (f.enter > 0 && grown(f, kActorX, kActorY, f.enter)) f.entered = true;
            if (f.leave > 0 && !grown(f, kActorX, kActorY, f.leave)) f.entered = false;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareViewAuto);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    auto report = [&](const char* what, const char* ours, const char* peer) {
        if (t(ours) == 0 || t(peer) == 0) return;
        std::printf("%-48s %10.2f us against %8.2f us (ratio %.1fx)\n", what, t(ours) / 1e3, t(peer) / 1e3,
                    t(ours) / t(peer));
    };
    report("500 point queries, chunk of 500 vs bare loop:", "BM_ChunkPointQueries", "BM_BarePointQueries");
    report("view-auto pass over 500 objects vs bare loop:", "BM_ChunkViewAuto", "BM_BareViewAuto");
    if (TheWorld().chunk) TheWorld().chunk->Release();
    engine::Engine::Instance().Reset();
    return 0;
}
