// The camera rig's costs against their simplest peers, in one run:
//   - a Follow step of the rig with collision on, among 1,000 boxes on layer 8 (one of them
//     blocking the view, so every step casts and re-casts), against the bare pose math the
//     step ends in (two turns, two moves and a look-at on a plain transform);
//   - Physics::Raycast (the mirror brought up to date, the mask filter, the nearest hit) on that
//     world against Bullet's own rayTest with a closest-hit callback on the same 1,000 boxes.
// Prints the time per step of each side and their ratio (ours over the peer).

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/OVActorMain.h"
#include "bench/BenchSupport.h"
#include "camera/OVCameraManager.h"
#include "core/OVDefine.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"

namespace {

constexpr int kBoxes = 1000;

engine::Vector3 BoxAt(int i) {
    // A 10 x 10 x 10 lattice 3 units apart around the rig, away from the view line.
    return {static_cast<float>(i % 10) * 3.0f - 40.0f, static_cast<float>((i / 10) % 10) * 3.0f,
            static_cast<float>(i / 100) * 3.0f + 20.0f};
}

void BuildScene() {
    engine::Engine::Instance().Reset();
    engine::Physics::ResetForTests();
    auto* main = engine::GameObject::Create("MainCamera");
    main->AddComponent<engine::Camera>();
    engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
    engine::GameObject::Create("CameraAttachPoint");
    OVActorMain::Instance().ActorObject = engine::GameObject::Create("player");
    for (int i = 0; i < kBoxes; ++i) {
        auto* go = engine::GameObject::Create("box");
        go->SetLayer(OVDefine::LayerVoxelStatic);
        go->GetTransform()->SetPosition(BoxAt(i));
        go->AddComponent<engine::BoxCollider>();
    }
    // The wall between the player and the camera's default place.
    auto* wall = engine::GameObject::Create("wall");
    wall->SetLayer(OVDefine::LayerVoxelStatic);
    wall->GetTransform()->SetPosition({-1.5f, 2.5f, -1.5f});
    wall->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
    OVCameraManager& cam = OVCameraManager::Instance();
    cam.ResetForTests();
    cam.Init();
    cam.Use3DCamera = true;
}

void BM_FollowStepWithCollision(benchmark::State& state) {
    BuildScene();
    OVCameraManager& cam = OVCameraManager::Instance();
    engine::Engine::Instance().Step(1 / 60.0f);
    for (auto _ : state) {
        cam.Update();
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = engine::Physics::mirroredCount();
    if (!cam.ObstacleInHand()) state.SkipWithError("the wall did not block the view");
}
BENCHMARK(BM_FollowStepWithCollision);

void BM_BarePoseMath(benchmark::State& state) {
    engine::Engine::Instance().Reset();
    engine::Transform* t = engine::GameObject::Create("eye")->GetTransform();
    const engine::Vector3 p{0, 0, 0};
    float yaw = 45;
    for (auto _ : state) {
        yaw += 0.001f;
        t->SetPosition(p);
        t->SetRotation(engine::Quaternion::AngleAxis(yaw, engine::Vector3::up()) *
                       engine::Quaternion::AngleAxis(45, engine::Vector3::right()));
        t->SetPosition(t->position() - t->forward() * 5);
        t->LookAt(p + engine::Vector3{0, 0.4f, 0});
        t->SetPosition(t->position() - t->forward() * 2);
        benchmark::DoNotOptimize(t->position());
    }
}
BENCHMARK(BM_BarePoseMath);

const engine::Ray kRay{{-40, 0, 0}, {0, 0, 1}};  // along the first row of the lattice

void BM_PhysicsRaycast(benchmark::State& state) {
    BuildScene();
    engine::RaycastHit hit;
    for (auto _ : state) {
        const bool any = engine::Physics::Raycast(kRay, &hit, 1000, 1 << OVDefine::LayerVoxelStatic);
        benchmark::DoNotOptimize(any);
    }
    if (!engine::Physics::Raycast(kRay, &hit, 1000)) state.SkipWithError("the ray hits nothing");
}
BENCHMARK(BM_PhysicsRaycast);

void BM_BulletRayTest(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    shape.setMargin(0);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kBoxes; ++i) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(&shape);
        const engine::Vector3 p = BoxAt(i);
        obj->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
        world.addCollisionObject(obj.get());
        objects.push_back(std::move(obj));
    }
    const engine::Vector3 to3 = kRay.origin + kRay.direction.normalized() * 1000;
    const btVector3 from(kRay.origin.x, kRay.origin.y, kRay.origin.z), to(to3.x, to3.y, to3.z);
    bool any = false;
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        world.rayTest(from, to, cb);
        any = cb.hasHit();
        benchmark::DoNotOptimize(any);
    }
    for (auto& obj : objects) world.removeCollisionObject(obj.get());
    if (!any) state.SkipWithError("the ray hits nothing");
}
BENCHMARK(BM_BulletRayTest);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.Time(name); };
    auto report = [&](const char* what, const char* ours, const char* peer) {
        if (t(ours) == 0 || t(peer) == 0) return;
        std::printf("%-50s %10.2f us against %8.2f us (ratio %.1fx)\n", what, t(ours) / 1e3, t(peer) / 1e3,
                    t(ours) / t(peer));
    };
    report("Follow step, collision among 1,000 boxes vs pose:", "BM_FollowStepWithCollision", "BM_BarePoseMath");
    report("Physics::Raycast vs Bullet rayTest, 1,000 boxes:", "BM_PhysicsRaycast", "BM_BulletRayTest");
    OVActorMain::Instance().ActorObject = nullptr;
    OVCameraManager::Instance().ResetForTests();
    engine::Physics::ResetForTests();
    engine::Engine::Instance().Reset();
    return 0;
}
