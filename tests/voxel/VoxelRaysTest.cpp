// The physics world behind the voxel manager's two ray queries: layer-9 colliders only, colliders
// moved this frame counted, the serialised node on the hit object or its parent, and the height
// over a dynamic cell through the manager's default seam.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/FakeFloor.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"

namespace {

using ovtest::FakeFloor;
using Rays = OVVoxelManager::PhysicsRays;

constexpr int Dynamic = OVVoxelManager::VoxelDynamicLayerMask;

engine::GameObject* Box(const char* name, engine::Vector3 at, int layer = 9, engine::GameObject* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->SetLayer(layer);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>();
    return go;
}

void MakeNode(engine::GameObject* go, int classType, double danger) {
    auto* mono = go->AddComponent<OVVoxelMono>();
    mono->serialData->classType = classType;
    mono->serialData->SetNumberValue(OVVoxelDefine::DANGEROUS_AREA, danger);
}

class VoxelRaysTest : public ::testing::Test {
protected:
    void TearDown() override {
        FakeFloor::Remove();
        engine::Physics::ResetForTests();
    }
    Rays rays;
};

TEST_F(VoxelRaysTest, RaysSeeOnlyTheDynamicLayerAndCollidersMovedThisFrame) {
    engine::GameObject* low = Box("low", {0, 1, 0});
    Box("other_layer", {0, 3, 0}, 0);
    const engine::Vector3 origin{0, 10, 0};
    ASSERT_TRUE(rays.RaycastDown(origin, 20, Dynamic));
    EXPECT_FLOAT_EQ(*rays.RaycastDown(origin, 20, Dynamic), 1.5f);  // the box's top; layer 0 ignored
    EXPECT_FALSE(rays.RaycastDown(origin, 5, Dynamic));             // too short to reach it
    // Moved without any step between: the ray sees the new place.
    low->GetTransform()->SetPosition({0, 4, 0});
    EXPECT_FLOAT_EQ(*rays.RaycastDown(origin, 20, Dynamic), 4.5f);
    low->GetTransform()->SetPosition({5, 4, 0});
    EXPECT_FALSE(rays.RaycastDown(origin, 20, Dynamic));
}

TEST_F(VoxelRaysTest, TheFirstHitCarryingAnObjectNodeDecidesTheDanger) {
    const engine::Vector3 origin{0, 10, 0};
    EXPECT_FALSE(rays.FirstObjectDanger(origin, 20, Dynamic));  // nothing hit
    // Nearest first: a box with no node, a chunk node (not an object), then an object's child
    // collider whose parent carries the node.
    Box("bare", {0, 6, 0});
    MakeNode(Box("chunk", {0, 4, 0}), OVVoxelDefine::CHUNK, 1);
    engine::GameObject* object = engine::GameObject::Create("object");
    MakeNode(object, OVVoxelDefine::OBJECT, 1);
    Box("mesh", {0, 2, 0}, 9, object);
    ASSERT_TRUE(rays.FirstObjectDanger(origin, 20, Dynamic));
    EXPECT_TRUE(*rays.FirstObjectDanger(origin, 20, Dynamic));
    // A nearer object whose area number is not 1 decides first.
    MakeNode(Box("safe", {0, 8, 0}), OVVoxelDefine::OBJECT, 2);
    ASSERT_TRUE(rays.FirstObjectDanger(origin, 20, Dynamic));
    EXPECT_FALSE(*rays.FirstObjectDanger(origin, 20, Dynamic));
}

struct DynamicCells final : OVVoxelFloorMap::Objects {
    std::vector<OVVoxelFloorMap::Footprint> cells;
    std::optional<std::int32_t> GetChannelDesignID(float, float) const override { return std::nullopt; }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const override {
        out.insert(out.end(), cells.begin(), cells.end());
    }
};

TEST_F(VoxelRaysTest, TheManagersHeightOverADynamicCellComesFromThePhysicsWorld) {
    auto fake = FakeFloor::Install(std::make_shared<FakeFloor>(8, 8, 1.0f, 1));
    OVVoxelFloorMap& floor = *fake->floor;
    auto objects = std::make_shared<DynamicCells>();
    objects->cells = {{2, 2, 2, 2}};
    floor.SetObjects(objects);
    floor.CheckDynamicFlagData();
    floor.SizeHeight = 8;
    engine::GameObject* floorObject = engine::GameObject::Create("f0");
    floor.gameObject = floorObject;
    engine::GameObject* table = Box("table", {1.5f, 1.75f, 1.5f});
    OVVoxelManager& v = OVVoxelManager::Instance();
    float h = 0;
    ASSERT_TRUE(v.GetHeightByPos(1.25f, 1.25f, h));
    EXPECT_FLOAT_EQ(h, 2.25f);
    ASSERT_TRUE(v.GetHeightByPos(0.25f, 0.25f, h));  // not a dynamic cell: the map
    EXPECT_FLOAT_EQ(h, 1.0f);
    MakeNode(table, OVVoxelDefine::OBJECT, 1);
    EXPECT_TRUE(v.IsInDangeroutArea(1.25f, 1.25f));
    v.ResetLastCheckDangerous();
    engine::Object::DestroyImmediate(floorObject);
}

}  // namespace
