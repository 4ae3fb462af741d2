// A voxel node's effect in the player: a yard whose floor holds a lamp that enters, with a Stand
// effect, when the local player comes near it (floor.lua). The scene dumps show the effect's
// object nowhere while the player is far and at the lamp's effect point once it came near.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/TempDir.h"
#include "voxel/OVVoxelDefine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using D = OVVoxelDefine;

// A node with a voxel record of that class and those number entries.
engine::PrefabNode VoxelNode(const std::string& name, int classType, std::vector<std::pair<int, double>> numbers = {},
                             std::vector<engine::PrefabNode> children = {}) {
    // An explicit array, because a default json value is null: a node without numbers then still
    // writes "numberDatas" as [].
    json entries = json::array();
    for (const auto& [type, value] : numbers) entries.push_back({{"VarType", type}, {"VarValue", value}});
    engine::PrefabNode n;
    n.name = name;
    // The nested pairs become objects: serialData holds classType and numberDatas, whose elements
    // look like {"VarType": type, "VarValue": value}.
    n.components.push_back({"OVVoxelMono", {{"serialData", {{"classType", classType}, {"numberDatas", entries}}}}});
    n.children = std::move(children);
    return n;
}

// SetUp builds a complete game tree in a temporary directory, and the test runs the player on it
// as a separate process. Results come back only through files: the scene dumps, read by EffectAt,
// and the script's printed lines, read by PrintedFrame.
class PlayerFloorEffect : public ::testing::Test {
protected:
    // Frame numbers of the two scene dumps. The script must print "far" before frame 55 and "near"
    // from frame 60 up to 89, so each dump falls on its own side of the approach.
    static constexpr int Far = 55, Near = 90;

    void SetUp() override {
        const std::string source = OV_TEST_SOURCE_DIR;
        fs::copy(source + "/examples/demo", game, fs::copy_options::recursive);
        const std::string pack =
            "bash '" + source + "/scripts/pack-demo.sh' '" + OV_BUNDLE_BIN + "' '" + res + "' >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        // Without overwrite_existing the copy would raise an error where the demo already has this
        // script.
        fs::copy_file(source + "/tests/app/life/floor.lua", game + "/gameconfig/lua/ovgameclient.lua",
                      fs::copy_options::overwrite_existing);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the player starts. ID 880 is the one the lamp names in EFFECTID_ENTER, and the path is
        // where the lampfx bundle is written below.
        std::ofstream(game + "/gameconfig/oveffect.cfg")
            << "<EffectConfig><Effect><ID>880</ID><Life>0</Life><Instance><Type>Stand</Type>"
               "<Path>effect/lamp.bundle</Path></Instance></Effect></EffectConfig>";

        engine::BundleWriter empty("scene/empty.bundle");
        empty.AddScene("empty", {engine::PrefabNode{.name = "blank"}});
        Write(empty, "scene/empty.bundle");
        // The lamp covers cells (8, 6) to (9, 7), left until the player is within a unit of them;
        // it stands at (4, 0.5, 3), so its effect point is (5, 0.5, 4).
        engine::PrefabNode lamp = VoxelNode("lamp", D::OBJECT,
                                            {{D::WORLD_POS_X, 8},
                                             {D::WORLD_POS_Y, 6},
                                             {D::SIZE_X, 2},
                                             {D::SIZE_Y, 2},
                                             {D::DEFAULT_LEAVE, 1},
                                             {D::VIEW_AUTO_WORK, 1},
                                             {D::VIEW_AUTO_ENTER_DIST, 1},
                                             {D::EFFECTID_ENTER, 880}});
        // Agrees with the cell entries at half a unit per cell: 8 becomes 4 and 6 becomes 3.
        // Change the two together.
        lamp.position = {4, 0.5f, 3};
        engine::BundleWriter yard("scene/yard.bundle");
        yard.AddScene("yard", {VoxelNode("Terrain", D::TERRAIN, {},
                                         {VoxelNode("f0", D::FLOOR, {}, {VoxelNode("c", D::CHUNK, {}, {lamp})})})});
        Write(yard, "scene/yard.bundle");
        const std::vector<std::uint8_t> map = ovtest::FakeFloor(16, 16).Data().Write().bytes;
        engine::BundleWriter floor("voxel/mapdata_f0.bundle");
        // Built from the iterator range, so zero bytes in the binary map do not cut the string
        // short.
        floor.AddTextAsset("mapdata_f0", std::string(map.begin(), map.end()));
        Write(floor, "voxel/mapdata_f0.bundle");
        engine::BundleWriter effect("effect/lamp.bundle");
        effect.AddPrefab("lampfx", engine::PrefabNode{.name = "lampfx"});
        Write(effect, "effect/lamp.bundle");
    }
    void Write(const engine::BundleWriter& w, const std::string& relative) {
        const std::string path = res + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::string error;
        // A failed assertion leaves only this helper and SetUp carries on, but gtest then skips
        // the test body.
        ASSERT_TRUE(w.Write(path, error)) << error;
    }
    // Where the effect's object stands in the dump after that frame; none when it is not there.
    std::optional<json> EffectAt(int frame) const {
        std::ifstream in(work.Join("dump" + std::to_string(frame) + ".json"));
        // With exceptions off, a missing or broken dump parses to a discarded value. The
        // expectation below records that as a failure; otherwise the empty result would pass for
        // "no effect yet" in the far check.
        const json dump = json::parse(in, nullptr, false);
        EXPECT_FALSE(dump.is_discarded()) << "dump " << frame;
        if (dump.is_discarded()) return std::nullopt;
        for (const json& scene : dump["scenes"])
            for (const json& o : scene["objects"])
                if (o["path"] == "lampfx(Clone)") return o["position"];
        return std::nullopt;
    }
    // The frame the script printed with "life: <key> ", or -1.
    int PrintedFrame(const std::string& key) const {
        for (const auto& e : fs::directory_iterator(res + "/tempdata")) {
            // The number starts 12 characters plus the key's length after the match: 11 for "LUA:
            // life: " and one for the space behind the key. For "far" that is 15.
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);)
                if (const auto at = line.find("LUA: life: " + key + " "); at != std::string::npos)
                    return std::stoi(line.substr(at + key.size() + 12));
        }
        return -1;
    }

    // Members initialise in declaration order, and game needs work just as res needs game, so this
    // order must stay.
    ovtest::TempDir work;
    std::string game = work.Join("game"), res = game + "/Orvane/resource";
};

TEST_F(PlayerFloorEffect, ALampsEnterEffectStandsAtTheLampInTheSceneDump) {
    // EffectAt builds its file names from the frame number, so the literal dump55 and dump90 must
    // change along with Far and Near.
    const std::string cmd = std::string("'") + OV_PLAYER_BIN + "' --root '" + game +
                            "' --frames 100 --dt 0.033333 --seed 1 --scene-dump " + std::to_string(Far) + ":'" +
                            work.Join("dump55.json") + "' --scene-dump " + std::to_string(Near) + ":'" +
                            work.Join("dump90.json") + "' >'" + work.Join("out.txt") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << work.ReadFile("out.txt");
    // Exit status 0 alone does not show that all 100 frames ran, so the closing line is looked for
    // as well.
    ASSERT_NE(work.ReadFile("out.txt").find("quit after 100 frames in boot state 5"), std::string::npos)
        << work.ReadFile("out.txt");
    // A line that was never printed gives -1, which the lower bounds below reject.
    const int far = PrintedFrame("far"), near = PrintedFrame("near");
    ASSERT_GT(far, 0) << "the floor never loaded";
    ASSERT_LT(far, Far);
    ASSERT_GE(near, 60);
    ASSERT_LT(near, Near);
    EXPECT_EQ(EffectAt(Far), std::nullopt) << "the player was still far from the lamp";
    // An empty result compares unequal to the array, so a missing effect fails here too. The three
    // coordinates are exact in binary, so no tolerance is needed.
    EXPECT_EQ(EffectAt(Near), json::parse("[5.0, 0.5, 4.0]"));
}

}  // namespace
