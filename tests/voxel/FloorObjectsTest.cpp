// Placed objects that act, on the real floor node (the terrain found, the floor changed to, its map
// imported): channels and bridges, ladders, navigation obstacles, roofs fading over the local
// player, moveables lifted and put down, and carriers taking the players along, driven as a game
// drives them: the voxel globals from Lua, the actors' raise and put-down, frames of the engine
// followed by the voxel manager's step.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/OVActorLight.h"
#include "core/OVTimerManager.h"
#include "engine/core/Time.h"
#include "actors/OVActorLightManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "resources/OVAssetsManager.h"
#include "tests/actors/main/LocalPlayerFixture.h"
#include "tests/support/FakeEffectPlay.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelFloor.h"
#include "voxel/OVVoxelHideHelper.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"

namespace {

using D = OVVoxelDefine;
using DT = OVVoxelDefine::VoxelDesignType;
using engine::GameObject;
using engine::Vector3;
using ovtest::ScriptTree;

// The voxel data takes its design type as a plain 32-bit integer, so an enum value has to be cast
// before it can be stored.
constexpr std::int32_t T(DT t) { return static_cast<std::int32_t>(t); }

// The voxel manager's step after the engine's, as the main loop runs it.
class VoxelStep : public engine::Behaviour {
public:
    // Timers run first, with the engine's own delta time, so the dt given to Frame reaches them
    // unchanged and the voxel manager sees callbacks that came due in the same frame.
    void Update() override {
        OVTimerManager::Instance().DoUpdate(engine::Time::deltaTime());
        OVVoxelManager::Instance().Update();
    }
};

// The fixture holds a tree of terrain, floor f0 and chunk c0. A test first hangs its objects under
// the chunk, then calls Enter, which finds the tree and changes to the floor; after that it works
// through Lua globals and Frame.
class FloorObjects : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        RegisterVoxelComponentTypes();
        OVVoxelManager::Instance().Init();
        OVTimerManager::Instance().Init();
        // Any behaviour in the scene is updated by the engine's step, so this one object is enough
        // to make Frame drive the timers and the voxel manager as well.
        GameObject::Create("voxel step")->AddComponent<VoxelStep>();
        terrain = Node("Terrain", nullptr, D::TERRAIN);
        floorObj = Node("f0", terrain, D::FLOOR, [](OVVoxelDataObject& d) { d.SetSizeHeight(20); });
        chunk = Node("c0", floorObj, D::CHUNK, [](OVVoxelDataObject& d) {
            // A cell is half a unit wide, so 40 cells span 20 world units each way.
            d.SetSizeX(40);
            d.SetSizeY(40);
        });
        // Defines the Lua function pack, whose result reads as the number of values, a colon and
        // the values, such as "3:false,false,false".
        ScriptTree::Run(ScriptTree::PackFunction);
        // Stands in for the Lua side of the manager: each close notice becomes a line in the calls
        // table, which the tests read back with Calls().
        ScriptTree::Run(R"(OVVoxelManager = { onChannelClosed = function(id, f)
            calls[#calls + 1] = "closed " .. tostring(id) .. " " .. tostring(f) end })");
    }
    void TearDown() override {
        // The manager is a singleton and outlives the test, so its hold on the terrain is dropped
        // and the ray seam put back to physics rays before the base fixture tears the scene down.
        OVVoxelManager::Instance().curTerrain.reset();
        OVVoxelManager::Instance().SetRaySeam(std::make_shared<OVVoxelManager::PhysicsRays>());
        LocalPlayerFixture::TearDown();
    }

    static GameObject* Node(const std::string& name, GameObject* parent, std::int32_t classType,
                            const std::function<void(OVVoxelDataObject&)>& fill = {}) {
        GameObject* go = GameObject::Create(name, parent);
        auto* mono = go->AddComponent<OVVoxelMono>();
        mono->serialData->classType = classType;
        if (fill) {
            // The view works on the component's own serialData, so what fill sets is already in
            // the node when this returns and nothing has to be copied back.
            OVVoxelDataObject view(mono->serialData);
            fill(view);
        }
        return go;
    }
    // A placed object of the design type and id over cells [x, x + sx) x [y, y + sy).
    GameObject* Obj(const std::string& name, DT type, std::int32_t id, int x, int y, int sx, int sy,
                    const std::function<void(OVVoxelDataObject&)>& more = {}) {
        GameObject* go = Node(name, chunk, D::OBJECT, [&](OVVoxelDataObject& d) {
            d.SetDesignType(T(type));
            d.SetDesignID(id);
            d.SetWorldX(x);
            d.SetWorldY(y);
            d.SetSizeX(sx);
            d.SetSizeY(sy);
            // Runs after the common fields are set, so a test can add to them or replace them.
            if (more) more(d);
        });
        // Cells become world units at half a unit each: an object at cell (10, 10) stands at (5,
        // 0, 5).
        go->GetTransform()->SetPosition({x * 0.5f, 0, y * 0.5f});
        return go;
    }
    // The terrain found and f0 changed to; the map (40 x 40 walkable cells at height 0 unless
    // `fill` says otherwise) imported unless `load` is false.
    void Enter(const std::function<void(ovtest::FakeFloor&)>& fill = {}, bool load = true) {
        OVVoxelManager& m = OVVoxelManager::Instance();
        // The order matters: InitMap sets the current terrain, ChangeFloor looks for f0 on it, and
        // the map is then imported into the floor changed to.
        m.InitMap();
        ASSERT_NE(m.curTerrain, nullptr);
        ASSERT_TRUE(m.ChangeFloor("f0"));
        map = std::make_shared<ovtest::FakeFloor>(40, 40, 0.0f, 1);
        // Cells and records have to be written here, because Load builds the floor's data from the
        // map as it stands at that moment.
        if (fill) fill(*map);
        if (load) Load();
    }
    // The map imported and the cells of the moving objects flagged, as a finished load does.
    void Load() {
        // The import comes first because the dynamic flags are set on the cells of the imported
        // map.
        ASSERT_TRUE(mgr().curFloor()->ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(map->Data())));
        mgr().curFloor()->CheckDynamicFlagData();
    }
    static OVVoxelManager& mgr() { return OVVoxelManager::Instance(); }
    static std::shared_ptr<OVVoxelObject> Node(std::int32_t id) {
        // Gives null when the id is not found or belongs to a voxel that is no OVVoxelObject. It
        // asks the manager, so it is of use only after Enter.
        return std::dynamic_pointer_cast<OVVoxelObject>(mgr().GetVoxelByDesignID(id));
    }
    static void Lua(const std::string& s) { ScriptTree::RunChecked(s); }
    static std::string Eval(const std::string& e) { return ScriptTree::Eval(e); }
    void Frame(float dt = 0.05f) { engine::Engine::Instance().Step(dt); }
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    GameObject* terrain = nullptr;
    GameObject* floorObj = nullptr;
    GameObject* chunk = nullptr;
    std::shared_ptr<ovtest::FakeFloor> map;
};

void Channel(ovtest::FakeFloor& f, std::int32_t id, bool open) {
    auto& list = f.Data().mapChannels;
    // The list is optional and absent at first, so the first record creates it; a test that adds
    // no record leaves the map without a channel list.
    if (!list) list.emplace();
    list->push_back(OVVoxelChannelData{id, 0, 0, 0, 0, open ? 1 : 0, 0});
}

// ---- channels -------------------------------------------------------------------------------

TEST_F(FloorObjects, ADoorBlocksExactlyWhileClosedAndOnlyARecordedChangeMakesActorsRecheck) {
    OVActorMain& p = Player({20, 0, 20});
    // The NPC stands on the door: 5.2 / 0.5 = 10.4, which is cell 10 both ways. The player at (20,
    // 20) is well clear of it.
    OVActor* npc = Other(7, EActorType::NPC, {5.2f, 0, 5.2f});
    GameObject* door = Obj("door", DT::CHANNEL, 11, 10, 10, 2, 2, [](OVVoxelDataObject& d) {
        d.SetChannelDefOpen(true);
        // This number comes back as the second value of the close notice, the 4 in "closed 7 4".
        d.SetChannelFunction(4);
    });
    auto* collider = door->AddComponent<engine::BoxCollider>();
    auto* obstacle = door->AddComponent<engine::NavMeshObstacle>();
    Enter([](ovtest::FakeFloor& f) {
        Channel(f, 11, true);
        Channel(f, 13, true);  // recorded, no object on the floor
        // Cells 10 and 11 both ways are exactly the door's 2 x 2 footprint.
        for (int x = 10; x < 12; ++x)
            for (int z = 10; z < 12; ++z) f.SetCell(x, z, 0, 1 | 8);
    }, false);
    EXPECT_EQ(Eval("CS_IsChannelOpen(11)"), "true") << "before the floor is loaded";
    Lua("CS_ChannelSetOpen(11, false)");  // not loaded: nothing
    EXPECT_FALSE(collider->enabled) << "opened from its record: no collider";
    EXPECT_FALSE(obstacle->carving);
    Load();
    // The point lies in cell (10, 10), under the door, and can be walked on as long as the door is
    // open.
    EXPECT_EQ(Eval("CS_IsWalkablePosition(5.2, 5.2)"), "true");

    // Later checks count from this value, so re-checks made while the floor was set up do not
    // matter.
    const int before = p.CheckChannelCount();
    ClearCalls();
    Lua("CS_ChannelSetOpen(11, false)");
    EXPECT_TRUE(collider->enabled);
    EXPECT_TRUE(obstacle->carving);
    EXPECT_FALSE(Node(11)->m_bChannelOpenCache);
    // The two points fall in cells (10, 10) and (11, 11), opposite corners of the door, so the
    // whole footprint is seen to block.
    EXPECT_EQ(Eval("pack(CS_IsChannelOpen(11), CS_IsWalkablePosition(5.2, 5.2), CS_IsWalkablePosition(5.7, 5.7))"),
              "3:false,false,false");
    EXPECT_EQ(p.CheckChannelCount(), before + 1);
    EXPECT_EQ(Calls(), "closed 7 4") << "the NPC on the door's cells";
    (void)npc;

    // Hidden, the closed door still blocks.
    Lua("CS_VoxelSetShow(11, false, true)");
    EXPECT_TRUE(collider->enabled);
    // Closing again switches the object but asks no actor again.
    Lua("CS_ChannelSetOpen(11, false)");
    EXPECT_EQ(p.CheckChannelCount(), before + 1);
    // Played open: the record changes, the actors re-check, the door lets through.
    Lua("CS_ChannelPlayOpen(11, true)");
    EXPECT_FALSE(collider->enabled);
    EXPECT_FALSE(obstacle->carving);
    // Two re-checks in all: one for the first close and one for this opening. The repeated close
    // in between added none.
    EXPECT_EQ(p.CheckChannelCount(), before + 2);
    EXPECT_EQ(Eval("CS_IsChannelOpen(11)"), "true");
    // An id without a record changes no record: the maps never grow.
    Lua("CS_ChannelSetOpen(99, false)");
    // Only the records of 11 and 13 are there; setting 99 did not insert a third.
    EXPECT_EQ(mgr().curFloor()->m_channelStates.size(), 2u);
    // An id without a record reads as open, even straight after a call to close it.
    EXPECT_EQ(Eval("CS_IsChannelOpen(99)"), "true");
}

// Setting off closes each id in the record, while a reset builds the record anew from the channel
// objects on the floor. Both switch the door itself, yet neither makes the player re-check.
TEST_F(FloorObjects, ResetAndSetOffRebuildTheChannelRecordWithoutAskingActors) {
    OVActorMain& p = Player({20, 0, 20});
    GameObject* door = Obj("door", DT::CHANNEL, 11, 10, 10, 2, 2, [](OVVoxelDataObject& d) { d.SetChannelDefOpen(true); });
    auto* collider = door->AddComponent<engine::BoxCollider>();
    // A channel id on a ladder: the design type decides, so no channel is found.
    Obj("ladder", DT::LADDER, 14, 20, 20, 2, 2);
    Enter([](ovtest::FakeFloor& f) {
        Channel(f, 11, true);
        Channel(f, 13, true);
        // Recorded as closed on purpose: when it reads open after the reset, that can only be
        // because its record is gone.
        Channel(f, 14, false);
    });
    const int before = p.CheckChannelCount();
    Lua("CS_ChannelSetOff()");
    EXPECT_EQ(Eval("pack(CS_IsChannelOpen(11), CS_IsChannelOpen(13), CS_IsChannelOpen(14))"), "3:false,false,false")
        << "every id, with an object or not";
    EXPECT_TRUE(collider->enabled);
    Lua("CS_ChannelReset()");
    // Id 11 is open by its authored default. Ids 13 and 14 are open because they have no record
    // any more, and a missing record reads as open.
    EXPECT_EQ(Eval("pack(CS_IsChannelOpen(11), CS_IsChannelOpen(13), CS_IsChannelOpen(14))"), "3:true,true,true");
    EXPECT_FALSE(collider->enabled) << "back at its authored open state";
    EXPECT_EQ(mgr().curFloor()->m_channelStates.size(), 1u) << "ids without a channel object are dropped";
    EXPECT_EQ(p.CheckChannelCount(), before);
}

// A bridge works the other way round from a door: closed means left, with neither picture nor
// collider, and open means shown and solid. Setting the state is immediate, playing it goes
// through the enter or leave effect.
TEST_F(FloorObjects, ABridgeIsThereOnlyWhileOpenAnimatedOnlyWhenPlayed) {
    ovtest::FakeEffectPlay effects;
    GameObject* bridge = Obj("bridge", DT::CHANNEL, 12, 4, 4, 4, 2, [](OVVoxelDataObject& d) {
        d.SetChannelIsBridge(true);
        d.SetEffectIDEnter(501);
        d.SetEffectIDLeave(502);
    });
    auto* r = bridge->AddComponent<engine::MeshRenderer>();
    auto* collider = bridge->AddComponent<engine::BoxCollider>();
    Enter();
    auto node = Node(12);
    EXPECT_FALSE(r->enabled) << "closed from its record";
    EXPECT_FALSE(collider->enabled);
    EXPECT_EQ(node->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    Lua("CS_ChannelSetOpen(12, true)");
    EXPECT_TRUE(r->enabled);
    EXPECT_TRUE(collider->enabled) << "shown: walkable";
    // The fake has been recording since the start of the test, so an empty list covers the load as
    // well as the opening just made.
    EXPECT_TRUE(effects.plays().empty()) << "at once: no effect";
    Lua("CS_ChannelPlayOpen(12, false)");
    Frames(2);
    ASSERT_EQ(effects.plays().size(), 1u);
    // Closing is a leave, so the effect is the leave id 502 and not the enter id 501.
    EXPECT_EQ(effects.plays()[0].id, 502);
    EXPECT_EQ(node->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
}

// ---- ladders and obstacles ------------------------------------------------------------------

TEST_F(FloorObjects, LaddersSwitchTheirLinkAndObstaclesTheirObject) {
    GameObject* ladder = Obj("ladder", DT::LADDER, 41, 2, 2, 2, 2);
    auto* link = ladder->AddComponent<engine::OffMeshLink>();
    // Switched off by hand, so that finding it on after the load shows that the load did it.
    link->activated = false;
    GameObject* closed = Obj("closed ladder", DT::LADDER, 42, 6, 2, 2, 2, [](OVVoxelDataObject& d) { d.SetDefaultLeave(true); });
    auto* closedLink = closed->AddComponent<engine::OffMeshLink>();
    GameObject* rock = Obj("rock", DT::NAVOBSTACLE, 51, 10, 2, 2, 2, [](OVVoxelDataObject& d) { d.SetDefaultLeave(true); });
    Enter([](ovtest::FakeFloor& f) {
        f.Data().mapLadders.emplace();
        // The last field is the open flag: ladder 41 is recorded open and 42 closed.
        f.Data().mapLadders->push_back(OVVoxelLadderData{41, 0, 0, 0, 0, 1});
        f.Data().mapLadders->push_back(OVVoxelLadderData{42, 0, 0, 0, 0, 0});
    });
    EXPECT_TRUE(link->activated);
    EXPECT_FALSE(closedLink->activated);
    EXPECT_TRUE(Node(41)->IsEntered());
    EXPECT_EQ(Node(42)->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    Lua("CS_LadderSetOpen(41, false)");
    EXPECT_FALSE(link->activated);
    // The link and the floor's record have to change together, so each call is checked on both.
    EXPECT_FALSE(mgr().curFloor()->m_ladderStates.at(41));
    Lua("CS_LadderSetOpen(42, true)");
    EXPECT_TRUE(closedLink->activated);
    EXPECT_TRUE(mgr().curFloor()->m_ladderStates.at(42));
    // Ladder 42 was opened just above, so this shows that setting off really closes an open ladder
    // and records it.
    Lua("CS_LadderSetOff()");
    EXPECT_FALSE(closedLink->activated);
    EXPECT_FALSE(mgr().curFloor()->m_ladderStates.at(42));

    // The obstacle starts inactive and in no state: a leave is ignored, an enter activates it.
    EXPECT_FALSE(rock->ActiveSelf());
    // The fixture makes a single chunk, so it is found at index 0.
    auto stone = std::dynamic_pointer_cast<OVVoxelObject>(mgr().curFloorNode()->m_chunks[0]->GetVoxelByDesignID(51));
    ASSERT_NE(stone, nullptr);
    // Ladder 42, also authored to leave by default, starts in LEFT, while the obstacle is merely
    // inactive with state NONE. That is why the first leave below changes nothing and only a leave
    // after an enter takes effect.
    EXPECT_EQ(stone->CurVoxelState(), OVVoxelBase::VoxelState::NONE);
    Lua("CS_VoxelDoLeave(51, false, false)");
    EXPECT_EQ(stone->CurVoxelState(), OVVoxelBase::VoxelState::NONE);
    Lua("CS_VoxelDoEnter(51, false, false)");
    EXPECT_TRUE(rock->ActiveSelf());
    Lua("CS_VoxelDoLeave(51, false, false)");
    EXPECT_FALSE(rock->ActiveSelf());
}

// ---- roofs ----------------------------------------------------------------------------------

struct Shaders {
    std::shared_ptr<engine::Shader> base = std::make_shared<engine::Shader>("Custom/Scene/Diffuse");
    std::shared_ptr<engine::Shader> twin = std::make_shared<engine::Shader>("Custom/Scene/Diffuse_Alpha");
    // The fade looks for a shader's twin among the scene shaders registered here. A shader that is
    // never added, such as the one on the sign, has no twin and its renderer can only be switched
    // off.
    Shaders() {
        OVAssetsManager::Instance().AddSceneShader(base);
        OVAssetsManager::Instance().AddSceneShader(twin);
    }
};

engine::MeshRenderer* Drawn(GameObject* parent, const std::string& name, const std::shared_ptr<engine::Shader>& shader) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    // Each renderer gets a material of its own, so fading one cannot change the shader or alpha of
    // another.
    auto mat = std::make_shared<engine::Material>(name);
    mat->SetShader(shader);
    r->SetSharedMaterial(mat);
    return r;
}

// The fade swaps the renderers under the hide nodes to the alpha twin, lowers _Alpha by 2 a second
// while the player is inside, raises it at the same rate once he is out, and restores the base
// shader at the end.
TEST_F(FloorObjects, ARoofFadesItsHideNodesWhileTheLocalPlayerIsUnderItAndFadesBackFromWhereItWas) {
    Shaders shaders;
    OVActorMain& p = Player({1, 0, 1});
    GameObject* house = Obj("house", DT::HIDEBYACTOR, 61, 10, 10, 4, 4);
    GameObject* roofPart = GameObject::Create("roof", house);
    engine::MeshRenderer* roof = Drawn(roofPart, "tiles", shaders.base);
    engine::MeshRenderer* sign = Drawn(roofPart, "sign", std::make_shared<engine::Shader>("Custom/Other"));
    engine::MeshRenderer* door = Drawn(house, "door", shaders.base);  // not a hide node: never fades
    // Only the roof part is listed, so the tiles and the sign below it are affected, and the door,
    // which hangs directly under the house, is not.
    house->AddComponent<OVVoxelHideHelper>()->HideNodes.emplace_back(roofPart->GetTransform());
    Enter();
    Frame();
    EXPECT_EQ(roof->sharedMaterial()->shaderName, "Custom/Scene/Diffuse");

    p.SetPos({6, 0, 6});  // inside [5, 7) x [5, 7)
    Frames(6);            // the fade starts in the first: 0.25 s later
    EXPECT_EQ(roof->sharedMaterial()->shaderName, "Custom/Scene/Diffuse_Alpha");
    EXPECT_EQ(roof->sortingOrder, 2);
    // Six frames make 0.3 s, but the first only starts the fade, so 0.25 s count: 1 - 0.25 * 2 =
    // 0.5.
    EXPECT_NEAR(roof->sharedMaterial()->GetFloat("_Alpha"), 1 - 0.25f * 2, 1e-3f);
    EXPECT_FALSE(sign->enabled) << "no twin: off at once";
    EXPECT_EQ(door->sharedMaterial()->shaderName, "Custom/Scene/Diffuse");

    p.SetPos({7, 0, 6});  // x = 7 is outside: the fade reverses from where it stands (0.4 at 0.3 s)
    Frame();
    // This frame still counts towards the fade out: 0.3 s give 1 - 0.6 = 0.4, and the way back
    // starts from there instead of from 0 or 1.
    EXPECT_NEAR(roof->sharedMaterial()->GetFloat("_Alpha"), 0.4f, 1e-3f);
    EXPECT_TRUE(sign->enabled);
    Frames(3);
    // Three frames of 0.05 s add 0.15 * 2 = 0.3 to the 0.4. The twin and its sorting order stay
    // until the fade is over.
    EXPECT_NEAR(roof->sharedMaterial()->GetFloat("_Alpha"), 0.7f, 1e-3f);
    EXPECT_EQ(roof->sortingOrder, 2);
    // From 0.7 the alpha needs 0.15 s to reach 1; four frames give 0.2 s, enough to finish and
    // restore the renderer.
    Frames(4);
    EXPECT_EQ(roof->sharedMaterial()->shaderName, "Custom/Scene/Diffuse") << "back at the base shader";
    EXPECT_EQ(roof->sortingOrder, 0);
}

TEST_F(FloorObjects, ARoofLeftAfterAFifthOfASecondFadesBackFromSixTenths) {
    Shaders shaders;
    OVActorMain& p = Player({6, 0, 6});
    GameObject* house = Obj("house", DT::HIDEBYACTOR, 61, 10, 10, 4, 4);
    engine::MeshRenderer* roof = Drawn(house, "tiles", shaders.base);
    // The house is its own hide node here, so the tiles directly under it fade.
    house->AddComponent<OVVoxelHideHelper>()->HideNodes.emplace_back(house->GetTransform());
    Enter();
    // A frame of no length starts the fade without using up time, so the four frames after it
    // count in full: 1 - 0.2 * 2 = 0.6.
    Frame(0.0f);  // the fade starts at this game time
    Frames(4);    // 0.2 s
    EXPECT_NEAR(roof->sharedMaterial()->GetFloat("_Alpha"), 0.6f, 1e-3f);
    p.SetPos({1, 0, 1});
    // Again no time passes: the direction turns round and the alpha must not jump.
    Frame(0.0f);
    EXPECT_NEAR(roof->sharedMaterial()->GetFloat("_Alpha"), 0.6f, 1e-3f);
    // Going from 0.6 to 1 takes 0.2 s, so 0.3 s are more than enough to reach the base shader
    // again.
    Frames(6);
    EXPECT_EQ(roof->sortingOrder, 0);
    EXPECT_EQ(roof->sharedMaterial()->shaderName, "Custom/Scene/Diffuse");
}

// ---- moveables ------------------------------------------------------------------------------

TEST_F(FloorObjects, TheNearestMoveableIsStrictlyInRangeAndActorsRaiseAndPutDownOnSafeCellsOnly) {
    OVActorMain& p = Player({10, 0, 10});
    GameObject* near = Obj("crate", DT::MOVEABLE, 21, 0, 0, 1, 1);
    GameObject* far = Obj("barrel", DT::MOVEABLE, 22, 0, 0, 1, 1);
    GameObject* fixed = Obj("statue", DT::MOVEABLE, 23, 0, 0, 1, 1);
    // Layer 9 is what lets an object be put down. The statue is left off it for the refusal near
    // the end.
    for (GameObject* go : {near, far}) go->SetLayer(9);
    // These positions replace the ones worked out from the cells, so the distances to the player
    // at (10, 0, 10) are exact.
    near->GetTransform()->SetPosition({14.75f, 0, 10});  // 4.75 away
    // The offset is (0, 3, 4), length 5. Measured on the ground alone it would be 4, so the barrel
    // would win over the crate at 4.75 and the queries below would fail.
    far->GetTransform()->SetPosition({10, 3, 14});  // 5 away in 3-D
    fixed->GetTransform()->SetPosition({40, 0, 40});
    Enter([](ovtest::FakeFloor& f) {
        f.SetCell(4, 4, 0.5f, 3);   // walkable and slope: not safe
        f.SetCell(6, 6, 0.75f, 1);  // safe
        f.SetCell(8, 8, 0.75f, 65); // safe, water
    });
    // The crate at 4.75 is inside the range, the barrel at exactly 5 is not.
    EXPECT_EQ(Eval("CS_GetNearestMoveable(5)"), "21");
    EXPECT_EQ(Eval("CS_GetNearestMoveable(4.75)"), "0") << "strictly nearer than the range";
    EXPECT_EQ(Eval("CS_GetNearestMoveable(100)"), "21");
    near->GetTransform()->SetPosition({15, 0, 10});  // both at 5: the first found
    EXPECT_EQ(Eval("CS_GetNearestMoveable(5.01)"), "21");
    // Both now stand at exactly 5, so neither is strictly nearer and the answer is 0, meaning
    // none.
    EXPECT_EQ(Eval("CS_GetNearestMoveable(5)"), "0");

    EXPECT_FALSE(p.RaiseObject(99));
    EXPECT_FALSE(p.RaiseObject(11)) << "no such moveable";
    ASSERT_TRUE(p.RaiseObject(21));
    EXPECT_FALSE(near->ActiveSelf());
    // The point belongs to cell (4, 4). A refused put-down keeps the object raised, which is why
    // the next attempt works without raising it again.
    EXPECT_FALSE(p.PutDownObject(2.2f, 2.2f)) << "mask 3 is no safe cell";
    EXPECT_FALSE(near->ActiveSelf());
    ASSERT_TRUE(p.PutDownObject(3.2f, 3.4f));
    EXPECT_TRUE(near->ActiveSelf());
    // The position loses its fraction down to whole units, so (3.2, 3.4) becomes (3, 3), which is
    // cell (6, 6), and the height is that cell's 0.75.
    EXPECT_EQ(near->GetTransform()->position(), (Vector3{3, 0.75f, 3}));
    auto crate = Node(21);
    EXPECT_EQ(crate->WorldX(), 6);
    EXPECT_EQ(crate->WorldY(), 6);
    // Ground height is kept in half units like the cells: 0.75 / 0.5 = 1.5.
    EXPECT_FLOAT_EQ(crate->GroundHeight(), 1.5f);
    // Cell (8, 8) is safe, so the refusal can only come from the actor having nothing raised.
    EXPECT_FALSE(p.PutDownObject(4.2f, 4.2f)) << "nothing raised any more";

    // A light actor raises and puts down as the full actors do.
    OVActorLight* light = OVActorLightManager::Instance().AddActor(70, 1);
    ASSERT_TRUE(light->RaiseObject(22));
    EXPECT_FALSE(far->ActiveSelf());
    EXPECT_TRUE(light->PutDownObject(4.1f, 4.9f));
    // The 4.9 drops to 4 and not to the cell edge at 4.5, so both the place and the 0.75 height
    // are those of cell (8, 8). Its water mask 65 is accepted.
    EXPECT_EQ(far->GetTransform()->position(), (Vector3{4, 0.75f, 4}));

    // The global puts down too; an object off the moving layer is refused and stays.
    ASSERT_TRUE(p.RaiseObject(23));
    // The crate was accepted at this cell earlier, so the refusal does not come from the cell's
    // mask.
    Lua("CS_PutDownObject(23, 3.2, 3.2)");
    EXPECT_TRUE(fixed->ActiveSelf());
    EXPECT_EQ(fixed->GetTransform()->position(), (Vector3{40, 0, 40}));
    // Outside the map's heights the put-down is refused.
    EXPECT_FALSE(Node(21)->MoveToNewPos(100, 100));
    // A refused move leaves the cell position as the last successful put-down set it.
    EXPECT_EQ(Node(21)->WorldX(), 6);
}

// ---- carriers -------------------------------------------------------------------------------

// A lift over cells [x, x + 4) x [y, y + 4) with a box deck and a clip named like it raising it
// 3 units over 12 s.
GameObject* Lift(FloorObjects* t, GameObject* chunk, const std::string& name, std::int32_t id, int x, int y, bool open,
                 bool xz) {
    (void)t;
    // A free function cannot reach the fixture's protected Obj and chunk, so the node is filled in
    // here and the chunk comes in as a parameter.
    GameObject* go = GameObject::Create(name, chunk);
    auto* mono = go->AddComponent<OVVoxelMono>();
    mono->serialData->classType = D::OBJECT;
    OVVoxelDataObject d(mono->serialData);
    d.SetDesignType(T(DT::CARRIER));
    d.SetDesignID(id);
    d.SetWorldX(x);
    d.SetWorldY(y);
    d.SetSizeX(4);
    d.SetSizeY(4);
    d.SetCarrierDefOpen(open);
    d.SetCarrierXZMove(xz);
    go->SetLayer(9);
    go->GetTransform()->SetPosition({x * 0.5f, 0, y * 0.5f});
    auto* box = go->AddComponent<engine::BoxCollider>();
    // The box reaches from 0 to 2 along x and z, the four cells of the footprint, and from -0.1 to
    // 0 in height. The top of the deck is therefore level with the object's own position.
    box->center = {1, -0.05f, 1};
    box->size = {2, 0.1f, 2};
    auto clip = std::make_shared<engine::AnimationClip>(name);
    clip->length = 12;
    engine::ClipCurve up;
    up.property = engine::CurveProperty::PositionY;
    // The slope at both keys is 3 / 12 = 0.25, which makes the curve a straight line: the height
    // is a quarter of the time, for example 0.75 at 3 s.
    up.curve.keys = {{0, 0, 0.25f, 0.25f}, {12, 3, 0.25f, 0.25f}};
    clip->curves.push_back(up);
    // Past its end the clip keeps the last value, so a lift that has arrived stays at 3.
    clip->wrapMode = engine::WrapMode::ClampForever;
    auto* anim = go->AddComponent<engine::Animation>();
    anim->clip = clip;
    // The clip is added under the object's name, and the tests fetch its state by that name.
    anim->AddClip(clip, name);
    return go;
}

// Players board through UpdateCarrier, whether or not the lift is running. While it runs, each
// frame adds the distance it moved to those on board; the NPC on the same deck stays where it is.
TEST_F(FloorObjects, ALiftCarriesThePlayersOnItByWhatItMovedAndNobodyElse) {
    OVActorMain& p = Player({5.5f, 0, 5.5f});
    p.ActorObject->GetTransform()->SetPosition({5.5f, 0, 5.5f});
    OVActor* other = Other(8, EActorType::Player, {6.5f, 0, 6.5f});
    other->ActorObject = GameObject::Create("other model");
    other->ActorObject->GetTransform()->SetPosition({6.5f, 0, 6.5f});
    OVActor* npc = Other(9, EActorType::NPC, {5.2f, 0, 5.2f});
    npc->ActorObject = GameObject::Create("npc model");
    GameObject* lift = Lift(this, chunk, "lift31", 31, 10, 10, false, false);
    Enter([](ovtest::FakeFloor& f) {
        f.Data().mapCarriers.emplace();
        f.Data().mapCarriers->push_back(OVVoxelCarrierData{31, 0, 12, std::nullopt});
    });
    auto* carrier = lift->GetComponent<OVVoxelCarrier>();
    ASSERT_NE(carrier, nullptr) << "added at initialisation";
    EXPECT_FALSE(carrier->IsEnabled()) << "not open from its record";
    ASSERT_EQ(OVVoxelCarrier::s_listCarrier.size(), 1u);
    // A lift made without XZ movement does not enter the list of moving carriers.
    EXPECT_TRUE(OVVoxelCarrier::s_listMoveCarrier.empty());
    EXPECT_TRUE(mgr().IsOnCarrier(5.5f, 5.5f));

    ClearCalls();
    p.UpdateCarrier();
    other->UpdateCarrier();
    npc->UpdateCarrier();
    // Two players board but one event is raised: the Lua notice belongs to the local player only.
    EXPECT_EQ(Calls(), "onCarrierEvent true 31 0");
    EXPECT_TRUE(p.IsOnCarrier);
    EXPECT_TRUE(other->IsOnCarrier);
    EXPECT_FALSE(npc->IsOnCarrier) << "only players ride";
    EXPECT_EQ(Eval("pack(CS_IsWalkablePosition(5.5, 5.5))"), "1:true");

    Lua("CS_CarrierSetOpen(31, true)");
    EXPECT_TRUE(carrier->IsEnabled());
    EXPECT_TRUE(mgr().curFloor()->m_carrierStates.at(31));
    Frame(0.4f);
    const float y = lift->GetTransform()->position().y;
    // 0.4 s at a quarter of a unit per second gives 0.1.
    EXPECT_NEAR(y, 0.1f, 1e-3f) << "0.25 a second";
    EXPECT_NEAR(p.Pos().y, y, 1e-3f) << "moved in the frame the lift moved";
    EXPECT_NEAR(other->Pos().y, y, 1e-3f);
    EXPECT_FLOAT_EQ(npc->Pos().y, 0);

    // Stopped, it neither moves nor carries.
    Lua("CS_CarrierSetOpen(31, false)");
    Frame(0.4f);
    EXPECT_NEAR(lift->GetTransform()->position().y, y, 1e-3f);
    // A clip of no length takes no time.
    auto* anim = lift->GetComponent<engine::Animation>();
    const float before = anim->GetState("lift31")->time;
    // With a length of 0 the call must leave the state's time alone; the real length is put back
    // before the next step.
    anim->GetState("lift31")->clip()->length = 0;
    Lua("CS_CarrierSetTime(31, 3)");
    EXPECT_FLOAT_EQ(anim->GetState("lift31")->time, before);
    anim->GetState("lift31")->clip()->length = 12;
    // Set to 3 s of its 12: a quarter of the way up.
    Lua("CS_CarrierSetTime(31, 3)");
    Lua("CS_CarrierSetOpen(31, true)");
    // A very short frame applies the new time to the lift and adds only 0.00025 of height, well
    // within the tolerance.
    Frame(0.001f);
    EXPECT_NEAR(lift->GetTransform()->position().y, 0.75f, 1e-3f);
    // The player was at 0.1 and has to take the whole jump to 0.75. If the start took a new
    // reference height, he would be left behind.
    EXPECT_NEAR(p.Pos().y, 0.75f, 1e-3f) << "the first pass after a start measures from the last one";
}

// Boarding needs both the footprint and the deck under the feet. Once aboard, a player is tested
// against his own carrier first, and others are considered only after he has left it.
TEST_F(FloorObjects, StandingNeedsTheDeckUnderfootAndLeavingOnlyTheOwnCarrier) {
    OVActorMain& p = Player({5.5f, 0, 5.5f});
    GameObject* lift = Lift(this, chunk, "lift31", 31, 10, 10, false, false);
    // The first lift covers x from 5 to 7, so the two decks overlap between 6 and 7.
    GameObject* lift2 = Lift(this, chunk, "lift32", 32, 12, 10, false, false);  // over [6, 8) x [5, 7)
    lift->GetTransform()->SetPosition({5, 2, 5});         // raised: the player is under it
    Enter();
    p.UpdateCarrier();
    EXPECT_FALSE(p.IsOnCarrier) << "inside the footprint but below the deck";
    lift->GetTransform()->SetPosition({5, 0, 5});
    p.UpdateCarrier();
    ASSERT_TRUE(p.IsOnCarrier);
    EXPECT_EQ(p.CurCarrier(), lift->GetComponent<OVVoxelCarrier>());
    p.SetPos({6.5f, 0, 5.5f});  // on both decks
    p.UpdateCarrier();
    EXPECT_EQ(p.CurCarrier(), lift->GetComponent<OVVoxelCarrier>()) << "no switch while still on the first";
    // Now x = 7.5 lies past the first deck and on the second, and a single update both leaves the
    // one and boards the other.
    p.SetPos({7.5f, 0, 5.5f});
    p.UpdateCarrier();
    EXPECT_EQ(p.CurCarrier(), lift2->GetComponent<OVVoxelCarrier>()) << "left its own, then the next one holds it";
}

// A carrier made for XZ movement joins the moving list and gets its rigidbody in its first enabled
// frame, not when it is initialised.
TEST_F(FloorObjects, AMovingCarrierIsListedFromItsFirstEnabledFrameAndUnlistedWhenDestroyed) {
    GameObject* ferry = Lift(this, chunk, "ferry", 33, 10, 10, false, true);
    Enter();
    auto* carrier = ferry->GetComponent<OVVoxelCarrier>();
    Frame();
    EXPECT_TRUE(OVVoxelCarrier::s_listMoveCarrier.empty()) << "disabled: no first frame yet";
    EXPECT_EQ(ferry->GetComponent<engine::Rigidbody>(), nullptr);
    Lua("CS_CarrierSetOpen(33, true)");
    Frame();
    ASSERT_EQ(OVVoxelCarrier::s_listMoveCarrier.size(), 1u);
    auto* body = ferry->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // A kinematic body is moved by its transform and not by forces, so physics does not pull the
    // ferry away from its clip.
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->constraints, 16 | 32 | 64);
    // Switching off and on again must not repeat the first-frame work, or the ferry would be
    // listed twice.
    Lua("CS_CarrierSetOpen(33, false)");
    Lua("CS_CarrierSetOpen(33, true)");
    Frame();
    EXPECT_EQ(OVVoxelCarrier::s_listMoveCarrier.size(), 1u);
    EXPECT_EQ(carrier->GetGameObject(), ferry);
    // The lists are static and outlast any one carrier, so a destroyed one has to take itself out;
    // this form destroys at once, with no frame needed before the check.
    engine::Object::DestroyImmediate(ferry);
    EXPECT_TRUE(OVVoxelCarrier::s_listCarrier.empty());
    EXPECT_TRUE(OVVoxelCarrier::s_listMoveCarrier.empty());
}

TEST_F(FloorObjects, SetActorOnCarrierAndHeightsOverTheDeckComeFromTheFloorsHeight) {
    Player({1, 0, 1});
    OVActor* npc = Other(9, EActorType::NPC, {1, 0.2f, 1});
    GameObject* lift = Lift(this, chunk, "lift31", 31, 10, 10, false, true);
    Enter();
    Lua("CS_CarrierSetOpen(31, true)");
    Frame();  // listed among the moving carriers
    // Stopping does not unlist it, so the height query below still finds the deck.
    Lua("CS_CarrierSetOpen(31, false)");
    lift->GetTransform()->SetPosition({5, 1.5f, 5});
    // The top of the deck is level with the lift's position, so the ray meets it at 1.5, while the
    // floor's own cells are at 0.
    EXPECT_NEAR(std::stof(Eval("CS_GetTerrainY(5.5, 5.5)")), 1.5f, 1e-3f) << "the ray over the deck";
    Lua("CS_SetActorOnCarrier(9, 99)");
    // No carrier has id 99, so the NPC is not moved at all.
    EXPECT_EQ(npc->Pos(), (Vector3{1, 0.2f, 1}));
    Lua("CS_SetActorOnCarrier(9, 31)");
    // The NPC is put at the lift's own position (5, 5), the corner of its footprint, not at the
    // middle of the deck at (6, 6).
    EXPECT_FLOAT_EQ(npc->Pos().x, 5);
    EXPECT_FLOAT_EQ(npc->Pos().z, 5);
}

// ---- object rows ----------------------------------------------------------------------------

TEST_F(FloorObjects, ObjectRowsActOnTheNodeOfTheDesignIdOnlyOnceTheFloorIsLoaded) {
    GameObject* table = Obj("table", DT::NOTHING, 81, 4, 6, 2, 3, [](OVVoxelDataObject& d) { d.SetSizeHeight(2); });
    // Nodes nested three deep below the table, so that the automatic view setting is seen to reach
    // the whole subtree and not just direct children.
    GameObject* leg = Node("leg", table, D::OBJECT);
    GameObject* foot = Node("foot", leg, D::OBJECT);
    Node("toe", foot, D::OBJECT);
    // The chunk needs an id of its own for the chunk calls further down to find it.
    OVVoxelDataObject(chunk->GetComponent<OVVoxelMono>()->serialData).SetDesignID(90);
    Enter({}, false);
    // Cell (4, 6) is the table's first cell, yet the answer stays false until the map has been
    // imported.
    EXPECT_EQ(Eval("pack(CS_IsInVoxel(81, 4, 6), CS_GetNearestMoveable(5))"), "2:false,0");
    Lua("CS_VoxelSetActive(81, false)");
    EXPECT_TRUE(table->ActiveSelf());
    Load();
    // The table covers 4 to 5 by 6 to 8. The ends are exclusive, so (5, 8) is the last cell
    // inside, and 4 + 2 = 6 and 6 + 3 = 9 are already outside.
    EXPECT_EQ(Eval("pack(CS_IsInVoxel(81, 4, 6), CS_IsInVoxel(81, 5, 8), CS_IsInVoxel(81, 6, 6), CS_IsInVoxel(81, 4, 9))"),
              "4:true,true,false,false");
    EXPECT_EQ(Eval("pack(CS_ChangeObjectEffect(99, 5))"), "0:") << "no node: nothing pushed";
    EXPECT_EQ(Eval("pack(CS_ChangeObjectEffect(81, 5))"), "1:-1") << "an unknown effect is refused";
    Lua("CS_VoxelViewAutoWork(81, true)");
    for (const auto& n : OVVoxelBase::GetVoxelsInChildren<OVVoxelObject>(table)) EXPECT_TRUE(n->ViewAutoWork());
    // Setting it on an object also marks the chunk that holds it.
    EXPECT_TRUE(mgr().curFloorNode()->m_chunks[0]->HadViewAuto);
    // The chunk rows act on chunks only: the chunk and then its objects.
    Lua("CS_ChunkChildrenDoLeave(81, false, false)");
    // Id 81 is an object and not a chunk, so the call passes it by and the table stays entered.
    EXPECT_TRUE(Node(81)->IsEntered());
    Lua("CS_ChunkChildrenDoLeave(90, false, false)");
    EXPECT_EQ(Node(81)->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    EXPECT_EQ(mgr().curFloorNode()->m_chunks[0]->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    Lua("CS_ChunkChildrenDoEnter(90, false, false)");
    EXPECT_TRUE(Node(81)->IsEntered());
    // The same call did nothing before the load; now it takes effect.
    Lua("CS_VoxelSetActive(81, false)");
    EXPECT_FALSE(table->ActiveSelf());
    // A remembered answer is planted by hand. Opening or closing an area must discard it, or a
    // query at the same place could go on returning the old result.
    mgr().m_LastCheckDangerousPos = {1, 1};
    mgr().m_LastCheckDangerousResult = true;
    Lua("CS_DangerousAreaSetOpen(81, true)");
    EXPECT_EQ(mgr().m_LastCheckDangerousPos, (engine::Vector2{-1, -1})) << "the next danger query looks again";
    EXPECT_FALSE(mgr().m_LastCheckDangerousResult);
    // Read through a fresh view, which shows that the flag was written to the node's stored data.
    EXPECT_TRUE(OVVoxelDataObject(table->GetComponent<OVVoxelMono>()->serialData).IsDangerousArea());
}

}  // namespace
