// A drag frame of home editing against its simplest peer, in one run:
//   - OVDragManor's per-frame step while a finger drags a piece: the finger looked up, its ray
//     through the world camera, the nearest of 500 boxes stacked under it (Physics::Raycast: the
//     mirror brought up to date, the mask filter, the nearest hit), the clamp into the shown edit
//     area, the floor height and the whole-unit test (the piece stays: the target's whole parts
//     equal its own);
//   - Bullet's own rayTest with a closest-hit callback on the same 500 boxes.
// Prints the time per frame of each side and their ratio (ours over the peer).

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "camera/OVCameraManager.h"
#include "core/OVDefine.h"
#include "engine/core/Engine.h"
#include "engine/input/FingerGestures.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVDragManor.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"

namespace {

constexpr int kBoxes = 500;
// The finger's point on the screen's centre; the camera straight above (4, 4).
const engine::Vector3 kEye{4, 300, 4};

engine::Vector3 BoxAt(int i) { return {4, static_cast<float>(i) * 0.5f, 4}; }

engine::GameObject* Node(const char* name, engine::GameObject* parent, int classType) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<OVVoxelMono>()->serialData->classType = classType;
    return go;
}

// A floor with the chunk "c1" and the shown edit area "yard" over x and z 2..6, a piece under
// the chunk with the drag component, a finger held at the screen's centre and dragging it.
OVDragManor* BuildHome() {
    engine::Engine::Instance().Reset();
    engine::Physics::ResetForTests();
    engine::Input::ResetForTests();
    engine::FingerGestures::Instance().ResetForTests();
    auto* main = engine::GameObject::Create("MainCamera");
    main->SetTag("MainCamera");
    main->AddComponent<engine::Camera>()->farClipPlane = 1000;
    main->GetTransform()->SetPosition(kEye);
    main->GetTransform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));
    engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
    OVCameraManager::Instance().ResetForTests();
    OVCameraManager::Instance().Init();
    for (int i = 0; i < kBoxes; ++i) {
        auto* go = engine::GameObject::Create("box");
        go->SetLayer(OVDefine::LayerVoxelStatic);
        go->GetTransform()->SetPosition(BoxAt(i));
        go->AddComponent<engine::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    }
    engine::GameObject* terrain = Node("Terrain", nullptr, OVVoxelDefine::TERRAIN);
    engine::GameObject* floor = Node("f0", terrain, OVVoxelDefine::FLOOR);
    engine::GameObject* areas = engine::GameObject::Create(OVDefine::HomeEditAreaName, floor);
    engine::GameObject* yard = engine::GameObject::Create("yard", areas);
    yard->AddComponent<engine::MeshRenderer>()->localBounds = engine::Bounds({4, 0, 4}, {4, 0.1f, 4});
    engine::GameObject* chunk = Node("c1", floor, OVVoxelDefine::CHUNK);
    OVVoxelManager& voxel = OVVoxelManager::Instance();
    voxel.InitMap();
    voxel.ChangeFloor("f0");
    voxel.ShowEditArea("yard");
    engine::GameObject* pieceObj = Node("stool", chunk, OVVoxelDefine::OBJECT);
    auto* drag = pieceObj->AddComponent<OVDragManor>();
    auto piece = std::dynamic_pointer_cast<OVVoxelObject>(
        OVVoxelBase::CreateVoxelInstByMono(pieceObj->GetComponent<OVSerializableMono>()));
    OVVoxelEdit::Instance().AddLoadedVoxelObject(1, piece);
    const engine::Vector2 centre{640, 360};
    engine::Input::SetTouch(0, engine::TouchPhase::Began, centre);
    engine::Engine::Instance().Step(1 / 60.0f);
    engine::Input::SetTouch(0, engine::TouchPhase::Stationary, centre);
    engine::Engine::Instance().Step(1 / 60.0f);
    drag->draggingFinger = 0;
    drag->m_vobj = piece;
    // The first step takes the piece to the clamped target; the frames measured leave it there.
    drag->Update();
    return drag;
}

void BM_DragFrame(benchmark::State& state) {
    OVDragManor* drag = BuildHome();
    engine::GameObject* piece = drag->GetGameObject();
    const engine::Vector3 before = piece->GetTransform()->position();
    for (auto _ : state) {
        drag->Update();
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = engine::Physics::mirroredCount();
    if (engine::FingerGestures::Instance().fingers().empty()) state.SkipWithError("no finger held");
    if (!(piece->GetTransform()->position() == before)) state.SkipWithError("the piece moved while measured");
}
BENCHMARK(BM_DragFrame);

void BM_BulletRayTest(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btBoxShape shape(btVector3(0.2f, 0.2f, 0.2f));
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
    const btVector3 from(kEye.x, kEye.y, kEye.z), to(kEye.x, kEye.y - OVVoxelEdit::RayLength, kEye.z);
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
    const double ours = reporter.Time("BM_DragFrame"), peer = reporter.Time("BM_BulletRayTest");
    if (ours > 0 && peer > 0)
        std::printf("%-50s %10.2f us against %8.2f us (ratio %.1fx)\n",
                    "Drag frame vs Bullet rayTest, 500 boxes:", ours / 1e3, peer / 1e3, ours / peer);
    OVVoxelEdit::Instance().Reset();
    OVVoxelManager::Instance().curTerrain.reset();
    OVCameraManager::Instance().ResetForTests();
    engine::FingerGestures::Instance().ResetForTests();
    engine::Physics::ResetForTests();
    engine::Engine::Instance().Reset();
    return 0;
}
