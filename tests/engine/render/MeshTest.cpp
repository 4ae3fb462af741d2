// Meshes, their combination, the skinned renderer's mesh and bones from bundles, and what the
// scene dump shows of them.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/Transform.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

std::shared_ptr<Mesh> Tri(std::string name, int subMeshes, int bindposes) {
    auto m = std::make_shared<Mesh>(std::move(name));
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < subMeshes; ++i) m->subMeshes.push_back({0, 1, i % 3});
    m->bindposeCount = bindposes;
    return m;
}

TEST(Mesh, CombineKeepsOnePieceASubMeshOrMergesThem) {
    auto armour = Tri("armour", 2, 2);
    auto hair = Tri("hair", 1, 1);
    const std::vector<CombineInstance> pieces = {{armour, 0}, {armour, 1}, {hair, 0}, {nullptr, 0}, {hair, 5}};
    Mesh separate;
    separate.CombineMeshes(pieces, false, false);
    EXPECT_EQ(separate.subMeshCount(), 3);
    EXPECT_EQ(separate.vertexCount(), 9);
    EXPECT_EQ(separate.bindposeCount, 5);
    EXPECT_EQ(separate.subMeshes[1], (std::vector<std::int32_t>{3, 4, 4}));  // indices shifted past the first piece
    EXPECT_EQ(separate.subMeshes[2], (std::vector<std::int32_t>{6, 7, 6}));
    Mesh merged;
    merged.CombineMeshes(pieces, true, true);
    EXPECT_EQ(merged.subMeshCount(), 1);
    EXPECT_EQ(merged.subMeshes[0].size(), 9u);
    // A mesh combined from itself reads its old content.
    auto self = Tri("self", 2, 1);
    self->CombineMeshes({{self, 0}, {self, 1}}, false, false);
    EXPECT_EQ(self->subMeshCount(), 2);
    EXPECT_EQ(self->vertexCount(), 6);
    Mesh empty;
    empty.CombineMeshes({}, false, false);
    EXPECT_EQ(empty.subMeshCount(), 0);
}

TEST(Mesh, APieceThatWouldOverflowTheCombinedCountsIsLeftOut) {
    std::vector<std::string> logs;
    Engine::Instance().SetLogHandler([&logs](std::string_view line) { logs.emplace_back(line); });
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // Two pieces of most bind poses each: the sum was signed overflow.
    auto skinned = Tri("skinned", 2, most);
    // An index far past the vertices, as code may leave it: shifted by the first piece it
    // would pass int as well.
    auto stray = Tri("stray", 1, 0);
    stray->subMeshes[0] = {0, 1, most};
    Mesh out;
    out.CombineMeshes({{skinned, 0}, {skinned, 1}, {stray, 0}, {Tri("plain", 1, 0), 0}}, false, false);
    EXPECT_EQ(out.bindposeCount, most);
    ASSERT_EQ(out.subMeshCount(), 2);
    EXPECT_EQ(out.vertexCount(), 6);
    EXPECT_EQ(out.subMeshes[1], (std::vector<std::int32_t>{3, 4, 3}));
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("the piece from 'skinned' (sub-mesh 1) would take the combined mesh past the range of int"),
              std::string::npos)
        << logs[0];
    EXPECT_NE(logs[1].find("'stray'"), std::string::npos) << logs[1];
    Engine::Instance().SetLogHandler(nullptr);
}

TEST(Mesh, BundleMeshesRenderersBonesAndTheSceneDump) {
    ovtest::TempDir dir;
    BundleWriter w("avatar/part.bundle");
    w.AddMesh("part_mesh", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}}, 2);
    w.AddMaterial("skin", "Custom/Diffuse");
    PrefabNode root;
    root.name = "part";
    PrefabNode spine;
    spine.name = "Spine";
    PrefabNode head;
    head.name = "Head";
    spine.children.push_back(head);
    root.children.push_back(spine);
    root.components.push_back({"SkinnedMeshRenderer",
                               {{"materials", {{{"$ref", "skin"}}, {{"$ref", "skin"}}}},
                                {"sharedMesh", {{"$ref", "part_mesh"}}},
                                {"bones", {"Head", "Tail", "Spine"}},
                                {"lightProbeUsage", 0}}});
    w.AddPrefab("part", root);
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("part.bundle"), error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromFile(dir.Join("part.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto mesh = std::dynamic_pointer_cast<Mesh>(bundle->LoadAsset("part_mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->bindposeCount, 2);

    auto* go = static_cast<GameObject*>(Instantiate(bundle->LoadAsset("part").get()));
    auto* smr = go->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr);
    EXPECT_EQ(smr->GetSharedMesh(), mesh);
    EXPECT_EQ(smr->sharedMesh, "part_mesh");
    EXPECT_EQ(smr->lightProbeUsage, 0);
    auto bones = smr->bones();
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[0], go->GetTransform()->Find("Spine/Head"));
    EXPECT_EQ(bones[1], nullptr);
    EXPECT_EQ(bones[2], go->GetTransform()->Find("Spine"));
    EXPECT_EQ(smr->boneNames(), (std::vector<std::string>{"Head", "Tail", "Spine"}));
    // The copy binds to its own skeleton.
    auto* copy = static_cast<GameObject*>(Instantiate(go));
    EXPECT_EQ(copy->GetComponent<SkinnedMeshRenderer>()->bones()[0], copy->GetTransform()->Find("Spine/Head"));
    EXPECT_EQ(copy->GetComponent<SkinnedMeshRenderer>()->GetSharedMesh(), mesh);

    const nlohmann::json entry = scenedump::Component(*smr);
    EXPECT_EQ(entry["fields"]["subMeshCount"], 2);
    EXPECT_EQ(entry["fields"]["bones"], nlohmann::json({"Head", "Tail", "Spine"}));
    const int id = smr->sharedMaterials()[0]->GetInstanceID();
    EXPECT_EQ(entry["fields"]["materialIds"], nlohmann::json({id, id}));
    AssetBundle::UnloadAllAssetBundles(true);
}

TEST(MaterialState, IntsAreFloatsAndAShaderSwapKeepsEveryValue) {
    auto first = std::make_shared<Shader>("Custom/A");
    first->properties.push_back({"_Gloss", ShaderPropertyType::Float, {0.5f, 0, 0, 0}, ""});
    auto second = std::make_shared<Shader>("Custom/B");
    Material m("m");
    m.SetShader(first);
    EXPECT_FLOAT_EQ(m.GetFloat("_Gloss"), 0.5f);  // the declared default
    m.SetInt("_IsUIActor", 1);
    m.SetColor("_DyeColor1", {1, 0, 0, 1});
    EXPECT_EQ(m.GetInt("_IsUIActor"), 1);
    EXPECT_FALSE(m.HasProperty("_IsUIActor"));  // set, but not declared by the shader
    m.SetShader(second);
    EXPECT_EQ(m.shaderName, "Custom/B");
    EXPECT_EQ(m.GetInt("_IsUIActor"), 1);
    EXPECT_EQ(m.GetColor("_DyeColor1"), (Material::Vector4{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m.GetFloat("_Gloss"), 0.0f);  // the old shader's default went with it
}

TEST(Mesh, BundleRefusesMeshIndicesOutsideItsVertices) {
    ovtest::TempDir dir;
    BundleWriter w("bad.bundle");
    w.AddObject({{"type", "mesh"}, {"name", "m"}, {"vertices", {{0, 0, 0}}}, {"subMeshes", {{0, 1}}}});
    std::string error;
    EXPECT_FALSE(w.Write(dir.Join("bad.bundle"), error));
    EXPECT_NE(error.find("every sub-mesh index must name one of the 1 vertices"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
