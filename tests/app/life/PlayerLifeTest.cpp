// Actor life and avatars in the player, through the scripts' actor methods: a copy of the demo
// tree with bundles written here (models, a mount, the avatar parts of tests/support), a start
// script that acts at fixed frames and prints what it sees, and scene dumps at fixed frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "tests/support/AvatarBundles.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr float kDt = 0.05f;

class PlayerLife : public ::testing::Test {
protected:
    void SetUp() override {
        game = work.Join("game");
        res = game + "/Orvane/resource";
        fs::copy(std::string(OV_TEST_SOURCE_DIR) + "/examples/demo", game, fs::copy_options::recursive);
        const std::string pack = "bash '" + std::string(OV_TEST_SOURCE_DIR) + "/scripts/pack-demo.sh' '" +
                                 OV_BUNDLE_BIN + "' '" + res + "' >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    }
    void StartScript(const std::string& name) {
        fs::copy_file(std::string(OV_TEST_SOURCE_DIR) + "/tests/app/life/" + name,
                      game + "/gameconfig/lua/ovgameclient.lua", fs::copy_options::overwrite_existing);
    }
    void Write(const engine::BundleWriter& w, const std::string& relative) {
        fs::create_directories(fs::path(res + "/" + relative).parent_path());
        std::string error;
        ASSERT_TRUE(w.Write(res + "/" + relative, error)) << error;
    }
    static engine::PrefabNode Node(const std::string& name, std::vector<engine::PrefabNode> children = {}) {
        engine::PrefabNode n;
        n.name = name;
        n.children = std::move(children);
        return n;
    }
    static json Clips(std::initializer_list<const char*> names) {
        json clips = json::array();
        for (const char* n : names) clips.push_back({{"$ref", n}});
        return {{"clips", clips}, {"playAutomatically", false}};
    }
    // Runs the player for that many frames with dumps after the given frames ("dump<N>.json").
    void Run(int frames, const std::vector<int>& dumps) {
        std::string cmd = std::string("'") + OV_PLAYER_BIN + "' --root '" + game + "' --frames " +
                          std::to_string(frames) + " --dt " + std::to_string(kDt) + " --seed 1";
        for (int f : dumps) cmd += " --scene-dump " + std::to_string(f) + ":'" + DumpPath(f) + "'";
        cmd += " >'" + work.Join("out.txt") + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        ASSERT_EQ(rc, 0) << cmd << "\n" << work.ReadFile("out.txt");
        ASSERT_NE(work.ReadFile("out.txt").find("quit after " + std::to_string(frames) + " frames in boot state 5"),
                  std::string::npos)
            << work.ReadFile("out.txt");
        for (const auto& e : fs::directory_iterator(res + "/tempdata"))
            if (e.path().filename().string().starts_with("ovgame") && e.path().extension() == ".log") {
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) log.push_back(line);
            }
        ASSERT_FALSE(log.empty()) << "no log file";
        for (const std::string& l : log)
            EXPECT_TRUE(l.find("LuaScriptError") == std::string::npos && l.find("Exception") == std::string::npos) << l;
    }
    std::string DumpPath(int frame) const { return work.Join("dump" + std::to_string(frame) + ".json"); }
    json Dump(int frame) const {
        std::ifstream in(DumpPath(frame));
        json j = json::parse(in, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "dump " << frame;
        return j;
    }
    // The object of that path in any scene of the dump standing at that world x (the actors of
    // one model share their object names; each stands at its own x).
    static const json* Object(const json& dump, const std::string& path, float x) {
        for (const json& s : dump["scenes"])
            for (const json& o : s["objects"])
                if (o["path"] == path && std::fabs(o["position"][0].get<float>() - x) < 1e-3f) return &o;
        return nullptr;
    }
    static const json* Component(const json& object, const std::string& type) {
        for (const json& c : object["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }
    // What the script printed after "life: <key> ", each printing once.
    std::vector<std::string> Printed(const std::string& key) const {
        std::vector<std::string> out;
        const std::string mark = "LUA: life: " + key + " ";
        for (const std::string& l : log)
            if (auto at = l.find(mark); at != std::string::npos) out.push_back(l.substr(at + mark.size()));
        return out;
    }
    std::string Value(const std::string& key) const {
        auto v = Printed(key);
        return v.empty() ? "(not printed)" : v.front();
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string LifeLines() const {
        std::string out;
        for (const std::string& l : log)
            if (l.find("life: ") != std::string::npos) out += l + "\n";
        return out;
    }

    ovtest::TempDir work;
    std::string game, res;
    std::vector<std::string> log;
};

// ---- life: death, opacity, hit fly, mount, seats ---------------------------------------------

class PlayerLifeRun : public PlayerLife {
protected:
    // The script acts at frame 60; the dumps come 20 frames (1 s) later and at the end.
    static constexpr int Act = 60, Later = 80, End = 200;

    void SetUp() override {
        PlayerLife::SetUp();
        // A model with a 1 s idle, a 2 s death, an actor-shader body and a carry point.
        engine::BundleWriter mon("actor/mon.bundle");
        engine::PrefabNode root = Node("mon", {Node("body"), Node("bao_point")});
        root.components.push_back({"Animation", Clips({"idle", "dead"})});
        root.children[0].components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "skin"}}}}}});
        mon.AddPrefab("mon", root);
        mon.AddMaterial("skin", "Custom/Actor/Kestrin_DyeColor");
        mon.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        mon.AddAnimationClip("dead", 2, engine::WrapMode::Once);
        Write(mon, "actor/mon.bundle");

        engine::BundleWriter rider("actor/rider.bundle");
        engine::PrefabNode r = Node("rider");
        r.components.push_back({"Animation", Clips({"idle", "ride"})});
        rider.AddPrefab("rider", r);
        rider.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        rider.AddAnimationClip("ride", 1, engine::WrapMode::Loop);
        Write(rider, "actor/rider.bundle");

        engine::BundleWriter horse("mount/horse.bundle");
        engine::PrefabNode h = Node("horse", {Node("seat")});
        h.children[0].position = {0, 1.2f, -0.3f};
        h.components.push_back({"Animation", Clips({"idle"})});
        horse.AddPrefab("horse", h);
        horse.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        Write(horse, "mount/horse.bundle");

        StartScript("life.lua");
        Run(End, {Later, End});
    }
};

TEST_F(PlayerLifeRun, EveryActorArrivedBeforeTheScriptActs) {
    EXPECT_EQ(Value("loaded"), "true,true,true,true,true") << LifeLines();
}

TEST_F(PlayerLifeRun, TransparencyAtOnceGivesTheTransparentActorShaderAtHalfAlpha) {
    const json dump = Dump(Later);
    const json* body = Object(dump, "mon(Clone)/body", 4);
    ASSERT_NE(body, nullptr);
    const json* smr = Component(*body, "SkinnedMeshRenderer");
    ASSERT_NE(smr, nullptr);
    const json& m = smr->at("fields").at("materials").at(0);
    EXPECT_EQ(m["shader"], "Custom/Actor/Kestrin_DyeColor_Transparent") << m.dump();
    EXPECT_FLOAT_EQ(m["properties"].value("_AlphaVal", -1.0f), 0.5f) << m.dump();
}

TEST_F(PlayerLifeRun, HitFlyOfFiveIsAtFiveAfterOneSecond) {
    const json later = Dump(Later), end = Dump(End);
    const json* fly = Object(later, "mon(Clone)", 8);
    ASSERT_NE(fly, nullptr);
    // The top of the arc: one frame either way changes the height by less than 0.02.
    EXPECT_NEAR(fly->at("position")[1].get<float>(), 5.0f, 0.02f);
    const json* landed = Object(end, "mon(Clone)", 8);
    ASSERT_NE(landed, nullptr);
    EXPECT_NEAR(landed->at("position")[1].get<float>(), 0.0f, 1e-4f);
}

TEST_F(PlayerLifeRun, AMountedRiderSitsUnderItsMountPointAtLocalZero) {
    const json dump = Dump(Later);
    const json* rider = Object(dump, "horse(Clone)/seat/rider(Clone)", 12);
    ASSERT_NE(rider, nullptr) << LifeLines();
    const json& local = Component(*rider, "Transform")->at("fields");
    EXPECT_EQ(local["localPosition"], json::parse("[0.0, 0.0, 0.0]"));
    EXPECT_EQ(local["localRotation"], json::parse("[0.0, 0.0, 0.0, 1.0]"));
    // The mount stands where the rider was put; the rider sits at the seat's offset.
    ASSERT_NE(Object(dump, "horse(Clone)", 12), nullptr);
    EXPECT_NEAR(rider->at("position")[1].get<float>(), 1.2f, 1e-4f);
    EXPECT_NEAR(rider->at("position")[2].get<float>(), -0.3f, 1e-4f);
}

TEST_F(PlayerLifeRun, SeatsAreLoggedInFourLines) {
    std::vector<std::string> lines;
    for (const std::string& l : log)
        if (l.find("Log PassengerIdList for driver ") != std::string::npos ||
            l.find("passengerId : ") != std::string::npos)
            lines.push_back(l.substr(l.find(l.find("Log P") != std::string::npos ? "Log P" : "passengerId")));
    EXPECT_EQ(lines, (std::vector<std::string>{"Log PassengerIdList for driver 4", "passengerId : 21",
                                               "passengerId : 22", "passengerId : 0"}));
}

TEST_F(PlayerLifeRun, AMonsterWithATwoSecondDeathIsDestroyed3_8SecondsLaterAndTheLocalPlayerStartsDeadOnce) {
    if (Value("dead pushed") == "none") GTEST_SKIP() << "PushDeadEvent is not registered for the scripts";
    EXPECT_EQ(Value("dead pushed"), "true,true");
    // destroyActor(id) with the frames since the death was pushed: 3.8 s of 0.05 s frames, give
    // or take the frame in which the death started.
    const auto destroyed = Printed("destroyActor");
    ASSERT_EQ(destroyed.size(), 1u) << LifeLines();
    const auto comma = destroyed[0].find(',');
    EXPECT_EQ(destroyed[0].substr(0, comma), "1");
    const int frames = std::stoi(destroyed[0].substr(comma + 1));
    EXPECT_NEAR(frames * kDt, 3.8f, kDt + 1e-4f) << destroyed[0];
    EXPECT_EQ(Printed("onStartDead").size(), 1u) << LifeLines();
}

// ---- avatars: combined parts, material overrides, outlines, dyes -----------------------------

class PlayerAvatarRun : public PlayerLife {
protected:
    // The script sets an override, a dye and the outline off at 60, clears the override at 70.
    static constexpr int Set = 62, Cleared = 72, End = 80;
    static constexpr const char* kHand =
        "skel(Clone)/Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 R Clavicle/Bip01 R UpperArm/"
        "Bip01 R Forearm/Bip01 R Hand/weapon_r";

    void SetUp() override {
        PlayerLife::SetUp();
        std::string error;
        ASSERT_TRUE(ovtest::WriteAvatarBundles(res, error)) << error;
        // The game's shader bundle, its actor shaders declaring the avatar's properties and passes.
        std::ifstream demo(std::string(OV_TEST_SOURCE_DIR) + "/examples/demo-src/shader/shader.bundle/manifest.json");
        const json manifest = json::parse(demo);
        engine::BundleWriter shaders("shader/shader.bundle");
        for (const json& o : manifest["objects"]) {
            const std::string name = o["name"];
            shaders.AddObject(name.starts_with("Custom/Actor/") ? ovtest::AvatarShaderEntry(name) : o);
        }
        Write(shaders, "shader/shader.bundle");
        // A back part on a shader that is no actor shader, with its own outline pass.
        engine::BundleWriter w("avatar/plainback.bundle");
        engine::PrefabNode root = Node("plainback");
        root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "plain_m"}}}}}});
        w.AddPrefab("plainback", root);
        w.AddObject({{"type", "shader"}, {"name", "Custom/Plain"}, {"passes", {"Base", "Always"}}});
        w.AddMaterial("plain_m", "Custom/Plain");
        Write(w, "avatar/plainback.bundle");
        ASSERT_FALSE(fs::exists(res + "/avatar/nohair.bundle"));
        StartScript("avatar.lua");
        Run(End, {Set, Cleared, End});
    }
    // The material ids of a renderer component, in slot order, and the materials.
    static std::vector<int> Ids(const json& renderer) {
        std::vector<int> out;
        for (const json& id : renderer.at("fields").at("materialIds")) out.push_back(id.get<int>());
        return out;
    }
    static const json& Materials(const json& renderer) { return renderer.at("fields").at("materials"); }
    // Every renderer component of the objects under a root path whose root stands at x.
    static std::vector<json> Renderers(const json& dump, const std::string& root, float x) {
        std::vector<json> out;
        for (const json& s : dump["scenes"]) {
            bool inside = false;
            for (const json& o : s["objects"]) {
                const std::string p = o["path"];
                // Objects come parents first, children in order: a root opens its subtree.
                if (p.find('/') == std::string::npos)
                    inside = p == root && std::fabs(o["position"][0].get<float>() - x) < 1e-3f;
                if (!inside) continue;
                for (const json& c : o["components"])
                    if (c["type"] == "SkinnedMeshRenderer" || c["type"] == "MeshRenderer") out.push_back(c);
            }
        }
        return out;
    }
    // The ids of every part object of that name (parts keep their own inactive objects).
    static std::vector<std::vector<int>> PartIds(const json& dump, const std::string& name) {
        std::vector<std::vector<int>> out;
        for (const json& s : dump["scenes"])
            for (const json& o : s["objects"])
                if (o["path"] == name)
                    if (const json* r = Component(o, "SkinnedMeshRenderer")) out.push_back(Ids(*r));
        return out;
    }
};

TEST_F(PlayerAvatarRun, OneRootRendererOfThreeSubMeshesWithThePartsOwnMaterialsAndTheWeaponInTheHand) {
    EXPECT_EQ(Value("loaded"), "true,true,true") << LifeLines();
    const json dump = Dump(End);
    const json* root = Object(dump, "skel(Clone)", 0);
    ASSERT_NE(root, nullptr);
    const json* smr = Component(*root, "SkinnedMeshRenderer");
    ASSERT_NE(smr, nullptr);
    EXPECT_EQ(smr->at("fields").at("subMeshCount"), 3);
    EXPECT_EQ(std::count_if(root->at("components").begin(), root->at("components").end(),
                            [](const json& c) { return c["type"] == "SkinnedMeshRenderer"; }),
              1);
    // The parts' own material objects, the armour's two and then the hair's one.
    const std::vector<int> combined = Ids(*smr);
    ASSERT_EQ(combined.size(), 3u);
    const auto armours = PartIds(dump, "armour(Clone)");
    const auto hairs = PartIds(dump, "hair(Clone)");
    EXPECT_TRUE(std::find(armours.begin(), armours.end(), std::vector<int>{combined[0], combined[1]}) != armours.end())
        << smr->dump();
    EXPECT_TRUE(std::find(hairs.begin(), hairs.end(), std::vector<int>{combined[2]}) != hairs.end()) << smr->dump();
    // The weapon hangs on the right hand's weapon bone.
    const json* sword = Object(dump, std::string(kHand) + "/sword(Clone)", 0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(Component(*sword, "Transform")->at("fields").at("localPosition"), json::parse("[0.0, 0.0, 0.0]"));
}

TEST_F(PlayerAvatarRun, AnUnmatchedBoneIsLoggedAndAMissingHairDisablesEverySkinnedRenderer) {
    EXPECT_TRUE(Logged("OVAvatar.CombineMeshElements cant  match Bone [Bip01 Tail] in AvatarObject [cape(Clone)]"))
        << LifeLines();
    const json dump = Dump(End);
    int skinned = 0;
    for (const json& r : Renderers(dump, "skel(Clone)", 6))
        if (r["type"] == "SkinnedMeshRenderer") {
            ++skinned;
            EXPECT_EQ(r["fields"]["enabled"], false) << r.dump();
        }
    EXPECT_GE(skinned, 1);
    // The dressed one keeps its renderer on.
    const json* dressed = Object(dump, "skel(Clone)", 0);
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(Component(*dressed, "SkinnedMeshRenderer")->at("fields").at("enabled"), true);
}

TEST_F(PlayerAvatarRun, ClearMaterialFloatRestoresTheValue) {
    auto gloss = [&](int frame) {
        const json dump = Dump(frame);
        const json* sword = Object(dump, std::string(kHand) + "/sword(Clone)", 0);
        EXPECT_NE(sword, nullptr);
        if (!sword) return -1.0f;
        return Materials(*Component(*sword, "MeshRenderer")).at(0)["properties"].value("_Gloss", -1.0f);
    };
    EXPECT_FLOAT_EQ(gloss(Set), 0.9f);
    EXPECT_FLOAT_EQ(gloss(Cleared), 0.5f);
}

TEST_F(PlayerAvatarRun, OutlineOffDisablesAlwaysOnActorShadersOnlyAndTheDyeReachesTheCombinedRenderer) {
    const json dump = Dump(Set);
    int actorMaterials = 0, plain = 0;
    for (const json& r : Renderers(dump, "skel(Clone)", 0))
        for (const json& m : Materials(r)) {
            if (m["shader"] == "Custom/Plain") {
                ++plain;
                EXPECT_EQ(m["disabledPasses"], json::array()) << m.dump();
            } else if (m["shader"] == ovtest::AvatarDyeShader) {
                ++actorMaterials;
                EXPECT_EQ(m["disabledPasses"], json::parse(R"(["Always"])")) << m.dump();
            }
        }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(actorMaterials, 4);  // three on the combined renderer, the sword's
    // The armour's dye (index 1; 0 and 4 are ignored) shows on the combined renderer's material
    // that is the armour's own.
    const json* root = Object(dump, "skel(Clone)", 0);
    ASSERT_NE(root, nullptr);
    const json& first = Materials(*Component(*root, "SkinnedMeshRenderer")).at(0);
    EXPECT_EQ(first["properties"]["_DyeColor1"], json::parse("[1.0, 0.0, 0.0, 1.0]")) << first.dump();
    EXPECT_NE(first["properties"]["_DyeColor2"], json::parse("[0.0, 1.0, 0.0, 1.0]")) << first.dump();
}

}  // namespace
