// The hurt state's per-frame walk against the simplest code doing the same check, in one run:
// 100 actors, each with 40 hurt records waiting for their hit moments (none due), stepped once
// per frame through the hurt state, against a bare loop over 100 x 40 plain records comparing the
// time since each was queued with its moment. Prints the time per frame of each side and their
// ratio (the state over its peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "behaviour/OVStateHurt.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {

constexpr int kActors = 100;
constexpr int kRecords = 40;
constexpr float kFarAway = 1e9f;

OVActorManager& M() { return OVActorManager::Instance(); }

void BM_HurtWalk(benchmark::State& state) {
    M().RemoveAll();
    std::vector<OVStateHurt*> hurts;
    for (int i = 0; i < kActors; ++i) {
        OVActor* a = M().AddActor(static_cast<std::uint32_t>(1000 + i), EActorType::NPC, OVActor::EActorState::Normal);
        for (int r = 0; r < kRecords; ++r) {
            auto* e = OVActorEventManager::poolHurt.NewEvent();
            e->HitPoint = kFarAway;
            e->HurtType = 1;
            a->PushEvent(e);
            a->ActorEvents()->Update();  // one at a time: the pool's ring holds 40
        }
        hurts.push_back(a->ActorStates()->Get<OVStateHurt>(OVStateBase::EStateType_Hurt));
    }
    for (auto _ : state) {
        for (OVStateHurt* h : hurts) h->Update();
        benchmark::ClobberMemory();
    }
    std::size_t waiting = 0;
    for (OVStateHurt* h : hurts) waiting += h->HurtInfos().size();
    if (waiting != static_cast<std::size_t>(kActors * kRecords)) state.SkipWithError("records were processed");
    state.counters["records"] = static_cast<double>(waiting);
    M().RemoveAll();
}
BENCHMARK(BM_HurtWalk);

struct PlainRecord {
    float start = 0;
    float hitPoint = kFarAway;
};

void BM_BareRecords(benchmark::State& state) {
    std::vector<std::vector<PlainRecord>> actors(kActors, std::vector<PlainRecord>(kRecords));
    int due = 0;
    for (auto _ : state) {
        const float now = engine::Time::time();
        for (auto& records : actors)
            for (const PlainRecord& r : records)
                if (now - r.start >= r.hitPoint) ++due;
        benchmark::DoNotOptimize(due);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareRecords);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_HurtWalk") > 0 && t("BM_BareRecords") > 0)
        std::printf("%-52s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "hurt walk, 100 actors x 40 waiting records vs bare loop:", t("BM_HurtWalk") / 1e3,
                    t("BM_BareRecords") / 1e3, t("BM_HurtWalk") / t("BM_BareRecords"));
    engine::Engine::Instance().Reset();
    return 0;
}
