// Placing objects from their records and back, turning them (footprint, model node, box collider
// and navigation obstacle), block models, blocks, footprints and the ladder's rectangle.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelBlock.h"
#include "voxel/OVVoxelBlockModel.h"
#include "voxel/OVVoxelMeshModel.h"

namespace {

using D = OVVoxelDefine;
using engine::GameObject;
using engine::Vector3;
using ovtest::VoxelFixture;

// Checks how voxel nodes turn records into transforms and transforms back into records, and how
// footprints answer point tests. The tests build scene objects whose records a lambda may fill,
// wrap them in a voxel node, call one adjusting or turning method, then compare the transform,
// record, collider or block states. Record positions and sizes count cells of half a world unit,
// so cell 3 stands at 1.5, and a record's Y runs along the world's z axis. Objects, blocks, block
// models and ladders follow different rules, so several tests run tables of cases through the same
// steps.
class VoxelPlacement : public VoxelFixture {
protected:
    // Makes a chunk without a parent whose origin in world cells is the given pair. Objects below
    // it get their world cells as this origin plus their local cells; the chunk's own transform is
    // not set here.
    GameObject* Chunk(int worldX, int worldY) {
        return Node("chunk", nullptr, D::CHUNK, [&](OVVoxelDataObject& d) {
            d.SetWorldX(worldX);
            d.SetWorldY(worldY);
        });
    }
    // Compares axis by axis with non-fatal checks, so one wrong axis still reports the other two
    // and the test runs on.
    static void ExpectNear(const Vector3& got, const Vector3& want, const char* what, float tolerance = 1e-5f) {
        EXPECT_NEAR(got.x, want.x, tolerance) << what;
        EXPECT_NEAR(got.y, want.y, tolerance) << what;
        EXPECT_NEAR(got.z, want.z, tolerance) << what;
    }
    // Expects a turn about y alone, with the angle written from 0 up to 360: west is 270, not -90.
    // The tolerance is wider than for positions because the values are degrees.
    static void ExpectTurn(GameObject* model, float degrees, const char* what) {
        ExpectNear(model->GetTransform()->localEulerAngles(), {0, degrees, 0}, what, 1e-3f);
    }
};

// The record sets no facing, so the object starts on the other axis than east. Crossing between
// the axes exchanges x and z in sizes and offsets and leaves heights alone.
TEST_F(VoxelPlacement, TurningBetweenTheAxesSwapsFootprintModelColliderAndObstacle) {
    GameObject* go = Node("obj", nullptr, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetSizeX(2);
        d.SetSizeY(4);
    });
    go->GetTransform()->SetLocalPosition({3, 0, 7});
    GameObject* model = GameObject::Create("model", go);
    // All three parts carry different x and z values, since equal ones would hide a missing swap.
    // The y values differ from both, so a height mixed into the exchange would show as well.
    model->GetTransform()->SetLocalPosition({0.25f, 0.1f, 0.75f});
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = {0.5f, 0.2f, 1};
    box->size = {1, 2, 3};
    auto* obstacle = go->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.5f, 0.3f, 1.5f};
    obstacle->size = {1, 1, 2};
    auto node = Wrap<OVVoxelObject>(go);

    // From the starting axis to east: the 2 x 4 footprint becomes 4 x 2, and the model's offset
    // (0.25, 0.1, 0.75) becomes (0.75, 0.1, 0.25).
    node->SetCurFaceDirection(OVVoxelObject::X_EAST);
    EXPECT_EQ(node->SizeX(), 4);
    EXPECT_EQ(node->SizeY(), 2);
    EXPECT_EQ(node->CurFaceDirection(), OVVoxelObject::X_EAST);
    ExpectNear(model->GetTransform()->localPosition(), {0.75f, 0.1f, 0.25f}, "model node");
    ExpectNear(box->center, {1, 0.2f, 0.5f}, "collider centre");
    ExpectNear(box->size, {3, 2, 1}, "collider size");
    ExpectNear(obstacle->center, {1.5f, 0.3f, 0.5f}, "obstacle centre");
    ExpectNear(obstacle->size, {2, 1, 1}, "obstacle size");
    ExpectTurn(model, 90, "model turn");
    ExpectNear(go->GetTransform()->localPosition(), {3, 0, 7}, "no chunk: the object stays");

    // A half turn on the same axis keeps sizes and offsets and only turns the model.
    node->SetCurFaceDirection(OVVoxelObject::X_WEST);
    EXPECT_EQ(node->SizeX(), 4);
    ExpectNear(box->size, {3, 2, 1}, "collider size after a half turn");
    ExpectTurn(model, 270, "west");
    // West to south crosses the axes again, so the second exchange brings SizeX back from 4 to 2.
    node->SetCurFaceDirection(OVVoxelObject::Y_SOUTH);
    EXPECT_EQ(node->SizeX(), 2);
    ExpectTurn(model, 180, "south");
    node->SetCurFaceDirection(7);  // not a facing: the model turns to 0
    ExpectTurn(model, 0, "unknown facing");
}

TEST_F(VoxelPlacement, SettingTheFacingItHasDoesNothing) {
    GameObject* chunk = Chunk(0, 0);
    GameObject* go = Node("obj", chunk, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetLocalPosX(4);
        d.SetFaceDirection(OVVoxelObject::X_EAST);
    });
    // This place disagrees on purpose with the record, which asks for x = 4 / 2 = 2. If setting
    // the same facing snapped the object, it would leave (9, 9, 9).
    go->GetTransform()->SetLocalPosition({9, 9, 9});
    int told = 0;
    OVVoxelObject::SetEditPosChangeHook([&](OVVoxelObject&) { ++told; });
    auto node = Wrap<OVVoxelObject>(go);
    node->SetCurFaceDirection(OVVoxelObject::X_EAST);
    ExpectNear(go->GetTransform()->localPosition(), {9, 9, 9}, "no snap");
    EXPECT_EQ(told, 0);
    node->SetCurFaceDirection(OVVoxelObject::Y_NORTH);  // a real turn snaps and tells the editor
    ExpectNear(go->GetTransform()->localPosition(), {2, 0, 0}, "snapped");
    EXPECT_EQ(told, 1);
    // The hook is static and its lambda holds a reference to the local counter. It has to be
    // cleared before the test returns, or a later turn in another test would write to a dead
    // variable.
    OVVoxelObject::SetEditPosChangeHook(nullptr);
}

// AdjustSelf moves a node by its class type and parent: objects and mesh models need a chunk above
// them, blocks accept a block model as parent, and a block model keeps its own place.
TEST_F(VoxelPlacement, PlacementFromTheRecordOnlyUnderAChunk) {
    GameObject* chunk = Chunk(10, 4);
    // The two heights differ so that the cases show which one is read: an object stands at
    // GroundHeight 2 / 2 = 1, a block at LocalPosHeight 1 / 2 = 0.5.
    auto fill = [](OVVoxelDataObject& d) {
        d.SetLocalPosX(3);
        d.SetLocalPosY(5);
        d.SetGroundHeight(2);
        d.SetLocalPosHeight(1);
    };
    struct Case {
        const char* what;
        GameObject* parent;
        std::int32_t classType;
        // Copied to NotAdjustPos before AdjustSelf runs; when true, the transform keeps the place
        // it was given even under a chunk.
        bool notAdjust;
        Vector3 expected;
    };
    GameObject* plainParent = GameObject::Create("plain");
    GameObject* blockModel = Node("bm", chunk, D::BLOCKMODEL);
    const Case cases[] = {
        {"object under a chunk", chunk, D::OBJECT, false, {1.5f, 1, 2.5f}},
        {"mesh model under a chunk", chunk, D::MESHMODEL, false, {1.5f, 1, 2.5f}},
        {"given from outside", chunk, D::OBJECT, true, {9, 9, 9}},
        {"object under no chunk", plainParent, D::OBJECT, false, {9, 9, 9}},
        {"block under any parent", blockModel, D::BLOCK, false, {1.5f, 0.5f, 2.5f}},
        {"block model itself never moves", chunk, D::BLOCKMODEL, false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        GameObject* go = Node(c.what, c.parent, c.classType, fill);
        // A place that no record here leads to, so an untouched transform can be told from one
        // that was placed.
        go->GetTransform()->SetLocalPosition({9, 9, 9});
        auto node = Wrap<OVVoxelObject>(go);
        node->NotAdjustPos = c.notAdjust;
        node->AdjustSelf();
        ExpectNear(go->GetTransform()->localPosition(), c.expected, c.what);
    }

    // From the chunk's cells back into the record and place.
    GameObject* go = Node("byworld", chunk, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetWorldX(13);
        d.SetWorldY(9);
    });
    auto node = Wrap<OVVoxelObject>(go);
    // Takes the chunk's origin (10, 4) off the world cells (13, 9), writes the local cells (3, 5)
    // to the record and then places the object at half of them. The record sets no ground height,
    // and y comes out as 0.
    node->AdjustSelfByWorld();
    EXPECT_FLOAT_EQ(node->LocalPosX(), 3);
    EXPECT_FLOAT_EQ(node->LocalPosY(), 5);
    ExpectNear(go->GetTransform()->localPosition(), {1.5f, 0, 2.5f}, "by world");
}

// The reverse of placing: the local position is doubled into cells and rounded, and the world
// cells are the chunk's origin plus that result. For x = 1.25 this gives 2.5, then 2, then 10 + 2
// = 12.
TEST_F(VoxelPlacement, RecordFromWhereTheObjectStandsRoundsHalvesToEven) {
    GameObject* chunk = Chunk(10, 20);
    struct Case {
        float x, y, z;
        float localX, localY;
        int worldX, worldY;
        float ground;
    };
    const Case cases[] = {
        {1.25f, 0.25f, 0.75f, 2, 2, 12, 22, 0},   // 2.5 -> 2, 1.5 -> 2, 0.5 -> 0
        {1.75f, 0.75f, -0.25f, 4, 0, 14, 20, 2},  // 3.5 -> 4, -0.5 -> 0, 1.5 -> 2
        {-1.25f, 1.0f, 0.3f, -2, 1, 8, 21, 2},    // -2.5 -> -2
    };
    for (const Case& c : cases) {
        GameObject* go = Node("obj", chunk, D::OBJECT);
        go->GetTransform()->SetLocalPosition({c.x, c.y, c.z});
        auto node = Wrap<OVVoxelObject>(go);
        node->AdjustByWorldPos();
        EXPECT_FLOAT_EQ(node->LocalPosX(), c.localX) << c.x;
        EXPECT_FLOAT_EQ(node->LocalPosY(), c.localY) << c.z;
        EXPECT_EQ(node->WorldX(), c.worldX) << c.x;
        EXPECT_EQ(node->WorldY(), c.worldY) << c.z;
        EXPECT_FLOAT_EQ(node->GroundHeight(), c.ground) << c.y;
        ExpectNear(go->GetTransform()->localPosition(), {c.x, c.y, c.z}, "the transform is not moved");
    }

    // Without a chunk: floors, from the world position for the cells; a block is left alone.
    GameObject* parent = GameObject::Create("parent");
    // The offset parent makes local and world positions differ: x is 1.3 locally but -1.7 in the
    // world. The fractions are picked so that floor and rounding disagree, as 2.6 floors to 2 but
    // would round to 3.
    parent->GetTransform()->SetLocalPosition({-3, 0, 2});
    GameObject* go = Node("free", parent, D::OBJECT);
    go->GetTransform()->SetLocalPosition({1.3f, 0.25f, -0.2f});
    auto node = Wrap<OVVoxelObject>(go);
    node->AdjustByWorldPos();
    EXPECT_FLOAT_EQ(node->LocalPosX(), 2);     // floor(2.6)
    EXPECT_FLOAT_EQ(node->LocalPosY(), -1);    // floor(-0.4)
    EXPECT_EQ(node->WorldX(), -4);             // floor(-3.4)
    EXPECT_EQ(node->WorldY(), 3);              // floor(3.6)
    EXPECT_FLOAT_EQ(node->GroundHeight(), 0);  // 0.5 -> 0
    // The block stands at x = 1.3, which would give cell 2 if it were converted like the object
    // above; its record must keep 7.
    GameObject* block = Node("block", parent, D::BLOCK, [](OVVoxelDataObject& d) { d.SetLocalPosX(7); });
    block->GetTransform()->SetLocalPosition({1.3f, 0, 0});
    auto blockNode = Wrap<OVVoxelObject>(block);
    blockNode->AdjustByWorldPos();
    EXPECT_FLOAT_EQ(blockNode->LocalPosX(), 7);
}

TEST_F(VoxelPlacement, BlocksSnapToAQuarterUnitGrid) {
    GameObject* model = Node("model", nullptr, D::BLOCKMODEL);
    struct Case {
        float x, local;
    };
    for (const Case& c : {Case{0.375f, 1.0f}, Case{0.3f, 0.5f}, Case{0.125f, 0.0f}, Case{-0.375f, -1.0f}}) {
        GameObject* go = Node("block", model, D::BLOCK);
        go->GetTransform()->SetLocalPosition({c.x, c.x, c.x});
        auto block = Wrap<OVVoxelBlock>(go);
        block->AdjustLocalPos();
        EXPECT_FLOAT_EQ(block->LocalPosX(), c.local) << c.x;
        EXPECT_FLOAT_EQ(block->LocalPosY(), c.local) << c.x;
        EXPECT_FLOAT_EQ(block->LocalPosHeight(), c.local) << c.x;
    }
}

// The model node sits near the middle of the footprint, worked out per axis. An odd side n gives n
// / 4, so 3 gives 0.75. An even side has no middle cell and the facing picks a neighbour: 4 gives
// 5 / 4 = 1.25 facing west but 3 / 4 = 0.75 facing north.
TEST_F(VoxelPlacement, BlockModelNodeFollowsFootprintAndFacing) {
    struct Case {
        int sizeX, sizeY;
        std::int32_t face;
        float x, z;
    };
    const Case cases[] = {
        {4, 1, OVVoxelObject::X_WEST, 1.25f, 0.25f},  {4, 1, OVVoxelObject::Y_NORTH, 0.75f, 0.25f},
        {3, 1, OVVoxelObject::X_WEST, 0.75f, 0.25f},  {3, 1, OVVoxelObject::Y_NORTH, 0.75f, 0.25f},
        {2, 2, OVVoxelObject::Y_SOUTH, 0.25f, 0.75f}, {1, 6, OVVoxelObject::Y_SOUTH, 0.25f, 1.75f},
    };
    for (const Case& c : cases) {
        GameObject* go = Node("bm", nullptr, D::BLOCKMODEL, [&](OVVoxelDataObject& d) {
            d.SetSizeX(c.sizeX);
            d.SetSizeY(c.sizeY);
            d.SetFaceDirection(c.face);
            d.SetBlockFaceWork(true);
        });
        GameObject* model = GameObject::Create("model", go);
        auto node = Wrap<OVVoxelBlockModel>(go);
        node->AdjustSelf();
        ExpectNear(model->GetTransform()->localPosition(), {c.x, 0.25f, c.z}, "model node");
    }
    // Two children, or no BlockFaceWork: the model node is not placed.
    GameObject* go = Node("bm", nullptr, D::BLOCKMODEL, [](OVVoxelDataObject& d) {
        d.SetSizeX(4);
        d.SetBlockFaceWork(true);
    });
    // With SizeX 4 a placed model node would have a non-zero x, so staying at the origin shows
    // that the second child stops the placement.
    GameObject* model = GameObject::Create("model", go);
    GameObject::Create("second", go);
    Wrap<OVVoxelBlockModel>(go)->AdjustSelf();
    ExpectNear(model->GetTransform()->localPosition(), {0, 0, 0}, "two children");
}

TEST_F(VoxelPlacement, BlockModelsDriveTheirBlocks) {
    GameObject* go = Node("bm", nullptr, D::BLOCKMODEL, [](OVVoxelDataObject& d) { d.SetDefaultLeave(true); });
    GameObject* b1 = Node("b1", go, D::BLOCK);
    // Gives the first block something visible, so the test can see that the left state also
    // switches the renderer off.
    b1->AddComponent<engine::MeshRenderer>();
    Node("b2", go, D::BLOCK);
    auto model = Wrap<OVVoxelBlockModel>(go);
    model->InitVoxel();
    // Fatal on purpose: the loops below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(model->m_blocks.size(), 2u);
    for (auto& b : model->m_blocks) EXPECT_EQ(b->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    EXPECT_FALSE(b1->GetComponent<engine::MeshRenderer>()->enabled);
    model->DoEnter(false, false);
    for (auto& b : model->m_blocks) EXPECT_TRUE(b->IsEntered());
    model->DoLeave(false, false);
    for (auto& b : model->m_blocks) EXPECT_FALSE(b->IsEntered());
    model->Release();
    for (auto& b : model->m_blocks) EXPECT_TRUE(b->IsReleased());
}

TEST_F(VoxelPlacement, BlockModelSizeFromItsBlocks) {
    GameObject* go = Node("bm", nullptr, D::BLOCKMODEL);
    auto model = Wrap<OVVoxelBlockModel>(go);
    // Without blocks there is no extent to measure, and the size is 0 rather than the 1 that the
    // ceil + 1 rule would give.
    model->AdjustSize();
    EXPECT_EQ(model->SizeX(), 0);
    struct B {
        float x, y, h;
    };
    for (const B& b : {B{0, 0, 0}, B{1.5f, 0.5f, 1}, B{3, 1, 0}}) {
        Node("b", go, D::BLOCK, [&](OVVoxelDataObject& d) {
            d.SetLocalPosX(b.x);
            d.SetLocalPosY(b.y);
            d.SetLocalPosHeight(b.h);
        });
    }
    // Measures again now that three blocks hang below the model, including those added after it
    // was wrapped. Sizes are whole cells, so the block at 1.5 cannot widen the result beyond the
    // one at 3.
    model->AdjustSize();
    EXPECT_EQ(model->SizeX(), 4);  // ceil(3) + 1
    EXPECT_EQ(model->SizeY(), 2);  // ceil(1) + 1
    EXPECT_EQ(model->SizeHeight(), 2);
    // Blocks recentred: x by ceil((3 - (3 - 0 + 1) / 2) * 2) / 2 = 1, y by ceil((1 - (1 - 0 + 1) / 2) * 2) / 2 = 0.
    auto blocks = model->GetVoxelsInChildren<OVVoxelBlock>();
    EXPECT_FLOAT_EQ(blocks[0]->LocalPosX(), -1);
    EXPECT_FLOAT_EQ(blocks[2]->LocalPosX(), 2);
    EXPECT_FLOAT_EQ(blocks[2]->LocalPosY(), 1);
    // Recentring also moves the transforms: the new cells (2, 1) at height 0 are halved to (1, 0,
    // 0.5).
    ExpectNear(blocks[2]->gameObject->GetTransform()->localPosition(), {1, 0, 0.5f}, "snapped block");
}

// A footprint includes its lower edges and leaves out its upper ones, so neighbours that share an
// edge never both claim a point on it. The second argument of TestPos is the world's z.
TEST_F(VoxelPlacement, FootprintsFromCellsOrTheLivePosition) {
    GameObject* go = Node("obj", nullptr, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetWorldX(4);
        d.SetWorldY(6);
        d.SetSizeX(2);
        d.SetSizeY(4);
    });
    auto node = Wrap<OVVoxelObject>(go);
    struct Case {
        float x, y;
        bool in;
    };
    // Cells 4..6 x 6..10: world [2, 3) x [3, 5).
    for (const Case& c :
         {Case{2, 3, true}, Case{2.99f, 4.99f, true}, Case{3, 4, false}, Case{2.5f, 5, false}, Case{1.99f, 4, false}})
        EXPECT_EQ(node->TestPos(c.x, c.y), c.in) << c.x << ", " << c.y;
    // Grown by a margin in world units.
    EXPECT_TRUE(node->TestPosWithExtendSize(1, 2, 1));
    // A margin of 1 grows [2, 3) x [3, 5) to [1, 4) x [2, 6). The bounds stay half-open, so x = 4
    // is out while 3.99 is in.
    EXPECT_FALSE(node->TestPosWithExtendSize(4, 4, 1));  // upper bound out
    EXPECT_TRUE(node->TestPosWithExtendSize(3.99f, 5.99f, 1));

    // On the moving layer the live position counts.
    go->SetLayer(9);
    // The footprint now starts at the transform: 2 x 4 cells from (10, 10) cover [10, 11) x [10,
    // 12), and the cells in the record no longer count. With a margin of 0.5 it becomes [9.5,
    // 11.5) x [9.5, 12.5).
    go->GetTransform()->SetPosition({10, 0, 10});
    EXPECT_TRUE(node->IsDynamicTrans());
    EXPECT_FALSE(node->TestPos(2, 3));
    EXPECT_TRUE(node->TestPos(10, 10));
    EXPECT_TRUE(node->TestPos(10.99f, 11.99f));
    EXPECT_FALSE(node->TestPos(11, 11));
    EXPECT_TRUE(node->TestPosWithExtendSize(9.5f, 12.4f, 0.5f));
}

// A ladder's area follows its link seen from above: 1.5 to either side and 2 beyond both ends,
// edges included.
TEST_F(VoxelPlacement, LadderCoversTheRectangleAroundItsLink) {
    GameObject* go = Node("ladder", nullptr, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetDesignType(static_cast<std::int32_t>(D::VoxelDesignType::LADDER));
        // The 40 x 40 footprint would contain (0, 1), so the refusals before the link is complete
        // show that a ladder does not fall back to its size.
        d.SetSizeX(40);
        d.SetSizeY(40);
    });
    auto node = Wrap<OVVoxelObject>(go);
    EXPECT_FALSE(node->TestPos(0, 1));  // no link: nothing
    GameObject* start = GameObject::Create("start", go);
    GameObject* end = GameObject::Create("end", go);
    // The rise of 3 plays no part: the flat length is 4, so the rectangle covers x from -1.5 to
    // 1.5 and z from -2 to 6.
    end->GetTransform()->SetLocalPosition({0, 3, 4});
    auto* link = go->AddComponent<engine::OffMeshLink>();
    link->SetStartTransform(start->GetTransform());
    EXPECT_FALSE(node->TestPos(0, 1));  // one end only
    link->SetEndTransform(end->GetTransform());
    struct Case {
        float x, y;
        bool in;
    };
    for (const Case& c : {Case{1.4f, 5.9f, true}, Case{-1.4f, -1.9f, true}, Case{1.5f, 6, true}, Case{1.6f, 0, false},
                          Case{0, 6.1f, false}, Case{0, -2.1f, false}})
        EXPECT_EQ(node->TestPos(c.x, c.y), c.in) << c.x << ", " << c.y;

    // A slanted link: along (1, 1) / sqrt 2.
    end->GetTransform()->SetLocalPosition({3, 0, 3});
    // The flat length is about 4.24, so the area reaches 6.24 along the diagonal; (4.3, 4.3) lies
    // at 6.08. The point (3, 0) is 2.12 off the line, beyond 1.5, though a box along the axes
    // would hold it.
    EXPECT_TRUE(node->TestPos(4.3f, 4.3f));
    EXPECT_FALSE(node->TestPos(3, 0));
    // Both ends at one point: no direction, nothing.
    end->GetTransform()->SetLocalPosition({0, 0, 0});
    EXPECT_FALSE(node->TestPos(0, 0));
}

TEST_F(VoxelPlacement, ACopiedLadderLinksItsOwnEnds) {
    engine::PrefabNode root;
    root.name = "ladder";
    engine::PrefabNode start;
    start.name = "start";
    engine::PrefabNode end;
    end.name = "end";
    end.position = {0, 0, 4};
    root.children = {start, end};
    root.components.push_back(
        {"OVVoxelMono", {{"serialData", {{"classType", 7}, {"numberDatas", {{{"VarType", 12}, {"VarValue", 7}}}}}}}});
    // The prefab names the link's ends by their node names. Instantiating must turn these into
    // transforms of the new copy's own children.
    root.components.push_back(
        {"OffMeshLink", {{"startTransform", "start"}, {"endTransform", "end"}, {"biDirectional", false}}});
    engine::BundleWriter w("voxel/ladder.bundle");
    w.AddPrefab("ladder", root);
    Write(w, "voxel/ladder.bundle");
    AssetObject loaded;
    mgr().LoadVoxel("voxel/ladder.bundle",
                    LoadAction([&](const AssetObject& o, const std::string&, AssetType) { loaded = o; }),
                    AssetType::Scene);
    // The load reports back over later frames. The bound of 20 makes a load that never finishes
    // fail at the check below instead of hanging the test.
    for (int i = 0; i < 20 && !loaded; ++i) Frame();
    ASSERT_TRUE(loaded);
    auto* copy = dynamic_cast<GameObject*>(engine::Instantiate(loaded.get()));
    ASSERT_TRUE(copy);
    // Moving the copy carries its ends along, so the ladder's area must lie around x = 10. A link
    // still tied to the loaded prefab's ends would not follow.
    copy->GetTransform()->SetPosition({10, 0, 0});
    auto* link = copy->GetComponent<engine::OffMeshLink>();
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->biDirectional);
    ASSERT_TRUE(link->startTransform());
    EXPECT_EQ(link->startTransform()->GetGameObject()->GetTransform()->parent(), copy->GetTransform());
    auto node = Wrap<OVVoxelObject>(copy);
    EXPECT_TRUE(node->TestPos(10, 5.9f));
    EXPECT_FALSE(node->TestPos(0, 1));
    // A copy of the copy leads to its own ends too.
    auto* second = dynamic_cast<GameObject*>(engine::Instantiate(copy));
    // Two live ladders now have children of the same names, so the parent check tells a link to
    // its own end from one that still points into the first copy.
    second->GetTransform()->SetPosition({-10, 0, 0});
    EXPECT_EQ(second->GetComponent<engine::OffMeshLink>()->endTransform()->parent(), second->GetTransform());
}

TEST_F(VoxelPlacement, ParentChunkAndFloorLookups) {
    GameObject* floor = Node("floor", nullptr, D::FLOOR);
    GameObject* chunk = Node("chunk", floor, D::CHUNK);
    // A plain node without a record between object and chunk: the search upwards has to pass
    // through it.
    GameObject* group = GameObject::Create("group", chunk);
    GameObject* obj = Node("obj", group, D::OBJECT);
    auto node = Wrap<OVVoxelObject>(obj);
    EXPECT_EQ(node->GetParantChunk(), chunk->GetComponent<OVSerializableMono>());
    EXPECT_EQ(node->GetParentFloor(), floor->GetComponent<OVSerializableMono>());
    GameObject* direct = Node("direct", floor, D::OBJECT);
    EXPECT_EQ(Wrap<OVVoxelObject>(direct)->GetParantChunk(), nullptr);
    // A chunk above the floor is not searched.
    GameObject* outer = Node("outer", nullptr, D::CHUNK);
    // Puts a chunk above the floor after the objects were built. The search for a chunk must end
    // at the floor, so the object directly under it still has none.
    floor->GetTransform()->SetParent(outer->GetTransform());
    EXPECT_EQ(Wrap<OVVoxelObject>(direct)->GetParantChunk(), nullptr);
    // Mesh models animate their model node.
    GameObject* mesh = Node("mesh", nullptr, D::MESHMODEL);
    // Without a child the mesh model animates itself. The node is wrapped again once the child
    // exists, and then the child is the one animated.
    EXPECT_EQ(Wrap(mesh)->animationGameObject(), mesh);
    GameObject* model = GameObject::Create("model", mesh);
    EXPECT_EQ(Wrap(mesh)->animationGameObject(), model);
}

}  // namespace
