#pragma once
// The local player on a test floor with a nav mesh: a floor map of 0.5-unit cells from the
// origin (every cell walkable at height 0 unless a test changes it) and a nav mesh of
// rectangles, each an area of its own choosing. The player's model is a bare object with a
// collider radius of 0.4; the scripts' callbacks are recorded in `calls` ("name arg ...").

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/BuiltinObjects.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace ovtest {

struct NavRect {
    float x0, x1, z0, z1;
    int area = 0;
};

class LocalPlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
local function note(name) return function(...) local t = {name}
  for _, v in ipairs({...}) do t[#t + 1] = tostring(v) end
  calls[#calls + 1] = table.concat(t, " ") end end
OVGameManager = { onJoystick = note("onJoystick") }
OVActorMain = { dangerourAreaChange = note("dangerourAreaChange"), onCarrierEvent = note("onCarrierEvent") }
)");
        ScriptTree::StartHost();
        engine::PrefabNode plane;
        plane.name = "shadow_plane";
        engine::BuiltinObjects::Register("shadow_plane", std::make_shared<engine::Prefab>("shadow_plane", plane));
        OVActorManager::Instance().Init();
        // The camera looks along +z.
        engine::GameObject* cam = engine::GameObject::Create("MainCamera");
        cam->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        engine::NavMesh::Clear();
        FakeFloor::Remove();
        OVActorLightManager::Instance().RemoveAll();
        OVActorManager::Instance().Release();
        engine::BuiltinObjects::Clear();
        engine::Engine::Instance().Reset();
    }
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }
    static void ClearCalls() { ScriptTree::Run("calls = {}"); }

    // A floor of cellsX by cellsZ cells, all walkable at height 0.
    std::shared_ptr<FakeFloor> Floor(int cellsX = 40, int cellsZ = 40) {
        floor = std::make_shared<FakeFloor>(cellsX, cellsZ, 0.0f, 1);
        return floor;
    }
    void InstallFloor() { FakeFloor::Install(floor); }

    // Rectangles at height 0 that share edges where they touch: each corner once, so Detour
    // links neighbours.
    static engine::NavMeshData Mesh(const std::vector<NavRect>& rects,
                                    const std::vector<engine::NavMeshData::Area>& areas = {}) {
        engine::NavMeshData d;
        d.areas = areas;
        auto vertex = [&](float x, float z) {
            for (std::size_t i = 0; i < d.vertices.size(); ++i)
                if (d.vertices[i].x == x && d.vertices[i].z == z) return static_cast<int>(i);
            d.vertices.push_back({x, 0, z});
            return static_cast<int>(d.vertices.size() - 1);
        };
        for (const NavRect& r : rects)
            d.polygons.push_back(
                {{vertex(r.x0, r.z0), vertex(r.x1, r.z0), vertex(r.x1, r.z1), vertex(r.x0, r.z1)}, r.area});
        return d;
    }
    static void InstallMesh(const std::vector<NavRect>& rects,
                            const std::vector<engine::NavMeshData::Area>& areas = {}) {
        std::string error;
        ASSERT_TRUE(engine::NavMesh::Install(Mesh(rects, areas), error)) << error;
    }

    // The local player with its model, at the point.
    OVActorMain& Player(const engine::Vector3& at = {5, 0, 5}) {
        OVActor* a = OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
        EXPECT_EQ(a, &OVActorMain::Instance());
        OVActorMain& p = OVActorMain::Instance();
        p.ActorObject = engine::GameObject::Create("player");
        p.ColliderRadius = 0.4f;
        p.SetPos(at);
        p.ActorEvents()->Release();
        return p;
    }
    // Another actor of the kind at the point (no model).
    OVActor* Other(std::uint32_t id, EActorType type, const engine::Vector3& at) {
        OVActor* a = OVActorManager::Instance().AddActor(id, type, OVActor::EActorState::Normal);
        a->SetPos(at);
        return a;
    }

    std::vector<const OVEventMove*> Moves(OVActor& a) {
        std::vector<const OVEventMove*> out;
        for (const OVEventBase* e : a.ActorEvents()->Events())
            if (e->EventType == OVEventBase::Move) out.push_back(static_cast<const OVEventMove*>(e));
        return out;
    }
    // The one queued Move event (a test failure when there is not exactly one).
    const OVEventMove* OneMove(OVActor& a) {
        auto m = Moves(a);
        EXPECT_EQ(m.size(), 1u);
        return m.size() == 1 ? m[0] : nullptr;
    }

    ScriptTree tree;
    std::shared_ptr<FakeFloor> floor;
};

}  // namespace ovtest
