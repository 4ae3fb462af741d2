// The occluder fade's frame cost against its simplest peer, in one run:
//   - OVAutoHideObject::CollectHits (the camera's ray toward the player against layer 8) and the
//     per-frame step of 200 occluders (hit test against the frame's hits, fade step), five of them
//     on the ray and fading back and forth as the player steps in and out behind them;
//   - the bare Physics::RaycastNonAlloc on the same world and a loop over the 200 colliders that
//     asks the same membership question.
// Prints the time per frame of each side and their ratio (ours over the peer).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "actors/OVActorMain.h"
#include "bench/BenchSupport.h"
#include "camera/OVCameraManager.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAutoHideObject.h"

namespace {

constexpr int kOccluders = 200;
constexpr int kOnRay = 5;

std::vector<OVAutoHideObject*> g_hiders;
std::vector<engine::Collider*> g_colliders;
engine::GameObject* g_player = nullptr;

void BuildScene() {
    engine::Engine::Instance().Reset();
    engine::Physics::ResetForTests();
    g_hiders.clear();
    g_colliders.clear();
    auto base = std::make_shared<engine::Shader>("Custom/Scene/Diffuse");
    OVAssetsManager::Instance().AddSceneShader(base);
    OVAssetsManager::Instance().AddSceneShader(std::make_shared<engine::Shader>("Custom/Scene/Diffuse_Alpha"));
    engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
    engine::GameObject::Create("CameraAttachPoint");
    OVCameraManager::Instance().ResetForTests();
    OVCameraManager::Instance().Init();
    OVCameraManager::Instance().mainCamera()->GetTransform()->SetPosition({0, 0.5f, 0});
    g_player = engine::GameObject::Create("player");
    g_player->GetTransform()->SetPosition({0, 0, 40});
    OVActorMain::Instance().ActorObject = g_player;
    for (int i = 0; i < kOccluders; ++i) {
        auto* go = engine::GameObject::Create("wall");
        go->SetLayer(8);
        // The first few stand on the view line, the rest in rows beside it.
        const float x = i < kOnRay ? 0.0f : static_cast<float>(3 + (i % 20) * 3);
        const float z = i < kOnRay ? static_cast<float>(5 + i * 6) : static_cast<float>((i / 20) * 4);
        go->GetTransform()->SetPosition({x, 0.5f, z});
        g_colliders.push_back(go->AddComponent<engine::BoxCollider>());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        auto mat = std::make_shared<engine::Material>("wall");
        mat->SetShader(base);
        r->SetSharedMaterial(mat);
        g_hiders.push_back(go->AddComponent<OVAutoHideObject>());
    }
    engine::Engine::Instance().Step(1 / 30.0f);  // Start: each takes its collider and renderers
}

// Every 15 frames the player steps out from behind the line, and back.
void MovePlayer(int frame) { g_player->GetTransform()->SetPosition({(frame / 15) % 2 == 0 ? 0.0f : -30.0f, 0, 40}); }

void BM_AutoHideFrame(benchmark::State& state) {
    BuildScene();
    int frame = 0;
    for (auto _ : state) {
        MovePlayer(frame++);
        OVAutoHideObject::CollectHits();
        for (OVAutoHideObject* h : g_hiders) h->Update();
        benchmark::ClobberMemory();
    }
    state.counters["occluders"] = kOccluders;
}
BENCHMARK(BM_AutoHideFrame);

void BM_BareRayAndColliderLoop(benchmark::State& state) {
    BuildScene();
    engine::Transform* eye = OVCameraManager::Instance().mainCamera()->GetTransform();
    std::array<engine::RaycastHit, 20> hits{};
    int frame = 0;
    for (auto _ : state) {
        MovePlayer(frame++);
        const engine::Vector3 from = eye->position();
        const engine::Vector3 d = g_player->GetTransform()->position() + engine::Vector3{0, 0.5f, 0} - from;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const int n =
            engine::Physics::RaycastNonAlloc(engine::Ray{from, d}, std::span<engine::RaycastHit>(hits), length, 256);
        int inHits = 0;
        for (engine::Collider* c : g_colliders)
            for (int i = 0; i < n; ++i)
                if (hits[static_cast<std::size_t>(i)].collider == c) {
                    ++inHits;
                    break;
                }
        benchmark::DoNotOptimize(inHits);
    }
}
BENCHMARK(BM_BareRayAndColliderLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_AutoHideFrame"), peer = reporter.Time("BM_BareRayAndColliderLoop");
    if (ours > 0 && peer > 0)
        std::printf("%-50s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "Occluder frame, 200 occluders vs bare ray:", ours / 1e3, peer / 1e3, ours / peer);
    OVActorMain::Instance().ActorObject = nullptr;
    OVCameraManager::Instance().ResetForTests();
    engine::Physics::ResetForTests();
    engine::Engine::Instance().Reset();
    return 0;
}
