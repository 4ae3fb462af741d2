// The floor map's JSON source form: read into the record, refused naming the field at fault,
// and packed by the bundle writer into a text asset that loads as the same map.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "tests/support/TempDir.h"
#include "voxel/OVVoxelFloorMapJson.h"

namespace {

// A 2 by 2 map, so both tables need four entries. It mixes the shapes a list can take: records
// beside a null entry, docks nested inside a carrier, and a list that is itself null. The
// fractions 0.5, -1.25, 2.5 and 1.5 are exact in binary, which lets the tests compare floats for
// equality.
const char* kMap = R"({
  "mapSizeX": 2, "mapSizeY": 2,
  "mapMaskTables": [1, 65, 129, 2],
  "mapHeightTables": [0, 0.5, -1.25, 3],
  "mapChannels": [{"designID": 7, "worldX": 1, "worldY": 2, "sizeX": 3, "sizeY": 4, "channelDefOpen": 1, "channelFunction": 5}, null],
  "mapCarriers": [{"designID": 9, "carrierDefOpen": 0, "animeLength": 2.5,
                   "mapCarrierDocks": [{"designID": 1, "worldX": 0, "worldY": 0, "sizeX": 1, "sizeY": 1, "dockStartTime": 0, "dockEndTime": 1.5}]}],
  "mapLadders": null
})";

TEST(FloorMapJson, TheSourceFormReadsIntoTheRecord) {
    std::string error;
    const auto map = OVVoxelFloorMapJson::Parse(kMap, error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->mapMaskTables, (std::vector<std::int32_t>{1, 65, 129, 2}));
    EXPECT_EQ(map->mapHeightTables, (std::vector<float>{0, 0.5f, -1.25f, 3}));
    ASSERT_TRUE(map->mapChannels);
    ASSERT_EQ(map->mapChannels->size(), 2u);
    // The initialiser follows the order of the members in the JSON record: designID 7, position
    // (1, 2), size 3 by 4, channelDefOpen 1, channelFunction 5.
    EXPECT_EQ(*(*map->mapChannels)[0], (OVVoxelChannelData{7, 1, 2, 3, 4, 1, 5}));
    // A null entry keeps its place as an empty optional. Dropping it would give a size of 1 and
    // shift the index of each later record.
    EXPECT_FALSE((*map->mapChannels)[1]);
    EXPECT_FLOAT_EQ((*(*map->mapCarriers)[0]).mapCarrierDocks->at(0)->dockEndTime, 1.5f);
    // A null list reads as an absent one, which the record keeps apart from a list with no
    // entries.
    EXPECT_FALSE(map->mapLadders);
}

// Each source goes wrong in one way, and the error must lead to the spot: nested faults carry the
// full path with zero-based indexes, as in mapCarriers[0].mapCarrierDocks[0].id. The range cases
// use well-formed numbers that the target type can't hold: 4294967296 is 2^32, beyond int32, and
// 1e300 is far above the largest float, about 3.4e38. The last two parse field by field but fail
// as a map, for example three masks where 2 * 2 = 4 are needed.
TEST(FloorMapJson, BadSourcesAreRefusedNamingTheField) {
    struct Case {
        const char* name;
        const char* text;
        // A fragment searched for inside the message, so the words around it may change without
        // breaking the case.
        const char* error;
    } cases[] = {
        {"not JSON", "{\"mapSizeX\": 2,", "not valid JSON"},
        {"not an object", "[1, 2]", "must be an object"},
        {"unknown member", R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0], "size": 3})",
         "size is not a member"},
        {"size missing", R"({"mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0]})", "mapSizeX is missing"},
        {"size is text", R"({"mapSizeX": "1", "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0]})",
         "mapSizeX must be an integer"},
        {"size beyond int32",
         R"({"mapSizeX": 4294967296, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0]})",
         "mapSizeX does not fit"},
        {"a fraction in the masks", R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1.5], "mapHeightTables": [0]})",
         "mapMaskTables[0] must be an integer"},
        {"a height beyond float", R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [1e300]})",
         "mapHeightTables[0] does not fit"},
        {"no height table", R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1]})",
         "mapHeightTables must be a list"},
        {"a channel field missing",
         R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0], "mapChannels": [null, {"designID": 1}]})",
         "mapChannels[1].worldX is missing"},
        {"a dock's unknown field",
         R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0], "mapCarriers": [{"designID": 1, "carrierDefOpen": 1, "animeLength": 1, "mapCarrierDocks": [{"id": 1}]}]})",
         "mapCarriers[0].mapCarrierDocks[0].id is not a member"},
        {"records not a list",
         R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0], "mapLadders": 3})",
         "mapLadders must be a list"},
        {"a short table",
         R"({"mapSizeX": 2, "mapSizeY": 2, "mapMaskTables": [1, 1, 1], "mapHeightTables": [0, 0, 0, 0]})",
         "mask table holds 3 of 4"},
        {"size 0", R"({"mapSizeX": 0, "mapSizeY": 2, "mapMaskTables": [], "mapHeightTables": []})", "not positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message left by one case can't satisfy the next.
        std::string error;
        EXPECT_FALSE(OVVoxelFloorMapJson::Parse(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FloorMapJson, PackingAFolderTurnsTheSourceIntoTheMapsBytes) {
    ovtest::TempDir dir;
    // The manifest names this file as maps/f0.json, relative to the folder being packed and not to
    // the temporary directory.
    dir.WriteFile("src/maps/f0.json", kMap);
    dir.WriteFile("src/manifest.json", R"({"format": "ovbundle", "version": 1, "name": "voxel/mapdata_f0.bundle",
        "objects": [{"type": "text", "name": "mapdata_f0", "floorMap": "maps/f0.json"}]})");
    std::string error;
    // The packer is registered under the manifest member it serves and has to be in place before
    // PackDirectory meets that member. The registration is static, so it outlives this call and
    // stays until it is replaced below.
    engine::BundleWriter::SetPayloadPacker("floorMap", OVVoxelFloorMapJson::Pack);
    ASSERT_TRUE(engine::BundleWriter::PackDirectory(dir.Join("src"), dir.Join("out.bundle"), error)) << error;
    auto* bundle = engine::AssetBundle::LoadFromFile(dir.Join("out.bundle"));
    ASSERT_NE(bundle, nullptr);
    // The cast gives null both for a missing asset and for one of another type, so the check after
    // it covers the two together.
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAsset("mapdata_f0"));
    ASSERT_NE(text, nullptr);
    // From here the binary reader is at work, not the JSON parser: the asset holds the packed
    // stream, and the JSON text is no longer involved.
    const OVVoxelFloorMapData::Result read = OVVoxelFloorMapData::Read(text->bytes);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.map, *OVVoxelFloorMapJson::Parse(kMap, error));
    // A bad source stops the pack, naming the object and the field.
    dir.WriteFile("src/maps/f0.json",
                  R"({"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [true], "mapHeightTables": [0]})");
    // Only the map source has changed and the manifest is the same as before, so the failure comes
    // from the true in the mask table. The output gets a new name, which keeps the bundle loaded
    // above untouched.
    EXPECT_FALSE(engine::BundleWriter::PackDirectory(dir.Join("src"), dir.Join("bad.bundle"), error));
    // The whole message is compared here, because it joins two parts: the writer's prefix with
    // path, object index and object name, then the parser's own field error.
    EXPECT_EQ(error, "floorMap 'maps/f0.json' of object 0 ('mapdata_f0'): mapMaskTables[0] must be an integer");
    // A text object may not name both forms.
    dir.WriteFile("src/manifest.json", R"({"format": "ovbundle", "version": 1,
        "objects": [{"type": "text", "name": "m", "floorMap": "maps/f0.json", "file": "maps/f0.json"}]})");
    // Clearing the packer first shows that the clash of the two members is reported even with no
    // packer registered. It also keeps the static registration from reaching later tests.
    engine::BundleWriter::SetPayloadPacker("floorMap", nullptr);
    EXPECT_FALSE(engine::BundleWriter::PackDirectory(dir.Join("src"), dir.Join("bad.bundle"), error));
    EXPECT_NE(error.find("file or floorMap"), std::string::npos) << error;
}

}  // namespace
