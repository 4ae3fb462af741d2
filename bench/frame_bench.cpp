// The cost of an idle frame, against an empty engine frame in the same run:
//   - the demo's first scene after boot (the client in its main loop, the demo's start script,
//     its first dialog shown), frames per second with the client and without it;
//   - an overlay canvas of 2,000 nodes (panels with a vertical layout, rows of images and texts)
//     where nothing changes from one frame to the next.
//   - an idle frame of the whole player (app/ovplayer, built beside this benchmark) on a copy of
//     the demo's data tree: a run of 3,300 frames less one of 300, over 3,000.
// Prints the frame rates, their ratio and the framework's share of a frame in microseconds, and
// the player's frame.
//
// The empty engine and the canvas run first; the client boots once, for the demo's benchmark.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchSupport.h"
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
#include "tests/support/TempDir.h"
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

// A program built beside this benchmark (build/<kind>/REL, e.g. app/ovplayer), or empty.
std::string BuiltBeside(const char* rel) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path program = self.parent_path().parent_path() / rel;
    return std::filesystem::exists(program) ? program.string() : std::string();
}

// Runs argv[0] with its output discarded; true when it exited with 0.
bool RunQuietly(const char* const* argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Packs the demo's bundles into the folder of packaged bundles with scripts/pack-demo.sh and the
// bundle tool built beside this benchmark, as a user's run does: whatever bundles the demo adds
// (and whatever its sources generate), both runs below load them.
void PackDemoBundles(const std::filesystem::path& dest) {
    const std::string bundler = BuiltBeside("tools/ovbundle");
    const std::string script = (std::filesystem::path(OV_TEST_SOURCE_DIR) / "scripts/pack-demo.sh").string();
    const std::string out = dest.string();
    const char* argv[] = {"bash", script.c_str(), bundler.c_str(), out.c_str(), nullptr};
    if (bundler.empty() || !RunQuietly(argv))
        std::fprintf(stderr, "cannot pack the demo's bundles into %s (scripts/pack-demo.sh, tools/ovbundle)\n",
                     out.c_str());
}

// Seconds of one run of the player on the tree: `frames` frames of a fixed frame time, its
// output discarded; negative when it did not run through.
double PlayerRun(const std::string& player, const std::string& root, int frames) {
    const std::string framesText = std::to_string(frames);
    const char* argv[] = {player.c_str(), "--root", root.c_str(), "--frames", framesText.c_str(), "--dt", "0.033333",
                          "--seed", "1", nullptr};
    const auto start = ovbench::Clock::now();
    if (!RunQuietly(argv)) return -1;
    return ovbench::SecondsSince(start);
}

// The demo tree: its start script and its bundles packed from their sources.
ClientHarness* Client() {
    static std::unique_ptr<ClientHarness> s_client = [] {
        auto client = std::make_unique<ClientHarness>();
        const std::filesystem::path source(OV_TEST_SOURCE_DIR);
        std::filesystem::copy_file(source / "examples/demo/gameconfig/lua/ovgameclient.lua",
                                   client->Root() + "/gameconfig/lua/ovgameclient.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        PackDemoBundles(client->WritablePath());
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
    if (client->State() != OVGame::GameState::State_Game) {
        state.SkipWithError("the client did not reach its main loop");
        return;
    }
    // The demo changes; its frame is measured whatever its first scene shows.
    auto dlg = OVUIManager::GetUIDlgByLuaName("uidemo");
    if (!dlg || !dlg->IsShow()) std::fprintf(stderr, "note: the demo's dialog 'uidemo' is not shown\n");
    for (auto _ : state) client->Frame(kDt);
}
BENCHMARK(BM_DemoIdleFrame);

// ---------------------------------------------------------------- the whole player

// An idle frame of the whole player on the demo, as a user runs it: a run of 3,300 frames less
// one of 300 (the boot and the first scene cancel out), over 3,000. Each iteration is one pair,
// the longer run first every other time; the median pair is kept.
std::vector<double> g_PlayerFrames;

void BM_PlayerIdleFrame(benchmark::State& state) {
    const std::string player = BuiltBeside("app/ovplayer");
    if (player.empty()) {
        state.SkipWithError("no player beside this benchmark (app/ovplayer)");
        return;
    }
    // The demo's data tree copied, with its bundles packed where the desktop player reads them.
    const ovtest::TempDir tree;
    const std::filesystem::path source(OV_TEST_SOURCE_DIR);
    std::error_code ec;
    std::filesystem::copy(source / "examples/demo", tree.Path(), std::filesystem::copy_options::recursive, ec);
    if (ec) {
        state.SkipWithError("cannot copy the demo tree");
        return;
    }
    PackDemoBundles(std::filesystem::path(tree.Path()) / "Orvane/resource");
    int pair = 0;
    for (auto _ : state) {
        double shortRun = 0, longRun = 0;
        if (pair++ % 2 == 0) {
            longRun = PlayerRun(player, tree.Path(), 3300);
            shortRun = PlayerRun(player, tree.Path(), 300);
        } else {
            shortRun = PlayerRun(player, tree.Path(), 300);
            longRun = PlayerRun(player, tree.Path(), 3300);
        }
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("the player did not run through");
            return;
        }
        const double frame = (longRun - shortRun) / 3000;
        state.SetIterationTime(frame);
        g_PlayerFrames.push_back(frame);
    }
}
BENCHMARK(BM_PlayerIdleFrame)->Iterations(9)->UseManualTime()->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    ovbench::PinFromEnvironment();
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
    if (!g_PlayerFrames.empty()) {
        std::vector<double> sorted = g_PlayerFrames;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-36s %.2f us per frame, median of %zu pairs (lowest %.2f, highest %.2f)\n",
                    "idle frame of the player on the demo:", sorted[sorted.size() / 2] * 1e6, sorted.size(),
                    sorted.front() * 1e6, sorted.back() * 1e6);
    }
    return 0;
}
