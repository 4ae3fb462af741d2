// The atlas builder: rectangle packing on fixed size lists against hand-computed rectangles
// (the growth step and the failures included), and CombineTexture on objects from a bundle:
// groups by texture, the refused renderer on the console, the remapped meshes and the atlas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arttools/ArtToolComponents.h"
#include "arttools/AutoMergeMesh.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempDir.h"

namespace {

using Rect = AutoMergeMesh::RectInt;
using Size = AutoMergeMesh::Size;

TEST(PackRect, FixedSizeListsGiveTheHandComputedRectangles) {
    struct Case {
        const char* what;
        std::vector<Size> sizes;
        bool ok;
        int side;
        std::vector<Rect> rects;
    };
    const std::vector<Case> cases = {
        // 100 → 128. (100, 50) at the corner leaves (0, 50, 128, 78) and (100, 0, 28, 50); (60, 60)
        // takes the first and leaves (0, 110, 128, 18) and (60, 50, 68, 60); (28, 70) fits none,
        // so the square grows to 256 with (0, 128, 256, 128) and (128, 0, 128, 128).
        {"growth", {{100, 50}, {60, 60}, {28, 70}}, true, 256, {{0, 0, 100, 50}, {0, 50, 60, 60}, {0, 128, 28, 70}}},
        // The remainders are tried in list order: (20, 20) lands above the first, not beside it.
        {"list order", {{64, 100}, {20, 20}, {64, 28}}, true, 128, {{0, 0, 64, 100}, {0, 100, 20, 20}, {64, 0, 64, 28}}},
        // A side equal to an entry needs the next one.
        {"strictly larger", {{128, 10}}, true, 256, {{0, 0, 128, 10}}},
        {"tall pieces", {{64, 128}, {64, 128}}, true, 256, {{0, 0, 64, 128}, {0, 128, 64, 128}}},
        {"1023", {{1023, 1}}, true, 1024, {{0, 0, 1023, 1}}},
        {"1024 refused", {{1024, 16}}, false, 0, {}},
        {"no size", {}, false, 0, {}},
        // Two halves of 1024 leave no room for a third, and there is nothing to grow to.
        {"no larger entry", {{600, 600}, {600, 600}}, false, 0, {}},
        // Grown once to 256, a 200 square still fits nowhere.
        {"still no fit", {{100, 100}, {200, 200}}, false, 0, {}},
    };
    for (const Case& c : cases) {
        const AutoMergeMesh::PackResult r = AutoMergeMesh::PackRect(c.sizes);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(r.size, c.side) << c.what;
        EXPECT_EQ(r.rects, c.rects) << c.what;
    }
    // What stays free after the growth case, in list order.
    const auto grown = AutoMergeMesh::PackRect(cases[0].sizes);
    EXPECT_EQ(grown.freeRects, (std::vector<Rect>{{100, 0, 28, 50}, {0, 110, 128, 18}, {60, 50, 68, 60},
                                                   {128, 0, 128, 128}, {0, 198, 256, 58}, {28, 128, 228, 70}}));
    EXPECT_EQ(grown.sizeIndex, 1);
}

// Under "props": "crate" (a 64 × 32 texture at scale 1), "barrel" and "keg" sharing a 16 × 16
// texture at scale 2, "ghost" with a renderer but no mesh filter, "plain" with no texture.
class CombineTexture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        engine::RegisterRendererComponentTypes();
        RegisterArtToolComponentTypes();
        engine::Console::SetHandler([this](engine::ConsoleLevel, std::string_view line) { console.emplace_back(line); });
        engine::BundleWriter w("scene/props.bundle");
        std::vector<std::uint8_t> crate(64 * 32 * 4), wood(16 * 16 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                std::uint8_t* p = &crate[static_cast<std::size_t>((y * 64 + x) * 4)];
                p[0] = static_cast<std::uint8_t>(x * 4);
                p[1] = static_cast<std::uint8_t>(y * 8);
                p[2] = 7;
                p[3] = 255;
            }
        for (std::size_t i = 0; i < wood.size(); i += 4) wood[i] = 200, wood[i + 1] = 100, wood[i + 2] = 50, wood[i + 3] = 255;
        w.AddTexture("crate_tex", 64, 32, crate);
        w.AddTexture("wood_tex", 16, 16, wood);
        w.AddShader("Custom/Diffuse");
        w.AddMaterial("crate_mat", "Custom/Diffuse", {{"textures", {{"_MainTex", "crate_tex"}}}});
        w.AddMaterial("wood_mat", "Custom/Diffuse", {{"textures", {{"_MainTex", "wood_tex"}}}});
        w.AddMaterial("plain_mat", "Custom/Diffuse");
        engine::Mesh quad("quad");
        quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        quad.subMeshes = {{0, 2, 1, 0, 3, 2}};
        quad.uv = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.5f}};
        quad.uv2 = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.2f}};
        quad.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        w.AddMesh(quad);
        engine::PrefabNode root;
        root.name = "props";
        auto item = [](const char* name, const char* material, bool filter) {
            engine::PrefabNode n;
            n.name = name;
            if (filter) n.components.push_back({"MeshFilter", {{"sharedMesh", {{"$ref", "quad"}}}}});
            n.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", material}}}}}});
            return n;
        };
        root.children = {item("barrel", "wood_mat", true), item("ghost", "crate_mat", false), item("crate", "crate_mat", true),
                         item("plain", "plain_mat", true)};
        engine::PrefabNode more;
        more.name = "more";
        more.children = {item("keg", "wood_mat", true)};
        engine::PrefabNode tool;
        tool.name = "atlas";
        tool.components.push_back(
            {"AutoMergeMesh",
             {{"PackConfigs", {{{"PackObject", "/props"}, {"Scale", 1}}, {{"PackObject", "/more"}, {"Scale", 2}}}}}});
        w.AddScene("props", {root, more, tool});
        std::string error;
        ASSERT_TRUE(w.Write(dir.Join("props.bundle"), error)) << error;
        bundle = engine::AssetBundle::LoadFromFile(dir.Join("props.bundle"));
        ASSERT_NE(bundle, nullptr);
        engine::SceneManager::LoadScene("props");
        engine::Engine::Instance().Step(0.1f);
        engine::GameObject* holder = engine::GameObject::Find("atlas");
        ASSERT_NE(holder, nullptr);
        tool_ = holder->GetComponent<AutoMergeMesh>();
        ASSERT_NE(tool_, nullptr);
    }
    void TearDown() override {
        engine::Console::SetHandler(nullptr);
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Instance().Reset();
    }
    ovtest::TempDir dir;
    std::vector<std::string> console;
    engine::AssetBundle* bundle = nullptr;
    AutoMergeMesh* tool_ = nullptr;
};

TEST_F(CombineTexture, GroupsByTexturePacksTheLargestFirstAndRemapsTheMeshes) {
    ASSERT_EQ(tool_->PackConfigs.size(), 2u);
    tool_->CombineTexture();
    EXPECT_EQ(console, std::vector<std::string>{"Combine Object Error! Have renderer but no Mesh! ghost"});
    // The crate (64 × 32 = 2048) before the wood, whose scale became the second config's 2
    // (2² × 256 = 1024): sizes (64, 32) and (32, 32) in a 128 square.
    const auto& groups = tool_->Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].texture->GetName(), "crate_tex");
    EXPECT_EQ(groups[1].texture->GetName(), "wood_tex");
    EXPECT_EQ(groups[1].scale, 2);
    EXPECT_EQ(groups[1].meshs.size(), 2u);  // the barrel's and the keg's
    EXPECT_EQ(tool_->GroupRects(), (std::vector<Rect>{{0, 0, 64, 32}, {0, 32, 32, 32}}));

    const auto& meshes = tool_->CombinedMeshes();
    ASSERT_EQ(meshes.size(), 3u);
    auto original = std::dynamic_pointer_cast<engine::Mesh>(bundle->LoadAsset("quad"));
    // u' = r.x / S + u × r.w / S, v' = r.y / S + v × r.h / S.
    EXPECT_EQ(meshes[0]->uv, (std::vector<engine::Vector2>{{0, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0.25f, 0.125f}}));
    EXPECT_EQ(meshes[1]->uv, (std::vector<engine::Vector2>{{0, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.5f}, {0.125f, 0.375f}}));
    EXPECT_EQ(meshes[1]->uv2, original->uv2);
    EXPECT_EQ(meshes[1]->normals, original->normals);
    EXPECT_EQ(meshes[1]->subMeshes, original->subMeshes);
    EXPECT_EQ(original->uv[1], (engine::Vector2{1, 0})) << "the bundle's mesh is left as it was";

    // The atlas: the crate copied pixel for pixel, the wood doubled, transparent elsewhere.
    const auto& atlas = tool_->Atlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, 128);
    EXPECT_EQ(atlas->height, 128);
    const auto crate = std::dynamic_pointer_cast<engine::Texture>(bundle->LoadAsset("crate_tex"));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 31}, std::pair{17, 5}})
        EXPECT_EQ(atlas->GetPixel(x, y), crate->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(atlas->GetPixel(31, 63), (engine::Color{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1}));
    EXPECT_EQ(atlas->GetPixel(0, 32), (engine::Color{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1}));
    EXPECT_EQ(atlas->GetPixel(32, 32), engine::Color::Clear());
    EXPECT_EQ(atlas->GetPixel(127, 127), engine::Color::Clear());
}

TEST_F(CombineTexture, ATextureTooLargeForTheSquareChangesNothing) {
    tool_->PackConfigs[0].Scale = 16;  // the crate at 1024 × 512
    tool_->CombineTexture();
    EXPECT_TRUE(tool_->CombinedMeshes().empty());
    EXPECT_EQ(tool_->Atlas(), nullptr);
    // A scale that truncates a size to 0 leaves that group out.
    tool_->PackConfigs[0].Scale = 1;
    tool_->PackConfigs[1].Scale = 0.01f;
    tool_->CombineTexture();
    ASSERT_EQ(tool_->Groups().size(), 1u);
    EXPECT_EQ(tool_->CombinedMeshes().size(), 1u);
    EXPECT_EQ(tool_->Atlas()->width, 128);
}

}  // namespace
