// The pub's frame steps against the bare loop over the same work:
//   - 100 pub actors with model objects, OVPub::Update and OVPub::LateUpdate (the prepared test
//     with its loading query over every actor, the walk over a snapshot of the ids with each actor
//     looked up again, each actor's update and after-frame step), against a bare loop over 100
//     pub actors held in a vector calling the same two steps of each.
// Prints the time of each side and their ratio (ours over the bare loop).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/OVActorPub.h"
#include "actors/OVPub.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

constexpr int kActors = 100;

std::vector<std::shared_ptr<OVActorPub>> g_Bare;

// An actor standing in the pub with a model and no load outstanding.
void Ready(OVActorPub& actor, int i) {
    actor.SetPos({static_cast<float>(i), 0, 0});
    actor.SetDir({0, 0, 1});
    actor.Update();  // the armed load of no file ends at once
    actor.ActorObject = engine::GameObject::Create("pubactor");
}

void Setup() {
    for (int i = 1; i <= kActors; ++i) {
        Ready(*OVPub::Instance().AddActor(static_cast<std::uint32_t>(i)), i);
        auto bare = std::make_shared<OVActorPub>();
        bare->Id = static_cast<std::uint32_t>(i);
        bare->InitModel();
        Ready(*bare, i);
        g_Bare.push_back(std::move(bare));
    }
}

void BM_PubFrameSteps(benchmark::State& state) {
    for (auto _ : state) {
        OVPub::Instance().Update();
        OVPub::Instance().LateUpdate();
        benchmark::ClobberMemory();
    }
    state.counters["loading"] = OVPub::Instance().IsLoading() ? 1 : 0;
}
BENCHMARK(BM_PubFrameSteps);

void BM_BareActorLoop(benchmark::State& state) {
    for (auto _ : state) {
        for (auto& a : g_Bare) a->Update();
        for (auto& a : g_Bare) a->LateUpdate();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareActorLoop);

}  // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_PubFrameSteps");
    const double peer = reporter.Time("BM_BareActorLoop");
    if (ours > 0 && peer > 0)
        std::printf("%-60s %10.2f us against %8.2f us (ratio %.2fx)\n",
                    "100 pub actors per frame (update and after-frame) vs bare loop:", ours * 1e-3, peer * 1e-3,
                    ours / peer);
    OVPub::Instance().RemoveAll();
    for (auto& a : g_Bare) a->Release();
    g_Bare.clear();
    engine::Engine::Instance().Reset();
    return 0;
}
