#pragma once
// The local player on a test floor with a nav mesh: a floor map of 0.5-unit cells from the
// origin (every cell walkable at height 0 unless a test changes it) and a nav mesh of
// rectangles, each an area of its own choosing. The player's model is "hero" (collider radius 0.4).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "behaviour/OVActorEventManager.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/actors/ActorModels.h"
#include "tests/support/FakeFloor.h"

namespace ovtest {

struct NavRect {
    float x0, x1, z0, z1;
    int area = 0;
};

class LocalPlayerFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("hero");
        // The camera looks along +z.
        engine::GameObject* cam = engine::GameObject::Create("MainCamera");
        cam->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        engine::NavMesh::Clear();
        FakeFloor::Remove();
        OVActorLightManager::Instance().RemoveAll();
        ActorFixture::TearDown();
    }

    // A floor of cellsX by cellsZ cells, all walkable at height 0.
    std::shared_ptr<FakeFloor> Floor(int cellsX = 40, int cellsZ = 40) {
        floor = std::make_shared<FakeFloor>(cellsX, cellsZ, 0.0f, 1);
        return floor;
    }
    void InstallFloor() { FakeFloor::Install(floor); }

    // Rectangles at height 0 that share edges where they touch: each corner once, so Detour
    // links neighbours.
    static engine::NavMeshData Mesh(const std::vector<NavRect>& rects) {
        engine::NavMeshData d;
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
    static void InstallMesh(const std::vector<NavRect>& rects) {
        std::string error;
        ASSERT_TRUE(engine::NavMesh::Install(Mesh(rects), error)) << error;
    }

    // The local player with its model, at the point.
    OVActorMain& Player(const engine::Vector3& at = {5, 0, 5}) {
        OVActor* a = Arrive(1, EActorType::Main, "hero");
        EXPECT_EQ(a, &OVActorMain::Instance());
        OVActorMain& p = OVActorMain::Instance();
        p.SetPos(at);
        p.ActorEvents()->Release();
        return p;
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

    std::shared_ptr<FakeFloor> floor;
};

}  // namespace ovtest
