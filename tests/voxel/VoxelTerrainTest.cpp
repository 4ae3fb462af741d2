// The terrain node the voxel manager finds at the end of a scene load: its floors by height, the
// floor change by name with the map load it starts, the floor's own height reaching the rays over
// moving objects, and the inside test before and after the floor's map arrives; and a node's
// effect played on the real effect manager, standing at the node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/OVEffect.h"
#include "effects/OVEffectManager.h"
#include "effects/OVSubEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "scene/OVSceneManager.h"
#include "tests/support/FakeFloor.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelTerrain.h"
#include "world/OVWorld.h"

namespace {

using D = OVVoxelDefine;
using engine::GameObject;
using engine::Vector3;

class VoxelTerrainTest : public ovtest::VoxelWorldFixture {
protected:
    void SetUp() override {
        VoxelWorldFixture::SetUp();
        voxel().Init();
        terrain = Node("Terrain", nullptr, D::TERRAIN);
    }
    void TearDown() override {
        voxel().curTerrain.reset();
        engine::Physics::ResetForTests();
        VoxelWorldFixture::TearDown();
    }
    static OVVoxelManager& voxel() { return OVVoxelManager::Instance(); }
    GameObject* Floor(const std::string& name, int height, GameObject* parent = nullptr) {
        return Node(name, parent ? parent : terrain, D::FLOOR, [&](OVVoxelDataObject& d) { d.SetFloorHeight(height); });
    }
    // "voxel/mapdata_<floor>.bundle": cellsX x cellsZ cells of height and mask.
    void WriteMap(const std::string& floor, int cellsX, int cellsZ, float height = 0, std::int32_t mask = 1) {
        const std::vector<std::uint8_t> bytes = ovtest::FakeFloor(cellsX, cellsZ, height, mask).Data().Write().bytes;
        engine::BundleWriter w("voxel/mapdata_" + floor + ".bundle");
        w.AddTextAsset("mapdata_" + floor, std::string(bytes.begin(), bytes.end()));
        Write(w, "voxel/mapdata_" + floor + ".bundle");
    }
    void FramesUntilTheMap() {
        for (int i = 0; i < 20 && !voxel().HasFloorMap(); ++i) Frame();
        ASSERT_TRUE(voxel().HasFloorMap());
    }
    std::vector<std::string> FloorNames() const {
        std::vector<std::string> out;
        for (const auto& f : voxel().curTerrain->m_floors) out.push_back(f->gameObject->GetName());
        return out;
    }

    GameObject* terrain = nullptr;
};

TEST_F(VoxelTerrainTest, FloorsStandByHeightAndChangeByName) {
    GameObject* f4 = Floor("f4", 4);
    GameObject* f0 = Floor("f0", 0);
    // Below a plain holder, and a second floor of height 2 after the first in scene order.
    GameObject* f2 = Floor("f2", 2, GameObject::Create("storeys", terrain));
    GameObject* g2 = Floor("g2", 2);
    WriteMap("f2", 8, 8, 0.5f);
    voxel().InitMap();
    ASSERT_NE(voxel().curTerrain, nullptr);
    const OVVoxelTerrain& t = *voxel().curTerrain;
    EXPECT_EQ(t.GetClassType(), D::TERRAIN);
    EXPECT_EQ(t.gameObject.Get(), terrain);
    EXPECT_EQ(FloorNames(), (std::vector<std::string>{"f0", "f2", "g2", "f4"}));
    for (GameObject* f : {f0, f2, g2, f4}) EXPECT_FALSE(f->ActiveSelf()) << f->GetName();
    EXPECT_EQ(voxel().curFloor(), nullptr);
    EXPECT_EQ(OVSceneManager::Instance().CurFloorName(), "");

    // By name: that floor alone shown, its own node current, its map loaded.
    ASSERT_TRUE(voxel().ChangeFloor("f2"));
    EXPECT_TRUE(f2->ActiveSelf());
    for (GameObject* f : {f0, g2, f4}) EXPECT_FALSE(f->ActiveSelf()) << f->GetName();
    EXPECT_EQ(voxel().curFloorNode(), t.m_floors[1].get());
    EXPECT_FALSE(OVSceneManager::Instance().IsFloorLoaded());
    FramesUntilTheMap();
    EXPECT_EQ(OVSceneManager::Instance().CurFloorName(), "f2");
    EXPECT_FLOAT_EQ(OVSceneManager::Instance().GetTerrainY(1, 1), 0.5f);

    // No floor of that name: every floor hidden, f2 still current and answering.
    EXPECT_FALSE(voxel().ChangeFloor("f3"));
    EXPECT_FALSE(f2->ActiveSelf());
    EXPECT_EQ(voxel().curFloorNode(), t.m_floors[1].get());
    EXPECT_FLOAT_EQ(OVSceneManager::Instance().GetTerrainY(1, 1), 0.5f);
    // Showing touches only the floors of that name.
    EXPECT_TRUE(voxel().SetFloorShow("g2", true));
    EXPECT_TRUE(g2->ActiveSelf());
    EXPECT_FALSE(f4->ActiveSelf());
    EXPECT_FALSE(voxel().SetFloorShow("f3", true));

    // A scene load releases the terrain with every floor, the current one and the others.
    const std::vector<std::shared_ptr<OVVoxelFloor>> floors = t.m_floors;
    EventData e;
    e.gameEventType = GameEventType::Scene_LoadStart;
    voxel().OnEvent(e);
    EXPECT_EQ(voxel().curTerrain, nullptr);
    for (const auto& floor : floors) EXPECT_TRUE(floor->IsReleased()) << floor->gameObject->GetName();
}

TEST_F(VoxelTerrainTest, TheFloorsHeightSpansTheRaysOverItsMovingObjects) {
    // A floor 8 cells high; a moving table (layer 9) over cells (2, 2) to (3, 3), its top at 2.25.
    GameObject* f0 = Node("f0", terrain, D::FLOOR, [](OVVoxelDataObject& d) { d.SetSizeHeight(8); });
    GameObject* chunk = Node("c", f0, D::CHUNK, [](OVVoxelDataObject& d) {
        d.SetSizeX(8);
        d.SetSizeY(8);
    });
    GameObject* table = Obj("table", chunk, 2, 2, 2, 2);
    table->SetLayer(9);
    table->GetTransform()->SetPosition({1.5f, 1.75f, 1.5f});
    table->AddComponent<engine::BoxCollider>();
    WriteMap("f0", 8, 8, 1.0f);
    voxel().InitMap();
    ASSERT_TRUE(voxel().ChangeFloor("f0"));
    FramesUntilTheMap();
    Frame();  // the map's flag-grid event
    EXPECT_FLOAT_EQ(OVSceneManager::Instance().GetTerrainY(1.25f, 1.25f), 2.25f);
    EXPECT_FLOAT_EQ(OVSceneManager::Instance().GetTerrainY(0.25f, 0.25f), 1.0f);
}

TEST_F(VoxelTerrainTest, InsideTheMapIsAnsweredAlsoBeforeTheFloorIsLoaded) {
    OVSceneManager& scene = OVSceneManager::Instance();
    EXPECT_TRUE(scene.IsInsideMap(20, 20));  // no terrain: everywhere
    Floor("f0", 0);
    WriteMap("f0", 16, 16);
    voxel().InitMap();
    EXPECT_TRUE(scene.IsInsideMap(20, 20));  // no current floor
    ASSERT_TRUE(voxel().ChangeFloor("f0"));
    EXPECT_FALSE(scene.IsFloorLoaded());
    EXPECT_FALSE(scene.IsInsideMap(3, 3));  // a floor still waiting for its map: nowhere
    FramesUntilTheMap();
    EXPECT_TRUE(scene.IsInsideMap(3, 3));
    EXPECT_FALSE(scene.IsInsideMap(20, 20));
    EXPECT_FALSE(scene.IsInsideMap(-0.1f, 0));
}

// ---- a node's effect on the real effect manager --------------------------------------------

// The local player standing where the test puts it.
class PlayerAt final : public OVActorService {
public:
    bool LocalPlayerPos(Vector3& p) const override {
        p = pos;
        return true;
    }
    engine::Transform* LocalPlayerShadowTarget() const override { return nullptr; }
    void StopLocalPlayerActions() override {}
    Vector3 pos;
};

// The main loop's share of a frame for the floor and its effects.
class WorldDriver : public engine::Behaviour {
public:
    void Update() override {
        OVVoxelManager::Instance().Update();
        OVEffectManager::Instance().Update();
    }
    void LateUpdate() override { OVEffectManager::Instance().LateUpdate(); }
};

TEST_F(VoxelTerrainTest, ANodesEffectStandsAtTheNodeNotAtTheOrigin) {
    OVEffectManager& effects = OVEffectManager::Instance();
    dir.WriteFile("gameconfig/oveffect.cfg",
                  "<EffectConfig><Effect><ID>880</ID><Life>0</Life><Instance><Type>Stand</Type>"
                  "<Path>effect/lamp.bundle</Path></Instance></Effect></EffectConfig>");
    ASSERT_TRUE(effects.LoadFromXml(dir.Join("gameconfig/oveffect.cfg")));
    effects.IsVisible = true;
    effects.MaxSkillEffectCount = 10;
    WriteBundle("effect/lamp.bundle");
    // A lamp left at first that enters with effect 880 once the player comes within a unit of
    // its cells (8, 6) to (9, 7); it stands at (4, 0.5, 3), so its effect point is (5, 0.5, 4).
    GameObject* f0 = Floor("f0", 0);
    GameObject* chunk = Node("c", f0, D::CHUNK);
    GameObject* lamp = Obj("lamp", chunk, 8, 6, 2, 2, [](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetViewAutoWork(true);
        d.SetViewAutoEnterDist(1);
        d.SetEffectIDEnter(880);
    });
    lamp->GetTransform()->SetPosition({4, 0.5f, 3});
    WriteMap("f0", 16, 16);
    PlayerAt player;
    player.pos = {0.5f, 0, 0.5f};
    OVWorld::SetActors(&player);
    GameObject::Create("world")->AddComponent<WorldDriver>();
    voxel().InitMap();
    ASSERT_TRUE(voxel().ChangeFloor("f0"));
    FramesUntilTheMap();
    Frames(3);
    EXPECT_EQ(effects.GetEffect(1), nullptr) << "the player is still far from the lamp";

    player.pos = {4.2f, 0, 3.6f};
    Frames(5);
    OVEffect* played = effects.GetEffect(1);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->CasterId, 0u);
    ASSERT_EQ(played->SubEffects().size(), 1u);
    GameObject* shown = played->SubEffects()[0]->EffectObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTransform()->position(), (Vector3{5, 0.5f, 4}));
    OVWorld::SetActors(nullptr);
    effects.Release();
}

}  // namespace
