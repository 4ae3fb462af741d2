// Floors and chunks built from authored records: the MS-NRBF records read back from what the
// writer makes (serial data classes matched by their last name part), refused streams, and the
// imports that build scene objects and nodes under the terrain and the floor.

#include <gtest/gtest.h>

#include <string>

#include "core/OVLogManager.h"
#include "engine/assets/BundleWriter.h"
#include "tests/support/CaptureLog.h"
#include "engine/serialization/NrbfWriter.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelImportData.h"
#include "voxel/OVVoxelManager.h"

namespace {

using D = OVVoxelDefine;
using engine::GameObject;
namespace nrbf = engine::nrbf;

// The lists are appended in the order given and nothing is merged, so a repeated number type would
// leave two entries. Numbers travel as double whatever the field holds, and the text list may be
// left out.
std::shared_ptr<OVSerialData> Record(std::int32_t classType, std::initializer_list<std::pair<int, double>> numbers,
                                     std::initializer_list<std::pair<int, std::string>> texts = {}) {
    auto d = std::make_shared<OVSerialData>();
    d->classType = classType;
    for (const auto& [t, v] : numbers) d->numberDatas.push_back(std::make_shared<OVSerialNumberData>(t, v));
    for (const auto& [t, v] : texts) d->stringDatas.push_back(std::make_shared<OVSerialStringData>(t, v));
    return d;
}

// A floor at height 1 with one 8 by 8 chunk at cell (4, 2) and one object. The tests rely on these
// numbers: height 1 falls between the fixture's f0 and f2, and the cell fixes where yard lands.
// Each call builds new records, so a test can replace or null one without affecting another
// sample.
OVVoxelFloorData SampleFloor() {
    OVVoxelFloorData f;
    f.floorName = "f9";
    f.floorData = Record(D::FLOOR, {{D::FLOOR_HEIGHT, 1}});
    OVVoxelChunkData c;
    c.chunkName = "yard";
    c.chunkData = Record(D::CHUNK, {{D::WORLD_POS_X, 4}, {D::WORLD_POS_Y, 2}, {D::SIZE_X, 8}, {D::SIZE_Y, 8}});
    // None of these tests writes a bundle called none_here, so the object exists as a record only.
    c.objectDatas.push_back(Record(D::OBJECT, {{D::DESIGN_ID, 12}}, {{D::PREFAB_NAME, "none_here"}}));
    f.chunkDatas.push_back(c);
    return f;
}

// EXPECT is used because gtest's fatal assertions only work in functions returning void. A failed
// write is therefore reported, and whatever bytes there are still go back to the caller.
std::vector<std::uint8_t> Bytes(const nrbf::Graph& g) {
    const nrbf::WriteResult w = nrbf::Write(g);
    EXPECT_TRUE(w) << w.error;
    return w.bytes;
}

// Records are compared by their JSON text, since reading makes new objects whose pointers never
// match. The ASSERT guards the dereference below, but it ends this helper only and the calling
// test goes on.
void ExpectSameRecord(const std::shared_ptr<OVSerialData>& a, const std::shared_ptr<OVSerialData>& b) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ToJson(), b->ToJson());
}

TEST(VoxelImportData, RecordsReadBackAndStrangeStreamsAreRefused) {
    const OVVoxelFloorData floor = SampleFloor();
    const auto read = OVVoxelImport::ReadFloorData(Bytes(OVVoxelImport::ToGraph(floor)));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.data->floorName, "f9");
    ExpectSameRecord(read.data->floorData, floor.floorData);
    // This has to be fatal, because the lines below index element 0.
    ASSERT_EQ(read.data->chunkDatas.size(), 1u);
    EXPECT_EQ(read.data->chunkDatas[0].chunkName, "yard");
    ExpectSameRecord(read.data->chunkDatas[0].chunkData, floor.chunkDatas[0].chunkData);
    ASSERT_EQ(read.data->chunkDatas[0].objectDatas.size(), 1u);
    ExpectSameRecord(read.data->chunkDatas[0].objectDatas[0], floor.chunkDatas[0].objectDatas[0]);

    // A chunk can also be the root of its own stream, without a floor around it.
    const auto chunk = OVVoxelImport::ReadChunkData(Bytes(OVVoxelImport::ToGraph(floor.chunkDatas[0])));
    ASSERT_TRUE(chunk) << chunk.error;
    EXPECT_EQ(chunk.data->chunkName, "yard");

    // The serial data classes count by their last name part, wherever their namespace.
    nrbf::Graph renamed = OVVoxelImport::ToGraph(floor);
    // Every serial record in the graph is renamed, so the floor's, the chunk's and the object's
    // records all have to pass the name match.
    for (auto& [id, o] : renamed.objects)
        if (o.className == OVVoxelImport::SerialClassName) o.className = "Game.Data.OVSerialData";
    EXPECT_TRUE(OVVoxelImport::ReadFloorData(Bytes(renamed)));

    // Each case damages a fresh graph through spoil, and error is a piece of text the reader's
    // message must contain.
    struct Case {
        const char* what;
        std::function<void(nrbf::Graph&)> spoil;
        const char* error;
    } cases[] = {
        {"a chunk record as the root", [](nrbf::Graph& g) { g.objects[1].className = OVVoxelImport::ChunkClassName; },
         "expected Orvane.Voxel.OVVoxelFloorData"},
        {"a serial class whose name only ends alike",
         [](nrbf::Graph& g) {
             // MyOVSerialData ends in OVSerialData, so a plain suffix comparison would accept it.
             // The part after the last dot has to match as a whole.
             for (auto& [id, o] : g.objects)
                 if (o.className == OVVoxelImport::SerialClassName) o.className = "Orvane.Voxel.MyOVSerialData";
         },
         "expected Orvane.Voxel.OVSerialData"},
        {"another library",
         [](nrbf::Graph& g) {
             // The library table and the classes that refer to it change together. The graph stays
             // consistent, so it still writes and the refusal comes from the reader.
             g.libraries[2] = "Elsewhere";
             for (auto& [id, o] : g.objects)
                 if (o.kind == nrbf::Object::Kind::Class) o.library = "Elsewhere";
         },
         "comes from the library"},
    };
    for (const Case& c : cases) {
        // A new graph for each case keeps one case's damage out of the next.
        nrbf::Graph g = OVVoxelImport::ToGraph(floor);
        c.spoil(g);
        const auto r = OVVoxelImport::ReadFloorData(Bytes(g));
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    // Every cut of a valid stream is refused.
    const std::vector<std::uint8_t> whole = Bytes(OVVoxelImport::ToGraph(floor));
    // Lengths go up in steps of 7 from the empty stream and stay below the full size, so a 20-byte
    // stream would be cut at 0, 7 and 14.
    for (std::size_t n = 0; n < whole.size(); n += 7)
        EXPECT_FALSE(OVVoxelImport::ReadFloorData(std::span(whole.data(), n))) << n;
}

class VoxelImportTest : public ovtest::VoxelFixture {
protected:
    void SetUp() override {
        VoxelFixture::SetUp();
        terrain = Node("Terrain", nullptr, D::TERRAIN);
        Node("f0", terrain, D::FLOOR, [](OVVoxelDataObject& d) { d.SetFloorHeight(0); });
        Node("f2", terrain, D::FLOOR, [](OVVoxelDataObject& d) { d.SetFloorHeight(2); });
        // The floor nodes must exist before this call, because the tests go straight on to use
        // curTerrain and its floors.
        mgr().InitMap();
    }
    void TearDown() override {
        // The manager is shared through Instance() and outlives a test, so its terrain is dropped
        // before the base fixture tears down the scene.
        mgr().curTerrain.reset();
        VoxelFixture::TearDown();
    }
    OVVoxelManager& mgr() { return OVVoxelManager::Instance(); }
    // Names come in m_floors order, which is what the height checks look at. It needs a current
    // terrain.
    std::vector<std::string> FloorNames() {
        std::vector<std::string> out;
        for (const auto& f : mgr().curTerrain->m_floors) out.push_back(f->gameObject->GetName());
        return out;
    }
    GameObject* terrain = nullptr;
};

TEST_F(VoxelImportTest, AnImportedFloorJoinsByHeightWithItsChunksAndCanBeEntered) {
    ASSERT_TRUE(mgr().curTerrain->ImportFloorData(SampleFloor()));
    // Height 1 puts f9 between 0 and 2, although it was added last.
    EXPECT_EQ(FloorNames(), (std::vector<std::string>{"f0", "f9", "f2"}));
    engine::Transform* floorT = terrain->GetTransform()->Find("f9");
    ASSERT_NE(floorT, nullptr);
    EXPECT_EQ(floorT->localScale(), (engine::Vector3{1, 1, 1}));
    engine::Transform* yard = floorT->Find("yard");
    ASSERT_NE(yard, nullptr);
    // A cell is half a unit wide and the record's y runs along the scene's z: (4, 2) gives x = 4 *
    // 0.5 = 2 and z = 2 * 0.5 = 1.
    EXPECT_EQ(yard->localPosition(), (engine::Vector3{2, 0, 1}));  // snapped to its cells

    ASSERT_TRUE(mgr().ChangeFloor("f9"));
    ASSERT_NE(mgr().GetVoxelChunkByName("yard"), nullptr);
    EXPECT_EQ(mgr().curFloorNode()->m_chunks.size(), 1u);

    // The refresh spaces floors half a unit per level, so f9 at height 1 goes to y 0.5 and f2 at
    // height 2 to y 1.
    mgr().curTerrain->RefreshFloorLayer();
    EXPECT_EQ(floorT->localPosition(), (engine::Vector3{0, 0.5f, 0}));
    EXPECT_EQ(terrain->GetTransform()->Find("f2")->localPosition(), (engine::Vector3{0, 1, 0}));
}

TEST_F(VoxelImportTest, RecordsThatMakeNoFloorOrChunkAreReportedAndThePartBuiltObjectStays) {
    OVVoxelFloorData notAFloor = SampleFloor();
    notAFloor.floorName = "odd";
    // The record is valid but of the chunk class, so no floor node can come from it.
    notAFloor.floorData = Record(D::CHUNK, {});
    auto sink = std::make_shared<ovtest::CaptureLog>();
    OVLogManager::Instance().AddLog(sink);
    EXPECT_FALSE(mgr().curTerrain->ImportFloorData(notAFloor));
    OVVoxelFloorData noChunk = SampleFloor();
    noChunk.chunkDatas[0].chunkData = nullptr;
    // A chunk without a record is reported and left behind, while the floor itself still counts as
    // imported.
    EXPECT_TRUE(mgr().curTerrain->ImportFloorData(noChunk));
    std::string err;
    for (const std::string& line : sink->lines) err += line + "\n";
    EXPECT_NE(err.find("ImportFloorData odd"), std::string::npos) << err;
    EXPECT_NE(err.find("ImportChunkData yard"), std::string::npos) << err;
    // The scene object made for the refused floor remains under the terrain, yet the next check
    // shows it never joined m_floors.
    EXPECT_NE(terrain->GetTransform()->Find("odd"), nullptr);
    EXPECT_EQ(FloorNames(), (std::vector<std::string>{"f0", "f9", "f2"}));

    // A terrain without a scene object has nothing to build under.
    EXPECT_FALSE(OVVoxelTerrain().ImportFloorData(SampleFloor()));
}

TEST_F(VoxelImportTest, AFloorFileLoadsFromItsBundle) {
    engine::BundleWriter w("voxel/f9.bundle");
    const auto bytes = Bytes(OVVoxelImport::ToGraph(SampleFloor()));
    // The string is built from a byte range, so zero bytes inside the stream are kept.
    w.AddTextAsset("f9", std::string(bytes.begin(), bytes.end()));
    Write(w, "voxel/f9.bundle");
    mgr().curTerrain->LoadFloorFile("f9");
    // The load finishes over several frames. The loop stops once the third floor has joined and
    // gives up after 20 frames, so a failed load fails the check below instead of hanging.
    for (int i = 0; i < 20 && FloorNames().size() < 3; ++i) Frame();
    EXPECT_EQ(FloorNames(), (std::vector<std::string>{"f0", "f9", "f2"}));
}

}  // namespace
