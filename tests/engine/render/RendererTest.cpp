// Shader-declared properties and defaults, material instancing on renderers, and both read
// back from a bundle.

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

std::shared_ptr<Shader> RimShader() {
    auto s = std::make_shared<Shader>("Custom/Rim");
    s->properties.push_back({"_RimColor", ShaderPropertyType::Color, {1, 0.5f, 0, 1}, ""});
    s->properties.push_back({"_RimPower", ShaderPropertyType::Range, {2, 0, 0, 0}, ""});
    s->properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "white"});
    s->passes = {"FORWARD", "OUTLINE"};
    return s;
}

class Renderers : public enginetest::EngineFixture {};

TEST_F(Renderers, HasPropertyAnswersFromTheShaderAndGettersFallBackToItsDefaults) {
    Material m("skin");
    m.shader = RimShader();
    m.SetFloat("_Undeclared", 3);
    struct Case {
        const char* name;
        bool has;
    } cases[] = {{"_RimColor", true}, {"_RimPower", true}, {"_MainTex", true}, {"_Undeclared", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(m.HasProperty(c.name), c.has) << c.name;

    EXPECT_FLOAT_EQ(m.GetFloat("_RimPower"), 2);  // default
    m.SetFloat("_RimPower", 5);
    EXPECT_FLOAT_EQ(m.GetFloat("_RimPower"), 5);  // set value wins
    EXPECT_FLOAT_EQ(m.GetFloat("_Undeclared"), 3);
    EXPECT_EQ(m.GetColor("_RimColor"), (Material::Vector4{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(m.GetFloat("_RimColor"), 0);  // a colour's default is not a float's
    EXPECT_EQ(m.GetVector("_Nothing"), (Material::Vector4{0, 0, 0, 0}));

    // Without a shader object only what is set counts.
    Material bare("bare");
    bare.shaderName = "Custom/Rim";
    bare.SetColor("_AddColor", {0, 0, 0, 1});
    EXPECT_TRUE(bare.HasProperty("_AddColor"));
    EXPECT_FALSE(bare.HasProperty("_RimColor"));
}

TEST_F(Renderers, MainTextureScaleOffsetAndPasses) {
    Material m("m");
    EXPECT_EQ(m.mainTextureScale(), (Vector2{1, 1}));
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0, 0}));
    m.SetMainTextureScale({2, 3});
    m.SetTextureOffset("_MainTex", {0.5f, 0.25f});
    EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{2, 3}));
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.5f, 0.25f}));
    EXPECT_EQ(m.GetTextureScale("_BumpMap"), (Vector2{1, 1}));
    m.SetShaderPassEnabled("OUTLINE", false);
    EXPECT_FALSE(m.GetShaderPassEnabled("OUTLINE"));
    EXPECT_TRUE(m.GetShaderPassEnabled("FORWARD"));
    m.SetShaderPassEnabled("OUTLINE", true);
    EXPECT_TRUE(m.disabledPasses.empty());
}

TEST_F(Renderers, MaterialsClonesEachSharedMaterialOnceAndInstallsTheClones) {
    auto shared = std::make_shared<Material>("skin");
    shared->SetFloat("_AlphaVal", 1);
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials({shared, nullptr, shared});
    b->SetSharedMaterial(shared);

    auto first = a->materials();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NE(first[0], shared);
    EXPECT_EQ(first[1], nullptr);  // an empty slot stays empty
    EXPECT_NE(first[2], first[0]);  // one copy per slot
    EXPECT_EQ(first[0]->GetName(), "skin (Instance)");
    EXPECT_EQ(a->sharedMaterials(), first);  // installed

    auto again = a->materials();
    EXPECT_EQ(again, first);  // not cloned twice

    first[0]->SetFloat("_AlphaVal", 0.5f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_AlphaVal"), 1);  // the shared one is untouched
    EXPECT_EQ(b->sharedMaterial(), shared);               // and so is the other renderer's

    // A newly assigned shared material is cloned at the next call.
    a->SetSharedMaterial(shared);
    auto third = a->materials();
    EXPECT_NE(third[0], shared);
    EXPECT_NE(third[0], first[0]);
    EXPECT_EQ(third[2], first[2]);
}

TEST_F(Renderers, BundleReadsShaderDeclarationsAndMaterialExtras) {
    ovtest::TempDir dir;
    BundleWriter w("actor/skin.bundle");
    w.AddObject({{"type", "shader"},
                 {"name", "Custom/Rim"},
                 {"properties",
                  {{{"name", "_RimPower"}, {"type", "Range"}, {"default", 2.5}},
                   {{"name", "_RimColor"}, {"type", "Color"}, {"default", {1, 1, 1, 1}}},
                   {{"name", "_MainTex"}, {"type", "Texture"}, {"default", "white"}}}},
                 {"passes", {"FORWARD", "OUTLINE"}}});
    w.AddMaterial("skin", "Custom/Rim",
                  {{"floats", {{"_AlphaVal", 0.5}}},
                   {"textureScales", {{"_MainTex", {2, 2}}}},
                   {"textureOffsets", {{"_MainTex", {0.1, 0.2}}}},
                   {"disabledPasses", {"OUTLINE"}}});
    PrefabNode body;
    body.name = "body";
    body.components.push_back({"SkinnedMeshRenderer", {{"materials", {{{"$ref", "skin"}}}}, {"sharedMesh", "body"}}});
    w.AddPrefab("model", body);
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("skin.bundle"), error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromFile(dir.Join("skin.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto mat = std::dynamic_pointer_cast<Material>(bundle->LoadAsset("skin"));
    ASSERT_NE(mat, nullptr);
    ASSERT_NE(mat->shader, nullptr);
    EXPECT_TRUE(mat->HasProperty("_RimColor"));
    EXPECT_FLOAT_EQ(mat->GetFloat("_RimPower"), 2.5f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_AlphaVal"), 0.5f);
    EXPECT_EQ(mat->mainTextureScale(), (Vector2{2, 2}));
    EXPECT_FALSE(mat->GetShaderPassEnabled("OUTLINE"));
    EXPECT_EQ(mat->shader->passes, (std::vector<std::string>{"FORWARD", "OUTLINE"}));
    EXPECT_EQ(mat->shader->FindProperty("_MainTex")->defaultTexture, "white");

    auto prefab = std::dynamic_pointer_cast<Prefab>(bundle->LoadAsset("model"));
    ASSERT_NE(prefab, nullptr);
    auto* go = static_cast<GameObject*>(Instantiate(prefab.get()));
    auto* smr = go->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr);
    EXPECT_EQ(smr->sharedMaterial(), mat);
    EXPECT_EQ(smr->sharedMesh, "body");
    // A copy of the live object keeps the reference to the same material.
    auto* copy = static_cast<GameObject*>(Instantiate(go));
    EXPECT_EQ(copy->GetComponent<SkinnedMeshRenderer>()->sharedMaterial(), mat);
    AssetBundle::UnloadAllAssetBundles(true);
}

TEST_F(Renderers, BadShaderAndMaterialFieldsAreRefused) {
    ovtest::TempDir dir;
    struct Case {
        nlohmann::json entry;
        const char* fault;
    } cases[] = {
        {{{"type", "shader"}, {"name", "s"}, {"properties", {{{"name", "_A"}, {"type", "Matrix"}}}}}, "type must be"},
        {{{"type", "shader"}, {"name", "s"}, {"properties", {{{"name", "_A"}, {"type", "Color"}, {"default", 1}}}}},
         "default does not fit"},
        {{{"type", "shader"}, {"name", "s"}, {"passes", "FORWARD"}}, "passes must be"},
        {{{"type", "material"}, {"name", "m"}, {"textureScales", {{"_MainTex", {1}}}}}, "must be [x, y]"},
        {{{"type", "material"}, {"name", "m"}, {"disabledPasses", {1}}}, "disabledPasses must be"},
    };
    int i = 0;
    for (const Case& c : cases) {
        BundleWriter w("b");
        w.AddObject(c.entry);
        std::string error;
        EXPECT_FALSE(w.Write(dir.Join("b" + std::to_string(i++) + ".bundle"), error)) << c.entry.dump();
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

}  // namespace
