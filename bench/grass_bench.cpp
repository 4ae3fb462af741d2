// The cost of the grass trajectory pass against the simplest code writing the same pixels, in one
// run: 80 live points (four trails of 20 steps a quarter unit apart, radius 0.75, in the middle
// of a bending cycle) stepped through OVGrassManager::Update, against a bare loop writing the
// pixels of the same half discs with the same colours and uploading the texture once.
// Prints the time per frame of each side and their ratio (the pass over the bare loop).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/OVInternalConfig.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "scene/OVGrassManager.h"
#include "world/OVWorld.h"

namespace {

constexpr int kTrails = 4;
constexpr int kSteps = 20;

class BenchView final : public OVCameraService {
public:
    engine::Camera* main = nullptr;
    engine::Camera* mainCamera() override { return main; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return true; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return false; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {0, 0}; }
    bool IsJoystickWork() const override { return false; }
};

struct Pixel {
    int k, m;
    engine::Color c;
};

struct Field {
    BenchView view;
    std::vector<Pixel> pixels;

    Field() {
        auto& cfg = OVInternalConfig::Instance();
        cfg.GrassMoveTotalTime = 1000;  // the cycle lasts the whole run
        cfg.GrassMoveDistance.assign(101, 1.0f);
        engine::Engine::Instance().Step(0.1f);
        view.main = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        OVWorld::SetCamera(&view);
        OVGrassManager& grass = OVGrassManager::Instance();
        grass.OnSceneLoaded();
        for (int t = 0; t < kTrails; ++t)
            for (int s = 0; s < kSteps; ++s)
                grass.AddTrajectory(static_cast<std::uint32_t>(t + 1), 0.75f, 2,
                                    {20.0f + 10.0f * static_cast<float>(t), 0, 20.0f + 0.25f * static_cast<float>(s)});
        grass.Update();  // areas computed once
        // The pixels the pass writes, with their colours as it left them.
        const auto& tex = *grass.TrajectoryTexture();
        for (const auto& [id, list] : grass.TrajectoryPoints())
            for (const auto& p : list)
                for (int a = 0; a < p->AreaCount; ++a) {
                    const auto& e = p->Area[static_cast<std::size_t>(a)];
                    const int k = static_cast<int>(e.Point.x), m = static_cast<int>(e.Point.y);
                    pixels.push_back({k, m, tex.GetPixel(k, m)});
                }
    }
    ~Field() {
        OVWorld::SetCamera(nullptr);
        OVGrassManager::Instance().ResetForTests();
        engine::Engine::Instance().Reset();
    }
};

std::unique_ptr<Field> g_Field;
Field& TheField() {
    if (!g_Field) g_Field = std::make_unique<Field>();
    return *g_Field;
}

void BM_GrassPass(benchmark::State& state) {
    TheField();
    OVGrassManager& grass = OVGrassManager::Instance();
    for (auto _ : state) {
        grass.Update();
        benchmark::ClobberMemory();
    }
    state.counters["points"] = kTrails * kSteps;
}
BENCHMARK(BM_GrassPass);

void BM_BarePixels(benchmark::State& state) {
    Field& f = TheField();
    engine::Texture& tex = *OVGrassManager::Instance().TrajectoryTexture();
    for (auto _ : state) {
        for (const Pixel& p : f.pixels) tex.SetPixel(p.k, p.m, p.c);
        tex.Apply();
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(f.pixels.size());
}
BENCHMARK(BM_BarePixels);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_GrassPass") > 0 && t("BM_BarePixels") > 0)
        std::printf("%-44s %10.2f us against %8.2f us (ratio %.1fx)\n", "grass pass of 80 points vs bare pixels:",
                    t("BM_GrassPass") / 1e3, t("BM_BarePixels") / 1e3, t("BM_GrassPass") / t("BM_BarePixels"));
    g_Field.reset();
    return 0;
}
