// Loading a floor's map: the load callback's import, events and script call with a real start
// script; bytes that are no usable map raise out of the callback with nothing done; and a real
// bundle loaded through the asset manager.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/navigation/NavMesh.h"
#include "tests/support/AssetsFixture.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovtest::FakeFloor;

// Records the types of the events delivered.
struct EventLog {
    std::vector<int> types;
    // A member, because the constructor and destructor must hand the delegate the same handler.
    // The lambda keeps this log's address, so the handler has to come off the delegate before the
    // log dies.
    engine::MulticastDelegate<const EventData&>::Handler handler{
        [this](const EventData& d) { types.push_back(static_cast<int>(d.gameEventType)); }};
    EventLog() { OVEventManager::Instance().onEvent += handler; }
    ~EventLog() { OVEventManager::Instance().onEvent -= handler; }
    // Clears first, so the result holds just what this DoEventUpdate delivers and nothing recorded
    // earlier in the test.
    std::vector<int> Deliver() {
        types.clear();
        OVEventManager::Instance().DoEventUpdate();
        return types;
    }
};

// Six cells, 3 by 2, with cell (2, 1) given its own height and mask so that a lookup can be pinned
// to one place. Each call builds an equal map, which lets a test compare a loaded one with a fresh
// one.
OVVoxelFloorMapData SmallMap() {
    FakeFloor f(3, 2, 0.5f, 1);
    f.SetCell(2, 1, 1.5f, 65);
    return f.Data();
}

// Returned as the base object type, so the table of bad inputs can hold an asset of another kind
// beside these.
std::shared_ptr<engine::Object> Text(const std::vector<std::uint8_t>& bytes) {
    return std::make_shared<engine::TextAsset>("mapdata_f0", bytes);
}

class FloorLoadScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // select('#', ...) counts nil arguments too, so a result of 0 means that nothing at all
        // was passed.
        tree.WriteScript("ovgameclient.lua", R"(
            OVGameClient = { init = function() end }
            OVSceneManager = { loads = 0 }
            function OVSceneManager.onFloorLoadFinish(...)
                OVSceneManager.loads = OVSceneManager.loads + 1
                OVSceneManager.args = select('#', ...)
            end
        )");
        ovtest::ScriptTree::StartHost();
    }
    std::string Loads() const { return ovtest::ScriptTree::Global("OVSceneManager.loads"); }
    ovtest::ScriptTree tree;
};

TEST_F(FloorLoadScriptTest, AMapArrivesImportedThenTheScriptsAndTwoEventsFollow) {
    EventLog events;
    OVVoxelFloorMap floor;
    floor.OnLoadFloorMap(FakeFloor::TextAssetOf(SmallMap()), "voxel/mapdata_f0.bundle", AssetType::Scene);
    ASSERT_TRUE(floor.HasMapTables());
    EXPECT_EQ(*floor.floorMapData(), SmallMap());
    // Cells are half a unit wide: 1.2 / 0.5 = 2.4 gives column 2 and 0.7 / 0.5 = 1.4 gives row 1,
    // the cell SmallMap marks 65.
    EXPECT_EQ(floor.GetMapMaskByPos(1.2f, 0.7f), 65);
    EXPECT_EQ(Loads(), "1");
    EXPECT_EQ(ovtest::ScriptTree::Global("OVSceneManager.args"), "0");  // called without arguments
    // Event 10 goes with a map that arrived and comes before 6; the load without an object further
    // down yields 6 alone.
    EXPECT_EQ(events.Deliver(), (std::vector<int>{10, 6}));
    // No object: no map, yet the call and the floor-loaded event.
    OVVoxelFloorMap empty;
    empty.OnLoadFloorMap(nullptr, "voxel/mapdata_f1.bundle", AssetType::Scene);
    EXPECT_FALSE(empty.HasMapTables());
    EXPECT_EQ(Loads(), "2");
    EXPECT_EQ(events.Deliver(), (std::vector<int>{6}));
}

TEST_F(FloorLoadScriptTest, BytesThatAreNoUsableMapRaiseAndChangeNothing) {
    EventLog events;
    std::vector<std::uint8_t> good = SmallMap().Write().bytes;
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    OVVoxelFloorMapData shortTable = SmallMap();
    // Leaves five heights while the sizes still call for 3 * 2 = 6, the mismatch the expected
    // message names.
    shortTable.mapHeightTables.pop_back();
    OVVoxelFloorMapData sizeZero = SmallMap();
    sizeZero.mapSizeX = 0;
    // Another root class: a map whose root is renamed.
    engine::nrbf::Graph other = SmallMap().ToGraph();
    other.objects.at(1).className = "Orvane.Voxel.OVVoxelChunkData";
    engine::nrbf::Graph foreign = SmallMap().ToGraph();
    // The name is changed both on the root and in the library table under id 2, so the graph
    // agrees with itself and only the foreign name is left to refuse.
    foreign.objects.at(1).library = "Elsewhere.Voxel";
    foreign.libraries.at(2) = "Elsewhere.Voxel";
    struct Case {
        const char* name;
        std::shared_ptr<engine::Object> obj;
        const char* error;
    } cases[] = {
        {"truncated", Text(truncated), "cannot be read"},
        {"another root class", Text(engine::nrbf::Write(other).bytes), "OVVoxelChunkData"},
        {"a library not of the game", Text(engine::nrbf::Write(foreign).bytes), "Elsewhere.Voxel"},
        {"a short table", Text(shortTable.Write().bytes), "height table holds 5 of 6"},
        {"size 0", Text(sizeZero.Write().bytes), "not positive"},
        {"no text asset", std::make_shared<engine::NavMeshAsset>("mapdata_f0"), "no text asset"},
    };
    // Each case gets a new floor, but the script's counter and the event log are shared, so a call
    // made by one case would also show in those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVVoxelFloorMap floor;
        try {
            floor.OnLoadFloorMap(c.obj, "voxel/mapdata_f0.bundle", AssetType::Scene);
            // Reached only if nothing was thrown. The failure is not fatal, so the checks below
            // and the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_FALSE(floor.HasMapTables());
        EXPECT_EQ(Loads(), "0");
        // Deliver runs the event update itself, so an event that was merely queued before the
        // throw would be seen here too.
        EXPECT_TRUE(events.Deliver().empty());
    }
}

class FloorLoadBundleTest : public ovtest::AssetsFixture {
protected:
    // The floor's name gives both the bundle's path and the asset's name, matching what
    // LoadFloorMapFile looks for. The string is built from a range, so zero bytes in the stream do
    // not end it early.
    void WriteMapBundle(const std::string& floorName, const std::vector<std::uint8_t>& bytes) {
        engine::BundleWriter w("voxel/mapdata_" + floorName + ".bundle");
        w.AddTextAsset("mapdata_" + floorName, std::string(bytes.begin(), bytes.end()));
        Write(w, "voxel/mapdata_" + floorName + ".bundle");
    }
};

TEST_F(FloorLoadBundleTest, TheFloorsBundleIsLoadedByItsName) {
    WriteMapBundle("floor_2", SmallMap().Write({engine::nrbf::WriteOptions::Order::Inline, 9}).bytes);
    EventLog events;
    auto terrain = std::make_shared<OVVoxelManager::Terrain>();
    terrain->curFloor = std::make_shared<OVVoxelFloorMap>();
    // The manager answers HasFloorMap through its current terrain, so the floor has to hang there.
    // The manager outlives the test, hence the reset at the end.
    OVVoxelManager::Instance().curTerrain = terrain;
    terrain->curFloor->LoadFloorMapFile("floor_2");
    Frames(3);
    ASSERT_TRUE(terrain->curFloor->HasMapTables());
    EXPECT_TRUE(OVVoxelManager::Instance().HasFloorMap());
    EXPECT_EQ(*terrain->curFloor->floorMapData(), SmallMap());
    // A new load forgets the map until its callback runs.
    WriteMapBundle("floor_3", {0, 1, 2});
    terrain->curFloor->LoadFloorMapFile("floor_3");
    EXPECT_FALSE(terrain->curFloor->HasMapTables());
    Frames(3);
    EXPECT_FALSE(terrain->curFloor->HasMapTables());
    // Called directly, the callback throws to its caller; run by the asset manager, the error ends
    // up in the log under the bundle's path and the frames go on.
    EXPECT_TRUE(Logged("voxel/mapdata_floor_3.bundle DoAction Exception"));
    OVVoxelManager::Instance().curTerrain.reset();
}

TEST_F(FloorLoadBundleTest, AFloorGoneBeforeItsMapArrivesIgnoresTheLoad) {
    WriteMapBundle("floor_4", SmallMap().Write().bytes);
    // Set before the load is requested, so that the floor can be dropped between the request and
    // ReleaseLoad.
    engine::AssetBundle::SetLoadHook(dir.Join("voxel/mapdata_floor_4.bundle"), {1, false, false, true});
    auto floor = std::make_shared<OVVoxelFloorMap>();
    floor->LoadFloorMapFile("floor_4");
    floor.reset();
    ReleaseLoad("voxel/mapdata_floor_4.bundle");
    Frames(3);
    // The bundle holds a usable map, so an exception here could not be blamed on its bytes.
    EXPECT_FALSE(Logged("DoAction Exception"));
}

}  // namespace
