// The after-frame step of sub-effects against the simplest code setting the same transforms:
//   - 1,000 live effects, each one Follow sub-effect whose object came from the object pool,
//     placed on its caster's raised centre and turned to the caster's facing every frame
//     (OVEffect::Update and LateUpdate: the alive rule, the life read, the caster looked up by
//     id, the bind-point search, the facing), against a bare loop that sets the same 1,000
//     positions and facings from an array of actor positions.
// Prints the time of each side and their ratio (ours over the bare loop).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectData.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "resources/OVGameObjectPoolManager.h"

namespace {

constexpr int kEffects = 1000;
constexpr int kActors = 50;

std::shared_ptr<OVEffectData> g_Data;
std::vector<std::unique_ptr<OVEffect>> g_Effects;

void Setup() {
    OVEffectManager::Instance().IsVisible = true;
    g_Data = std::make_shared<OVEffectData>();
    auto sub = std::make_unique<OVSubEffectData>();
    sub->Type = OVEffectTypes::EffectInstanceType_Follow;
    sub->Path = "effect/bench.bundle";
    sub->FollowDirection = OVEffectTypes::FollowDirectionType_Always;
    g_Data->SubEffectDatas.push_back(std::move(sub));
    for (int a = 1; a <= kActors; ++a) {
        OVActor* actor = OVActorManager::Instance().AddActor(a, EActorType::Monster, OVActor::EActorState::Normal);
        actor->SetPos({static_cast<float>(a), 0, 0});
        actor->SetDir({0, 0, 1});
        actor->ActorObject = engine::GameObject::Create("model");
    }
    for (int i = 0; i < kEffects; ++i) {
        // Parked in the pool first, so every sub-effect takes a pooled object.
        OVGameObjectPoolManager::Instance().PutGameObject(engine::GameObject::Create("fx"), "effect/bench.bundle");
        auto e = std::make_unique<OVEffect>();
        e->CasterId = 1 + i % kActors;
        e->Load(g_Data);
        g_Effects.push_back(std::move(e));
    }
}

void BM_SubEffectFollowFrames(benchmark::State& state) {
    for (auto _ : state) {
        for (auto& e : g_Effects) e->Update();
        for (auto& e : g_Effects) e->LateUpdate();
        benchmark::ClobberMemory();
    }
    int placed = 0;
    for (auto& e : g_Effects)
        if (e->SubEffects()[0]->EffectObject()) ++placed;
    state.counters["with_objects"] = placed;
}
BENCHMARK(BM_SubEffectFollowFrames);

void BM_BareTransformLoop(benchmark::State& state) {
    std::vector<engine::Transform*> objects;
    std::vector<engine::Vector3> positions;
    for (int i = 0; i < kEffects; ++i) objects.push_back(engine::GameObject::Create("bare")->GetTransform());
    for (int a = 1; a <= kActors; ++a) positions.push_back({static_cast<float>(a), 0.5f, 0});
    for (auto _ : state) {
        for (int i = 0; i < kEffects; ++i) {
            objects[i]->SetPosition(positions[i % kActors]);
            objects[i]->SetForward({0, 0, 1});
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareTransformLoop);

}  // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_SubEffectFollowFrames");
    const double peer = reporter.Time("BM_BareTransformLoop");
    if (ours > 0 && peer > 0)
        std::printf("%-60s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "1,000 Follow sub-effects per after-frame step vs bare loop:", ours * 1e-3, peer * 1e-3,
                    ours / peer);
    for (auto& e : g_Effects) e->Release();
    g_Effects.clear();
    engine::Engine::Instance().Reset();
    return 0;
}
