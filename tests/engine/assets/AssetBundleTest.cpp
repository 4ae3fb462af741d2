/*
 * Checks asset bundles from writing to unloading. BundleWriter builds an archive in a temporary
 * folder, AssetBundle loads it, and its objects are compared, instantiated, destroyed or unloaded.
 * Loaded bundles, load hooks, registered components and the engine's log handler are shared by the
 * whole process, so the fixture sets up and clears them around each test. Loads that fail return
 * null and explain themselves in the log, which is why many tests read the captured lines. Async
 * loads and deferred destruction move on only when Engine::Step runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Font.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Profiler.h"
#include "engine/core/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;
using ::testing::HasSubstr;

// A component that travels in bundles: a number, a texture reference, and what Awake saw.
class Marker : public Behaviour {
public:
    int value = 0;
    std::shared_ptr<Texture> texture;
    // Stays -1 until Awake runs, and then shows whether the fields had been read by that time.
    int valueAtAwake = -1;
    void Awake() override { valueAtAwake = value; }
};

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this fixture, so it must be removed in TearDown before the fixture
        // is destroyed.
        Engine::Instance().SetLogHandler([this](std::string_view line) { logs.emplace_back(line); });
        ComponentRegistry::Register<Marker>(
            "Marker",
            [](Marker& m, const nlohmann::json& f, const ComponentContext& ctx) {
                // A missing "value" gives 0 and a missing "texture" leaves the pointer null, so a
                // prefab may list just the fields it needs. The writer below uses the same two
                // keys.
                m.value = f.value("value", 0);
                if (f.contains("texture")) m.texture = ctx.Resolve<Texture>(f["texture"]);
            },
            [](const Marker& m) {
                return nlohmann::json{{"value", m.value}, {"texture", ComponentContext::RefOf(m.texture)}};
            });
    }
    // Bundles and their objects go first, while the Marker type is still registered and the log
    // handler is still in place.
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        AssetBundle::ClearLoadHooks();
        Engine::Instance().Reset();
        Engine::Instance().SetLogHandler(nullptr);
        ComponentRegistry::Unregister("Marker");
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The path is
    // returned even when writing fails, and the load that follows then fails too.
    std::string Write(const BundleWriter& w, const std::string& file) {
        std::string error;
        EXPECT_TRUE(w.Write(dir.Join(file), error)) << error;
        return dir.Join(file);
    }

    // Builds a two-node prefab: a root whose Marker refers to the texture "skin" by name, and an
    // inactive child "arm" whose Marker has no texture. Layer, tag and position differ from plain
    // defaults so that losing them would show.
    static PrefabNode Hero() {
        PrefabNode root;
        root.name = "hero";
        root.layer = 8;
        root.tag = "Player";
        root.position = {1, 2, 3};
        root.components.push_back({"Marker", {{"value", 7}, {"texture", {{"$ref", "skin"}}}}});
        PrefabNode arm;
        arm.name = "arm";
        arm.active = false;
        arm.components.push_back({"Marker", {{"value", 9}}});
        root.children.push_back(arm);
        return root;
    }

    // The prefab is added before the texture it names, so the reference points forward in the
    // manifest. This order also makes "hero" the first object, which the async test relies on.
    std::string HeroBundle(const std::string& file = "hero.bundle") {
        BundleWriter w("actor/hero.bundle");
        w.AddPrefab("hero", Hero());
        // 2 x 2 pixels at 4 bytes each need exactly 16 bytes.
        w.AddTexture("skin", 2, 2, std::vector<std::uint8_t>(16, 0x7f));
        return Write(w, file);
    }

    bool Logged(const std::string& part) const {
        for (auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    ovtest::TempDir dir;
    std::vector<std::string> logs;
};

TEST_F(AssetBundleTest, EveryObjectKindReadsBackInManifestOrder) {
    BundleWriter w;
    w.AddTexture("tex", 4, 2, std::vector<std::uint8_t>(32, 1));
    w.AddSprite("icon", "tex", {0, 0, 2, 2}, 0.0f, 1.0f);
    w.AddShader("Custom/Diffuse");
    w.AddMaterial("mat", "Custom/Diffuse",
                  {{"floats", {{"_Cutoff", 0.5}}}, {"colors", {{"_Color", {1, 0, 0, 1}}}}, {"textures", {{"_MainTex", "tex"}}}});
    w.AddAnimationClip("idle", 1.5f, WrapMode::Loop, {{0.25f, "OnStep", "left", 1.0f, 2}});
    w.AddAudioClip("bgm", 2.0f, 1, 22050);
    // The explicit length keeps the zero byte and the "b" after it. Building from the literal
    // alone would stop at "a".
    w.AddTextAsset("cfg", std::string("a\0b", 3));
    w.AddFont("ui", 20);
    // Hero's Marker names a texture "skin" that this bundle does not hold, and the load is still
    // expected to succeed.
    w.AddPrefab("hero", Hero());
    AssetBundle* b = AssetBundle::LoadFromFile(Write(w, "all.bundle"));
    ASSERT_NE(b, nullptr);
    auto all = b->LoadAllAssets();
    ASSERT_EQ(all.size(), 9u);
    std::vector<std::string> names;
    for (auto& a : all) names.push_back(a->GetName());
    EXPECT_THAT(names, ::testing::ElementsAre("tex", "icon", "Custom/Diffuse", "mat", "idle", "bgm", "cfg", "ui", "hero"));

    auto tex = std::dynamic_pointer_cast<Texture>(all[0]);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 4);
    EXPECT_EQ(tex->pixels.size(), 32u);
    auto icon = std::dynamic_pointer_cast<Sprite>(all[1]);
    ASSERT_TRUE(icon);
    // Compares pointers: the sprite must share the texture object returned by the bundle, not hold
    // an equal copy. The material's shader and main texture are checked in the same way.
    EXPECT_EQ(icon->texture, tex);
    EXPECT_EQ(icon->rect, (Sprite::Rect{0, 0, 2, 2}));
    EXPECT_EQ(icon->pivotY, 1.0f);
    auto mat = std::dynamic_pointer_cast<Material>(all[3]);
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shader, all[2]);
    EXPECT_EQ(mat->mainTexture(), tex);
    EXPECT_FLOAT_EQ(mat->floats["_Cutoff"], 0.5f);
    EXPECT_EQ(mat->colors["_Color"][0], 1.0f);
    auto idle = std::dynamic_pointer_cast<AnimationClip>(all[4]);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->wrapMode, WrapMode::Loop);
    EXPECT_EQ(idle->events, (std::vector<AnimationEvent>{{0.25f, "OnStep", "left", 1.0f, 2}}));
    auto bgm = std::dynamic_pointer_cast<AudioClip>(all[5]);
    ASSERT_TRUE(bgm);
    EXPECT_EQ(bgm->frequency, 22050);
    auto cfg = std::dynamic_pointer_cast<TextAsset>(all[6]);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->text(), std::string("a\0b", 3));
    auto ui = std::dynamic_pointer_cast<Font>(all[7]);
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->fontSize, 20);

    // The same objects while the bundle stays loaded, each one persistent.
    auto again = b->LoadAllAssets();
    // Comparing vectors of shared pointers compares identity, so a second load must hand out the
    // very same objects.
    EXPECT_EQ(again, all);
    EXPECT_EQ(b->LoadAsset("mat"), all[3]);
    EXPECT_EQ(b->LoadAsset("nothing"), nullptr);
    for (auto& a : all) EXPECT_TRUE(a->IsPersistent());
}

TEST_F(AssetBundleTest, BadFilesLoadAsNoneWithTheFault) {
    // Builds an archive straight through libzip, since these cases need contents that a bundle
    // writer has no reason to produce.
    auto zipWith = [&](const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
        int err = 0;
        zip_t* z = zip_open(dir.Join(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        std::vector<std::string> keep;
        // libzip reads the buffers only in zip_close, so the strings must stay alive and in place
        // until then. Reserving stops push_back from moving them, which would invalidate the data
        // pointers of short strings.
        keep.reserve(entries.size());
        for (auto& [name, text] : entries) {
            keep.push_back(text);
            zip_file_add(z, name.c_str(), zip_source_buffer(z, keep.back().data(), keep.back().size(), 0), 0);
        }
        zip_close(z);
        return dir.Join(file);
    };
    dir.WriteFile("plain.bundle", "this is not an archive");
    // The smallest manifest that loads. It is used after the loop to show that archives made by
    // zipWith are not refused for some other reason.
    const std::string okManifest = R"({"format":"ovbundle","version":1,"objects":[]})";
    struct Case {
        std::string path;
        std::string fault;
    };
    // Each case breaks a different stage, from a missing file through the archive and manifest to
    // single objects. The layer case expects the node's path "p/c" in the message, and the pixel
    // case supplies 3 bytes where a 2 x 2 texture needs 16.
    const std::vector<Case> cases = {
        {dir.Join("missing.bundle"), "no such file"},
        {dir.Join("plain.bundle"), "not a zip archive"},
        {zipWith("nomanifest.bundle", {{"other.txt", "x"}}), "no manifest"},
        {zipWith("badjson.bundle", {{"manifest.json", "{\"format\":"}}), "malformed manifest: not valid JSON"},
        {zipWith("format.bundle", {{"manifest.json", R"({"format":"zip","version":1})"}}), "\"format\" must be"},
        {zipWith("type.bundle", {{"manifest.json", R"({"format":"ovbundle","version":1,"objects":[{"type":"hologram","name":"m"}]})"}}),
         "unknown type 'hologram'"},
        {zipWith("payload.bundle",
                 {{"manifest.json", R"({"format":"ovbundle","version":1,"objects":[{"type":"text","name":"t","file":"t.txt"}]})"}}),
         "missing payload 't.txt'"},
        {zipWith("layer.bundle",
                 {{"manifest.json",
                   R"({"format":"ovbundle","version":1,"objects":[{"type":"prefab","name":"p","root":{"name":"p","children":[{"name":"c","layer":40}]}}]})"}}),
         "p/c: layer must be 0..31"},
        {zipWith("pixels.bundle",
                 {{"manifest.json",
                   R"({"format":"ovbundle","version":1,"objects":[{"type":"texture","name":"t","width":2,"height":2,"pixels":"p.raw"}]})"},
                  {"p.raw", "abc"}}),
         "holds 3 bytes"},
    };
    for (const Case& c : cases) {
        logs.clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(c.path), nullptr) << c.path;
        // One fault gives exactly one line, carrying both the path and the reason. The log is
        // cleared for each case so that the count starts at zero.
        ASSERT_EQ(logs.size(), 1u) << c.path;
        EXPECT_THAT(logs[0], HasSubstr(c.path));
        EXPECT_THAT(logs[0], HasSubstr(c.fault));
    }
    EXPECT_NE(AssetBundle::LoadFromFile(zipWith("ok.bundle", {{"manifest.json", okManifest}})), nullptr);
}

TEST_F(AssetBundleTest, AsyncLoadsFinishOnLaterFramesAndHooksShapeThem) {
    const std::string path = HeroBundle();
    // The hook is tied to the path and must be set before the load starts. Its 3 delays completion
    // to the third step, so the two steps in the loop must leave the operation unfinished.
    AssetBundle::SetLoadHook(path, {3, false, false});
    auto op = AssetBundle::LoadFromFileAsync(path);
    for (int frame = 1; frame <= 2; ++frame) {
        Engine::Instance().Step(0.1f);
        EXPECT_FALSE(op->IsDone()) << frame;
    }
    Engine::Instance().Step(0.1f);
    ASSERT_TRUE(op->IsDone());
    AssetBundle* b = op->assetBundle();
    ASSERT_NE(b, nullptr);

    auto objects = b->LoadAllAssetsAsync();
    // Results stay empty until the operation is done, even though the bundle itself is already
    // loaded.
    EXPECT_TRUE(objects->allAssets().empty());
    Engine::Instance().Step(0.1f);
    ASSERT_TRUE(objects->IsDone());
    EXPECT_EQ(objects->allAssets().size(), 2u);
    EXPECT_EQ(objects->asset()->GetName(), "hero");
    // The same file is loaded again below, and a bundle that is still loaded would be refused for
    // that reason instead of by the hook.
    b->Unload(false);

    AssetBundle::SetLoadHook(path, {1, true, false});
    auto failed = AssetBundle::LoadFromFileAsync(path);
    Engine::Instance().Step(0.1f);
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->assetBundle(), nullptr);
    EXPECT_TRUE(Logged("failed by a test hook"));
    // The failing hook is not used up by the async load: it applies to the synchronous one as
    // well.
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);

    AssetBundle::SetLoadHook(path, {1, false, true});
    // With the third field set, the exception comes from the call itself, so no operation is
    // returned to wait on.
    EXPECT_THROW(AssetBundle::LoadFromFileAsync(path), std::runtime_error);
}

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysTheLoadedObjects) {
    const std::string path = HeroBundle();
    AssetBundle* b = AssetBundle::LoadFromFile(path);
    ASSERT_NE(b, nullptr);
    // One load per file at a time.
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
    EXPECT_TRUE(Logged("already loaded"));
    // A Ref turns false once its object is gone, whereas the raw pointer b would not show that.
    // After Unload only the handle is examined.
    Ref<AssetBundle> handle(b);
    auto kept = b->LoadAllAssets();
    b->Unload(false);
    EXPECT_FALSE(handle);
    EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
    // Unload(false) drops the bundle but leaves its objects alive for whoever still holds them.
    for (auto& a : kept) EXPECT_TRUE(a->IsAlive());

    AssetBundle* again = AssetBundle::LoadFromFile(path);
    ASSERT_NE(again, nullptr);
    auto fresh = again->LoadAllAssets();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_NE(fresh[0], kept[0]);  // a new load makes new objects
    again->Unload(true);
    for (auto& a : fresh) EXPECT_FALSE(a->IsAlive());
    // Unload(true) destroys only what this load produced. The objects kept from the first load of
    // the same file are untouched.
    for (auto& a : kept) EXPECT_TRUE(a->IsAlive());
}

TEST_F(AssetBundleTest, PrefabsBuildWithFieldsReadBeforeAwakeAndReferencesResolved) {
    AssetBundle* b = AssetBundle::LoadFromFile(HeroBundle());
    ASSERT_NE(b, nullptr);
    auto prefab = b->LoadAsset("hero");
    auto skin = b->LoadAsset("skin");
    // A prefab counts as a scene object even before it is instantiated, while a texture does not
    // and null is answered with false.
    EXPECT_TRUE(Object::IsSceneObject(prefab.get()));
    EXPECT_FALSE(Object::IsSceneObject(skin.get()));
    EXPECT_FALSE(Object::IsSceneObject(nullptr));

    // The given position replaces the prefab's own {1, 2, 3}, while name, layer and tag still come
    // from the prefab.
    auto* go = dynamic_cast<GameObject*>(Instantiate(prefab.get(), Vector3{5, 0, 0}, Quaternion{}));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetName(), "hero(Clone)");
    EXPECT_EQ(go->GetLayer(), 8);
    EXPECT_EQ(go->GetTag(), "Player");
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{5, 0, 0}));
    auto* m = go->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    // 7 proves the fields were read before Awake. A value of 0 would mean Awake ran too early, and
    // -1 that it never ran.
    EXPECT_EQ(m->valueAtAwake, 7);
    EXPECT_EQ(m->texture, skin);
    // Find must reach the child although it is inactive.
    Transform* arm = go->GetTransform()->Find("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_FALSE(arm->GetGameObject()->ActiveSelf());
    EXPECT_EQ(arm->GetGameObject()->GetComponent<Marker>()->value, 9);
    EXPECT_TRUE(Object::IsSceneObject(go));
    EXPECT_TRUE(Object::IsSceneObject(m));

    // A deep copy of the live object keeps its state and its references to the same assets.
    m->value = 11;
    auto* copy = dynamic_cast<GameObject*>(Instantiate(go));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "hero(Clone)(Clone)");
    // The copy sees 11, the value changed on the live object, and not the prefab's 7. The state is
    // therefore carried over before the copy's Awake.
    EXPECT_EQ(copy->GetComponent<Marker>()->valueAtAwake, 11);
    EXPECT_EQ(copy->GetComponent<Marker>()->texture, skin);
    EXPECT_EQ(copy->GetTransform()->childCount(), 1);

    // A component copies its object and answers the copy's component.
    auto* mc = dynamic_cast<Marker*>(Instantiate(m));
    ASSERT_NE(mc, nullptr);
    // Copying a component copies the whole object around it, so the result belongs to a different
    // GameObject.
    EXPECT_NE(mc->GetGameObject(), go);
}

TEST_F(AssetBundleTest, UnknownComponentTypesStayInertWithTheirFieldsAndOneLogLine) {
    PrefabNode root;
    root.name = "odd";
    // Two components share the unregistered type, with different fields, so each must be kept
    // separately and in order. The registered Marker after them must still be built.
    root.components.push_back({"NoSuchType", {{"speed", 3}}});
    root.components.push_back({"NoSuchType", {{"speed", 4}}});
    root.components.push_back({"Marker", {{"value", 1}}});
    BundleWriter w;
    w.AddPrefab("odd", root);
    AssetBundle* b = AssetBundle::LoadFromFile(Write(w, "odd.bundle"));
    ASSERT_NE(b, nullptr);
    auto* go = dynamic_cast<GameObject*>(Instantiate(b->LoadAsset("odd").get()));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Marker>()->value, 1);
    EXPECT_TRUE(Logged("'NoSuchType' on 'odd' is not registered"));
    std::vector<InertComponent*> inert;
    for (Component* c : go->GetAllComponents())
        if (auto* i = c->As<InertComponent>()) inert.push_back(i);
    ASSERT_EQ(inert.size(), 2u);
    EXPECT_EQ(inert[0]->typeName, "NoSuchType");
    EXPECT_EQ(inert[1]->fields["speed"], 4);
    // A copy carries them on without another line.
    const std::size_t lines = logs.size();
    auto* copy = dynamic_cast<GameObject*>(Instantiate(go));
    ASSERT_NE(copy, nullptr);
    int copied = 0;
    for (Component* c : copy->GetAllComponents())
        if (auto* i = c->As<InertComponent>(); i && i->typeName == "NoSuchType") ++copied;
    EXPECT_EQ(copied, 2);
    // The count was taken just before the copy, so an equal count means the copy logged nothing at
    // all.
    EXPECT_EQ(logs.size(), lines);
}

TEST_F(AssetBundleTest, LoadedAssetsNeedPermissionToBeDestroyed) {
    AssetBundle* b = AssetBundle::LoadFromFile(HeroBundle());
    auto skin = b->LoadAsset("skin");
    // Without the extra argument the call is refused and the texture stays alive.
    Object::DestroyImmediate(skin.get());
    EXPECT_TRUE(skin->IsAlive());
    Object::Destroy(skin.get());
    // Destroy is deferred, so a step is needed before the survival check means anything.
    Engine::Instance().Step(0.1f);
    EXPECT_TRUE(skin->IsAlive());
    EXPECT_TRUE(Logged("refused for the loaded asset 'skin'"));
    // Passing true gives the permission. The shared pointer still holds the memory, so IsAlive can
    // be asked afterwards.
    Object::DestroyImmediate(skin.get(), true);
    EXPECT_FALSE(skin->IsAlive());

    // A run-time copy is not a loaded asset.
    auto hero = b->LoadAsset("hero");
    Object* copy = Instantiate(b->LoadAsset("skin").get());
    EXPECT_EQ(copy, nullptr);  // the destroyed original gives nothing
    auto other = std::make_shared<Texture>("runtime", 1, 1);
    // Making a texture directly does not mark it persistent, unlike the objects that come out of a
    // bundle.
    EXPECT_FALSE(other->IsPersistent());
}

TEST_F(AssetBundleTest, MemorySizesAndUnusedAssets) {
    AssetBundle* b = AssetBundle::LoadFromFile(HeroBundle());
    auto skin = std::dynamic_pointer_cast<Texture>(b->LoadAsset("skin"));
    ASSERT_TRUE(skin);
    EXPECT_GE(Profiler::GetRuntimeMemorySize(skin.get()), 16);
    EXPECT_EQ(Profiler::GetRuntimeMemorySize(skin.get()), skin->GetRuntimeMemorySize());
    EXPECT_GT(Profiler::GetRuntimeMemorySize(b), 0);
    auto big = AssetStore::Create<Texture>("big", 64, 64);
    EXPECT_GE(big->GetRuntimeMemorySize(), 64 * 64 * 4);
    // 64 x 64 x 4 is 16384 bytes of pixels. The reported size may exceed that by less than 1024
    // bytes of overhead.
    EXPECT_LT(big->GetRuntimeMemorySize(), 64 * 64 * 4 + 1024);

    // The shared pointer from LoadAsset is a temporary and Ref does not keep its object alive, so
    // after the unload this handle only observes the prefab.
    Ref<Asset> hero(b->LoadAsset("hero").get());
    b->Unload(false);
    // Nothing holds the prefab; the texture is held here.
    auto op = Resources::UnloadUnusedAssets();
    Engine::Instance().Step(0.1f);
    Engine::Instance().Step(0.1f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(hero);
    // The cleanup goes by who still holds an asset: the local shared pointers keep both textures,
    // although skin's bundle is gone and big never had one.
    EXPECT_TRUE(skin->IsAlive());
    EXPECT_TRUE(big->IsAlive());
}

TEST_F(AssetBundleTest, ScenesComeFromLoadedBundles) {
    PrefabNode ground;
    ground.name = "ground";
    ground.components.push_back({"Marker", {{"value", 3}}});
    BundleWriter w;
    w.AddScene("city", {ground});
    AssetBundle* b = AssetBundle::LoadFromFile(Write(w, "city.bundle"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isStreamedSceneAssetBundle());
    EXPECT_THAT(b->GetAllScenePaths(), ::testing::ElementsAre("city"));
    SceneManager::LoadScene("city");
    // No step is needed between loading the scene and finding its objects, and Awake has already
    // run with the value 3.
    GameObject* g = GameObject::Find("ground");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetComponent<Marker>()->valueAtAwake, 3);
    // No bundle provides "elsewhere", yet loading it still clears the objects of the previous
    // scene.
    SceneManager::LoadScene("elsewhere");
    EXPECT_EQ(GameObject::Find("ground"), nullptr);
}

TEST_F(AssetBundleTest, PackingAFolderChecksItFirst) {
    dir.WriteFile("src/manifest.json",
                  R"({"format":"ovbundle","version":1,"objects":[{"type":"text","name":"readme","file":"docs/readme.txt"}]})");
    std::string error;
    // The manifest names a payload that is not there yet. Packing must fail before creating any
    // output file.
    EXPECT_FALSE(BundleWriter::PackDirectory(dir.Join("src"), dir.Join("out.bundle"), error));
    EXPECT_THAT(error, HasSubstr("missing payload 'docs/readme.txt'"));
    EXPECT_FALSE(dir.Exists("out.bundle"));
    dir.WriteFile("src/docs/readme.txt", "hello");
    // A file the manifest does not mention must not stop the packing.
    dir.WriteFile("src/unlisted.txt", "left out");
    ASSERT_TRUE(BundleWriter::PackDirectory(dir.Join("src"), dir.Join("out.bundle"), error)) << error;
    AssetBundle* b = AssetBundle::LoadFromFile(dir.Join("out.bundle"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(b->LoadAsset("readme"))->text(), "hello");

    dir.WriteFile("evil/manifest.json",
                  R"({"format":"ovbundle","version":1,"objects":[{"type":"text","name":"x","file":"../src/unlisted.txt"}]})");
    // The file named by "../src/unlisted.txt" exists, so the refusal is about the path leaving the
    // packed folder and not about a missing payload.
    EXPECT_FALSE(BundleWriter::PackDirectory(dir.Join("evil"), dir.Join("evil.bundle"), error));
}

}  // namespace
