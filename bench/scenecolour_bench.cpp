// The cost of a scene-colour fade frame against the simplest code writing the same colour, in one
// run: a scene of 2,000 renderers, each with its own material, taken at the load end by
// OVSceneColorManager and faded over a long duration with its frame step, against a bare loop
// setting "_WeatherColor" on the same 2,000 materials. Prints the time per frame of each side and
// their ratio (the step over the bare loop).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "scene/OVSceneColorManager.h"

namespace {

constexpr int kMaterials = 2000;

struct Scene {
    std::vector<std::shared_ptr<engine::Material>> materials;

    Scene() {
        for (int i = 0; i < kMaterials; ++i) {
            auto* go = engine::GameObject::Create("r");
            auto* r = go->AddComponent<engine::MeshRenderer>();
            r->SetSharedMaterial(std::make_shared<engine::Material>("m"));
        }
        engine::Engine::Instance().Step(1.0f / 30.0f);  // the frame time the fade steps by
        OVSceneColorManager& colors = OVSceneColorManager::Instance();
        colors.OnSceneLoaded();
        for (engine::GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects())
            if (auto* r = go->GetComponent<engine::Renderer>()) materials.push_back(r->sharedMaterial());
        colors.ChangeColor(engine::Color::Black(), 1e9f);  // fading for the whole run
    }
    ~Scene() { engine::Engine::Instance().Reset(); }
};

std::unique_ptr<Scene> g_Scene;
Scene& TheScene() {
    if (!g_Scene) g_Scene = std::make_unique<Scene>();
    return *g_Scene;
}

void BM_SceneColourFade(benchmark::State& state) {
    TheScene();
    OVSceneColorManager& colors = OVSceneColorManager::Instance();
    for (auto _ : state) {
        colors.Update();
        benchmark::ClobberMemory();
    }
    state.counters["materials"] = kMaterials;
}
BENCHMARK(BM_SceneColourFade);

void BM_BareColourWrites(benchmark::State& state) {
    Scene& s = TheScene();
    const engine::Material::Vector4 c{0.5f, 0.5f, 0.5f, 1};
    for (auto _ : state) {
        for (auto& m : s.materials) m->SetColor("_WeatherColor", c);
        benchmark::ClobberMemory();
    }
    state.counters["materials"] = kMaterials;
}
BENCHMARK(BM_BareColourWrites);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_SceneColourFade") > 0 && t("BM_BareColourWrites") > 0)
        std::printf("%-44s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "scene-colour fade of 2,000 materials vs bare:", t("BM_SceneColourFade") / 1e3,
                    t("BM_BareColourWrites") / 1e3, t("BM_SceneColourFade") / t("BM_BareColourWrites"));
    g_Scene.reset();
    return 0;
}
