/*
 * Builds small asset bundles in memory and writes them below a data folder. Each Write... helper
 * assembles a prefab tree, adds the shader and the materials, meshes or clips that the prefab
 * names through "$ref", and passes the finished writer to the Write callback. WriteAvatarBundles
 * supplies that callback, which creates the folders and remembers the first failure. A "$ref" must
 * match the name of an object added to the same bundle, so the two have to be changed together.
 */
#include "tests/support/AvatarBundles.h"

#include <filesystem>
#include <functional>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"

namespace ovtest {
namespace {

using nlohmann::json;
using Out = std::function<void(const engine::BundleWriter&, const std::string&)>;

constexpr const char* kDye = AvatarDyeShader;

json DyeShader(const std::string& name) {
    json props = json::array();
    for (const char* p : {"_DyeColor1", "_DyeColor2", "_DyeColor3", "_AddColor", "_RimColor"})
        props.push_back({{"name", p}, {"type", "Color"}});
    for (const char* p : {"_RimPower", "_RimIntensity", "_RimShadowCoef", "_UseGray", "_IsUIActor", "_Gloss"})
        props.push_back({{"name", p}, {"type", "Float"}});
    // A braced list turns into a JSON object only if each element is a pair that begins with a
    // string. The two pass names are plain strings, so they stay an array.
    return {{"type", "shader"}, {"name", name}, {"properties", props}, {"passes", {"Base", "Always"}}};
}

engine::PrefabNode Node(const std::string& name, std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// The skeleton: Bip01 ... Head, both hands with their weapon bones, unless a bone is left out.
engine::PrefabNode Skeleton(bool withRightWeaponBone) {
    // Builds one arm from clavicle to hand. When with is false the hand gets no children, so the
    // weapon bone is missing altogether.
    auto hand = [](const char* side, const char* weapon, bool with) {
        std::string s = side;
        std::vector<engine::PrefabNode> bones;
        if (with) bones.push_back(Node(weapon));
        return Node("Bip01 " + s + " Clavicle",
                    {Node("Bip01 " + s + " UpperArm",
                          {Node("Bip01 " + s + " Forearm", {Node("Bip01 " + s + " Hand", bones)})})});
    };
    // Both arms hang from the neck beside the head. The right weapon bone is the one part that
    // varies; the left is always there.
    engine::PrefabNode neck = Node(
        "Bip01 Neck", {Node("Bip01 Head"), hand("R", "weapon_r", withRightWeaponBone), hand("L", "weapon_l", true)});
    return Node("Bip01", {Node("Bip01 Pelvis", {Node("Bip01 Spine", {Node("Bip01 Spine1", {neck})})})});
}

void WriteModel(const Out& Write, const std::string& file, bool withRightWeaponBone) {
    engine::BundleWriter w(file);
    engine::PrefabNode root = Node("skel", {Skeleton(withRightWeaponBone)});
    // The brace depth matters: the inner pair becomes an object, and the level around it an array
    // holding that one object.
    root.components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "body"}}}}}});
    w.AddPrefab("skel", root);
    w.AddObject(DyeShader(kDye));
    w.AddMaterial("body", kDye, {{"floats", {{"_Gloss", 0.25}}}});
    Write(w, file);
}
// Materials and sub-meshes are made in equal number, one for each index: "armour" with 2 gets
// armour_m0 and armour_m1. The bones are names to be looked up in a skeleton; this bundle holds
// none of them as nodes.
void WriteSkinnedPart(const Out& Write, const std::string& file, const std::string& name, int subMeshes,
                      const std::vector<std::string>& bones) {
    engine::BundleWriter w(file);
    engine::PrefabNode root = Node(name);
    json mats = json::array();
    std::vector<std::vector<int>> subs;
    for (int i = 0; i < subMeshes; ++i) {
        mats.push_back({{"$ref", name + "_m" + std::to_string(i)}});
        // Every sub-mesh reuses the same single triangle over the three vertices given below.
        subs.push_back({0, 1, 2});
    }
    root.components.push_back(
        {"SkinnedMeshRenderer", {{"materials", mats}, {"sharedMesh", {{"$ref", name + "_mesh"}}}, {"bones", bones}}});
    w.AddPrefab(name, root);
    w.AddObject(DyeShader(kDye));
    for (int i = 0; i < subMeshes; ++i)
        w.AddMaterial(
            name + "_m" + std::to_string(i), kDye,
            {{"colors", {{"_DyeColor1", {0, 0, 1, 1}}, {"_DyeColor2", {0, 0, 1, 1}}, {"_DyeColor3", {0, 0, 1, 1}}}}});
    // The bone count comes from the renderer's own bone list, so the two cannot drift apart.
    w.AddMesh(name + "_mesh", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, subs, static_cast<int>(bones.size()));
    Write(w, file);
}
void WriteRigid(const Out& Write, const std::string& file, const std::string& name) {
    engine::BundleWriter w(file);
    engine::PrefabNode root = Node(name);
    // Away from the origin, so a test can tell a kept placement from one reset to zero.
    root.position = {5, 6, 7};
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", name + "_m"}}}}}});
    // An explicit empty object; plain braces would give a JSON null.
    root.components.push_back({"Animation", json::object()});
    w.AddPrefab(name, root);
    w.AddObject(DyeShader(kDye));
    w.AddMaterial(name + "_m", kDye, {{"floats", {{"_Gloss", 0.5}}}});
    Write(w, file);
}
// The clips are listed by name in the Animation component and added as objects below, each with
// length 1. The material is called face_m whatever the face is called, so only the prefab name
// tells two face bundles apart from inside.
void WriteFace(const Out& Write, const std::string& file, const std::string& name) {
    engine::BundleWriter w(file);
    engine::PrefabNode root = Node(name);
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "face_m"}}}}}});
    root.components.push_back(
        {"Animation",
         {{"playAutomatically", false},
          {"clips",
           {{{"name", "idle"}, {"clip", {{"$ref", "idle"}}}}, {{"name", "smile"}, {"clip", {{"$ref", "smile"}}}}}}}});
    w.AddPrefab(name, root);
    w.AddObject(DyeShader(kDye));
    w.AddMaterial("face_m", kDye);
    w.AddAnimationClip("idle", 1.0f);
    w.AddAnimationClip("smile", 1.0f);
    Write(w, file);
}
void WriteOrnament(const Out& Write, const std::string& file) {
    engine::BundleWriter w(file);
    engine::PrefabNode root = Node("orn");
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "orn_m"}}}}}});
    root.components.push_back({"OVEmotionInfo", {{"Name", "happy"}, {"TileX", 0.5}, {"TileY", 0.5}}});
    // Both tiles are half the texture wide and high. This one is shifted by 0.5 in x, so it lies
    // beside "happy", which gives no offset.
    root.components.push_back({"OVEmotionInfo", {{"Name", "sad"}, {"TileX", 0.5}, {"TileY", 0.5}, {"OffsetX", 0.5}}});
    root.components.push_back({"OVFaceEmotion", json::object()});
    w.AddPrefab("orn", root);
    w.AddObject(DyeShader(kDye));
    w.AddMaterial("orn_m", kDye);
    Write(w, file);
}

}  // namespace

nlohmann::json AvatarShaderEntry(const std::string& name) { return DyeShader(name); }

bool WriteAvatarBundles(const std::string& dataDir, std::string& error) {
    bool ok = true;
    const Out Write = [&](const engine::BundleWriter& w, const std::string& relative) {
        // After one failure the remaining bundles are skipped, so error keeps the reason of the
        // first.
        if (!ok) return;
        const std::filesystem::path path = std::filesystem::path(dataDir) / relative;
        std::error_code ec;
        // The result in ec is not looked at: if the folder cannot be made, the write below fails
        // and reports it.
        std::filesystem::create_directories(path.parent_path(), ec);
        ok = w.Write(path.string(), error);
    };
    WriteModel(Write, "actor/skel.bundle", true);
    WriteModel(Write, "actor/nohand.bundle", false);
    WriteSkinnedPart(Write, "avatar/armour.bundle", "armour", 2, {"Bip01 Pelvis", "Bip01 Spine"});
    WriteSkinnedPart(Write, "avatar/hair.bundle", "hair", 1, {"Bip01 Head"});
    WriteSkinnedPart(Write, "avatar/cape.bundle", "cape", 1, {"Bip01 Tail"});
    WriteRigid(Write, "avatar/sword.bundle", "sword");
    // The prefab name need not match the file name: back.bundle holds "wings" and lsword.bundle
    // holds "dagger".
    WriteRigid(Write, "avatar/back.bundle", "wings");
    WriteRigid(Write, "avatar/lsword.bundle", "dagger");
    WriteFace(Write, "avatar/face.bundle", "face");
    WriteFace(Write, "avatar/face2.bundle", "face2");
    WriteOrnament(Write, "avatar/orn.bundle");
    return ok;
}

}  // namespace ovtest
