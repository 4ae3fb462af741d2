// Scene changes through the transition scene: the frame step's states and progress, the start
// and finish calls into the scripts, the terrain and floors found at the end, missing bundles
// and failed shaders, a load superseded by a newer change; and the ground walks and path checks
// on a loaded floor.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVSceneManager.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"
#include "tests/support/TempDir.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovtest::FakeFloor;
using STATE = OVSceneManager::STATE;

// The main loop's share of a frame: events, the asset manager, the scene manager.
class LoopDriver : public engine::Behaviour {
public:
    // Progress is sampled after the scene manager's step, so an entry shows what that same frame
    // reached. Sampled earlier, the 1 set in the finishing frame would show up one frame late, and
    // a test that stops stepping at the finish would miss it.
    void Update() override {
        OVEventManager::Instance().DoEventUpdate();
        OVAssetsManager::Instance().Update();
        OVSceneManager::Instance().Update();
        progress.push_back(OVSceneManager::s_loadingProgress);
    }
    // One entry per frame stepped, including frames before a change; tests read it as the whole
    // history of a load.
    std::vector<float> progress;
};

// Builds a prefab node. With classType 0 it is a plain named node; otherwise it gets an
// "OVVoxelMono" component whose serialData carries the class. Node("f1", FLOOR, 2) gives classType
// FLOOR and one numberDatas entry, FLOOR_HEIGHT with the value 2.
engine::PrefabNode Node(const std::string& name, int classType = 0, double floorHeight = 0) {
    engine::PrefabNode n;
    n.name = name;
    if (classType) {
        nlohmann::json rec = {{"classType", classType}};
        // A height of 0 is left out, so such a floor has no numberDatas at all and the reader has
        // to fall back to 0; "f0" relies on this.
        if (floorHeight != 0)
            rec["numberDatas"] = {{{"VarType", OVVoxelDefine::FLOOR_HEIGHT}, {"VarValue", floorHeight}}};
        n.components.push_back({"OVVoxelMono", {{"serialData", rec}}});
    }
    return n;
}

// Fixture that runs real scene changes from bundles written to disk. The managers are singletons
// stepped by the driver's Update, so nothing advances until a test calls Frame.
class SceneLoadTest : public ::testing::Test {
protected:
    // The script goes in before the host starts, and the bundles have to be on disk before a test
    // changes scene. Tests may then overwrite or remove a bundle, since nothing is loaded from it
    // here.
    void SetUp() override {
        // The three callbacks append to one string, so a test can check their order and their
        // number together: one complete load and a floor read "start;finish;floor;".
        tree.WriteScript("ovgameclient.lua", R"(
            OVGameClient = { init = function() end }
            OVSceneManager = { calls = "" }
            function OVSceneManager.onSceneLoadStart() OVSceneManager.calls = OVSceneManager.calls .. "start;" end
            function OVSceneManager.onSceneLoadFinish() OVSceneManager.calls = OVSceneManager.calls .. "finish;" end
            function OVSceneManager.onFloorLoadFinish() OVSceneManager.calls = OVSceneManager.calls .. "floor;" end
        )");
        ovtest::ScriptTree::StartHost();
        engine::GameObject* host = engine::GameObject::Create("loop");
        driver = host->AddComponent<LoopDriver>();
        // The driver has to outlive the scene changes it drives; if it went with the old scene,
        // the managers would get no further updates and the load would stall.
        engine::Object::DontDestroyOnLoad(host);
        OVVoxelManager::Instance().Init();
        WriteBundle("scene/empty.bundle", "empty", {Node("blank")});
        engine::PrefabNode terrain = Node("Terrain", OVVoxelDefine::TERRAIN);
        // The higher floor comes first on purpose, so that finding "f0" at index 0 proves a sort
        // by height and not child order.
        terrain.children = {Node("f1", OVVoxelDefine::FLOOR, 2), Node("f0", OVVoxelDefine::FLOOR, 0)};
        engine::PrefabNode light = Node("sun");
        light.tag = "Light";
        // Two roots are voxel terrains with "terrain" in their names, which lets the tests tell
        // which one is picked.
        WriteBundle("scene/town.bundle", "town", {Node("old_terrain", OVVoxelDefine::TERRAIN), terrain, light});
        // 16 by 16 cells, all at height 1 with mask 1. A cell is half a unit wide, so the map
        // covers 8 by 8 units.
        FakeFloor map(16, 16, 1, 1);
        WriteMapBundle("f0", map.Data());
    }
    // Hooks, nav mesh and current terrain live outside the fixture and would otherwise carry over
    // into the next test in the same process.
    void TearDown() override {
        engine::AssetBundle::ClearLoadHooks();
        engine::NavMesh::Clear();
        OVVoxelManager::Instance().curTerrain.reset();
    }

    // Uses the archive manager's own path rule, so the bundles land where the loader looks and the
    // expected log lines can be built from the same path.
    std::string PathOf(const std::string& res) const { return OVArchiveManager::GetBundlePath(res); }
    // The resource path and the scene name inside the bundle are separate arguments, so a test can
    // write a bundle whose scene does not match its file name.
    void WriteBundle(const std::string& res, const std::string& scene, const std::vector<engine::PrefabNode>& roots) {
        engine::BundleWriter w(res);
        w.AddScene(scene, roots);
        Write(w, res);
    }
    void WriteMapBundle(const std::string& floor, const OVVoxelFloorMapData& data) {
        engine::BundleWriter w("voxel/mapdata_" + floor + ".bundle");
        // The bytes are kept in a named vector because begin and end must come from the same
        // object; two calls to Write would give iterators into two different temporaries. Building
        // the string from a range also keeps zero bytes.
        const std::vector<std::uint8_t> bytes = data.Write().bytes;
        w.AddTextAsset("mapdata_" + floor, std::string(bytes.begin(), bytes.end()));
        Write(w, "voxel/mapdata_" + floor + ".bundle");
    }
    void Write(const engine::BundleWriter& w, const std::string& res) {
        const std::string path = PathOf(res);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string error;
        // A fatal assertion leaves just this helper. The calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(w.Write(path, error)) << error;
    }
    void Frame() { engine::Engine::Instance().Step(0.1f); }
    // Stops at the limit without failing, so a stuck load cannot hang the test. Callers have to
    // check the state afterwards.
    void FramesUntilLoaded(int limit = 30) {
        for (int i = 0; i < limit && OVSceneManager::Instance().IsSceneLoading(); ++i) Frame();
    }
    std::string Calls() const { return ovtest::ScriptTree::Global("OVSceneManager.calls"); }
    bool Logged(const std::string& part) const { return !tree.LogLinesWith(part).empty(); }

    ovtest::ScriptTree tree;
    LoopDriver* driver = nullptr;
    OVSceneManager& scenes = OVSceneManager::Instance();
};

TEST_F(SceneLoadTest, AChangeLoadsThroughTheTransitionSceneWithARisingProgress) {
    // The call itself does no more than note the request: the state is READY_LOAD and the script
    // has heard nothing. The next frame's step calls the start callback and moves to LOADING.
    scenes.ChangeScene("town");
    EXPECT_EQ(scenes.State(), STATE::READY_LOAD);
    EXPECT_EQ(Calls(), "");
    Frame();
    EXPECT_EQ(scenes.State(), STATE::LOADING);
    EXPECT_EQ(Calls(), "start;");
    bool sawTransition = false;
    // Checks the load from inside: while it is still running, progress stays under 1 and the start
    // callback has been called exactly once.
    for (int i = 0; i < 30 && scenes.IsSceneLoading(); ++i) {
        Frame();
        if (engine::SceneManager::GetActiveScene().name == "empty") sawTransition = true;
        if (scenes.IsSceneLoading()) {
            EXPECT_LT(OVSceneManager::s_loadingProgress, 1.0f);
            EXPECT_EQ(Calls(), "start;");
        }
    }
    // Fatal, because everything below reads the loaded town and its terrain.
    ASSERT_EQ(scenes.State(), STATE::FINISH);
    EXPECT_TRUE(sawTransition);
    EXPECT_EQ(Calls(), "start;finish;");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "town");
    EXPECT_EQ(scenes.CurSceneName(), "town");
    // Never falling, through the stages, and 1 in the frame the load ended.
    const std::vector<float>& p = driver->progress;
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]) << "frame " << i;
    // Compared exactly, so these stages must be stored as these very values, and each must still
    // stand at the end of at least one frame, as the driver samples once a frame.
    for (float stage : {0.1f, 0.2f, 0.65f}) EXPECT_NE(std::find(p.begin(), p.end(), stage), p.end()) << stage;
    EXPECT_EQ(p.back(), 1.0f);
    // Both bundles given back, their objects kept.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
    EXPECT_TRUE(Logged("townLoadingTime: "));
    EXPECT_TRUE(Logged("townLoadFinishCostTime: "));

    // The terrain is the later root with "terrain" in its name; floors by height, all hidden.
    OVVoxelManager& voxel = OVVoxelManager::Instance();
    ASSERT_NE(voxel.curTerrain, nullptr);
    EXPECT_EQ(voxel.curTerrain->gameObject->GetName(), "Terrain");
    ASSERT_EQ(voxel.curTerrain->m_floors.size(), 2u);
    // Height 0 comes before height 2, although "f1" is the first child in the bundle.
    EXPECT_EQ(voxel.curTerrain->m_floors[0]->gameObject->GetName(), "f0");
    EXPECT_FALSE(voxel.curTerrain->m_floors[0]->IsActive());
    EXPECT_FALSE(voxel.curTerrain->m_floors[1]->IsActive());
    EXPECT_FALSE(scenes.IsFloorLoaded());
    EXPECT_EQ(scenes.CurFloorName(), "");

    // A floor: shown, its map loaded, the ground answers.
    EXPECT_TRUE(voxel.ChangeFloor("f0"));
    EXPECT_TRUE(voxel.curTerrain->m_floors[0]->IsActive());
    for (int i = 0; i < 10 && !scenes.IsFloorLoaded(); ++i) Frame();
    ASSERT_TRUE(scenes.IsFloorLoaded());
    EXPECT_EQ(Calls(), "start;finish;floor;");
    EXPECT_EQ(scenes.CurFloorName(), "f0");
    EXPECT_FLOAT_EQ(scenes.GetTerrainY(3, 3), 1.0f);
    // No such floor: all hidden, f0 still answering.
    EXPECT_FALSE(voxel.ChangeFloor("nope"));
    EXPECT_FALSE(voxel.curTerrain->m_floors[0]->IsActive());
    EXPECT_EQ(scenes.CurFloorName(), "f0");
    EXPECT_FLOAT_EQ(scenes.GetTerrainY(3, 3), 1.0f);

    // The same name again: nothing. An empty name: nothing.
    scenes.ChangeScene("town");
    scenes.ChangeScene("");
    // Had either call been taken up, the state would have gone back to READY_LOAD.
    EXPECT_EQ(scenes.State(), STATE::FINISH);
}

TEST_F(SceneLoadTest, AMissingSceneBundleLeavesTheLoadStuckAndTheSameNameIgnored) {
    scenes.ChangeScene("nowhere");
    // A fixed number of frames, since IsSceneLoading stays true here and would not end a loop.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(scenes.State(), STATE::LOADING);
    EXPECT_TRUE(scenes.IsSceneLoading());
    // 0.65 is reached although the bundle failed, so this stage means that the bundle request has
    // ended, not that it succeeded.
    EXPECT_FLOAT_EQ(OVSceneManager::s_loadingProgress, 0.65f);
    EXPECT_EQ(Calls(), "start;");
    EXPECT_TRUE(Logged("LoadAsync Load File: " + PathOf("scene/nowhere.bundle")));
    // The stuck load still owns its name, so asking for it again does not retry; the call list
    // stays at one start.
    scenes.ChangeScene("nowhere");
    Frame();
    EXPECT_EQ(scenes.State(), STATE::LOADING);
    EXPECT_EQ(Calls(), "start;");
    // Another name loads.
    scenes.ChangeScene("town");
    FramesUntilLoaded();
    EXPECT_EQ(scenes.State(), STATE::FINISH);
    // One start for "nowhere" and one for "town", but a finish for "town" alone.
    EXPECT_EQ(Calls(), "start;start;finish;");
}

TEST_F(SceneLoadTest, AMissingTransitionBundleEndsTheLoadAtOnce) {
    std::filesystem::remove(PathOf("scene/empty.bundle"));
    scenes.ChangeScene("town");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(scenes.State(), STATE::LOADING);
    // Progress stays at the first stage: the load ends before the 0.2 stage, and the town is never
    // made active.
    EXPECT_FLOAT_EQ(OVSceneManager::s_loadingProgress, 0.1f);
    EXPECT_TRUE(Logged("LoadAsync Load File: " + PathOf("scene/empty.bundle")));
    EXPECT_NE(engine::SceneManager::GetActiveScene().name, "town");
}

TEST_F(SceneLoadTest, ASupersededLoadIsStoppedAndGivesBackItsBundle) {
    // The last flag holds the bundle back, which keeps the town load waiting on it until the hook
    // is cleared.
    engine::AssetBundle::SetLoadHook(PathOf("scene/town.bundle"), {1, false, false, true});
    WriteBundle("scene/port.bundle", "port", {Node("dock")});
    scenes.ChangeScene("town");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(OVSceneManager::s_loadingProgress, 0.3f);  // the scene bundle held
    scenes.ChangeScene("port");
    Frame();
    // Released after a frame has taken up the change to "port", so the town bundle arrives when
    // its own load is already stopped. Releasing it earlier would test an ordinary load.
    engine::AssetBundle::SetLoadHook(PathOf("scene/town.bundle"), {});
    FramesUntilLoaded();
    EXPECT_EQ(scenes.State(), STATE::FINISH);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "port");
    EXPECT_EQ(Calls(), "start;start;finish;");
    // Extra frames give the late town bundle time to arrive and be unloaded before the count is
    // read.
    for (int i = 0; i < 3; ++i) Frame();
    // The town bundle that arrived after its routine was stopped is unloaded too.
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
    EXPECT_EQ(OVVoxelManager::Instance().curTerrain, nullptr);  // port has no terrain
}

TEST_F(SceneLoadTest, TheLoadFlagFreezesTheFrameStep) {
    scenes.ChangeScene("town");
    // Set after ChangeScene, the flag replaces READY_LOAD. The frame step then leaves the request
    // alone, so no start call is made, yet the scene still counts as loading.
    scenes.SetSceneLoadFlag();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(scenes.State(), STATE::FLAG_LOAD);
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(scenes.IsSceneLoading());
}

// The town of the scripts' walk-through: floors f1 (height 2) and f0 (0), an edit area on f0,
// a map of height 1 with a slope, masks 65, 97 and 16 and a wall, and two nav-mesh islands.
class SceneScriptTest : public SceneLoadTest {
protected:
    void SetUp() override {
        // The base set-up starts the host and writes default bundles; the town and the "f0" map
        // are then written again to the same paths, replacing them.
        SceneLoadTest::SetUp();
        engine::PrefabNode terrain = Node("Terrain", OVVoxelDefine::TERRAIN);
        engine::PrefabNode f0 = Node("f0", OVVoxelDefine::FLOOR, 0);
        engine::PrefabNode holder = Node("edit_area");
        engine::PrefabNode garden = Node("garden");
        // The bounds run from 1.3 to 3.5 in x and from 0.5 to 2 in z. In half-unit cells that is
        // cells 2 to 6 and 1 to 3, which the test reads back as "2,1,5,3": first cell, then size.
        garden.components.push_back(
            {"MeshRenderer", {{"localBounds", {{"center", {1.3 + 1.1, 0.5, 0.5 + 0.75}}, {"size", {2.2, 1, 1.5}}}}}});
        engine::PrefabNode twin = Node("garden");
        holder.children = {garden, twin};
        // A chunk with a gate over cell (8, 8) whose channel function is 42.
        engine::PrefabNode chunk = Node("yard", OVVoxelDefine::CHUNK);
        engine::PrefabNode gate = Node("gate");
        // Position and size are given in cells, not units: cell 8 spans 4 to 4.5, so a query at
        // 4.25 hits the gate and one at 3.25 (cell 6) misses it.
        gate.components.push_back(
            {"OVVoxelMono",
             {{"serialData",
               {{"classType", OVVoxelDefine::OBJECT},
                {"numberDatas",
                 {{{"VarType", OVVoxelDefine::WORLD_POS_X}, {"VarValue", 8}},
                  {{"VarType", OVVoxelDefine::WORLD_POS_Y}, {"VarValue", 8}},
                  {{"VarType", OVVoxelDefine::SIZE_X}, {"VarValue", 1}},
                  {{"VarType", OVVoxelDefine::SIZE_Y}, {"VarValue", 1}},
                  {{"VarType", OVVoxelDefine::CHANNEL_FUNCTION}, {"VarValue", 42}}}}}}}});
        chunk.children = {gate};
        f0.children = {holder, chunk};
        terrain.children = {Node("f1", OVVoxelDefine::FLOOR, 2), f0};
        WriteBundle("scene/town.bundle", "town", {terrain});
        FakeFloor map(16, 16, 1, 1);
        // The one raised cell next to flat ground makes the slope: the ground at cell (2, 2) rises
        // towards 1.4.
        map.SetCell(3, 2, 1.4f, 1);
        map.SetCell(2, 2, 1, 1 | 2);
        map.SetCell(8, 8, 1, 65);
        map.SetCell(9, 8, 1, 97);
        map.SetCell(10, 8, 1, 16);
        map.SetCell(5, 6, 1, 1 | 128);
        WriteMapBundle("f0", map.Data());
    }
    // Two separate rectangles at the ground's height of 1, x from 0 to 4 and from 6 to 8. The gap
    // of 2 has no polygon, so no path can cross it.
    void InstallIslands() {
        engine::NavMeshData mesh;
        mesh.vertices = {{0, 1, 0}, {4, 1, 0}, {4, 1, 8}, {0, 1, 8}, {6, 1, 0}, {8, 1, 0}, {8, 1, 8}, {6, 1, 8}};
        mesh.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
        std::string error;
        ASSERT_TRUE(engine::NavMesh::Install(mesh, error)) << error;
    }
    std::string Lua(const std::string& expr) { return ovtest::ScriptTree::Global(expr); }
    void Run(const std::string& code) { ovtest::ScriptTree::Run(code); }
};

TEST_F(SceneScriptTest, TheScriptsChangeTheSceneAndFloorAndAskTheGround) {
    // Replaces the fixture's finish callback to catch the progress a script sees inside it:
    // already 1, so progress is set before the call.
    Run("r = {}; function OVSceneManager.onSceneLoadFinish() r.finish = CS_GetSceneLoadingProgress() end");
    Run("CS_ChangeScene('town')");
    FramesUntilLoaded();
    ASSERT_EQ(scenes.State(), STATE::FINISH);
    EXPECT_EQ(Lua("r.finish"), "1");
    // All of this runs in one script call with no frame between, so the map cannot have arrived:
    // the floor is changed but not loaded, and the edit area answers four zeros.
    Run("r.scene = CS_GetSceneName(); r.changed = CS_ChangeFloor('f0'); r.loading = CS_IsAssetLoading();"
        "r.loaded = CS_IsFloorLoaded(); r.area = table.concat({CS_ShowEditArea('garden')}, ',')");
    EXPECT_EQ(Lua("r.scene"), "town");
    EXPECT_EQ(Lua("r.changed"), "true");
    EXPECT_EQ(Lua("r.loading"), "true");
    EXPECT_EQ(Lua("r.loaded"), "false");
    EXPECT_EQ(Lua("r.area"), "0,0,0,0");
    for (int i = 0; i < 10 && !scenes.IsFloorLoaded(); ++i) Frame();
    // In r.walk the extra parentheses cut the call down to its first result, which needs tostring
    // because table.concat refuses booleans; select(2, ...) then adds the end position.
    Run("r.loaded = CS_IsFloorLoaded(); r.floor = CS_GetFloorName(); r.nope = CS_ChangeFloor('nope');"
        "r.flat = CS_GetTerrainY(3, 3); r.slope = CS_GetTerrainY(1.4, 1.25); r.out = CS_GetTerrainY(-1, -1);"
        "r.safe65 = CS_IsPosSafe(4.25, 4.25); r.safe97 = CS_IsPosSafe(4.75, 4.25);"
        "r.danger = CS_IsMaskByPos(5.25, 4.25, 0x11); r.dangerNot = CS_IsMaskByPos(5.25, 4.25, 0x20);"
        "r.walk = table.concat({tostring((CS_TryGetWalkablePos(0.25, 3.25, 3.75, 3.25))),"
        "  select(2, CS_TryGetWalkablePos(0.25, 3.25, 3.75, 3.25))}, ',');"
        "r.area = table.concat({CS_ShowEditArea('garden')}, ',');"
        "r.gate = CS_GetVoxelChannelFunction(4.25, 4.25); r.nogate = CS_GetVoxelChannelFunction(3.25, 4.25)");
    EXPECT_EQ(Lua("r.loaded"), "true");
    EXPECT_EQ(Lua("r.gate"), "42");
    EXPECT_EQ(Lua("r.nogate"), "0");
    EXPECT_EQ(Lua("r.floor"), "f0");
    EXPECT_EQ(Lua("r.nope"), "false");
    EXPECT_EQ(Lua("r.flat"), "1");
    // 1.24 is 1 plus 0.6 of the 0.4 rise to the neighbouring cell, so the ground ramps between
    // cells instead of jumping.
    EXPECT_NEAR(std::stod(Lua("r.slope")), 1.24, 0.02);
    EXPECT_EQ(Lua("r.out"), "-99999");
    EXPECT_EQ(Lua("r.safe65"), "true");
    // The masks differ in one bit: 97 is 65 plus 32, and that bit alone makes the position unsafe.
    EXPECT_EQ(Lua("r.safe97"), "false");
    // The mask check asks for a shared bit, not for all of them: the cell's 16 meets 0x11 in one
    // bit and 0x20 in none.
    EXPECT_EQ(Lua("r.danger"), "true");
    EXPECT_EQ(Lua("r.dangerNot"), "false");
    // The wall is cell 5 in x, from 2.5 to 3, so the walk along z 3.25 ends at 2.25, the centre of
    // cell 4.
    EXPECT_EQ(Lua("r.walk"), "true,2.25,3.25");
    EXPECT_EQ(Lua("r.area"), "2,1,5,3");
    // The second "garden" is turned off and logged; the first one is shown.
    EXPECT_TRUE(Logged("the edit area garden of the floor f0 is repeated"));
    InstallIslands();
    Run("r.path = CS_IsWalkablePath(1, 1, 3, 6); r.gap = CS_IsWalkablePath(1, 1, 7, 1)");
    EXPECT_EQ(Lua("r.path"), "true");
    EXPECT_EQ(Lua("r.gap"), "false");
    Run("CS_SetTerrainVisible(false); CS_SyncSceneState(3); CS_SetSceneHideHitFlash(true)");
    EXPECT_FALSE(OVVoxelManager::Instance().curTerrain->gameObject->ActiveSelf());
    EXPECT_EQ(scenes.CurSceneState, OVSceneManager::ESceneState::Game);
    EXPECT_TRUE(scenes.HideHitFlash);
}

// --- Ground walks on a fake floor -----------------------------------------------------------

class GroundWalkTest : public ::testing::Test {
protected:
    void TearDown() override {
        FakeFloor::Remove();
        engine::NavMesh::Clear();
    }
    OVSceneManager& scenes = OVSceneManager::Instance();
};

TEST_F(GroundWalkTest, WalksStopBeforeTheFirstCellThatBarsThem) {
    // A row of cells along z = 0.25 at height 0, but cell 3 at 0.49 and cell 4 at 0.74 above the
    // source's height, and cell 6 unwalkable.
    auto fake = std::make_shared<FakeFloor>(8, 2, 0, 1);
    fake->SetCell(3, 0, 0.49f, 1);
    fake->SetCell(4, 0, 0.74f, 1);
    fake->SetCell(6, 0, 0, 0);
    FakeFloor::Install(fake);
    // Walks run along one row, so x is enough to describe a case. endX is the destination itself
    // when nothing bars the way or the walk is refused, else the centre of the last cell reached.
    struct Case {
        const char* name;
        int rule;  // 0 pos, 1 line, 2 same height
        float srcX, dstX;
        bool ok;
        float endX;
    } cases[] = {
        {"pos: all walkable keeps the destination", 0, 0.25f, 2.75f, true, 2.75f},
        {"pos: stops before the unwalkable cell", 0, 0.25f, 3.9f, true, 2.75f},
        {"pos: from an unwalkable cell", 0, 3.25f, 1.0f, false, 1.0f},
        {"line: a step of exactly 0.49 stops", 1, 0.25f, 2.9f, true, 1.25f},
        {"line: flat all the way", 1, 0.25f, 1.4f, true, 1.4f},
        {"same height: 0.49 and 0.74 are walked over", 2, 0.25f, 2.9f, true, 2.9f},
        {"same height: stops before the unwalkable cell", 2, 0.25f, 3.9f, true, 2.75f},
        {"same height: from an unwalkable cell", 2, 3.25f, 0.25f, false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination goes in and the end position comes out through the same variables, so
        // they are set afresh for each case.
        float x = c.dstX, z = 0.25f;
        bool ok = c.rule == 0   ? scenes.TryGetWalkablePos(c.srcX, 0.25f, x, z)
                  : c.rule == 1 ? scenes.TryGetWalkableLine(c.srcX, 0.25f, x, z)
                                : scenes.CS_TryGetWalkableLineSameHeight(c.srcX, 0.25f, x, z);
        EXPECT_EQ(ok, c.ok);
        EXPECT_FLOAT_EQ(x, c.endX);
        EXPECT_FLOAT_EQ(z, 0.25f);
    }
    // Before a floor is loaded every walk answers false.
    FakeFloor::Remove();
    float x = 2, z = 0.25f;
    EXPECT_FALSE(scenes.TryGetWalkablePos(0.25f, 0.25f, x, z));
    EXPECT_FALSE(scenes.TryGetWalkableLine(0.25f, 0.25f, x, z));
}

TEST_F(GroundWalkTest, APathCountsWhenItsLastCornerComesWithinAQuarterOfTheGoal) {
    FakeFloor::Install(std::make_shared<FakeFloor>(32, 16, 0, 1));
    engine::NavMeshData mesh;
    mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {6, 0, 0}, {10, 0, 0}, {10, 0, 4}, {6, 0, 4}};
    mesh.polygons = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}};
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(mesh, error)) << error;
    EXPECT_TRUE(scenes.IsWalkablePath(1, 1, 3, 3));
    // The best path ends at the first island's edge, x 4, which is 4 units short of the goal.
    EXPECT_FALSE(scenes.IsWalkablePath(1, 1, 8, 2));  // the other island: partial, far from the goal
    // The goal just beside the mesh: sampled onto its edge, within 0.25.
    EXPECT_TRUE(scenes.IsWalkablePath(1, 1, 4.2f, 2));
    // The nearest mesh point is x 4, so this goal is 0.3 away and fails, while 4.2 above is 0.2
    // away and passes.
    EXPECT_FALSE(scenes.IsWalkablePath(1, 1, 4.3f, 2));
    // Area 1 (not walkable) is outside mask 9.
    mesh.polygons[0].area = 1;
    ASSERT_TRUE(engine::NavMesh::Install(mesh, error)) << error;
    // The same goal passed above. 9 has bits 0 and 3 set, so area 0 is let through and area 1 is
    // not.
    EXPECT_FALSE(scenes.IsWalkablePath(1, 1, 3, 3));
}

}  // namespace

namespace {

// The engine's own scene loads, as the scene manager uses them.
class EngineSceneLoadTest : public ::testing::Test {
protected:
    void TearDown() override { engine::SceneManager::ClearLoadHooks(); }
    void Frame() { engine::Engine::Instance().Step(0.1f); }
};

TEST_F(EngineSceneLoadTest, HooksDelayHoldAndFailAndUnknownNamesAreRefused) {
    ovtest::TempDir dir;
    engine::BundleWriter w("a.bundle");
    engine::PrefabNode root;
    root.name = "r";
    w.AddScene("alpha", {root});
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("a.bundle"), error)) << error;
    // The bundle has to be loaded first, because scenes are looked up by name among loaded
    // bundles.
    ASSERT_NE(engine::AssetBundle::LoadFromFile(dir.Join("a.bundle")), nullptr);
    // A name no loaded bundle holds.
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync("beta"), nullptr);
    // Delayed by three frames, below 1 until done.
    engine::SceneManager::SetLoadHook("alpha", {3, false, false});
    // The hook is set before the load is started. With a delay of 3, two frames leave it
    // unfinished and the third completes it and makes the scene active.
    auto op = engine::SceneManager::LoadSceneAsync("alpha");
    ASSERT_NE(op, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(op->IsDone());
    EXPECT_LT(op->GetProgress(), 1.0f);
    Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "alpha");
    // Held until released.
    engine::SceneManager::SetLoadHook("alpha", {1, true, false});
    op = engine::SceneManager::LoadSceneAsync("alpha");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(op->IsDone());
    // Clearing the hook frees a load that is already under way, so the hold is looked up while the
    // load runs and is not fixed when it starts.
    engine::SceneManager::SetLoadHook("alpha", {});
    Frame();
    EXPECT_TRUE(op->IsDone());
    // Failed by the hook.
    engine::SceneManager::SetLoadHook("alpha", {1, false, true});
    // A failure by hook shows at once as a null operation, the same answer as for an unknown name,
    // so callers need one check for both.
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync("alpha"), nullptr);
}

}  // namespace

namespace {

TEST_F(SceneLoadTest, ABundleWithoutTheSceneEndsTheLoadAndGivesTheBundleBack) {
    WriteBundle("scene/hollow.bundle", "elsewhere", {Node("x")});
    scenes.ChangeScene("hollow");
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(scenes.State(), STATE::LOADING);
    // The bundle itself loads, which brings progress to 0.65, but it holds "elsewhere" and not
    // "hollow". The load ends there with no finish call, and the state stays LOADING.
    EXPECT_FLOAT_EQ(OVSceneManager::s_loadingProgress, 0.65f);
    EXPECT_EQ(Calls(), "start;");
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), 0u);
}

}  // namespace

// The scene music plays on the main camera's audio source once "scenebgmusic" arrives; without
// an audio source nothing is asked for, and a change before it arrives detaches the callback.
TEST_F(SceneLoadTest, TheSceneMusicPlaysOnTheMainCamerasAudioSource) {
    engine::BundleWriter music("scenebgmusic");
    music.AddAudioClip("scenebgmusic", 60.0f);
    Write(music, "scenebgmusic");

    // Tagged as the main camera, but not the rig's object (the rig would switch it off outside
    // the Game scene state when the frame step's occluder ray asks for the rig's camera).
    engine::GameObject* cameraObject = engine::GameObject::Create("MusicCamera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    // The camera has to survive the change to the town, as the audio source is added to it
    // afterwards.
    engine::Object::DontDestroyOnLoad(cameraObject);

    // No audio source: no request.
    scenes.ChangeScene("town");
    Frame();
    EXPECT_EQ(scenes.MusicLoadTask(), 0u);
    FramesUntilLoaded();

    // Starts with another clip playing, to show that StartBgMusic stops and clears the old music
    // at once, before the new clip has arrived.
    auto* source = cameraObject->AddComponent<engine::AudioSource>();
    source->clip = "old";
    source->Play();
    // Asked, then a scene change before the answer: the late clip plays nothing.
    scenes.StartBgMusic();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip, "");
    ASSERT_NE(scenes.MusicLoadTask(), 0u);
    // Release drops the pending task, so the frames that follow, in which the clip could arrive,
    // must leave the source silent.
    scenes.Release();
    EXPECT_EQ(scenes.MusicLoadTask(), 0u);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(source->isPlaying());

    // A request dropped by Release does not block a new one: this time the clip arrives, and the
    // task number goes back to 0.
    scenes.StartBgMusic();
    for (int i = 0; i < 10 && !source->isPlaying(); ++i) Frame();
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, "scenebgmusic");
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(scenes.MusicLoadTask(), 0u);

    scenes.StopBgMusic();
    EXPECT_FALSE(source->isPlaying());
    // Kept across scene loads, the camera must be destroyed by hand, or a later test in the same
    // process could find it as the main camera.
    engine::Object::Destroy(cameraObject);
}
