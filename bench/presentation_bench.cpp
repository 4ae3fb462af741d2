// The cost of the actor presentation steps against the simplest code writing the same values, in
// one run: 200 actors, each with a model of two actor-shader materials and a transparency fade
// that runs for the whole run, stepped with UpdateTransparency, UpdateHitFly and UpdateScale,
// against a bare loop putting the transparent shader and "_AlphaVal" on the same materials.
// Prints the time per frame of each side and their ratio (the steps over the bare loop).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/OVActorNPC.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"

namespace {

constexpr int kActors = 200;

struct Scene {
    std::vector<std::unique_ptr<OVActorNPC>> actors;
    std::vector<std::vector<std::shared_ptr<engine::Material>>> materials;
    std::shared_ptr<engine::Shader> actor = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor");
    std::shared_ptr<engine::Shader> transparent =
        std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor_Transparent");

    Scene() {
        auto& assets = OVAssetsManager::Instance();
        assets.ActorShader = actor;
        assets.ActorTransparentShader = transparent;
        engine::Engine::Instance().Step(0.1f);  // game time past 0
        for (int i = 0; i < kActors; ++i) {
            auto a = std::make_unique<OVActorNPC>();
            auto* go = engine::GameObject::Create("model");
            auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>();
            std::vector<std::shared_ptr<engine::Material>> mats;
            for (int k = 0; k < 2; ++k) {
                auto m = std::make_shared<engine::Material>("m");
                m->SetShader(actor);
                mats.push_back(m);
            }
            smr->SetSharedMaterials(mats);
            a->ActorObject = go;
            a->SkinnedMeshRenderer = smr;
            a->MeshMaterials = mats;
            a->SetTransparency(0, 1000);  // fading for the whole run
            engine::Engine::Instance().Step(0.1f);
            materials.push_back(std::move(mats));
            actors.push_back(std::move(a));
        }
    }
    ~Scene() {
        for (auto& a : actors) a->Release();
        auto& assets = OVAssetsManager::Instance();
        assets.ActorShader.reset();
        assets.ActorTransparentShader.reset();
        engine::Engine::Instance().Reset();
    }
};

std::unique_ptr<Scene> g_Scene;
Scene& TheScene() {
    if (!g_Scene) g_Scene = std::make_unique<Scene>();
    return *g_Scene;
}

void BM_PresentationSteps(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (auto& a : s.actors) {
            a->UpdateHitFly();
            a->UpdateScale();
            a->UpdateTransparency();
        }
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = kActors;
}
BENCHMARK(BM_PresentationSteps);

void BM_BareWrites(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (auto& mats : s.materials) {
            for (auto& m : mats) {  // the material list and the renderer's materials, as the step does
                m->SetShader(s.transparent);
                m->SetFloat("_AlphaVal", 0.99f);
            }
            for (auto& m : mats) {
                m->SetShader(s.transparent);
                m->SetFloat("_AlphaVal", 0.99f);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = kActors;
}
BENCHMARK(BM_BareWrites);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_PresentationSteps") > 0 && t("BM_BareWrites") > 0)
        std::printf("%-52s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "presentation steps of 200 fading actors vs bare writes:", t("BM_PresentationSteps") / 1e3,
                    t("BM_BareWrites") / 1e3, t("BM_PresentationSteps") / t("BM_BareWrites"));
    g_Scene.reset();
    return 0;
}
