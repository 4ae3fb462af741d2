// The cost of an idle frame, against an empty engine frame in the same run:
//   - the demo's first scene after boot (the client in its main loop, the demo's start script,
//     its first dialog shown), frames per second with the client and without it;
//   - an overlay canvas of 2,000 nodes (panels with a vertical layout, rows of images and texts)
//     where nothing changes from one frame to the next.
// Prints the frame rates, their ratio and the framework's share of a frame in microseconds.
//
// The empty engine and the canvas run first; the client boots once, for the last benchmark.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/ClientHarness.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

void BM_EmptyEngineFrame(benchmark::State& state) {
    engine::Engine& e = engine::Engine::Instance();
    e.Reset();
    for (auto _ : state) e.Step(kDt);
}
BENCHMARK(BM_EmptyEngineFrame);

// 40 panels, each with a vertical layout of 7 rows, each row an image with 5 children (images and
// a text): 40 x (1 + 7 x (1 + 6)) = 1,960 nodes, with the canvas and its container 2,000 or so.
int BuildCanvas() {
    using namespace engine;
    Screen::SetResolution(1280, 720, false);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    int nodes = 1;
    GameObject* container = GameObject::Create("container", canvas);
    RectTransform* crt = RectTransform::Of(container);
    crt->SetAnchors({0, 0}, {1, 1});
    crt->SetSizeDelta({0, 0});
    ++nodes;
    for (int p = 0; p < 40; ++p) {
        GameObject* panel = GameObject::Create("panel" + std::to_string(p), container);
        RectTransform* prt = RectTransform::Of(panel);
        prt->SetSizeDelta({120, 300});
        prt->SetAnchoredPosition({-600.0f + 30.0f * static_cast<float>(p), 0});
        panel->AddComponent<Image>();
        auto* layout = panel->AddComponent<VerticalLayoutGroup>();
        layout->spacing = 2;
        layout->childControlHeight = true;
        layout->childControlWidth = true;
        ++nodes;
        for (int r = 0; r < 7; ++r) {
            GameObject* row = GameObject::Create("row" + std::to_string(r), panel);
            RectTransform::Of(row)->SetSizeDelta({100, 30});
            row->AddComponent<Image>();
            ++nodes;
            for (int c = 0; c < 6; ++c) {
                GameObject* leaf = GameObject::Create("item" + std::to_string(c), row);
                RectTransform* lrt = RectTransform::Of(leaf);
                lrt->SetSizeDelta({14, 14});
                lrt->SetAnchoredPosition({-40.0f + 16.0f * static_cast<float>(c), 0});
                if (c == 5) {
                    leaf->AddComponent<Text>()->SetText("item");
                } else {
                    leaf->AddComponent<Image>();
                }
                ++nodes;
            }
        }
    }
    return nodes;
}

void BM_IdleCanvasFrame(benchmark::State& state) {
    engine::Engine& e = engine::Engine::Instance();
    e.Reset();
    const int nodes = BuildCanvas();
    for (int i = 0; i < 3; ++i) e.Step(kDt);  // first layout and rebuilds
    for (auto _ : state) e.Step(kDt);
    state.counters["nodes"] = nodes;
    e.Reset();
}
BENCHMARK(BM_IdleCanvasFrame);

// The demo tree: its start script and its UI bundles packed from their sources.
ClientHarness* Client() {
    static std::unique_ptr<ClientHarness> s_client = [] {
        auto client = std::make_unique<ClientHarness>();
        const std::filesystem::path source(OV_TEST_SOURCE_DIR);
        std::filesystem::copy_file(source / "examples/demo/gameconfig/lua/ovgameclient.lua",
                                   client->Root() + "/gameconfig/lua/ovgameclient.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        for (const auto& entry : std::filesystem::directory_iterator(source / "examples/demo-src/ui")) {
            if (!entry.is_directory()) continue;
            const std::string out = client->WritablePath() + "ui/" + entry.path().filename().string();
            std::string error;
            if (!engine::BundleWriter::PackDirectory(entry.path().string(), out, error))
                std::fprintf(stderr, "cannot pack %s: %s\n", out.c_str(), error.c_str());
        }
        engine::Engine::Instance().Reset();
        client->Boot();
        if (!client->RunUntilState(OVGame::GameState::State_Game, 200))
            std::fprintf(stderr, "the client did not reach its main loop\n");
        client->Frames(10, kDt);
        return client;
    }();
    return s_client.get();
}

void BM_DemoIdleFrame(benchmark::State& state) {
    ClientHarness* client = Client();
    auto dlg = OVUIManager::GetUIDlgByLuaName("uidemo");
    if (!dlg || !dlg->IsShow()) {
        state.SkipWithError("the demo's first dialog is not shown");
        return;
    }
    for (auto _ : state) client->Frame(kDt);
}
BENCHMARK(BM_DemoIdleFrame);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    if (t("BM_EmptyEngineFrame") == 0) return 0;
    const double empty = t("BM_EmptyEngineFrame");
    auto report = [&](const char* what, const char* name) {
        if (t(name) == 0) return;
        const double frame = t(name);
        std::printf(
            "%-36s %10.0f frames/s against %10.0f for the empty frame (ratio %.4f), framework %.2f us per frame\n",
            what, 1e9 / frame, 1e9 / empty, empty / frame, (frame - empty) / 1e3);
    };
    report("idle demo frame (one dialog shown):", "BM_DemoIdleFrame");
    report("idle canvas of 2,000 nodes:", "BM_IdleCanvasFrame");
    return 0;
}
