// The MS-NRBF reader's fuzz corpus (fuzz/corpus/nrbf_reader) replayed through the fuzz target's
// own body in the ordinary test build, so a finding kept in the corpus stays fixed. The writer's
// seeds are the streams below; OV_WRITE_NRBF_SEEDS=1 writes them into the corpus again (the
// class library's streams, mono_*.bin, come from the oracle program of FloorMapOracleTest).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/NrbfFuzz.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelImportData.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Order = engine::nrbf::WriteOptions::Order;

// Built from the source directory, so rewritten seeds land in the source tree's corpus and not in
// a build folder.
const fs::path kCorpus = fs::path(OV_TEST_SOURCE_DIR) / "fuzz" / "corpus" / "nrbf_reader";

// Both tables hold 3 * 2 = 6 entries, as the sizes demand. The null channels sit between two real
// ones, so a reader that miscounts the run misplaces the last channel: with nulls = 255 the list
// has 257 entries. The carrier nests a dock list, an array inside a record inside an array.
OVVoxelFloorMapData SeedMap(std::size_t nulls) {
    OVVoxelFloorMapData m;
    m.mapSizeX = 3;
    m.mapSizeY = 2;
    m.mapMaskTables = {1, 3, 9, 65, 129, 513};
    m.mapHeightTables = {0, 0.25f, 0.5f, 1, -1, 2};
    std::vector<std::optional<OVVoxelChannelData>> channels{OVVoxelChannelData{5, 0, 0, 1, 1, 1, 0}};
    channels.insert(channels.end(), nulls, std::nullopt);
    channels.push_back(OVVoxelChannelData{5, 1, 0, 1, 1, 0, 0});
    m.mapChannels = channels;
    m.mapCarriers = std::vector<std::optional<OVVoxelCarrierData>>{OVVoxelCarrierData{
        8, 1, 3.5f, std::vector<std::optional<OVVoxelCarrierDockData>>{OVVoxelCarrierDockData{1, 0, 0, 1, 1, 0, 1}}}};
    m.mapLadders = std::vector<std::optional<OVVoxelLadderData>>{OVVoxelLadderData{0, 0, 0, 1, 1, 1},
                                                                 OVVoxelLadderData{4, 0, 0, 1, 1, 0}};
    return m;
}

// A graph of the kinds a floor map does not use: strings, a system class, primitives in an
// object array, a string array and a cycle.
engine::nrbf::Graph SeedGraph() {
    using namespace engine::nrbf;
    // Id 2 is taken by the library, so the objects use 1 and 3 to 6. References are plain ids and
    // may name objects that are added further down.
    Graph g;
    g.rootId = 1;
    g.libraries[2] = "Orvane.Seed";
    Object root;
    root.kind = Object::Kind::Class;
    root.id = 1;
    root.className = "Orvane.Seed.Root";
    root.library = "Orvane.Seed";
    // Keeps the three lists in step: entry i of names, types and values together describes member
    // i.
    auto add = [&](const char* n, MemberType t, Value v) {
        root.memberNames.push_back(n);
        root.memberTypes.push_back(t);
        root.values.push_back(v);
    };
    add("name", MemberType::String(), Value::Ref(3));
    add("when", {BinaryType::SystemClass, PrimitiveType::None, "System.Version", 0}, Value::Ref(4));
    add("bag", {BinaryType::ObjectArray, PrimitiveType::None, {}, 0}, Value::Ref(5));
    add("words", {BinaryType::StringArray, PrimitiveType::None, {}, 0}, Value::Ref(6));
    // Stores a copy, so members added to root after this would not reach the graph.
    g.objects[1] = root;
    Object name;
    name.kind = Object::Kind::String;
    name.id = 3;
    name.text = "seed";
    g.objects[3] = name;
    Object version;
    version.kind = Object::Kind::Class;
    version.id = 4;
    // No library is set, since the format writes system classes without a library id.
    version.className = "System.Version";
    for (const char* n : {"_Major", "_Minor"}) {
        version.memberNames.push_back(n);
        version.memberTypes.push_back(MemberType::Primitive(PrimitiveType::Int32));
        version.values.push_back(Value::Int32(2));
    }
    g.objects[4] = version;
    Object bag;
    bag.kind = Object::Kind::Array;
    bag.id = 5;
    bag.elementType.binary = BinaryType::Object;
    // Ref(1) points back at the root, which holds this bag, and so closes the cycle. Ref(3) shares
    // the string that the root's name and the words array also use. The length set below has to
    // match these five values.
    bag.values = {Value::Int32(1), Value::Double(2.5), Value::Null(), Value::Ref(1), Value::Ref(3)};
    bag.length = 5;
    g.objects[5] = bag;
    Object words;
    words.kind = Object::Kind::Array;
    words.id = 6;
    words.elementType.binary = BinaryType::String;
    // Ends in a run of two nulls, so here the array finishes on nulls with no element after them.
    words.values = {Value::Ref(3), Value::Null(), Value::Null()};
    words.length = 3;
    g.objects[6] = words;
    return g;
}

OVVoxelFloorData SeedFloor() {
    // Builds one record from type and value pairs. A null prefab adds no string entry at all,
    // which differs from an empty name.
    auto record = [](std::int32_t classType, std::vector<std::pair<int, double>> numbers, const char* prefab) {
        auto d = std::make_shared<OVSerialData>();
        d->classType = classType;
        for (const auto& [t, v] : numbers) d->numberDatas.push_back(std::make_shared<OVSerialNumberData>(t, v));
        if (prefab) d->stringDatas.push_back(std::make_shared<OVSerialStringData>(OVVoxelDefine::PREFAB_NAME, prefab));
        return d;
    };
    OVVoxelFloorData f;
    f.floorName = "f1";
    f.floorData = record(OVVoxelDefine::FLOOR, {{OVVoxelDefine::FLOOR_HEIGHT, 2}}, nullptr);
    OVVoxelChunkData c;
    c.chunkName = "yard";
    c.chunkData = record(OVVoxelDefine::CHUNK, {{OVVoxelDefine::SIZE_X, 8}, {OVVoxelDefine::SIZE_Y, 8}}, nullptr);
    c.objectDatas.push_back(record(OVVoxelDefine::OBJECT, {{OVVoxelDefine::DESIGN_ID, 12}}, "crate"));
    // The chunk is copied in, so its data and objects must be complete by now.
    f.chunkDatas.push_back(c);
    return f;
}

// Both tests rely on this list: one can write it out, the other compares the files with it byte
// for byte. The streams must therefore come out the same on each run, and the names must be
// unique. It makes 4 * 4 maps, 4 graphs and 2 records, 22 in all.
std::vector<std::pair<std::string, Bytes>> WriterSeeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    const std::pair<const char*, engine::nrbf::WriteOptions> arrangements[] = {
        {"after", {Order::AfterReferrers, 2}},
        {"before", {Order::BeforeReferrers, 2}},
        {"inline", {Order::Inline, 2}},
        {"inline_arrays", {Order::Inline, 77, true}},
    };
    // The counts sit at the format's limits for null runs: none, a single null, 255 as the most a
    // one-byte count can hold, and 256, which needs the record with a four-byte count.
    for (std::size_t nulls : {0u, 1u, 255u, 256u})
        for (const auto& [name, options] : arrangements)
            seeds.emplace_back("map_" + std::to_string(nulls) + "_" + name + ".bin",
                               SeedMap(nulls).Write(options).bytes);
    for (const auto& [name, options] : arrangements)
        seeds.emplace_back(std::string("graph_") + name + ".bin", engine::nrbf::Write(SeedGraph(), options).bytes);
    // A floor record with one chunk and one placed object, and the chunk record alone.
    const OVVoxelFloorData floor = SeedFloor();
    seeds.emplace_back("floor_record.bin", engine::nrbf::Write(OVVoxelImport::ToGraph(floor)).bytes);
    seeds.emplace_back("chunk_record.bin", engine::nrbf::Write(OVVoxelImport::ToGraph(floor.chunkDatas[0])).bytes);
    return seeds;
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// result, which then shows as a difference from the seed.
Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NrbfFuzzCorpus, EveryInputReplaysThroughTheTarget) {
    // Writing comes before the replay, so new seeds are replayed in the same run. getenv returns
    // null for an unset variable, so that is tested before the string is built.
    if (const char* write = std::getenv("OV_WRITE_NRBF_SEEDS"); write && std::string(write) == "1") {
        fs::create_directories(kCorpus);
        for (const auto& [name, bytes] : WriterSeeds()) {
            ASSERT_FALSE(bytes.empty()) << name;
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before the folder is read below.
            std::ofstream(kCorpus / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    std::size_t replayed = 0, maps = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes input = ReadFile(entry.path());
        ovfuzz::NrbfReaderInput(input.data(), input.size());
        // An input need not be a map, and one that is not is simply left uncounted; the graph and
        // record seeds have other roots.
        if (OVVoxelFloorMapData::Read(input)) ++maps;
        ++replayed;
    }
    // The corpus may hold more than the writer's seeds, so this is a lower bound. Without the two
    // counts an empty folder would pass.
    EXPECT_GE(replayed, WriterSeeds().size());
    EXPECT_GT(maps, 0u);
}

// Compares exact bytes, so a change in the writer's output or in the seed builders fails here
// until the corpus is written again.
TEST(NrbfFuzzCorpus, TheWritersSeedsAreInTheCorpus) {
    for (const auto& [name, bytes] : WriterSeeds()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(kCorpus / name), bytes)
            << "run this test with OV_WRITE_NRBF_SEEDS=1 to write the seeds again";
    }
}

}  // namespace
