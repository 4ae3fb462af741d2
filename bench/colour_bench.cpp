// The cost of the actor colour steps against the simplest code writing the same values, in one
// run: 200 actors, each with a model of two actor-shader materials, a tint that is still fading
// in and a rim flash that runs, stepped with UpdateAddColor and _UpdateRimColor, against a bare
// loop writing the same "_AddColor" and the four rim values into the same materials.
// Prints the time per frame of each side and their ratio (the steps over the bare loop).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/OVActorNPC.h"
#include "bench/BenchSupport.h"
#include "core/OVInternalConfig.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

constexpr int kActors = 200;
using Color = OVActorBase::Color;

std::shared_ptr<engine::Shader> ActorShader() {
    static auto s = [] {
        auto sh = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor");
        using T = engine::ShaderPropertyType;
        for (auto [n, t] : {std::pair{"_AddColor", T::Color},
                            {"_RimColor", T::Color},
                            {"_RimPower", T::Float},
                            {"_RimIntensity", T::Float},
                            {"_RimShadowCoef", T::Float}})
            sh->properties.push_back({n, t, {0, 0, 0, 0}, ""});
        return sh;
    }();
    return s;
}

struct Scene {
    std::vector<std::unique_ptr<OVActorNPC>> actors;
    std::vector<std::vector<std::shared_ptr<engine::Material>>> materials;

    Scene() {
        auto& cfg = OVInternalConfig::Instance();
        cfg.RimColorCount = 3;
        cfg.RimColorColor = cfg.RimColorPower = cfg.RimColorIntensity = cfg.RimColorShadowCoef = {0, 1, 0};
        engine::Engine::Instance().Step(0.1f);  // game time past 0
        for (int i = 0; i < kActors; ++i) {
            auto a = std::make_unique<OVActorNPC>();
            auto* go = engine::GameObject::Create("model");
            auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>();
            std::vector<std::shared_ptr<engine::Material>> mats;
            for (int k = 0; k < 2; ++k) {
                auto m = std::make_shared<engine::Material>("m");
                m->SetShader(ActorShader());
                mats.push_back(m);
            }
            smr->SetSharedMaterials(mats);
            a->ActorObject = go;
            a->SkinnedMeshRenderer = smr;
            a->MeshMaterials = mats;
            a->InitRimColor();
            a->SetAddColor({1, 0, 0, 1}, 0, 1000);               // fading in for the whole run
            a->StartRimColorFlash({1, 1, 1, 1}, 2, 3, 4, 1000);  // flashing for the whole run
            materials.push_back(std::move(mats));
            actors.push_back(std::move(a));
        }
    }
    ~Scene() {
        for (auto& a : actors) a->Release();
        engine::Engine::Instance().Reset();
    }
};

std::unique_ptr<Scene> g_Scene;
Scene& TheScene() {
    if (!g_Scene) g_Scene = std::make_unique<Scene>();
    return *g_Scene;
}

void BM_ColourSteps(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (auto& a : s.actors) {
            a->UpdateAddColor();
            a->_UpdateRimColor();
        }
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = kActors;
}
BENCHMARK(BM_ColourSteps);

void BM_BareWrites(benchmark::State& state) {
    Scene& s = TheScene();
    const Color tint{1e-4f, 0, 0, 1e-4f};
    const Color rim{0.5f, 0.5f, 0.5f, 1};
    for (auto _ : state) {
        for (auto& mats : s.materials) {
            for (auto& m : mats) m->SetColor("_AddColor", tint);  // the tint goes to the material list
            for (auto& m : mats) m->SetColor("_AddColor", tint);  // and to the renderer's materials
            for (auto& m : mats) {
                m->SetColor("_RimColor", rim);
                m->SetFloat("_RimPower", 1);
                m->SetFloat("_RimIntensity", 1.5f);
                m->SetFloat("_RimShadowCoef", 2);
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
    if (t("BM_ColourSteps") > 0 && t("BM_BareWrites") > 0)
        std::printf("%-44s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "tint and rim steps of 200 actors vs bare writes:", t("BM_ColourSteps") / 1e3,
                    t("BM_BareWrites") / 1e3, t("BM_ColourSteps") / t("BM_BareWrites"));
    g_Scene.reset();
    return 0;
}
