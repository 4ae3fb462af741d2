// The mesh's vertex channels (two texture-coordinate sets, normals, colours, tangents) in bundles
// and combinations, and the mesh filter that holds a renderer's mesh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

std::shared_ptr<Mesh> Quad(std::string name) {
    auto m = std::make_shared<Mesh>(std::move(name));
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    m->subMeshes = {{0, 2, 1, 0, 3, 2}};
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->uv2 = {{0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.5f}, {0.5f, 0.5f}};
    m->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    m->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    m->tangents = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    return m;
}

TEST(MeshChannels, ABundleMeshKeepsEveryChannelAndAFilterShowsIt) {
    ovtest::TempDir dir;
    const auto quad = Quad("quad");
    BundleWriter w("scene/quad.bundle");
    w.AddMesh(*quad);
    w.AddMaterial("ground", "Custom/Diffuse");
    PrefabNode root;
    root.name = "floor";
    root.components.push_back({"MeshFilter", {{"sharedMesh", {{"$ref", "quad"}}}}});
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "ground"}}}}}});
    PrefabNode lost;
    lost.name = "lost";
    lost.components.push_back({"MeshFilter", {{"sharedMesh", "no_such_mesh"}}});
    root.children.push_back(lost);
    w.AddPrefab("floor", root);
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("quad.bundle"), error)) << error;
    AssetBundle* bundle = AssetBundle::LoadFromFile(dir.Join("quad.bundle"));
    ASSERT_NE(bundle, nullptr);
    auto mesh = std::dynamic_pointer_cast<Mesh>(bundle->LoadAsset("quad"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices, quad->vertices);
    EXPECT_EQ(mesh->subMeshes, quad->subMeshes);
    EXPECT_EQ(mesh->uv, quad->uv);
    EXPECT_EQ(mesh->uv2, quad->uv2);
    EXPECT_EQ(mesh->normals, quad->normals);
    EXPECT_EQ(mesh->colors, quad->colors);
    EXPECT_EQ(mesh->tangents, quad->tangents);

    auto* go = static_cast<GameObject*>(Instantiate(bundle->LoadAsset("floor").get()));
    auto* filter = go->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->sharedMesh(), mesh);
    EXPECT_EQ(filter->sharedMeshName, "quad");
    // A copy of the template shows the same mesh object.
    auto* copy = static_cast<GameObject*>(Instantiate(go));
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), mesh);
    // A name that finds no mesh is kept, and shown as such.
    auto* lostFilter = go->GetTransform()->Find("lost")->GetGameObject()->GetComponent<MeshFilter>();
    EXPECT_EQ(lostFilter->sharedMesh(), nullptr);
    EXPECT_EQ(scenedump::Component(*lostFilter)["fields"]["sharedMesh"], "no_such_mesh");
    EXPECT_EQ(scenedump::Component(*filter)["fields"]["sharedMesh"]["$ref"], "quad");

    // The filter's own copy: made once, the bundle's mesh left as it was.
    auto own = filter->mesh();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, mesh);
    EXPECT_EQ(own->GetName(), "quad Instance");
    EXPECT_EQ(own->uv2, mesh->uv2);
    EXPECT_EQ(filter->mesh(), own);
    EXPECT_EQ(filter->sharedMesh(), own);
    own->uv[0] = {0.5f, 0.5f};
    EXPECT_EQ(mesh->uv[0], (Vector2{0, 0}));
    filter->SetSharedMesh(mesh);
    EXPECT_NE(filter->mesh(), own);  // a newly assigned shared mesh is copied again
    AssetBundle::UnloadAllAssetBundles(true);
}

TEST(MeshChannels, BundlesRefuseChannelsOfTheWrongLengthOrForm) {
    struct Case {
        const char* field;
        nlohmann::json value;
        const char* fault;
    };
    const nlohmann::json three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Case> cases = {
        {"uv", {{0, 0}, {1, 0}}, "uv must hold one entry per vertex (3), not 2"},
        {"uv2", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, "uv2 must hold one entry per vertex (3), not 4"},
        {"normals", {{0, 1}, {0, 1}, {0, 1}}, "normals must be a list of [x, y, z]"},
        {"colors", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "colors must be a list of [r, g, b, a]"},
        {"tangents", "none", "tangents must be a list of [x, y, z, w]"},
    };
    ovtest::TempDir dir;
    for (const Case& c : cases) {
        BundleWriter w("bad.bundle");
        w.AddObject({{"type", "mesh"}, {"name", "m"}, {"vertices", three}, {c.field, c.value}});
        std::string error;
        EXPECT_FALSE(w.Write(dir.Join("bad.bundle"), error)) << c.field;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // An empty channel is no channel.
    BundleWriter w("ok.bundle");
    w.AddObject({{"type", "mesh"}, {"name", "m"}, {"vertices", three}, {"uv", nlohmann::json::array()}});
    std::string error;
    EXPECT_TRUE(w.Write(dir.Join("ok.bundle"), error)) << error;
}

TEST(MeshChannels, CombiningFillsTheChannelsOfPiecesWithoutThem) {
    auto bare = std::make_shared<Mesh>("bare");
    bare->vertices = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    bare->subMeshes = {{0, 1, 2}};
    auto quad = Quad("quad");
    quad->uv2.clear();
    Mesh out;
    out.CombineMeshes({{bare, 0}, {quad, 0}}, true, false);
    ASSERT_EQ(out.vertexCount(), 7);
    EXPECT_TRUE(out.VertexChannelsValid());
    EXPECT_EQ(out.uv.size(), 7u);
    EXPECT_EQ(out.uv[0], (Vector2{0, 0}));
    EXPECT_EQ(out.uv[5], (Vector2{1, 1}));
    EXPECT_EQ(out.colors[1], Color::White());
    EXPECT_EQ(out.colors[6], (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(out.tangents[2], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(out.tangents[5], (std::array<float, 4>{1, 0, 0, -1}));
    EXPECT_TRUE(out.uv2.empty());  // no piece has a second set
    // The channel of the first piece, the later piece without it.
    Mesh back;
    back.CombineMeshes({{quad, 0}, {bare, 0}}, false, false);
    ASSERT_EQ(back.normals.size(), 7u);
    EXPECT_EQ(back.normals[6], (Vector3{0, 0, 0}));
    // A hand-filled channel of another length does not count.
    bare->normals = {{0, 1, 0}};
    EXPECT_FALSE(bare->VertexChannelsValid());
    Mesh odd;
    odd.CombineMeshes({{bare, 0}}, true, false);
    EXPECT_TRUE(odd.normals.empty());
}

}  // namespace
}  // namespace engine
