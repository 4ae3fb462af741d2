// Chunks: gathering and initialisation, the point and design-type queries with and without the
// index, removal by edit id, the view-auto pass, and importing object records whose templates
// load from bundles.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Prefab.h"
#include "engine/render/Renderer.h"
#include "tests/voxel/VoxelFixture.h"

namespace {

using D = OVVoxelDefine;
using engine::GameObject;
using ovtest::VoxelFixture;

// Each test builds a small tree of scene objects carrying voxel records, wraps its root as a chunk
// and checks what the chunk answers. The tree has to be complete before InitVoxel or GenObjects
// runs, because these gather the children into m_objects, and the point queries then work from
// that list. Lookups by design type use an index once one has been built and otherwise scan the
// list. Imports take a second path: a record waits in m_loadingDatas until its bundle arrives, and
// frames must run before the object appears in m_objects. Positions in records count cells of half
// a world unit, while queries take world units.
class VoxelChunkTest : public VoxelFixture {
protected:
    // The fill callback edits the record before any wrapper exists, so the chunk sees those values
    // from its first read. Without a callback the record keeps its defaults, with the chunk's
    // corner at cell 0, 0.
    GameObject* ChunkObject(const std::function<void(OVVoxelDataObject&)>& fill = {}) {
        return Node("chunk", nullptr, D::CHUNK, fill);
    }
    // Only a null wrapper becomes "none". The game object is dereferenced unchecked, so the
    // wrapper passed in must still have a living one.
    static std::string NameOf(const std::shared_ptr<OVVoxelObject>& o) { return o ? o->gameObject->GetName() : "none"; }
    // The total covers everything recorded since the test began, so later checks in a test must
    // include the events of the earlier steps.
    int Count(int event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

TEST_F(VoxelChunkTest, InitialisationGathersAndPlacesOrStaysDeactivated) {
    GameObject* go = ChunkObject([](OVVoxelDataObject& d) {
        d.SetWorldX(4);
        d.SetWorldY(6);
    });
    Obj("a", go, 4, 6, 2, 2);
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->InitVoxel();
    chunk->AdjustSelf();
    // The record's cells are halved into world units and its y becomes the scene's z: cell 4, 6
    // gives x 2 and z 3.
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{2, 0, 3}));
    ASSERT_EQ(chunk->m_objects.size(), 1u);
    EXPECT_TRUE(chunk->m_objects[0]->IsEntered());
    // World 2.2, 3.2 falls in cell 4, 6, the first of the cells 4 to 5 by 6 to 7 that "a" covers.
    EXPECT_EQ(NameOf(chunk->GetObject(2.2f, 3.2f)), "a");

    // Being deactivated by default makes InitVoxel switch the object off and gather nothing,
    // although "b" is there as a child.
    GameObject* off = ChunkObject([](OVVoxelDataObject& d) { d.SetDefaultDeactive(true); });
    Obj("b", off, 0, 0, 2, 2);
    auto deactivated = Wrap<OVVoxelChunk>(off);
    deactivated->InitVoxel();
    EXPECT_FALSE(off->ActiveSelf());
    EXPECT_TRUE(deactivated->m_objects.empty());
    EXPECT_EQ(deactivated->GetObject(0.1f, 0.1f), nullptr);
    // The record of "b" never sets a design id and so reads 0. A null answer for id 0 therefore
    // shows that the list is empty, not merely that the id is unknown.
    EXPECT_EQ(deactivated->GetVoxelByDesignID(0), nullptr);
}

TEST_F(VoxelChunkTest, PointQueriesAnswerInGatheringOrder) {
    GameObject* go = ChunkObject();
    GameObject* outer = Obj("outer", go, 0, 0, 4, 4, [](OVVoxelDataObject& d) { d.SetDesignID(1); });
    Obj("inner", outer, 1, 1, 1, 1, [](OVVoxelDataObject& d) {
        d.SetDesignID(2);
        d.SetEditID(30);
    });
    // The record places this object at cell 0, 0, but its layer makes it dynamic and its transform
    // is moved to x 10, z 10. The two places differ so that the queries below show which one they
    // use.
    GameObject* moving = Obj("moving", go, 0, 0, 1, 1, [](OVVoxelDataObject& d) {
        d.SetDesignType(4);
        d.SetDesignID(3);
    });
    moving->SetLayer(9);
    moving->GetTransform()->SetPosition({10, 0, 10});
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->GenObjects();
    EXPECT_TRUE(chunk->HadDynamicVoxel);
    EXPECT_FALSE(chunk->HadViewAuto);

    // World 0.6 is cell 1, which both "outer" (cells 0 to 3) and "inner" (cell 1) cover. The
    // single query stops at the first match in gathering order, so changing that order changes its
    // answer.
    EXPECT_EQ(NameOf(chunk->GetObject(0.6f, 0.6f)), "outer");  // the object before its children
    OVVoxelChunk::ObjectList all;
    chunk->GetObjects(0.6f, 0.6f, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(NameOf(all[1]), "inner");
    EXPECT_EQ(NameOf(chunk->GetDynamicVoxel(0.1f, 0.1f)), "none");  // its cells do not count
    // Dynamic queries follow the transform: one cell is half a unit, so the object spans 10 to
    // 10.5 and contains 10.1.
    EXPECT_EQ(NameOf(chunk->GetDynamicVoxel(10.1f, 10.1f)), "moving");
    EXPECT_EQ(chunk->GetDynamicVoxels(10.1f, 10.1f).size(), 1u);
    EXPECT_EQ(NameOf(chunk->GetDynamicVoxelWithDesignType(10.1f, 10.1f, 4)), "moving");
    EXPECT_EQ(NameOf(chunk->GetDynamicVoxelWithDesignType(10.1f, 10.1f, 5)), "none");
    EXPECT_EQ(NameOf(chunk->GetVoxelByDesignID(2)), "inner");
    EXPECT_EQ(NameOf(chunk->GetVoxelByEditID(30)), "inner");
    EXPECT_EQ(NameOf(chunk->GetVoxelByEditID(31)), "none");
    EXPECT_EQ(NameOf(chunk->GetObject(5, 5)), "none");
}

TEST_F(VoxelChunkTest, DesignTypeQueriesWithAndWithoutTheIndex) {
    GameObject* go = ChunkObject();
    Obj("door1", go, 0, 0, 2, 2, [](OVVoxelDataObject& d) { d.SetDesignType(3); });
    Obj("plain", go, 2, 0, 2, 2);
    Obj("door2", go, 4, 0, 2, 2, [](OVVoxelDataObject& d) { d.SetDesignType(3); });
    auto chunk = Wrap<OVVoxelChunk>(go);
    // Filling the list directly skips GenObjects, which would also build the index, so the
    // scanning path can be tested first.
    chunk->m_objects = chunk->GetVoxelsInChildren<OVVoxelObject>();  // gathered without the index

    // Without the index, a type that nobody has still gives an empty list, so a caller may use the
    // result unchecked. With the index the same question answers null, as checked below.
    auto fresh = chunk->GetObjectsByDesignType(8);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->empty());
    // Both temporary lists live until the end of the statement, so their addresses can only differ
    // if two lists were really made.
    EXPECT_NE(chunk->GetObjectsByDesignType(3), chunk->GetObjectsByDesignType(3));  // new lists
    EXPECT_EQ(chunk->GetObjectsByDesignType(3)->size(), 2u);
    // World 2.1 is cell 4, where "door2" starts. "door1" has the same type but ends after cell 1,
    // so both the type and the place must match.
    EXPECT_EQ(NameOf(chunk->GetObjectByDesignType(2.1f, 0.1f, 3)), "door2");
    EXPECT_EQ(NameOf(chunk->GetObjectByDesignType(1.1f, 0.1f, 0)), "plain");

    chunk->GenDesignDic();
    EXPECT_EQ(chunk->GetObjectsByDesignType(8), nullptr);
    EXPECT_EQ(chunk->GetObjectsByDesignType(0), nullptr);                           // type 0 is never indexed
    EXPECT_EQ(chunk->GetObjectsByDesignType(3), chunk->GetObjectsByDesignType(3));  // the index's own
    // The same point and type found "plain" before the index existed. Objects that have no design
    // type drop out of this query as soon as GenDesignDic has run.
    EXPECT_EQ(NameOf(chunk->GetObjectByDesignType(1.1f, 0.1f, 0)), "none");
    EXPECT_EQ(NameOf(chunk->GetObjectByDesignType(0.1f, 0.1f, 3)), "door1");
}

TEST_F(VoxelChunkTest, RemovalByEditIdLeavesTheIndexStale) {
    GameObject* go = ChunkObject();
    Obj("keep", go, 0, 0, 2, 2, [](OVVoxelDataObject& d) { d.SetEditID(1); });
    GameObject* gone = Obj("gone", go, 2, 0, 2, 2, [](OVVoxelDataObject& d) {
        d.SetEditID(2);
        d.SetDesignType(4);
    });
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->GenObjects();
    // No object has this edit id, so the call must leave the list untouched.
    chunk->RemoveVoxelByEditID(77);
    EXPECT_EQ(chunk->m_objects.size(), 2u);

    // The list belongs to the index and its shared pointers keep the removed wrapper alive, which
    // is what allows the calls on it further down.
    auto stale = chunk->GetObjectsByDesignType(4);
    chunk->RemoveVoxelByEditID(2);
    EXPECT_EQ(chunk->m_objects.size(), 1u);
    // The object leaves its parent at once but is destroyed only when the frame ends, so this raw
    // pointer has to be read before the next Frame.
    EXPECT_EQ(gone->GetTransform()->parent(), nullptr);
    Frame();  // destroyed at the end of the frame
    // The wrapper outlives its game object, so holders of the indexed list must test gameObject
    // before using an entry.
    EXPECT_FALSE(stale->at(0)->gameObject);
    EXPECT_EQ(chunk->GetObjectsByDesignType(4), stale);
    // Acting on the stale node does nothing.
    stale->at(0)->DoLeave(true, true);
    stale->at(0)->ChangeMaterial("x", false, true);
    stale->at(0)->SetCurFaceDirection(1);
    // A few frames give anything the calls might have scheduled the chance to run before the
    // effects are checked.
    Frames(3);
    EXPECT_TRUE(effects.plays().empty());
    // Point queries read m_objects and not the index, so the removed object is gone from them
    // straight away.
    EXPECT_EQ(NameOf(chunk->GetObject(1.1f, 0.1f)), "none");
    EXPECT_EQ(NameOf(chunk->GetObject(0.1f, 0.1f)), "keep");
}

TEST_F(VoxelChunkTest, ViewAutoEntersAndLeavesByTheActorsDistance) {
    struct Step {
        float x;
        bool entered;
    };
    struct Case {
        const char* what;
        float enter, leave;
        std::vector<Step> steps;  // the actor's x (z stays inside), and the state after the pass
    };
    // The footprint covers world x [5, 6) (cells 10..12) and z [0, 1).
    const Case cases[] = {
        {"enter 2, leave 3",
         2,
         3,
         {{0, false},
          {2.9f, false},
          {3.0f, true},
          {2.5f, true},
          {2.0f, true},
          {1.9f, false},
          {4, true},
          {8.9f, true},
          {9.0f, false}}},
        {"enter 3, leave 2: between the margins it enters and leaves in every pass",
         3,
         2,
         {{2.5f, false}, {2.5f, false}, {5.5f, true}, {8.5f, false}, {8.5f, false}}},
        {"leave margin 0: never leaves", 2, 0, {{3.5f, true}, {100, true}}},
        {"enter margin 0: never enters", 0, 2, {{5.5f, false}}},
    };
    // The margins widen the footprint [5, 6) on both sides. With enter 2 the object enters inside
    // [3, 8), and with leave 3 it leaves outside [2, 9), so 2.5 keeps whatever state it had. With
    // enter 3 and leave 2 the ranges swap: at 2.5 the pass enters the object and then leaves it
    // again, ending as it began.
    for (const Case& c : cases) {
        GameObject* go = ChunkObject();
        Obj("auto", go, 10, 0, 2, 2, [&](OVVoxelDataObject& d) {
            d.SetViewAutoWork(true);
            // Starting in the left state means that an entered result can only come from the pass
            // itself.
            d.SetDefaultLeave(true);
            d.SetViewAutoEnterDist(c.enter);
            d.SetViewAutoLeaveDist(c.leave);
            d.SetEffectIDEnter(1);
        });
        auto chunk = Wrap<OVVoxelChunk>(go);
        chunk->InitVoxel();
        ASSERT_TRUE(chunk->HadViewAuto) << c.what;
        // The steps share one object and build on each other, so their order matters: 2.5 expects
        // entered only because 3.0 came before it.
        for (const Step& s : c.steps) {
            chunk->SetViewAuto(s.x, 0.5f);
            EXPECT_EQ(chunk->m_objects[0]->IsEntered(), s.entered) << c.what << " at x " << s.x;
        }
        chunk->Release();
    }

    // Nothing at all without view-auto objects.
    GameObject* go = ChunkObject();
    Obj("still", go, 10, 0, 2, 2, [](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetViewAutoEnterDist(2);
    });
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->InitVoxel();
    // The actor stands inside the footprint and the enter margin is 2, but the view-auto flag is
    // not set, so the distance alone must not make the object enter.
    chunk->SetViewAuto(5.5f, 0.5f);
    EXPECT_FALSE(chunk->m_objects[0]->IsEntered());
}

TEST_F(VoxelChunkTest, RegatheringReleasesTheWrappersItDrops) {
    GameObject* go = ChunkObject();
    Obj("obj", go, 0, 0, 2, 2, [](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetAnimationEnterDelay(1);
        d.SetEffectIDEnter(3);
    })->AddComponent<engine::MeshRenderer>();
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->InitVoxel();
    // This extra reference keeps the old wrapper alive after the chunk drops it, so its released
    // state can be read.
    auto old = chunk->m_objects[0];
    // The entry is still waiting out its delay of 1 when the list is gathered again. A dropped
    // wrapper that was not released would play its effect later, for an object that now has a new
    // wrapper.
    chunk->ChildrenDoEnter(true, true);
    chunk->GenObjects();
    EXPECT_TRUE(old->IsReleased());
    EXPECT_NE(chunk->m_objects[0], old);
    Run(2);
    EXPECT_TRUE(effects.plays().empty());
}

class VoxelChunkImport : public VoxelChunkTest {
protected:
    // A template "platform" on the moving layer (or not), without a voxel component.
    void WriteTemplate(const std::string& name, int layer) {
        engine::PrefabNode root;
        root.name = name;
        root.layer = layer;
        // A scale other than 1 makes it visible that importing resets the copy's scale.
        root.scale = {2, 2, 2};
        engine::PrefabNode model;
        model.name = "model";
        root.children.push_back(model);
        // The bundle path and the prefab inside it share the name, because a record carries only
        // the prefab name and the chunk derives the path from it.
        engine::BundleWriter w("voxel/" + name + ".bundle");
        w.AddPrefab(name, root);
        Write(w, "voxel/" + name + ".bundle");
    }
    static std::shared_ptr<OVSerialData> ObjectRecord(const std::string& prefab, int designId) {
        auto d = std::make_shared<OVSerialData>();
        d->classType = D::OBJECT;
        d->SetStringValue(D::PREFAB_NAME, prefab);
        d->SetNumberValue(D::DESIGN_ID, designId);
        d->SetNumberValue(D::LOCAL_POS_X, 4);
        d->SetNumberValue(D::SIZE_X, 2);
        d->SetNumberValue(D::SIZE_Y, 2);
        return d;
    }
    // Initialising the chunk while it has no children means that whatever appears in m_objects
    // later came from an import.
    std::shared_ptr<OVVoxelChunk> Chunk() {
        auto chunk = Wrap<OVVoxelChunk>(ChunkObject());
        chunk->InitVoxel();
        return chunk;
    }
};

TEST_F(VoxelChunkImport, ImportedObjectsArriveAsCopiesUnderTheChunk) {
    WriteTemplate("platform", 9);
    auto chunk = Chunk();
    auto empty = std::make_shared<OVSerialData>();
    // A record that names no prefab is dropped at once and never waits for a load.
    chunk->ImportObject(empty);
    EXPECT_TRUE(chunk->m_loadingDatas.empty());

    auto record = ObjectRecord("platform", 41);
    chunk->ImportObject(record);
    EXPECT_EQ(chunk->m_loadingDatas.size(), 1u);
    Frames(10);
    EXPECT_TRUE(chunk->m_loadingDatas.empty());
    ASSERT_EQ(chunk->m_objects.size(), 1u);
    auto obj = chunk->m_objects[0];
    GameObject* copy = obj->gameObject.Get();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "platform(Clone)");
    EXPECT_EQ(copy->GetTransform()->parent(), chunk->gameObject->GetTransform());
    EXPECT_EQ(copy->GetTransform()->localScale(), (engine::Vector3{1, 1, 1}));
    // The record's local x of 4 cells becomes 2 world units.
    EXPECT_EQ(copy->GetTransform()->localPosition().x, 2.0f);  // snapped from the record
    // The component holds the imported record itself, not a copy, so later changes to it reach the
    // object too.
    EXPECT_EQ(copy->GetComponent<OVVoxelMono>()->serialData, record);
    EXPECT_EQ(obj->DesignID(), 41);
    EXPECT_TRUE(obj->IsEntered());
    EXPECT_TRUE(chunk->HadDynamicVoxel);
    // Event 9 is posted when the chunk first becomes dynamic, while event 10 is posted for each
    // object that arrives. The second import below raises only event 10.
    EXPECT_EQ(Count(9), 1);
    EXPECT_EQ(Count(10), 1);

    chunk->ImportObject(ObjectRecord("platform", 42));
    Frames(10);
    EXPECT_EQ(chunk->m_objects.size(), 2u);
    EXPECT_EQ(Count(9), 1);  // the chunk was dynamic already
    EXPECT_EQ(Count(10), 2);
    EXPECT_EQ(NameOf(chunk->GetVoxelByDesignID(42)), "platform(Clone)");
}

TEST_F(VoxelChunkImport, AStaticImportPostsOnlyTheFlagEventAndStrayAnswersAreIgnored) {
    WriteTemplate("wall", 8);
    auto chunk = Chunk();
    chunk->ImportObject(ObjectRecord("wall", 1));
    Frames(10);
    EXPECT_FALSE(chunk->HadDynamicVoxel);
    EXPECT_EQ(Count(9), 0);
    EXPECT_EQ(Count(10), 1);

    // Answers without an object, or for a template no record waits for, change nothing.
    chunk->OnLoadObject(nullptr, "voxel/wall.bundle", AssetType::Scene);
    chunk->ImportObject(ObjectRecord("missing", 2));  // its bundle does not exist: stays pending
    Frames(10);
    EXPECT_EQ(chunk->m_loadingDatas.size(), 1u);
    EXPECT_EQ(chunk->m_objects.size(), 1u);
    EXPECT_EQ(Count(10), 1);

    // A name that would leave the bundle folder is refused.
    chunk->ImportObject(ObjectRecord("../outside", 3));
    // Backslashes count as separators as well, so checking for forward slashes alone would let
    // this name through.
    chunk->ImportObject(ObjectRecord("sub\\..\\..\\outside", 4));
    // The one waiting record is still the one for "missing". Refused names are never queued.
    EXPECT_EQ(chunk->m_loadingDatas.size(), 1u);
    int refused = 0;
    for (const std::string& line : ErrorLines()) refused += line.find("refused") != std::string::npos ? 1 : 0;
    EXPECT_EQ(refused, 2);
}

TEST_F(VoxelChunkImport, AReleasedChunksLateLoadDoesNothing) {
    WriteTemplate("platform", 9);
    // Holding the bundle fixes the order of events: the request is made, the chunk is released,
    // and only then does the answer arrive.
    HoldLoad("voxel/platform.bundle");
    auto chunk = Chunk();
    chunk->ImportObject(ObjectRecord("platform", 1));
    Frames(2);
    chunk->Release();
    ReleaseLoad("voxel/platform.bundle");
    Frames(10);
    EXPECT_TRUE(chunk->m_objects.empty());
    // Without a child under the chunk, the late answer did not even create a copy that would have
    // been left in the scene.
    EXPECT_EQ(chunk->gameObject->GetTransform()->childCount(), 0);
    EXPECT_EQ(Count(10), 0);
}

TEST_F(VoxelChunkTest, RefreshTakesTheBoundingBoxOfItsObjects) {
    GameObject* go = ChunkObject();
    Obj("a", go, 10, 4, 2, 2, [](OVVoxelDataObject& d) { d.SetSizeHeight(3); });
    Obj("b", go, 14, 2, 4, 1, [](OVVoxelDataObject& d) {
        d.SetSizeHeight(1);
        d.SetGroundHeight(4.5f);
    });
    auto chunk = Wrap<OVVoxelChunk>(go);
    chunk->RefreshChunk();
    // The box spans both footprints: x from 10 to 14 + 4 = 18 gives size 8, and y from 2 to 4 + 2
    // = 6 gives size 4. The height counts from the ground, so "b" reaches 4.5 + 1 = 5.5, above the
    // 3 of "a", and is kept as the whole number 5.
    EXPECT_EQ(chunk->WorldX(), 10);
    EXPECT_EQ(chunk->WorldY(), 2);
    EXPECT_EQ(chunk->SizeX(), 8);
    EXPECT_EQ(chunk->SizeY(), 4);
    EXPECT_EQ(chunk->SizeHeight(), 5);
    // The objects' records follow the new corner.
    EXPECT_FLOAT_EQ(chunk->m_objects[1]->LocalPosX(), 4);
    EXPECT_FLOAT_EQ(chunk->m_objects[0]->LocalPosY(), 2);

    go->GetTransform()->SetLocalPosition({1.25f, 0, 1.75f});
    chunk->AdjustByWorldPos();
    // Halves round to the even cell: 1.25 units is 2.5 cells and gives 2, while 1.75 units is 3.5
    // cells and gives 4. Rounding halves up would give 3 for the first, and truncating would give
    // 3 for the second.
    EXPECT_EQ(chunk->WorldX(), 2);
    EXPECT_EQ(chunk->WorldY(), 4);
}

}  // namespace
