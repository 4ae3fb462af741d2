// The authoring light-map component on a pub template from a bundle: the pub's look-up of the
// light-map component finds it, it loads the template's light maps as the run-time component
// does, and its own save changes nothing.

#include <gtest/gtest.h>

#include <string>

#include "arttools/ArtToolComponents.h"
#include "arttools/LightMapExporter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "scene/OVArtComponents.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"

namespace {

TEST(LightMapExporter, ATemplatesAuthoringComponentLoadsItsLightMapsAndSavesNothing) {
    engine::Engine::Instance().Reset();
    ovtest::ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
    ovtest::ScriptTree::StartHost();
    // The bridge points at the same folder tree the bundles are written to below, so the light-map
    // bundle can be found when the component asks for it.
    ovtest::UseFolderBridge(tree.Root());
    // All three sets of types are needed before the prefab is instantiated: the mesh renderer, the
    // light-map settings and the authoring component are each named by text.
    engine::RegisterRendererComponentTypes();
    RegisterArtComponentTypes();
    RegisterArtToolComponentTypes();

    engine::BundleWriter maps("actor/pub_Lightmap.bundle");
    maps.AddTexture("Lightmap-2_comp_light", 2, 2);
    maps.AddTexture("Lightmap-2_comp_dir", 2, 2);
    tree.dir.MakeDir("actor");
    std::string error;
    ASSERT_TRUE(maps.Write(tree.dir.Join("actor/pub_Lightmap.bundle"), error)) << error;
    engine::BundleWriter pub("actor/pub.bundle");
    engine::PrefabNode root;
    root.name = "pub";
    // The stored mode 1 has to come back as CombinedDirectional, which is checked on the loaded
    // component.
    root.components.push_back({"LightMapExporter", {{"mode", 1}}});
    engine::PrefabNode bar;
    bar.name = "bar";
    bar.components.push_back({"MeshRenderer", nlohmann::json::object()});
    bar.components.push_back({"OVRendererLightmapSettings", {{"lightmapIndex", 2}}});
    root.children.push_back(bar);
    pub.AddPrefab("pub", root);
    ASSERT_TRUE(pub.Write(tree.dir.Join("actor/pub.bundle"), error)) << error;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(tree.dir.Join("actor/pub.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto* copy = static_cast<engine::GameObject*>(engine::Instantiate(bundle->LoadAsset("pub").get()));
    // The copy's name has a suffix that the bundle "pub_Lightmap" lacks, yet the load below must
    // still reach that bundle.
    ASSERT_EQ(copy->GetName(), "pub(Clone)");

    // What the pub asks its template for.
    OVLightMapExporter* loader = copy->GetComponent<OVLightMapExporter>();
    ASSERT_NE(loader, nullptr);
    // The look-up asks for the run-time type; the cast proves that the object found is the
    // authoring class derived from it.
    ASSERT_NE(dynamic_cast<LightMapExporter*>(loader), nullptr);
    EXPECT_EQ(loader->mode, engine::LightmapsMode::CombinedDirectional);
    // Saving comes before any loading, so the empty data below can only mean that the save had no
    // effect.
    loader->SaveSettings();
    EXPECT_FALSE(loader->IsLoading());
    EXPECT_TRUE(loader->GetLightmapData().empty()) << "saving loads and stores nothing";
    loader->LoadSettings();
    // Loading takes frames, so the engine is stepped until it is done. The limit of 20 steps makes
    // a stuck load fail at the next check instead of hanging.
    for (int i = 0; i < 20 && loader->IsLoading(); ++i) engine::Engine::Instance().Step(0.1f);
    ASSERT_FALSE(loader->IsLoading());
    const auto records = loader->GetLightmapData();
    // The list is longer than the single pair of textures in the bundle. A record's position is
    // the number in the texture name, so "Lightmap-2" fills record 2.
    ASSERT_EQ(records.size(), 8u);
    ASSERT_NE(records[2].lightmapColor, nullptr);
    EXPECT_EQ(records[2].lightmapColor->GetName(), "Lightmap-2_comp_light");
    ASSERT_NE(records[2].lightmapDir, nullptr);
    EXPECT_EQ(copy->GetTransform()->Find("bar")->GetGameObject()->GetComponent<engine::MeshRenderer>()->lightmapIndex, 2);
    // The component lets go of its light maps before the bundles they came from are unloaded.
    loader->Release();
    engine::AssetBundle::UnloadAllAssetBundles(true);
    engine::Engine::Instance().Reset();
}

}  // namespace
