// The full actor's per-frame cost with models and playing clips, against the least code doing
// the same pose work, in one run:
//   - the actor manager's update and after-frame passes over 300 registered full actors, each
//     with a model of three bones whose running clip (seven curves a bone) plays and poses every
//     frame, plus the engine's animation step over their animation components;
//   - a bare loop over the same 300 animation components and model transforms: each component
//     advanced and posed directly, each model placed and turned.
// Prints the time per frame of each side and their ratio (ours over the peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "engine/animation/Animation.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"

namespace {

constexpr int kActors = 300;
constexpr float kDt = 1.0f / 30;
const char* const kBones[] = {"Bip01", "Bip01/Spine", "Bip01/Spine/Head"};

OVActorManager& M() { return OVActorManager::Instance(); }

std::shared_ptr<engine::AnimationClip> RunClip(const std::string& name) {
    auto clip = std::make_shared<engine::AnimationClip>(name);
    clip->length = 1;
    clip->wrapMode = engine::WrapMode::Loop;
    for (const char* bone : kBones) {
        for (int p = 0; p < 7; ++p) {
            engine::ClipCurve c{bone, static_cast<engine::CurveProperty>(p), {}};
            for (int k = 0; k <= 4; ++k)
                c.curve.keys.push_back({k * 0.25f, (p == 6 ? 1.0f : 0.0f) + 0.1f * static_cast<float>(k % 2), 0, 0});
            clip->curves.push_back(std::move(c));
        }
    }
    return clip;
}

std::shared_ptr<engine::Prefab> Model() {
    engine::PrefabNode root;
    root.name = "hero";
    root.components.push_back({"Animation", {{"playAutomatically", false}}});
    root.components.push_back({"CapsuleCollider", {{"radius", 0.4}, {"height", 2}}});
    engine::PrefabNode head, spine, pelvis;
    head.name = "Head";
    spine.name = "Spine";
    pelvis.name = "Bip01";
    spine.children.push_back(head);
    pelvis.children.push_back(spine);
    root.children.push_back(pelvis);
    return std::make_shared<engine::Prefab>("hero", root);
}

// 300 registered NPCs whose models have arrived and run.
std::vector<OVActor*> FillRegistry() {
    M().RemoveAll();
    // The models of an earlier run are destroyed at the end of a frame: run one, so the
    // animation step sees only this run's actors.
    engine::Engine::Instance().Step(kDt);
    static const auto model = Model();
    static const auto run = RunClip("run");
    static const auto idle = RunClip("idle");
    std::vector<OVActor*> actors;
    for (int i = 0; i < kActors; ++i) {
        OVActor* a = M().AddActor(static_cast<std::uint32_t>(1000 + i), EActorType::NPC, OVActor::EActorState::Normal);
        a->SetPos({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        a->Update();  // an empty model file: the request asks nothing and stays loading
        a->LoadedAction(model, "actor/hero.bundle", AssetType::Actor);
        engine::Animation* anim = a->ActorAnimation->AnimationComp();
        anim->AddClip(idle, "idle");
        anim->AddClip(run, "run");
        a->ActorAnimation->PlayAnimation(OVActorAnimation::AnimationType::Run,
                                         OVActorAnimation::AnimationPriority::Normal, engine::WrapMode::Loop, false);
        actors.push_back(a);
    }
    return actors;
}

void BM_ActorPassesWithClips(benchmark::State& state) {
    std::vector<OVActor*> actors = FillRegistry();
    for (auto _ : state) {
        M().Update();
        engine::Animation::StepAll(kDt);
        M().LateUpdate();
    }
    int playing = 0;
    for (OVActor* a : actors) playing += a->ActorAnimation->IsPlaying(std::string("run")) ? 1 : 0;
    if (playing != kActors) state.SkipWithError("not every actor plays its clip");
    state.counters["actors"] = M().Count();
    M().RemoveAll();
    engine::Engine::Instance().Step(kDt);
}
BENCHMARK(BM_ActorPassesWithClips);

void BM_BareAnimationLoop(benchmark::State& state) {
    std::vector<OVActor*> actors = FillRegistry();
    std::vector<engine::Animation*> anims;
    std::vector<engine::Transform*> models;
    std::vector<engine::Vector3> places;
    for (OVActor* a : actors) {
        anims.push_back(a->ActorAnimation->AnimationComp());
        models.push_back(a->ActorObject->GetTransform());
        places.push_back(a->Pos());
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < anims.size(); ++i) {
            anims[i]->Advance(kDt);
            models[i]->SetPosition(places[i]);
            models[i]->SetLocalEulerAngles({0, 0, 0});
        }
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = static_cast<double>(anims.size());
    M().RemoveAll();
}
BENCHMARK(BM_BareAnimationLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_ActorPassesWithClips");
    const double peer = reporter.Time("BM_BareAnimationLoop");
    if (ours > 0 && peer > 0)
        std::printf("%-52s %10.2f us against %8.2f us (ratio %.2fx)\n",
                    "actor passes, 300 actors with clips, vs bare loop:", ours / 1e3, peer / 1e3, ours / peer);
    engine::Engine::Instance().Reset();
    return 0;
}
