// The current floor as a node: its chunks made from the scene at every floor change, the lookups
// over them, the floor map asking them about channels and moving objects, removal by edit id,
// farmland plot effects, edit areas, timed breaks and the area queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/OVEventManager.h"
#include "engine/animation/Animation.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Vector2.h"
#include "tests/support/FakeFloor.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelFloor.h"
#include "voxel/OVVoxelManager.h"

namespace {

using D = OVVoxelDefine;
using engine::GameObject;
using ovtest::VoxelFixture;

// The design type setters and lookups take plain 32-bit integers, so the enum values are cast once
// here.
constexpr std::int32_t kChannel = static_cast<std::int32_t>(D::VoxelDesignType::CHANNEL);
constexpr std::int32_t kLadder = static_cast<std::int32_t>(D::VoxelDesignType::LADDER);

// Starts with an empty terrain and floor. A test first adds its chunks and objects to the scene
// and then calls Enter, because the floor node makes its chunks from the scene at the floor
// change; an object added later would not be among them.
class VoxelFloorTest : public VoxelFixture {
protected:
    // The base SetUp goes first because it registers the voxel component types and resets the
    // scene services before nodes are created here.
    void SetUp() override {
        VoxelFixture::SetUp();
        OVVoxelManager::Instance().Init();
        terrain = Node("Terrain", nullptr, D::TERRAIN);
        floor = Node("f0", terrain, D::FLOOR);
    }
    // The manager is a singleton, so its terrain would outlive the test. It is let go before the
    // base tears down the scene the terrain nodes refer to.
    void TearDown() override {
        OVVoxelManager::Instance().curTerrain.reset();
        VoxelFixture::TearDown();
    }
    // Position and size are in cells of half a world unit: a chunk at x = 8 with size 8 spans
    // world x 4 to 8. `more` runs last, so it can add to or override the record.
    GameObject* Chunk(const std::string& name, int x, int y, int sx, int sy,
                      const std::function<void(OVVoxelDataObject&)>& more = {}) {
        return Node(name, floor, D::CHUNK, [&](OVVoxelDataObject& d) {
            d.SetWorldX(x);
            d.SetWorldY(y);
            d.SetSizeX(sx);
            d.SetSizeY(sy);
            if (more) more(d);
        });
    }
    // The terrain found, f0 current, and a 16 x 16 map installed (mask per cell given).
    void Enter(std::int32_t ladderCellMask = 1) {
        OVVoxelManager& m = OVVoxelManager::Instance();
        // InitMap finds the terrain in the scene, and ChangeFloor needs that terrain, so the order
        // matters. A failed ASSERT in this helper leaves only the helper; the calling test still
        // goes on.
        m.InitMap();
        ASSERT_NE(m.curTerrain, nullptr);
        ASSERT_TRUE(m.ChangeFloor("f0"));
        ovtest::FakeFloor map(16, 16, 0, 1);
        // Cell (8, 0) covers world x 4 to 4.5 and z 0 to 0.5, the spot where the lookup test
        // stands its ladder. The rest of the map keeps height 0 and mask 1.
        map.SetCell(8, 0, 0, ladderCellMask);
        ASSERT_TRUE(m.curFloor()->ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(map.Data())));
    }
    // Answers "none" both for a null node and for a node whose object is gone, so lookups can be
    // compared by name without a null check.
    static std::string NameOf(const std::shared_ptr<OVVoxelBase>& n) {
        return n && n->gameObject ? n->gameObject->GetName() : "none";
    }
    OVVoxelManager& mgr() { return OVVoxelManager::Instance(); }

    GameObject* terrain = nullptr;
    GameObject* floor = nullptr;
};

TEST_F(VoxelFloorTest, LookupsSearchTheChunksInSceneOrder) {
    GameObject* c1 = Chunk("c1", 0, 0, 8, 8, [](OVVoxelDataObject& d) {
        d.SetDesignID(100);
        d.SetEditID(7);
    });
    // Cells [2, 4) x [2, 3) are world x 1 to 2 and z 1 to 1.5, so a query at (1.2, 1.2) hits the
    // door and one at (0.2, 0.2) misses it.
    Obj("door", c1, 2, 2, 2, 1, [](OVVoxelDataObject& d) {
        d.SetDesignType(kChannel);
        d.SetDesignID(5);
        d.SetChannelFunction(42);
    });
    GameObject* c2 = Chunk("c2", 8, 0, 8, 8);
    // A ladder's footprint is the rectangle around its link.
    GameObject* ladder = Obj("ladder", c2, 8, 0, 1, 1, [](OVVoxelDataObject& d) { d.SetDesignType(kLadder); });
    auto* link = ladder->AddComponent<engine::OffMeshLink>();
    GameObject* foot = GameObject::Create("foot", ladder);
    GameObject* top = GameObject::Create("top", ladder);
    // The link's ends lie at x = 4 and x = 4.5 with z = 0.25, so the later query at (4.25, 0.25)
    // falls halfway between them.
    foot->GetTransform()->SetPosition({4.0f, 0, 0.25f});
    top->GetTransform()->SetPosition({4.5f, 1, 0.25f});
    link->SetStartTransform(foot->GetTransform());
    link->SetEndTransform(top->GetTransform());
    // Shares design id 5 with the first door: a lookup by id must answer the door of the earlier
    // chunk while that chunk exists, and this one afterwards.
    Obj("door2", c2, 10, 2, 1, 1, [](OVVoxelDataObject& d) {
        d.SetDesignType(kChannel);
        d.SetDesignID(5);
    });
    Enter();

    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignID(100)), "c1");  // the chunk itself first
    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignID(5)), "door");
    EXPECT_EQ(NameOf(mgr().GetVoxelChunkByName("c2")), "c2");
    EXPECT_EQ(NameOf(mgr().GetVoxelChunkByName("c3")), "none");
    EXPECT_EQ(NameOf(mgr().GetVoxelByMapPos(1.2f, 1.2f)), "door");
    EXPECT_EQ(NameOf(mgr().GetVoxelByMapPos(0.2f, 0.2f)), "none");
    OVVoxelFloor::ObjectList doors;
    mgr().curFloorNode()->GetVoxelsByDesginType(kChannel, doors);
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(NameOf(doors[1]), "door2");
    // The floor map asks the chunks which channel stands on a cell.
    EXPECT_EQ(mgr().curFloorNode()->GetChannelDesignID(1.2f, 1.2f), std::optional<std::int32_t>(5));
    // The two channel queries report a miss differently: the design id comes back as an empty
    // optional, the function as 0.
    EXPECT_EQ(mgr().curFloorNode()->GetChannelDesignID(0.2f, 0.2f), std::nullopt);
    EXPECT_EQ(mgr().curFloorNode()->GetChannelFunction(1.2f, 1.2f), 42);
    EXPECT_EQ(mgr().curFloorNode()->GetChannelFunction(0.2f, 0.2f), 0);
    // A ladder counts only on a ladder cell of the map.
    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignType(4.25f, 0.25f, kLadder)), "none");
    // Entering again makes the chunks anew and installs a map whose cell (8, 0) also carries the
    // ladder bit. The ladder itself has not changed, so the mask alone turns the lookup from
    // "none" to a hit.
    Enter(1 | OVVoxelFloorMap::VOXEL_MASK_LADDER);
    ASSERT_EQ(mgr().GetMapMaskByPos(4.25f, 0.25f), 5);
    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignType(4.25f, 0.25f, kLadder)), "ladder");

    // Removal by edit id: the chunk bearing it goes whole, its object destroyed.
    mgr().curFloorNode()->RemoveVoxelByEditID(7);
    Frame(0.1f);
    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignID(100)), "none");
    // The first door went with its chunk c1, so id 5 now falls through to the one in c2.
    EXPECT_EQ(NameOf(mgr().GetVoxelByDesignID(5)), "door2");
    EXPECT_EQ(mgr().curFloorNode()->m_chunks.size(), 1u);

    // Without a terrain every lookup answers none.
    mgr().curTerrain.reset();
    EXPECT_EQ(mgr().GetVoxelByDesignID(5), nullptr);
    EXPECT_EQ(mgr().GetVoxelChunkByName("c2"), nullptr);
    EXPECT_EQ(mgr().GetDynamicVoxel(1, 1), nullptr);
}

TEST_F(VoxelFloorTest, MovingObjectsOfDynamicChunksMarkTheirCellsAndAreFoundWhereTheyStand) {
    GameObject* still = Chunk("still", 0, 0, 4, 4);
    Obj("crate", still, 1, 1, 1, 1);
    GameObject* moving = Chunk("moving", 4, 0, 8, 8);
    // The recorded cells are world x 3 to 4 and z 1 to 2, while the object stands at (4.2, 1.2).
    // The mismatch is deliberate: it tells apart what reads the record and what reads the
    // transform.
    GameObject* boat = Obj("boat", moving, 6, 2, 2, 2, [](OVVoxelDataObject& d) { d.SetDesignType(9); });
    // The layer makes the chunk count as dynamic and is set before Enter, when the dynamic chunks
    // are listed. The equal design type 9 is a separate value, used by the typed lookup below.
    boat->SetLayer(9);
    boat->GetTransform()->SetPosition({4.2f, 0, 1.2f});
    Enter();
    OVVoxelFloor* node = mgr().curFloorNode();
    ASSERT_EQ(node->m_dynamicChunks.size(), 1u);
    EXPECT_EQ(NameOf(node->m_dynamicChunks[0]), "moving");

    // The flag grid holds the boat's recorded cells [6, 8) x [2, 4), not the crate's.
    OVVoxelFloorMap* map = mgr().curFloor();
    // Brings the flag grid up to date before it is asked. At half a unit per cell, (3.2, 1.2) is
    // cell (6, 2) and (3.9, 1.9) is cell (7, 3), both marked; 4.1 is already column 8, and (0.7,
    // 0.7) is the crate's cell (1, 1).
    map->CheckDynamicFlagData();
    EXPECT_TRUE(map->IsOnDynamicVoxel(3.2f, 1.2f));
    EXPECT_TRUE(map->IsOnDynamicVoxel(3.9f, 1.9f));
    EXPECT_FALSE(map->IsOnDynamicVoxel(4.1f, 1.2f));
    EXPECT_FALSE(map->IsOnDynamicVoxel(0.7f, 0.7f));
    // Found where it stands, inside its chunk's footprint.
    EXPECT_EQ(NameOf(mgr().GetDynamicVoxel(4.3f, 1.3f)), "boat");
    EXPECT_EQ(NameOf(node->GetDynamicVoxelWithDesignType(4.3f, 1.3f, 9)), "boat");
    EXPECT_EQ(NameOf(mgr().GetDynamicVoxel(0.7f, 0.7f)), "none");

    // Event 9 lists the dynamic chunks again.
    boat->SetLayer(0);
    // The chunk's own flag is refreshed first; the floor's list follows when the event is handled.
    // Index 1 is "moving", the second chunk in the scene.
    node->m_chunks[1]->CheckHadDynamicVoxel();
    EventData e;
    e.gameEventType = GameEventType::Voxel_FloorDynamicChunk;
    mgr().OnEvent(e);
    EXPECT_TRUE(node->m_dynamicChunks.empty());
}

TEST_F(VoxelFloorTest, EveryFloorChangeMakesTheChunksAnewAndReleasesTheOldOnes) {
    GameObject* c1 = Chunk("c1", 0, 0, 4, 4);
    Obj("a", c1, 0, 0, 1, 1);
    Enter();
    // Holding the old chunk keeps it alive to be asked whether it was released, and keeps its
    // address from being reused, which the comparison with the new chunk relies on.
    std::shared_ptr<OVVoxelChunk> first = mgr().curFloorNode()->m_chunks.at(0);
    // Changing to the floor that is already current still rebuilds its chunks.
    ASSERT_TRUE(mgr().ChangeFloor("f0"));
    EXPECT_TRUE(first->IsReleased());
    ASSERT_EQ(mgr().curFloorNode()->m_chunks.size(), 1u);
    EXPECT_NE(mgr().curFloorNode()->m_chunks[0], first);
    // No such floor: the node stays and still answers.
    std::shared_ptr<OVVoxelChunk> second = mgr().curFloorNode()->m_chunks[0];
    EXPECT_FALSE(mgr().ChangeFloor("nope"));
    EXPECT_FALSE(second->IsReleased());
    EXPECT_EQ(NameOf(mgr().GetVoxelChunkByName("c1")), "c1");
    // A scene load releases the terrain and its floor node.
    EventData e;
    e.gameEventType = GameEventType::Scene_LoadStart;
    mgr().OnEvent(e);
    EXPECT_EQ(mgr().curTerrain, nullptr);
    EXPECT_TRUE(second->IsReleased());
}

TEST_F(VoxelFloorTest, FarmlandEffectsCountThePlotsFoundAndEditAreasForgetTheCurrentOnAnyHide) {
    GameObject* areas = GameObject::Create("edit_area", floor);
    GameObject::Create("home", areas);
    GameObject::Create("yard", areas);
    GameObject* statics = GameObject::Create("chunk_static", floor);
    GameObject* model = GameObject::Create("qe_scence_lieda_model", statics);
    // Indexed by plot number, so entries 0 and 3 stay null. Plot 3 is left out to make the
    // position in the found list differ from the number in the name.
    GameObject* effects[5] = {};
    for (int plot : {1, 2, 4}) {
        GameObject* land = GameObject::Create("farmland_" + std::to_string(plot), model);
        effects[plot] = GameObject::Create("group_effect", land);
    }
    Enter();
    OVVoxelFloor* node = mgr().curFloorNode();
    ASSERT_EQ(node->farmlandEffectList.size(), 3u);
    // Entering the floor has switched the effects off, so an active one later must come from
    // SetFarmlandEffectActive.
    for (int plot : {1, 2, 4}) EXPECT_FALSE(effects[plot]->ActiveSelf()) << plot;
    mgr().SetFarmlandEffectActive(3, true);  // the third found: plot 4
    EXPECT_TRUE(effects[4]->ActiveSelf());
    EXPECT_FALSE(effects[2]->ActiveSelf());
    // Indices count from 1, so 0, 4 and -1 are out of range for three plots and must change
    // nothing; plot 1 staying off shows that 0 is not taken for the first.
    for (int index : {0, 4, -1}) mgr().SetFarmlandEffectActive(index, true);
    EXPECT_FALSE(effects[1]->ActiveSelf());

    mgr().ShowEditArea("home");
    EXPECT_EQ(node->curEditAreaName, "home");
    mgr().HideEditArea("yard");
    EXPECT_EQ(node->curEditAreaName, "");
    mgr().HideEditArea("nowhere");
}

TEST_F(VoxelFloorTest, ABreakRunsInALaterFrameOnceItsDelayHasPassed) {
    GameObject* c1 = Chunk("c1", 0, 0, 8, 8);
    GameObject* rock = Obj("rock", c1, 2, 2, 1, 1);
    rock->GetTransform()->SetPosition({1.25f, 0, 1.25f});
    auto* anim = rock->AddComponent<engine::Animation>();
    // The clip lasts 10 seconds, far longer than the frames run after the break.
    anim->AddClip(Clip("dead", 10), "dead");
    Enter();
    Run(1);  // the game clock is past 0
    auto node = mgr().curFloorNode()->m_chunks.at(0)->m_objects.at(0);
    const int type = static_cast<int>(OVVoxelManager::ERangeType::Circle);
    // The two requests differ only in the sixth argument, the delay of 0 or 5. The seventh, 3, is
    // what shows up as m_BrokenCD once the break has run.
    mgr().AddBreakVoxels(type, 1.25f, 1.0f, 0, 1, 0, 3, 2, 3.2f, 0);
    mgr().AddBreakVoxels(type, 1.25f, 1.0f, 0, 1, 5, 3, 2, 3.2f, 0);
    mgr().Update();  // the same frame: not yet
    EXPECT_FLOAT_EQ(node->m_BrokenCD, 0);
    EXPECT_EQ(mgr().BreakInfos().size(), 2u);
    // The clock moves on by 0.25, past the delay of 0 but well short of 5. Frame does not stand in
    // for the manager's Update, which the test calls itself.
    Frame(0.25f);
    mgr().Update();
    EXPECT_FLOAT_EQ(node->m_BrokenCD, 3);
    EXPECT_EQ(mgr().BreakInfos().size(), 1u);  // the delayed one waits
}

TEST_F(VoxelFloorTest, AreaQueriesKeepWhatTheSectorOrTheTurnedRectangleHolds) {
    // The sector: direction (0, 1), half opening 0.6 rad (about 34 degrees).
    auto at = [](float degrees) {
        // Bearings are measured from the z axis, so 0 degrees is the facing (0, 1) and the points
        // lie at distance 1. 30 degrees is about 0.52 rad, inside the half opening of 0.6; 40
        // degrees is about 0.70, outside.
        const double r = degrees * 3.14159265358979323846 / 180;
        return engine::Vector2{static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r))};
    };
    const engine::Vector2 p30 = at(30), p40 = at(40);
    EXPECT_TRUE(OVVoxelManager::IsPointInCircularSector(0, 0, 0, 1, 2, 0.6f, p30.x, p30.y));
    EXPECT_FALSE(OVVoxelManager::IsPointInCircularSector(0, 0, 0, 1, 2, 0.6f, p40.x, p40.y));
    EXPECT_FALSE(OVVoxelManager::IsPointInCircularSector(0, 0, 0, 1, 0.5f, 0.6f, p30.x, p30.y));  // beyond r
    // A half opening of 3.2 exceeds pi, so no bearing could be refused; the point fails because it
    // is the centre itself.
    EXPECT_FALSE(OVVoxelManager::IsPointInCircularSector(0, 0, 0, 1, 2, 3.2f, 0, 0));  // the centre

    // Width 4 and length 8 cells around (10, 10) facing (0, 1): x in (9, 11), z in (8, 12).
    GameObject* c1 = Chunk("c1", 0, 0, 32, 32);
    // `kept` is the answer expected for the 360 degree query. The rectangle's 4 x 8 cells are 2 x
    // 4 world units, hence 1 to either side and 2 ahead and behind.
    struct Case {
        const char* name;
        float x, z;
        bool kept;
    } cases[] = {{"north", 10, 11.9f, true}, {"south", 10.1f, 8.1f, true}, {"east", 10.9f, 10, true},
                 {"far", 10, 12.1f, false},  {"wide", 11.1f, 10, false},  {"west", 8.9f, 10, false},
                 // Straight behind the bearing differs by 180, which is not below half of 360.
                 {"behind", 10, 8.1f, false}};
    // The objects share the recorded cell (0, 0), so their transforms alone decide the result.
    // "south" is moved 0.1 sideways: its bearing is then about 177 degrees off the facing, below
    // the limit of 180 that "behind" meets exactly.
    for (const Case& c : cases) Obj(c.name, c1, 0, 0, 1, 1)->GetTransform()->SetPosition({c.x, 0, c.z});
    GameObject* hidden = Obj("hidden", c1, 0, 0, 1, 1);
    hidden->GetTransform()->SetPosition({10, 0, 10.5f});
    Enter();
    // Switched off after the chunks are made. It stands inside the rectangle and straight ahead,
    // so being inactive is the one thing that keeps it out.
    hidden->SetActive(false);
    auto names = [&](const std::vector<std::shared_ptr<OVVoxelBase>>& found) {
        std::vector<std::string> out;
        for (const auto& n : found) out.push_back(NameOf(n));
        return out;
    };
    const int rect = static_cast<int>(OVVoxelManager::ERangeType::Rect);
    const std::vector<std::string> all = names(mgr().GetVoxelByArea(rect, 10, 10, 0, 1, 4, 8, 360));
    for (const Case& c : cases)
        EXPECT_EQ(std::find(all.begin(), all.end(), c.name) != all.end(), c.kept) << c.name;
    EXPECT_EQ(std::find(all.begin(), all.end(), "hidden"), all.end());
    // A 90 degree opening keeps only what lies within 45 degrees of the facing.
    EXPECT_EQ(names(mgr().GetVoxelByArea(rect, 10, 10, 0, 1, 4, 8, 90)), (std::vector<std::string>{"north"}));
    // The same rectangle and opening with range type 7 find nothing.
    EXPECT_TRUE(mgr().GetVoxelByArea(7, 10, 10, 0, 1, 4, 8, 360).empty());
}

}  // namespace

namespace {

TEST_F(VoxelFloorTest, AdjustingTheChunksSizesTheFloorToWhatTheySpan) {
    Chunk("a", 0, 0, 4, 4, [](OVVoxelDataObject& d) { d.SetSizeHeight(2); });
    Chunk("b", 4, 2, 8, 8, [](OVVoxelDataObject& d) { d.SetSizeHeight(3); });
    Enter();
    OVVoxelFloor* node = mgr().curFloorNode();
    // The chunks span cells [0, 4) x [0, 4) and [4, 12) x [2, 10), together 12 x 10. The height is
    // the larger of 2 and 3, not their sum, and b is placed at its cell (4, 2) times 0.5.
    node->AdjustChunk();
    EXPECT_EQ(node->SizeX(), 12);
    EXPECT_EQ(node->SizeY(), 10);
    EXPECT_EQ(node->SizeHeight(), 3);
    EXPECT_EQ(floor->GetTransform()->Find("b")->localPosition(), (engine::Vector3{2, 0, 1}));
    // Taking the chunk objects out from under the floor leaves nothing to span, and the next
    // adjustment must bring the sizes back to 0 instead of keeping the old ones.
    for (auto& chunk : node->m_chunks) chunk->gameObject->GetTransform()->SetParent(nullptr);
    node->AdjustChunk();
    EXPECT_EQ(node->SizeX(), 0);
    EXPECT_EQ(node->SizeHeight(), 0);
}

}  // namespace

namespace {

// The debug grid: a line per half-unit point with a height, coloured by walkability; a wall
// cell also gets a red cross line. Nothing while the switch is off.
TEST_F(VoxelFloorTest, TheDebugGridDrawsALinePerPointColouredByTheCell) {
    Enter();
    // Replaces the 16 x 16 map with four cells at height 1, small enough to check by hand: (1, 0)
    // is walkable for the player, (0, 1) is a wall, and the other two keep mask 1.
    ovtest::FakeFloor map(2, 2, 1, 1);
    map.SetCell(1, 0, 1, OVVoxelFloorMap::VOXEL_MASK_PLAYERWALKABLE);
    map.SetCell(0, 1, 1, OVVoxelFloorMap::VOXEL_MASK_WALL);
    ASSERT_TRUE(mgr().curFloor()->ImportFloorMapData(std::make_shared<OVVoxelFloorMapData>(map.Data())));
    // Drops lines drawn earlier, so the count of 0 speaks for the Update with the switch off.
    engine::DebugDraw::Clear();
    mgr().Update();
    EXPECT_EQ(engine::DebugDraw::DrawnCount(), 0u);
    OVVoxelManager::DebugShow = true;
    mgr().Update();
    // The switch is static, so it is put back right after the drawing, before an ASSERT can end
    // the test and leave it on for later ones.
    OVVoxelManager::DebugShow = false;
    const auto& lines = engine::DebugDraw::Lines();
    // Finds the line that rises by 0.25 across the cell starting at (x, z), or null, which the
    // callers assert against before reading the colour. Exact comparison works because the
    // coordinates are multiples of 0.25, which floats hold exactly.
    auto at = [&](float x, float z) -> const engine::DebugLine* {
        for (const auto& l : lines)
            if (l.start == engine::Vector3{x, 1, z} && l.end == engine::Vector3{x + 0.5f, 1.25f, z + 0.5f}) return &l;
        return nullptr;
    };
    ASSERT_NE(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 0)->color, (engine::Color{0, 1, 0, 1}));
    ASSERT_NE(at(0.5f, 0), nullptr);
    EXPECT_EQ(at(0.5f, 0)->color, (engine::Color{0, 0, 1, 1}));
    ASSERT_NE(at(0, 0.5f), nullptr);
    EXPECT_EQ(at(0, 0.5f)->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // The wall cell (0, 1) covers x 0 to 0.5 and z 0.5 to 1. Its cross line runs along the other
    // diagonal, level at height 1, so `at` does not find it.
    const bool cross = std::any_of(lines.begin(), lines.end(), [](const engine::DebugLine& l) {
        return l.start == engine::Vector3{0.5f, 1, 0.5f} && l.end == engine::Vector3{0, 1, 1} &&
               l.color == engine::Color{1, 0, 0, 1};
    });
    EXPECT_TRUE(cross);
}

}  // namespace
