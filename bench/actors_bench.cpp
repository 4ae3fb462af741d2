// The cost of the actor core against the simplest code doing the same walk, in one run:
//   - the registry's update pass over 300 registered actors (a snapshot of the ids, each actor
//     looked up again and stepped) against a bare loop over 300 plain objects with one virtual
//     update each;
//   - 4 pooled events pushed on each of 300 actors and dispatched (events taken from their pools,
//     queued, run into the state table, released) against pushing 4 values per actor into a plain
//     vector and walking it.
// Prints the time per frame of each side and their ratio (the core over its peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"

namespace {

constexpr int kActors = 300;
constexpr int kEventsPerActor = 4;

OVActorManager& M() { return OVActorManager::Instance(); }

std::vector<OVActor*> FillRegistry() {
    M().RemoveAll();
    std::vector<OVActor*> actors;
    for (int i = 0; i < kActors; ++i)
        actors.push_back(
            M().AddActor(static_cast<std::uint32_t>(1000 + i), EActorType::NPC, OVActor::EActorState::Normal));
    return actors;
}

void BM_RegistryPass(benchmark::State& state) {
    FillRegistry();
    M().Update();  // the first pass arms every actor's model load
    for (auto _ : state) M().Update();
    state.counters["actors"] = M().Count();
    M().RemoveAll();
}
BENCHMARK(BM_RegistryPass);

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain final : PlainBase {
    float x = 0;
    void Update() override { x += 0.033f; }
};

void BM_BareLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < kActors; ++i) items.push_back(std::make_unique<Plain>());
    for (auto _ : state) {
        for (auto& p : items) p->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoop);

void BM_ActorEvents(benchmark::State& state) {
    std::vector<OVActor*> actors = FillRegistry();
    float t = 0;
    for (auto _ : state) {
        t += 0.25f;
        for (OVActor* a : actors) {
            auto* move = OVActorEventManager::poolMove.NewEvent();
            move->MoveType = EMoveType::Normal;
            move->TargetPos = {t, 0, 1};
            a->PushEvent(move);
            a->PushEvent(OVActorEventManager::poolJump.NewEvent());
            auto* again = OVActorEventManager::poolMove.NewEvent();
            again->MoveType = EMoveType::Normal;
            again->TargetPos = {1, 0, t};
            a->PushEvent(again);
            a->PushEvent(OVActorEventManager::poolJump.NewEvent());
            a->ActorEvents()->Update();
            a->ActorStates()->Update();
        }
    }
    state.counters["events"] = kActors * kEventsPerActor;
    if (OVActorEventManager::poolMove.BusyCount() != 0 || OVActorEventManager::poolJump.BusyCount() != 0)
        state.SkipWithError("event slots left busy");
    M().RemoveAll();
}
BENCHMARK(BM_ActorEvents);

struct PlainEvent {
    int kind;
    float x, z;
};

void BM_VectorEvents(benchmark::State& state) {
    std::vector<std::vector<PlainEvent>> queues(kActors);
    std::vector<float> targets(kActors);
    float t = 0;
    for (auto _ : state) {
        t += 0.25f;
        for (int i = 0; i < kActors; ++i) {
            std::vector<PlainEvent>& q = queues[static_cast<std::size_t>(i)];
            q.push_back({0, t, 1});
            q.push_back({1, 0, 0});
            q.push_back({0, 1, t});
            q.push_back({1, 0, 0});
            for (const PlainEvent& e : q)
                if (e.kind == 0) targets[static_cast<std::size_t>(i)] = e.x + e.z;
            q.clear();
        }
        benchmark::DoNotOptimize(targets.data());
        benchmark::ClobberMemory();
    }
    state.counters["events"] = kActors * kEventsPerActor;
}
BENCHMARK(BM_VectorEvents);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    auto report = [&](const char* what, const char* ours, const char* peer) {
        if (t(ours) == 0 || t(peer) == 0) return;
        std::printf("%-44s %10.2f us against %8.2f us (ratio %.1fx)\n", what, t(ours) / 1e3, t(peer) / 1e3,
                    t(ours) / t(peer));
    };
    report("registry pass over 300 actors vs bare loop:", "BM_RegistryPass", "BM_BareLoop");
    report("4 events on each of 300 actors vs vector:", "BM_ActorEvents", "BM_VectorEvents");
    engine::Engine::Instance().Reset();
    return 0;
}
