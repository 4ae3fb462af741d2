// The floor map and its queries: the height rule at the map's edges and on slopes (with the
// navigation mesh's correction), walkability, safe cells, the inside test, the flag grid, the
// import's open states, the line walk and the manager's queries over moving things.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "core/OVLogManager.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "scene/OVSceneManager.h"
#include "tests/support/FakeFloor.h"
#include "ui/OVUILog.h"
#include "tests/voxel/CarrierSupport.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelManager.h"

namespace {

using ovtest::FakeFloor;
using Map = OVVoxelFloorMap;

std::vector<std::string> LinesWith(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

// A flat square of navigation mesh at height y over [x0, x1] x [z0, z1].
void InstallNavSquare(float x0, float x1, float z0, float z1, float y) {
    engine::NavMeshData d;
    d.vertices = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    d.polygons = {{{0, 1, 2, 3}, 0}};
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(d, error)) << error;
}

class FloorMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        engine::NavMesh::Clear();
    }
    void TearDown() override {
        FakeFloor::Remove();
        engine::NavMesh::Clear();
        OVVoxelCarrier::ClearLists();
    }
    // Installs the fake floor and answers its map.
    Map& Install(std::shared_ptr<FakeFloor> f) {
        fake = FakeFloor::Install(std::move(f));
        return *fake->floor;
    }
    std::shared_ptr<FakeFloor> fake;
};

TEST_F(FloorMapTest, HeightsAtTheMapsEdges) {
    auto f = std::make_shared<FakeFloor>(4, 4, 0.0f, 1);
    for (int cx = 0; cx < 4; ++cx)
        for (int cz = 0; cz < 4; ++cz) f->SetCell(cx, cz, static_cast<float>(cx * 10 + cz), 1);
    Map& m = Install(f);
    ASSERT_TRUE(m.HasMapTables());
    struct Case {
        float x, z;
        bool found;
        float h;
    } cases[] = {
        {0.3f, 0.3f, true, 0},        {1.9f, 0.3f, true, 30},  // last column
        {2.0f, 0.3f, true, 30},                                // x = size: the last column still
        {2.49f, 0.3f, true, 30},      {2.5f, 0.3f, false, 0},  // one cell further: none
        {-0.3f, 0.7f, true, 1},                                // -0.5 < x < 0 truncates to column 0
        {-0.5f, 0.7f, false, 0},      {0.7f, 2.0f, true, 13}, {0.7f, 2.5f, false, 0},
        {std::nanf(""), 1, false, 0}, {1e30f, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        float h = -1;
        EXPECT_EQ(m.GetHeightByPos(c.x, c.z, h), c.found);
        EXPECT_FLOAT_EQ(h, c.h);
    }
    // Masks read through the clamp: far outside is the edge cell, no map is 0.
    f->SetCell(3, 0, 30, 65);
    Map& m2 = Install(f);
    EXPECT_EQ(m2.GetMapMaskByPos(100, -100), 65);
    EXPECT_EQ(m2.GetMapMaskByMapPos(7, -3), 65);
    EXPECT_EQ(m2.GetRealIndex(7, 9), 3 + 4 * 3);
    Map empty;
    float h = 5;
    EXPECT_FALSE(empty.GetHeightByPos(1, 1, h));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(empty.GetMapMaskByPos(1, 1), 0);
    EXPECT_FALSE(empty.GetMapWalkableByPos(1, 1));
    EXPECT_FALSE(empty.GetMapPosIsSafe(1, 1));
}

TEST_F(FloorMapTest, SlopesBlendTowardNearNeighboursOnly) {
    // Cell (1, 1) is a slope at height 1; its neighbours differ by the amounts of the cases.
    struct Case {
        const char* name;
        float right, up;  // heights of (2, 1) and (1, 2)
        float x, z;
        float expected;
    } cases[] = {
        {"centre takes no blend", 1.5f, 1.5f, 0.75f, 0.75f, 1.0f},
        {"0.1 toward a neighbour 0.4 higher", 1.4f, 1.0f, 0.85f, 0.75f, 1.0f + 0.1f * 0.4f * 4},
        {"clamped at +0.25", 1.5f, 1.5f, 0.95f, 0.95f, 1.25f},
        {"clamped at -0.25", 0.5f, 0.5f, 0.95f, 0.95f, 0.75f},
        {"a neighbour 0.505 away still blends", 1.505f, 1.0f, 0.8f, 0.75f, 1.0f + 0.05f * 0.505f * 4},
        {"a neighbour 0.51 away does not", 1.51f, 1.0f, 0.95f, 0.75f, 1.0f},
        {"a step on one side leaves the other", 3.0f, 1.25f, 0.95f, 0.85f, 1.0f + 0.1f * 0.25f * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_shared<FakeFloor>(4, 4, 1.0f, 1);
        f->SetCell(1, 1, 1.0f, Map::VOXEL_MASK_WALKABLE | Map::VOXEL_MASK_SLOPE);
        f->SetCell(2, 1, c.right, 1);
        f->SetCell(1, 2, c.up, 1);
        Map& m = Install(f);
        float h = 0;
        ASSERT_TRUE(m.GetHeightByPos(c.x, c.z, h));
        EXPECT_NEAR(h, c.expected, 1e-5f);
    }
    // Toward lower x: the left neighbour counts.
    auto f = std::make_shared<FakeFloor>(4, 4, 1.0f, 1);
    f->SetCell(1, 1, 1.0f, 3);
    f->SetCell(0, 1, 1.2f, 1);
    float h = 0;
    ASSERT_TRUE(Install(f).GetHeightByPos(0.55f, 0.75f, h));
    EXPECT_NEAR(h, 1.0f + 0.2f * 0.2f * 4, 1e-5f);
}

TEST_F(FloorMapTest, TheNavigationMeshCorrectsSlopeCellsOnly) {
    auto f = std::make_shared<FakeFloor>(4, 4, 1.0f, 1);
    f->SetCell(1, 1, 1.0f, 3);
    Map& m = Install(f);
    InstallNavSquare(0, 2, 0, 2, 2.5f);
    float h = 0;
    ASSERT_TRUE(m.GetHeightByPos(0.75f, 0.75f, h));
    EXPECT_NEAR(h, 2.5f, 1e-3f);  // the mesh's point is 1.5 away: within 2
    EXPECT_TRUE(Map::m_hit.hit);
    ASSERT_TRUE(m.GetHeightByPos(0.25f, 0.25f, h));
    EXPECT_FLOAT_EQ(h, 1.0f);  // not a slope: the table's height
    InstallNavSquare(0, 2, 0, 2, 3.5f);
    ASSERT_TRUE(m.GetHeightByPos(0.75f, 0.75f, h));
    EXPECT_FLOAT_EQ(h, 1.0f);  // 2.5 away: out of reach
}

// Channel objects for the walkability test: one channel over x in [1, 1.5).
class Channels : public Map::Objects {
public:
    std::optional<std::int32_t> id;
    std::vector<Map::Footprint> dynamic;
    std::optional<std::int32_t> GetChannelDesignID(float x, float) const override {
        return x >= 1 && x < 1.5f ? id : std::nullopt;
    }
    void GetDynamicFootprints(std::vector<Map::Footprint>& out) const override { out = dynamic; }
};

TEST_F(FloorMapTest, WalkabilityAndSafeCells) {
    auto f = std::make_shared<FakeFloor>(4, 1, 0.0f, 1);
    struct Case {
        std::int32_t mask;
        bool walkable, safe;
    } cases[] = {
        {1, true, true},   {65, true, true}, {97, true, false},  {129, false, false},
        {0, false, false}, {3, true, false}, {64, false, false}, {33, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto g = std::make_shared<FakeFloor>(1, 1, 0.0f, c.mask);
        Map& one = Install(g);
        EXPECT_EQ(one.GetMapWalkableByPos(0.2f, 0.2f), c.walkable);
        EXPECT_EQ(one.GetMapPosIsSafe(0.2f, 0.2f), c.safe);
    }
    // Channel cells: the open state of the channel object over the point decides.
    OVVoxelFloorMapData d = f->Data();
    d.mapMaskTables = {9, 9, 9, 9};
    d.mapChannels = std::vector<std::optional<OVVoxelChannelData>>{OVVoxelChannelData{7, 0, 0, 1, 1, 0, 0},
                                                                   OVVoxelChannelData{8, 0, 0, 1, 1, 1, 0}};
    auto channels = std::make_shared<Channels>();
    Map floor;
    ASSERT_TRUE(floor.ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(d)));
    EXPECT_TRUE(floor.GetMapWalkableByPos(1.2f, 0.2f));  // no chunk objects at all
    floor.SetObjects(channels);
    EXPECT_TRUE(floor.GetMapWalkableByPos(1.2f, 0.2f));  // no channel object over the point
    channels->id = 7;
    EXPECT_FALSE(floor.GetMapWalkableByPos(1.2f, 0.2f));  // closed at load
    EXPECT_TRUE(floor.GetMapWalkableByPos(0.2f, 0.2f));   // another cell, no object there
    channels->id = 8;
    EXPECT_TRUE(floor.GetMapWalkableByPos(1.2f, 0.2f));  // open
    channels->id = 99;
    EXPECT_TRUE(floor.GetMapWalkableByPos(1.2f, 0.2f));  // not in the map: open
    floor.m_channelStates[99] = false;
    EXPECT_FALSE(floor.GetMapWalkableByPos(1.2f, 0.2f));
}

TEST_F(FloorMapTest, InsideAndValidPositionsUseTheCellCounts) {
    Map& m = Install(std::make_shared<FakeFloor>(4, 4));
    EXPECT_TRUE(m.IsInsideMap(3, 3));  // 4 x 4 cells are 2 x 2 world units, yet (3, 3) is inside
    EXPECT_FALSE(m.IsInsideMap(0, 1));
    EXPECT_FALSE(m.IsInsideMap(4, 1));
    EXPECT_TRUE(m.IsInsideMap(0.01f, 3.99f));
    float x = -3, z = 9;
    m.GetVailedPos(x, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 4);
    OVVoxelManager& v = OVVoxelManager::Instance();
    EXPECT_FALSE(v.IsInsideMap(5, 5));
    v.curTerrain->curFloor.reset();
    EXPECT_TRUE(v.IsInsideMap(5, 5));  // a terrain without a current floor
    x = -3;
    z = 9;
    v.GetVailedPos(x, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 9);
    v.curTerrain.reset();
    EXPECT_TRUE(v.IsInsideMap(5, 5));  // no terrain
    EXPECT_EQ(v.GetVoxelCenterPosByMapPos(1, 1), engine::Vector3{});
}

TEST_F(FloorMapTest, ImportKeepsTheFirstRecordOfAnIdAndLeavesAbsentArrays) {
    OVVoxelFloorMapData d = FakeFloor(2, 2).Data();
    d.mapChannels = std::vector<std::optional<OVVoxelChannelData>>{
        OVVoxelChannelData{5, 0, 0, 0, 0, 1, 0}, std::nullopt, OVVoxelChannelData{5, 0, 0, 0, 0, 0, 0},
        OVVoxelChannelData{6, 0, 0, 0, 0, 2, 0}};
    d.mapCarriers = std::vector<std::optional<OVVoxelCarrierData>>{OVVoxelCarrierData{3, 1, 2.5f, std::nullopt},
                                                                   OVVoxelCarrierData{3, 0, 0, std::nullopt}};
    d.mapLadders = std::vector<std::optional<OVVoxelLadderData>>{
        OVVoxelLadderData{0, 0, 0, 0, 0, 1}, OVVoxelLadderData{4, 0, 0, 0, 0, 1}, OVVoxelLadderData{0, 0, 0, 0, 0, 0},
        OVVoxelLadderData{4, 0, 0, 0, 0, 0}};
    Map m;
    ASSERT_TRUE(m.ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(d)));
    EXPECT_EQ(m.m_channelStates, (std::map<std::int32_t, bool>{{5, true}, {6, false}}));
    EXPECT_EQ(m.m_carrierStates, (std::map<std::int32_t, bool>{{3, true}}));
    EXPECT_EQ(m.m_ladderStates, (std::map<std::int32_t, bool>{{4, true}}));
    EXPECT_EQ(LinesWith("Channel is repeated 5").size(), 1u);
    EXPECT_EQ(LinesWith("Carrier is repeated 3").size(), 1u);
    EXPECT_EQ(LinesWith("Ladder is repeated 4").size(), 1u);
    EXPECT_TRUE(LinesWith("Ladder is repeated 0").empty());
    // A map without the arrays leaves the states as they were; an empty array clears them.
    OVVoxelFloorMapData bare = FakeFloor(2, 2).Data();
    bare.mapLadders = std::vector<std::optional<OVVoxelLadderData>>{};
    ASSERT_TRUE(m.ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(bare)));
    EXPECT_EQ(m.m_channelStates.size(), 2u);
    EXPECT_EQ(m.m_carrierStates.size(), 1u);
    EXPECT_TRUE(m.m_ladderStates.empty());
}

TEST_F(FloorMapTest, UnusableMapsAreRefusedAtImport) {
    struct Case {
        const char* name;
        std::int32_t sx, sy;
        std::size_t masks, heights;
        const char* error;
    } cases[] = {
        {"size 0", 0, 4, 0, 0, "not positive"},
        {"negative size", -2, 4, 8, 8, "not positive"},
        {"size product overflows", 65536, 65536, 0, 0, "too large"},
        {"short mask table", 2, 2, 3, 4, "mask table holds 3 of 4"},
        {"short height table", 2, 2, 4, 0, "height table holds 0 of 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVVoxelFloorMapData d;
        d.mapSizeX = c.sx;
        d.mapSizeY = c.sy;
        d.mapMaskTables.assign(c.masks, 1);
        d.mapHeightTables.assign(c.heights, 0);
        EXPECT_NE(d.CheckUsable().find(c.error), std::string::npos) << d.CheckUsable();
        Map m;
        EXPECT_FALSE(m.ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(d)));
        EXPECT_FALSE(m.HasMapTables());
    }
}

TEST_F(FloorMapTest, TheFlagGridCoversDynamicFootprintsThroughTheClamp) {
    Map& m = Install(std::make_shared<FakeFloor>(4, 3));
    auto objects = std::make_shared<Channels>();
    objects->dynamic = {{1, 1, 2, 1}, {-5, 2, 1, 1}, {0, 0, 0, 5}, {2147483647, 0, 2147483647, 1}};
    m.SetObjects(objects);
    EXPECT_FALSE(m.IsOnDynamicVoxel(0.7f, 0.7f));  // no grid yet
    m.CheckDynamicFlagData();
    ASSERT_EQ(m.m_dynamicFlagData.size(), 4u * 3u + 1u);
    std::vector<int> flagged;
    for (std::size_t i = 0; i < m.m_dynamicFlagData.size(); ++i)
        if (m.m_dynamicFlagData[i]) flagged.push_back(static_cast<int>(i));
    // (1,1) and (2,1); the rectangle left of the map lands on column 0 of row 2; the one far to
    // the right on column 3 of row 0; the empty one marks nothing.
    EXPECT_EQ(flagged, (std::vector<int>{3, 5, 6, 8}));
    EXPECT_TRUE(m.IsOnDynamicVoxel(0.7f, 0.7f));
    EXPECT_TRUE(m.IsOnDynamicVoxel(1.2f, 0.7f));
    EXPECT_FALSE(m.IsOnDynamicVoxel(0.2f, 0.7f));
    EXPECT_FALSE(m.IsOnDynamicVoxel(-1, 0.7f));
    // Event 10 rebuilds the current floor's grid.
    OVVoxelManager::Instance().Init();
    objects->dynamic = {{0, 0, 1, 1}};
    OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicFlag);
    OVEventManager::Instance().DoEventUpdate();
    EXPECT_TRUE(m.IsOnDynamicVoxel(0.2f, 0.2f));
    EXPECT_FALSE(m.IsOnDynamicVoxel(0.7f, 0.7f));
}

TEST_F(FloorMapTest, EditAreasAreStrictBoxesOverTheEditBit) {
    auto f = std::make_shared<FakeFloor>(4, 4, 0.0f, 513);
    f->SetCell(2, 2, 0, 1);
    Map& m = Install(f);
    engine::Bounds b;
    b.SetMinMax({0.25f, 0, 0.25f}, {1.75f, 1, 1.75f});
    m.editAreaBoundsDic["edit_a"] = b;
    EXPECT_TRUE(m.IsInEditArea("edit_a", 1, 1));
    EXPECT_FALSE(m.IsInEditArea("edit_a", 0.25f, 1));  // strict
    EXPECT_FALSE(m.IsInEditArea("edit_a", 1, 1.75f));
    EXPECT_FALSE(m.IsInEditArea("", 1, 1));
    EXPECT_FALSE(m.IsInEditArea("edit_b", 1, 1));
    EXPECT_EQ(m.GetEditAreaMaskByPos("edit_a", 1, 1), 512);
    EXPECT_EQ(m.GetEditAreaMaskByPos("edit_a", 2, 2), 0);  // the cell lacks the bit
    EXPECT_EQ(m.GetEditAreaMaskByPos("edit_a", 0, 0), 0);  // outside the area
}

TEST(FloorLine, CellsASegmentCrosses) {
    OVLogManager::Instance().InitUILog();
    using V = engine::Vector2;
    struct Case {
        const char* name;
        float sx, sz, ex, ez;
        std::vector<V> cells;
    } cases[] = {
        {"vertical", 1.2f, 1.2f, 1.2f, 3.1f, {{1, 1}, {1, 1.5f}, {1, 2}, {1, 2.5f}, {1, 3}}},
        {"vertical downward", 1.2f, 3.1f, 1.2f, 1.2f, {{1, 3}, {1, 2.5f}, {1, 2}, {1, 1.5f}, {1, 1}}},
        {"one cell", 0.3f, 0.3f, 0.4f, 0.4f, {{0, 0}}},
        {"horizontal", 0.1f, 0.2f, 1.3f, 0.2f, {{0, 0}, {0.5f, 0}, {1, 0}}},
        // At slope 1 each column meets the rows of both its edges.
        {"diagonal", 0.1f, 0.1f, 1.1f, 1.1f, {{0, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {1, 1}}},
        {"steep", 0.2f, 0.1f, 0.4f, 1.9f, {{0, 0}, {0, 0.5f}, {0, 1}, {0, 1.5f}}},
        {"negative coordinates", -0.7f, 0.2f, -0.2f, 0.2f, {{-1, 0}, {-0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<V>& got = OVVoxelManager::GetPosByLine(c.sx, c.sz, c.ex, c.ez);
        EXPECT_EQ(got, c.cells);
        EXPECT_EQ(&got, &OVVoxelManager::m_ListPosByLine);  // the one shared list
    }
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    for (auto [sx, sz, ex, ez] : {std::tuple{nan, 0.f, 1.f, 1.f},
                                  {0.f, inf, 1.f, 1.f},
                                  {0.f, 0.f, 1000001.f, 0.f},
                                  {0.f, 0.f, 2048.5f, 0.f},
                                  {0.f, 0.f, 3.f, -2048.1f}}) {
        OVVoxelManager::GetPosByLine(1, 1, 2, 2);
        EXPECT_TRUE(OVVoxelManager::GetPosByLine(sx, sz, ex, ez).empty());
    }
    EXPECT_EQ(LinesWith("GetPosByLine").size(), 5u);
    EXPECT_EQ(OVVoxelManager::GetPosByLine(0, 0, 2047.9f, 0).size(), 4096u);  // the widest span allowed
}

// Rays that answer from a script and count the calls.
class ScriptedRays : public OVVoxelManager::RaySeam {
public:
    std::optional<float> hitY;
    std::optional<bool> danger;
    int calls = 0;
    engine::Vector3 lastOrigin;
    float lastLength = 0;
    int lastMask = 0;
    std::optional<float> RaycastDown(const engine::Vector3& o, float length, int mask) override {
        ++calls;
        lastOrigin = o;
        lastLength = length;
        lastMask = mask;
        return hitY;
    }
    std::optional<bool> FirstObjectDanger(const engine::Vector3& o, float length, int mask) override {
        ++calls;
        lastOrigin = o;
        lastLength = length;
        lastMask = mask;
        return danger;
    }
};

TEST_F(FloorMapTest, TheManagersHeightCastsOnDynamicCellsOnly) {
    auto f = std::make_shared<FakeFloor>(4, 4, 1.0f, 1);
    Map& m = Install(f);
    auto objects = std::make_shared<Channels>();
    objects->dynamic = {{1, 1, 1, 1}};
    m.SetObjects(objects);
    m.CheckDynamicFlagData();
    m.SizeHeight = 6;
    engine::GameObject* floorObject = engine::GameObject::Create("floor_1");
    floorObject->GetTransform()->SetPosition({0, 10, 0});
    m.gameObject = floorObject;
    auto rays = std::make_shared<ScriptedRays>();
    OVVoxelManager& v = OVVoxelManager::Instance();
    v.SetRaySeam(rays);
    float h = 0;
    rays->hitY = 3.0f;
    ASSERT_TRUE(v.GetHeightByPos(0.2f, 0.2f, h));
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_EQ(rays->calls, 0);  // not a dynamic cell: no ray
    ASSERT_TRUE(v.GetHeightByPos(0.7f, 0.7f, h));
    EXPECT_FLOAT_EQ(h, 3.0f);
    EXPECT_EQ(rays->lastOrigin, (engine::Vector3{0.7f, 13.0f, 0.7f}));
    EXPECT_FLOAT_EQ(rays->lastLength, 6.0f);
    EXPECT_EQ(rays->lastMask, 512);
    rays->hitY = 0.5f;  // below the map's height: the map wins
    ASSERT_TRUE(v.GetHeightByPos(0.7f, 0.7f, h));
    EXPECT_FLOAT_EQ(h, 1.0f);
    rays->hitY.reset();  // no hit: the map
    ASSERT_TRUE(v.GetHeightByPos(0.7f, 0.7f, h));
    EXPECT_FLOAT_EQ(h, 1.0f);
    // Beyond the map a hit still answers.
    objects->dynamic = {{3, 3, 1, 1}};
    m.CheckDynamicFlagData();
    rays->hitY = 4.0f;
    ASSERT_TRUE(v.GetHeightByPos(2.0f, 2.0f, h));
    EXPECT_FLOAT_EQ(h, 4.0f);
    EXPECT_EQ(v.GetVoxelCenterPosByMapPos(3, 3), (engine::Vector3{1.75f, 4.0f, 1.75f}));
    v.SetRaySeam(nullptr);
    engine::Object::DestroyImmediate(floorObject);
}

TEST_F(FloorMapTest, TheDangerTestIsCachedForTheLastPointUntilReset) {
    Map& m = Install(std::make_shared<FakeFloor>(4, 4));
    auto objects = std::make_shared<Channels>();
    objects->dynamic = {{0, 0, 2, 2}};
    m.SetObjects(objects);
    m.CheckDynamicFlagData();
    auto rays = std::make_shared<ScriptedRays>();
    OVVoxelManager& v = OVVoxelManager::Instance();
    v.SetRaySeam(rays);
    rays->danger = true;
    EXPECT_TRUE(v.IsInDangeroutArea(0.2f, 0.2f));
    EXPECT_EQ(rays->calls, 1);
    rays->danger = false;  // the object moved away: the cache still answers
    EXPECT_TRUE(v.IsInDangeroutArea(0.2f, 0.2f));
    EXPECT_EQ(rays->calls, 1);
    EXPECT_FALSE(v.IsInDangeroutArea(0.3f, 0.2f));
    EXPECT_EQ(rays->calls, 2);
    rays->danger = true;
    EXPECT_TRUE(v.IsInDangeroutArea(0.2f, 0.2f));  // another point came between
    v.ResetLastCheckDangerous();
    EXPECT_EQ(v.m_LastCheckDangerousPos, (engine::Vector2{-1, -1}));
    EXPECT_FALSE(v.m_LastCheckDangerousResult);
    rays->danger.reset();  // no hit decides
    EXPECT_FALSE(v.IsInDangeroutArea(0.2f, 0.2f));
    // A cell without dynamic objects casts nothing and caches false.
    const int before = rays->calls;
    rays->danger = true;
    EXPECT_FALSE(v.IsInDangeroutArea(1.7f, 1.7f));
    EXPECT_EQ(rays->calls, before);
    EXPECT_EQ(v.m_LastCheckDangerousPos, (engine::Vector2{1.7f, 1.7f}));
    v.SetRaySeam(nullptr);
    FakeFloor::Remove();
    EXPECT_FALSE(v.IsInDangeroutArea(0.2f, 0.2f));
}

TEST_F(FloorMapTest, CarrierQueriesFollowTheLiveObjects) {
    Map& m = Install(std::make_shared<FakeFloor>(8, 8));
    OVVoxelManager& v = OVVoxelManager::Instance();
    const ovtest::TestCarrier still = ovtest::MakeCarrier("lift", {1, 2, 1}, 1, 2, 2, false);
    const ovtest::TestCarrier moving = ovtest::MakeCarrier("ferry", {3, 0.5f, 3}, 2, 2, 4, true);
    engine::GameObject* lift = still.go;
    engine::GameObject* ferry = moving.go;
    EXPECT_TRUE(v.IsOnCarrier(1.5f, 1.5f));
    EXPECT_FALSE(v.IsOnMoveCarrier(1.5f, 1.5f));
    EXPECT_FALSE(v.IsOnCarrier(2.0f, 1.5f));  // upper bound outside
    EXPECT_TRUE(v.IsOnMoveCarrier(3.5f, 4.9f));
    EXPECT_TRUE(v.IsCarrierPosition(3.5f, 4.9f));
    EXPECT_FALSE(v.IsCarrierPosition(1.5f, 1.5f));  // a still carrier on a cell not flagged dynamic
    auto objects = std::make_shared<Channels>();
    objects->dynamic = {{3, 3, 1, 1}};
    m.SetObjects(objects);
    m.CheckDynamicFlagData();
    EXPECT_TRUE(v.IsCarrierPosition(1.7f, 1.7f));
    EXPECT_TRUE(v.IsUnderMoveCarrier({3.2f, 0.4f, 3.2f}));
    EXPECT_FALSE(v.IsUnderMoveCarrier({3.2f, 0.6f, 3.2f}));
    EXPECT_FALSE(v.IsUnderMoveCarrier({0.2f, 0.0f, 0.2f}));
    // The ferry moves: the queries follow its object.
    ferry->GetTransform()->SetPosition({6, 0.5f, 6});
    EXPECT_FALSE(v.IsOnMoveCarrier(3.5f, 4.9f));
    EXPECT_TRUE(v.IsOnMoveCarrier(6.5f, 6.5f));
    // A carrier whose object is gone answers nothing.
    engine::Object::DestroyImmediate(ferry);
    EXPECT_FALSE(v.IsOnMoveCarrier(6.5f, 6.5f));
    // A carrier leaves the lists when it is destroyed.
    ASSERT_EQ(OVVoxelCarrier::s_listCarrier.size(), 1u);
    EXPECT_TRUE(v.IsOnCarrier(1.5f, 1.5f));
    engine::Object::DestroyImmediate(lift);
    EXPECT_FALSE(v.IsOnCarrier(1.5f, 1.5f));
    EXPECT_TRUE(OVVoxelCarrier::s_listCarrier.empty());
    EXPECT_TRUE(OVVoxelCarrier::s_listMoveCarrier.empty());
}

TEST_F(FloorMapTest, TheSceneManagersTerrainAnswersComeFromTheFloor) {
    OVSceneManager& scene = OVSceneManager::Instance();
    EXPECT_FALSE(scene.IsWalkablePosition(0.2f, 0.2f));  // no floor yet
    auto f = std::make_shared<FakeFloor>(4, 4, 1.0f, 1);
    f->SetCell(1, 0, 1.0f, Map::VOXEL_MASK_WALKABLE | Map::VOXEL_MASK_WALL);
    Install(f);
    EXPECT_TRUE(scene.IsFloorLoaded());
    EXPECT_TRUE(scene.IsWalkablePosition(0.2f, 0.2f));
    EXPECT_FALSE(scene.IsWalkablePosition(0.7f, 0.2f));    // WALKABLE with WALL is no floor to walk on
    EXPECT_FLOAT_EQ(scene.GetTerrainY(2.0f, 0.2f), 1.0f);  // x = size still reads the last column
    EXPECT_EQ(scene.GetTerrainY(2.5f, 0.2f), OVSceneManager::NoHeight);
    // A jump may not end under a moving carrier.
    const ovtest::TestCarrier moving = ovtest::MakeCarrier("ferry", {0, 3, 0}, 1, 2, 2, true);
    engine::GameObject* ferry = moving.go;
    EXPECT_FALSE(scene.IsValidJumpEndPos({0.7f, 1.0f, 0.2f}));
    EXPECT_TRUE(scene.IsValidJumpEndPos({0.7f, 3.5f, 0.2f}));  // on it: a carrier position
    EXPECT_TRUE(scene.IsValidJumpEndPos({1.2f, 1.0f, 1.2f}));
    engine::Object::DestroyImmediate(ferry);
}

}  // namespace
