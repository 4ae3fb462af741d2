// A 20-track timeline evaluated by the director (clip weights, each clip's behaviour copy, each
// track's light mixer) against a bare loop that only computes the same clip weights and sums
// them: the cost of the graph over the arithmetic it cannot avoid.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "camera/OVCutSceneData.h"
#include "camera/OVCutSceneTracks.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/PlayableDirector.h"

namespace {

constexpr int kTracks = 20;
constexpr int kClipsPerTrack = 4;
// The last clip starts at 3 * 2.0 - 0.5 = 5.5 and lasts 2.5, so it ends exactly here; change the
// clip layout and this together.
constexpr double kLength = 8;

struct Scene {
    std::shared_ptr<engine::TimelineAsset> asset = std::make_shared<engine::TimelineAsset>("bench");
    // Not owned: the component belongs to the game object created for it.
    engine::PlayableDirector* director = nullptr;
};

// Built on the first call and then shared, so both sides weigh the same 20 * 4 = 80 clips.
Scene& Bench() {
    static Scene s = [] {
        Scene sc;
        RegisterCutSceneTypes();
        for (int t = 0; t < kTracks; ++t) {
            auto track = std::make_shared<engine::TimelineTrack>();
            track->type = "LightControlTrack";
            track->name = "light" + std::to_string(t);
            for (int c = 0; c < kClipsPerTrack; ++c) {
                engine::TimelineClip clip;
                clip.start = c * 2.0 - (c > 0 ? 0.5 : 0);  // neighbours overlap by half a second
                clip.duration = 2.5;
                clip.blendIn = c > 0 ? 0.5 : 0;
                clip.blendOut = 0.5;
                auto b = std::make_shared<LightControlBehaviour>();
                // Values differ from clip to clip (intensity 1 to 4, range 10 to 40), so a blend
                // mixes unequal inputs.
                b->intensity = static_cast<float>(c + 1);
                b->range = static_cast<float>(10 * (c + 1));
                clip.behaviour = b;
                track->clips.push_back(clip);
            }
            sc.asset->tracks.push_back(track);
        }
        sc.director = engine::GameObject::Create("director")->AddComponent<engine::PlayableDirector>();
        sc.director->playOnAwake = false;
        sc.director->playableAsset = sc.asset;
        // Bindings are keyed by the track's address, which stays valid because the asset holds the
        // tracks by shared pointer.
        for (auto& track : sc.asset->tracks)
            sc.director->SetGenericBinding(track.get(),
                                           engine::GameObject::Create("lamp")->AddComponent<engine::Light>());
        sc.director->Evaluate();  // builds the graph once
        return sc;
    }();
    return s;
}

// One clock for both sides; it runs on from batch to batch instead of restarting.
double g_Time = 0;
// Steps 0.0333 up to 7.992 (240 steps), then the next step wraps to 0, so a batch of 2000 sweeps
// the timeline about eight times.
double NextTime() {
    g_Time += 0.0333;
    if (g_Time >= kLength) g_Time = 0;
    return g_Time;
}

void Director(int n) {
    Scene& s = Bench();
    for (int i = 0; i < n; ++i) {
        s.director->time = NextTime();
        s.director->Evaluate();
    }
    benchmark::DoNotOptimize(s.director->evaluationCount());
}

void BareWeights(int n) {
    Scene& s = Bench();
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const double t = NextTime();
        // Every clip is asked for its weight, including those that t lies outside.
        for (auto& track : s.asset->tracks)
            for (auto& clip : track->clips) sum += clip.WeightAt(t);
    }
    // Using the sum keeps the compiler from dropping the loop.
    benchmark::DoNotOptimize(sum);
}

}  // namespace

int main(int argc, char** argv) {
    ovbench::Pairs().push_back(
        {"20-track timeline evaluation", "BM_BareClipWeights", "BM_DirectorEvaluate", BareWeights, Director, 2000});
    ovbench::RegisterPairs();
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    const double ratio = ovbench::PairedRatio(ovbench::Pairs()[0], 15);
    std::printf("%s: director over bare clip-weight loop, ratio %.2fx (median of 15 alternating rounds)\n",
                ovbench::Pairs()[0].what, ratio);
    // Comes after the last timed batch, since the static scene still holds the raw director
    // pointer.
    engine::Engine::Instance().Reset();
    return 0;
}
