// The audio manager's per-frame step over 300 live looping sounds (natural-end test, position,
// battle ducking, the plot check), against a bare loop doing the same work on their sources and
// objects directly. Prints the time per frame of each side and their ratio (ours over the peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioComponents.h"
#include "scene/OVAudioManager.h"
#include "tests/support/FolderBridge.h"

namespace {

constexpr int kSounds = 300;
constexpr const char* kName = "audio/loop.bundle";

OVAudioManager& M() { return OVAudioManager::Instance(); }

// The sound bundle, loaded once into the asset cache so every request answers at once.
void PrepareBundle() {
    // A static initialiser serves as the run-once guard, since each benchmark run comes back here
    // through Fill.
    static const bool s_done = [] {
        RegisterAudioComponentTypes();
        const std::string root = (std::filesystem::temp_directory_path() / "ovaudio-bench").string();
        std::filesystem::create_directories(root + "/audio");
        engine::BundleWriter w(kName);
        engine::PrefabNode node;
        node.name = "loop";
        node.tag = "BattleAudio";
        // The "clip" reference names the audio clip added to the bundle below. Looping keeps the
        // source from reaching a natural end while it is measured, and with playOnAwake off the
        // source does not start by itself.
        node.components.push_back(
            {"AudioSource", {{"clip", {{"$ref", "clip"}}}, {"loop", true}, {"playOnAwake", false}}});
        w.AddPrefab("loop", node);
        w.AddAudioClip("clip", 60);
        std::string error;
        if (!w.Write(root + "/" + kName, error)) std::fprintf(stderr, "cannot write the bundle: %s\n", error.c_str());
        ovtest::UseFolderBridge(root);
        // The callback is empty because the request is made only to fill the cache.
        OVAssetsManager::Instance().LoadAssets(kName, LoadAction([](const AssetObject&, const std::string&, AssetType) {}),
                                               {}, OVAssetsManager::CacheObject | OVAssetsManager::LoadSync,
                                               AssetType::Audio);
        return true;
    }();
    (void)s_done;
}

// Starts from an empty manager, so sounds left by an earlier run do not add to the load, and
// returns the ids in creation order.
std::vector<int> Fill() {
    PrepareBundle();
    M().Release();
    std::vector<int> ids;
    for (int i = 0; i < kSounds; ++i) {
        const int id = M().PlaySound(kName, nullptr, false, false, false, 0, true);
        // Spreads the sounds over a grid 20 wide and 15 deep. The division is done on integers
        // before the cast, so sound 45 lands at x = 5, z = 2.
        M().SetSoundPos(id, {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        ids.push_back(id);
    }
    return ids;
}

// Fails on the first id that has no sound object, no source yet, or a source that is not playing.
bool AllLive(const std::vector<int>& ids) {
    for (int id : ids) {
        const OVAudioManager::OVAudioObject* o = M().GetSoundObject(id);
        if (!o || !o->Source() || !o->Source()->isPlaying()) return false;
    }
    return true;
}

void BM_AudioManagerUpdate(benchmark::State& state) {
    const std::vector<int> ids = Fill();
    // After SkipWithError the timed loop below runs no iterations, so an unloaded set yields an
    // error instead of a time.
    if (!AllLive(ids)) state.SkipWithError("the sounds did not load");
    for (auto _ : state) M().Update();
    // Checked again because a sound that stopped midway would have made the later frames cheaper
    // than the 300-sound case being reported.
    if (!AllLive(ids)) state.SkipWithError("a sound ended");
    state.counters["sounds"] = static_cast<double>(M().SoundObjects().size());
    M().Release();
}
BENCHMARK(BM_AudioManagerUpdate);

// Sources, transforms and positions are gathered before timing, so the loop pays for no id
// lookups. The raw pointers belong to the manager's sounds and are used only until Release.
void BM_BareSourceLoop(benchmark::State& state) {
    const std::vector<int> ids = Fill();
    std::vector<engine::AudioSource*> sources;
    std::vector<engine::Transform*> objects;
    std::vector<engine::Vector3> places;
    for (int id : ids) {
        const OVAudioManager::OVAudioObject* o = M().GetSoundObject(id);
        sources.push_back(o->Source());
        objects.push_back(o->SoundObj()->GetTransform());
        places.push_back(o->Pos());
    }
    // All false, so plot never becomes true and the test in the loop still asks every source
    // whether it is playing, instead of stopping at the first match.
    const std::vector<bool> plots(sources.size(), false);
    const float down = 0;
    int finished = 0;
    for (auto _ : state) {
        bool plot = false;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            engine::AudioSource* s = sources[i];
            // The natural-end test. These sources loop, so the first half already decides it and
            // finished stays 0.
            if (!s->loop && !s->isPlaying()) ++finished;
            objects[i]->SetPosition(places[i]);
            s->volume = 1 - down;
            plot = plot || (s->isPlaying() && plots[i]);
        }
        // Together with the clobber, this stops the compiler from dropping the flag and the volume
        // writes as unused.
        benchmark::DoNotOptimize(plot);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(finished);
    state.counters["sounds"] = static_cast<double>(sources.size());
    M().Release();
}
BENCHMARK(BM_BareSourceLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_AudioManagerUpdate");
    const double peer = reporter.Time("BM_BareSourceLoop");
    // Guards the division: the ratio is printed only when both benchmarks gave a time, which a
    // name filter on the command line can prevent.
    if (ours > 0 && peer > 0)
        std::printf("%-52s %10.2f us against %8.2f us (ratio %.2fx)\n",
                    "audio manager update, 300 sounds, vs bare loop:", ours / 1e3, peer / 1e3, ours / peer);
    // The sounds are released first, while the engine objects they refer to still exist; Reset
    // comes after.
    M().Release();
    engine::Engine::Instance().Reset();
    return 0;
}
