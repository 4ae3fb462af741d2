// The scene dump: what it lists, in which order, and that dumping changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"

using engine::GameObject;
using engine::SceneManager;
using enginetest::EngineFixture;
using nlohmann::json;

namespace {

// Has no fields of its own, so anything in its dump beyond the common fields comes from a dumper
// the test adds.
class Marker final : public engine::Behaviour {};

class SceneDump : public EngineFixture {
protected:
    // Dumpers are registered outside the fixture, so they are removed here; otherwise the throwing
    // one below would also run in later tests.
    void TearDown() override {
        engine::scenedump::ClearComponentDumpers();
        EngineFixture::TearDown();
    }
    // The objects of the scene of that name in the last dump.
    static json ObjectsOf(const json& dump, const std::string& scene) {
        for (const json& s : dump["scenes"])
            if (s["name"] == scene) return s["objects"];
        // A null value rather than an empty array, so is_array() tells a missing scene from one
        // without objects.
        return json();
    }
    // The result points into the array passed in, which must outlive it. Callers that pass a
    // temporary copy the components out within the same expression.
    static const json* Find(const json& objects, const std::string& path) {
        for (const json& o : objects)
            if (o["path"] == path) return &o;
        return nullptr;
    }
};

TEST_F(SceneDump, ObjectsDepthFirstWithWorldPlacementAndActivity) {
    GameObject* root = GameObject::Create("root");
    root->GetTransform()->SetLocalPosition({1, 2, 3});
    root->GetTransform()->SetLocalEulerAngles({0, 90, 0});
    root->GetTransform()->SetLocalScale({2, 2, 2});
    GameObject* a = GameObject::Create("a", root);
    a->GetTransform()->SetLocalPosition({0, 0, 1});
    GameObject* deep = GameObject::Create("deep", a);
    GameObject::Create("b", root);
    GameObject* other = GameObject::Create("other");
    other->SetLayer(5);
    other->SetTag("Player");
    a->SetActive(false);

    const json objects = ObjectsOf(engine::scenedump::All(), SceneManager::GetActiveScene().name);
    ASSERT_TRUE(objects.is_array());
    std::vector<std::string> paths;
    for (const json& o : objects) paths.push_back(o["path"]);
    // A parent comes before its children and siblings keep creation order, so root/a/deep precedes
    // root/b, and the second root follows the whole first tree.
    EXPECT_EQ(paths, (std::vector<std::string>{"root", "root/a", "root/a/deep", "root/b", "other"}));

    const json& ja = *Find(objects, "root/a");
    // Forward (0, 0, 1) turned a quarter round the up axis is +x, doubled by the parent's scale.
    EXPECT_NEAR(ja["position"][0].get<float>(), 3.0f, 1e-4f);
    // The parent's own translation (1, 2, 3) is added to that (2, 0, 0), which gives (3, 2, 3).
    EXPECT_NEAR(ja["position"][1].get<float>(), 2.0f, 1e-4f);
    EXPECT_NEAR(ja["position"][2].get<float>(), 3.0f, 1e-4f);
    EXPECT_NEAR(ja["lossyScale"][0].get<float>(), 2.0f, 1e-5f);
    // The rotation is written as a quaternion, with y at index 1: for 90 degrees about y it is
    // sin(45°), about 0.7071.
    EXPECT_NEAR(ja["rotation"][1].get<float>(), std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(ja["activeSelf"], false);
    const json& jd = *Find(objects, "root/a/deep");
    // Deactivating a leaves the flag of deep itself alone; only the combined state, checked next,
    // turns false.
    EXPECT_EQ(jd["activeSelf"], true);
    EXPECT_EQ(jd["activeInHierarchy"], false);
    (void)deep;
    const json& jo = *Find(objects, "other");
    EXPECT_EQ(jo["layer"], 5);
    EXPECT_EQ(jo["tag"], "Player");
    // At the origin a dump reads plain zeros, never -0.
    EXPECT_EQ(jo["position"].dump(), "[0.0,0.0,0.0]");
    // Even an object with nothing added lists its Transform, which is why added components start
    // at index 1 in the other tests.
    ASSERT_EQ(jo["components"].size(), 1u);
    EXPECT_EQ(jo["components"][0]["type"], "Transform");
}

TEST_F(SceneDump, RendererListsSharedMaterialsWithoutInstancingThem) {
    auto shader = std::make_shared<engine::Shader>("Custom/Test");
    shader->properties.push_back({"_Color", engine::ShaderPropertyType::Color, {1, 1, 1, 1}, ""});
    shader->properties.push_back({"_Cutoff", engine::ShaderPropertyType::Float, {0.5f, 0, 0, 0}, ""});
    shader->passes = {"FORWARD", "SHADOWCASTER"};
    auto mat = std::make_shared<engine::Material>("body");
    mat->shaderName = shader->GetName();
    mat->shader = shader;
    // Only _Cutoff is set and _Color stays at the shader's default, so the check on properties can
    // tell the two apart.
    mat->SetFloat("_Cutoff", 0.25f);
    mat->SetShaderPassEnabled("SHADOWCASTER", false);
    mat->SetMainTextureScale({2, 3});

    GameObject* go = GameObject::Create("model");
    auto* r = go->AddComponent<engine::MeshRenderer>();
    // The empty slot must stay in the dump as null; dropping it would shift the index of any
    // material behind it.
    r->SetSharedMaterials({mat, nullptr});
    r->receiveShadows = false;

    const json objects = ObjectsOf(engine::scenedump::All(), SceneManager::GetActiveScene().name);
    const json& comps = (*Find(objects, "model"))["components"];
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_EQ(comps[1]["type"], "MeshRenderer");
    const json& f = comps[1]["fields"];
    EXPECT_EQ(f["receiveShadows"], false);
    ASSERT_EQ(f["materials"].size(), 2u);
    const json& m = f["materials"][0];
    EXPECT_EQ(m["name"], "body");
    EXPECT_EQ(m["shader"], "Custom/Test");
    // Only what the material sets, not the shader's defaults.
    EXPECT_EQ(m["properties"], json({{"_Cutoff", 0.25f}}));
    EXPECT_EQ(m["disabledPasses"], json({"SHADOWCASTER"}));
    // The main texture's scale is filed under _MainTex, although this shader declares no property
    // of that name.
    EXPECT_EQ(m["textureTransforms"]["_MainTex"]["scale"], json({2.0f, 3.0f}));
    EXPECT_TRUE(f["materials"][1].is_null());
    // The renderer still holds the shared material itself.
    EXPECT_EQ(r->sharedMaterial(), mat);
}

TEST_F(SceneDump, CollidersGiveShapeFieldsAndWorldBounds) {
    GameObject* go = GameObject::Create("body");
    go->GetTransform()->SetLocalScale({2, 1, 1});
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = {1, 2, 3};
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->direction = 0;
    capsule->height = 4;

    const json comps =
        (*Find(ObjectsOf(engine::scenedump::All(), SceneManager::GetActiveScene().name), "body"))["components"];
    ASSERT_EQ(comps.size(), 3u);
    EXPECT_EQ(comps[1]["type"], "BoxCollider");
    EXPECT_EQ(comps[1]["fields"]["size"], json({1.0f, 2.0f, 3.0f}));
    // The box size (1, 2, 3) under the scale (2, 1, 1) spans (2, 2, 3) in the world, while the
    // size field above stays in local units.
    EXPECT_EQ(comps[1]["fields"]["bounds"]["size"], json({2.0f, 2.0f, 3.0f}));
    EXPECT_EQ(comps[2]["type"], "CapsuleCollider");
    EXPECT_EQ(comps[2]["fields"]["height"], 4.0f);
    EXPECT_EQ(comps[2]["fields"]["direction"], 0);
    // Direction 0 lays the capsule along x, so its height 4 is doubled by the x scale to 8.
    // Across, it keeps a thickness of 1 from the default radius, as y and z are not scaled.
    EXPECT_EQ(comps[2]["fields"]["bounds"]["size"], json({8.0f, 1.0f, 1.0f}));
}

TEST_F(SceneDump, KeptObjectsFollowTheLoadedScenesAndUnloadedOnesAreGone) {
    GameObject* kept = GameObject::Create("kept");
    engine::Object::DontDestroyOnLoad(kept);
    GameObject::Create("dropped");
    // Without a mode argument the load replaces the current scene, so dropped goes with it while
    // kept lives on.
    SceneManager::LoadScene("next");
    GameObject::Create("fresh");

    const json dump = engine::scenedump::All();
    // The kept objects get a scene entry of their own, placed after the loaded scene; the replaced
    // scene leaves no entry behind.
    ASSERT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scenes"][0]["name"], "next");
    EXPECT_EQ(dump["scenes"][1]["name"], "DontDestroyOnLoad");
    EXPECT_TRUE(Find(dump["scenes"][0]["objects"], "fresh"));
    EXPECT_FALSE(Find(dump["scenes"][0]["objects"], "dropped"));
    EXPECT_TRUE(Find(dump["scenes"][1]["objects"], "kept"));
}

TEST_F(SceneDump, BehavioursOfCodeAndAddedDumpers) {
    GameObject* go = GameObject::Create("x");
    auto* m = go->AddComponent<Marker>();
    // Disabled, so that the field checked below differs from the state a new behaviour starts in.
    m->SetEnabled(false);
    // A dumper is offered components of other types too, here also the Transform, so it has to
    // pick out its own. It writes into the entry already begun, next to the common fields.
    engine::scenedump::AddComponentDumper([](const engine::Component& c, json& entry) {
        if (c.As<Marker>()) entry["fields"]["extra"] = 7;
    });
    // Throws for whatever component it is given. The checks below need both the entry and the
    // other dumper's field to survive that.
    engine::scenedump::AddComponentDumper([](const engine::Component&, json&) { throw std::runtime_error("bad"); });

    const json comps =
        (*Find(ObjectsOf(engine::scenedump::All(), SceneManager::GetActiveScene().name), "x"))["components"];
    ASSERT_EQ(comps.size(), 2u);
    // Searches for a part of the name only, since the type text of a class in an unnamed namespace
    // may carry more around it.
    EXPECT_NE(comps[1]["type"].get<std::string>().find("Marker"), std::string::npos);
    EXPECT_EQ(comps[1]["fields"]["enabled"], false);
    EXPECT_EQ(comps[1]["fields"]["extra"], 7);
    // A dumper that throws is logged; the dump goes on.
    EXPECT_FALSE(errors.empty());
}

TEST_F(SceneDump, WritesTheFileWholeOrSaysWhy) {
    GameObject::Create("one");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ov_scenedump_test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "dump.json").string();
    std::string error;
    ASSERT_TRUE(engine::scenedump::WriteFile(file, &error)) << error;
    std::ifstream in(file);
    const json read = json::parse(in);
    // Comparing with a fresh dump shows two things: the numbers survive the way through text, and
    // writing the file did not alter the scene.
    EXPECT_EQ(read, engine::scenedump::All());
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // The parent directory does not exist. The writer must fail instead of creating it, and the
    // message has to name the path.
    EXPECT_FALSE(engine::scenedump::WriteFile((dir / "missing" / "dump.json").string(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Needs no engine state, so it is a plain test without the fixture.
TEST(SceneDumpRequest, Parses) {
    struct Case {
        std::string text;
        bool ok;
        long long frame;
        std::string file;
        bool atEnd = false;
    };
    // The part before the first colon is a whole frame number from 1 up or the exact word end, and
    // the file name after it must not be empty. With end, frame stays 0 and atEnd is set.
    const Case cases[] = {
        {"end:last.json", true, 0, "last.json", true},
        {"end:", false, 0, ""},
        {"ends:dump.json", false, 0, ""},
        {"200:dump.json", true, 200, "dump.json"},
        {"1:a:b.json", true, 1, "a:b.json"},  // only the first ':' separates
        {"0:dump.json", false, 0, ""},
        {"-3:dump.json", false, 0, ""},
        {"x:dump.json", false, 0, ""},
        {"2x:dump.json", false, 0, ""},
        {":dump.json", false, 0, ""},
        {"5:", false, 0, ""},
        {"5", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        // Request and error are new for each case, so neither can carry a value over from the case
        // before.
        engine::SceneDumpRequest r;
        std::string error;
        EXPECT_EQ(engine::ParseSceneDumpRequest(c.text, &r, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r.frame, c.frame) << c.text;
            EXPECT_EQ(r.file, c.file) << c.text;
            EXPECT_EQ(r.atEnd, c.atEnd) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

}  // namespace
