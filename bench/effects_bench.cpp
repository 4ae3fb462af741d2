// The cost of the effects core against the simplest code doing the same work, in one run:
//   - 1,000 live effects of two sub-effects each through the manager's per-frame and after-frame
//     steps (dead-effect sweep, a snapshot walk of the live table, the alive rule, each
//     sub-effect's life read against the game clock) against a bare loop over 1,000 plain
//     objects of two children that read the same clock;
//   - loading a binary configuration file of 5,000 records (two sub-effects each) into the
//     table against reading the same file's bytes.
// Prints the time of each side and their ratio (the core over its peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/io/BinaryWriter.h"

namespace {

constexpr int kEffects = 1000;
constexpr int kRecords = 5000;

OVEffectManager& M() { return OVEffectManager::Instance(); }

std::string g_Folder;

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = g_Folder + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// count records of two looping sub-effects each, ids from 1.
std::vector<std::uint8_t> ConfigBytes(int count) {
    engine::BinaryWriter w;
    w.WriteInt32(count);
    for (int i = 1; i <= count; ++i) {
        OVEffectData record;
        record.Id = i;
        record.StopByCaster = true;
        for (int s = 0; s < 2; ++s) {
            auto sub = std::make_unique<OVSubEffectData>();
            sub->Path = "effect/bench_" + std::to_string(i) + "_" + std::to_string(s) + ".bundle";
            sub->Sound = "hit_a hit_b";
            sub->CasterBindName = "Bip001 R Hand";
            record.SubEffectDatas.push_back(std::move(sub));
        }
        record.Save(&w);
    }
    return w.TakeBytes();
}

void BM_EffectFrames(benchmark::State& state) {
    if (!M().LoadFromData(WriteFile("frames.data", ConfigBytes(10)))) {
        state.SkipWithError("cannot load the configuration");
        return;
    }
    M().MaxSkillEffectCount = kEffects * 2;
    for (int i = 0; i < kEffects; ++i) M().PlayEffect(1 + i % 10, 0, 0);
    for (auto _ : state) {
        M().Update();
        M().LateUpdate();
    }
    state.counters["effects"] = M().CurrentEffectCount();
    if (M().CurrentEffectCount() != kEffects) state.SkipWithError("effects left the table");
    M().Release();
}
BENCHMARK(BM_EffectFrames);

struct PlainChild {
    float born = 0, life = 0;
    bool dead = false;
};
struct PlainEffect {
    float start = 0, life = 0;
    bool dead = false;
    PlainChild children[2];
};

void BM_BareEffectLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainEffect>> items;
    for (int i = 0; i < kEffects; ++i) items.push_back(std::make_unique<PlainEffect>());
    for (auto _ : state) {
        for (auto& e : items) {
            const float now = engine::Time::time();
            e->dead = e->life > 0 && now - e->start > e->life;
            for (PlainChild& c : e->children) {
                if (c.life > 0 && engine::Time::time() - c.born >= c.life) c.dead = true;
            }
        }
        for (auto& e : items) benchmark::DoNotOptimize(e->dead);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareEffectLoop);

std::string g_BigFile;

void BM_LoadFromData(benchmark::State& state) {
    for (auto _ : state) {
        if (!M().LoadFromData(g_BigFile)) state.SkipWithError("load failed");
    }
    state.counters["records"] = M().GetEffectDataMapCount();
}
BENCHMARK(BM_LoadFromData)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(g_BigFile, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/ov_effects_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_Folder = pattern;
    g_BigFile = WriteFile("oveffect.data", ConfigBytes(kRecords));
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    auto report = [&](const char* what, const char* ours, const char* peer, const char* unit, double scale) {
        if (t(ours) == 0 || t(peer) == 0) return;
        std::printf("%-52s %10.2f %s against %8.2f %s (ratio %.1fx)\n", what, t(ours) * scale, unit, t(peer) * scale,
                    unit, t(ours) / t(peer));
    };
    report("1,000 effects (2 sub-effects) per frame vs bare loop:", "BM_EffectFrames", "BM_BareEffectLoop", "us", 1e-3);
    report("loading 5,000 records vs reading the file's bytes:", "BM_LoadFromData", "BM_ReadFileBytes", "ms", 1);
    M().Release();
    engine::Engine::Instance().Reset();
    std::error_code ec;
    std::filesystem::remove_all(g_Folder, ec);
    return 0;
}
