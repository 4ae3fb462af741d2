/*
 * Checks the registry that ties living objects to the resource they came from and keeps the
 * dependency counts in step with them. A model is loaded through the assets manager with one
 * texture and one shader bundle mapped to it; instantiating it registers the clone and adds a
 * reference to both, and destroying the clone takes them back. The counts are read from the
 * texture and shader managers, the marks from the memory manager. The second test covers unusual
 * input such as empty names, null, double registration and assets that are not game objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/OVMemoryManager.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Texture.h"
#include "engine/scene/GameObject.h"
#include "resources/OVObjectNameManager.h"
#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

class ObjectNameTest : public ovtest::AssetsFixture {
protected:
    // A model mapped to one texture and one shader bundle, loaded into the cache.
    AssetObject LoadHero() {
        // All three bundles and both maps have to be in place before the load, because it is the
        // load that looks up and requests the dependencies.
        WriteBundle("actor/hero.bundle");
        WriteDependBundle("tex/skin.bundle");
        WriteDependBundle("sh/actor.bundle");
        OVTextureManager::Instance().ParseMap("actor/hero.bundle:tex/skin.bundle");
        OVShaderManager::Instance().ParseMap("actor/hero.bundle:sh/actor.bundle");
        AssetObject model;
        const std::uint32_t id = mgr().LoadModel(
            "actor/hero.bundle", LoadAction([&](const AssetObject& obj, const std::string&, AssetType) { model = obj; }),
            AssetType::Actor, {});
        // The callback writes to the local model by reference, so the load has to be finished
        // before this function returns.
        FinishLoad(id);
        return model;
    }
    // The record is used without a null check, so the bundle must be known, which holds once
    // LoadHero has run.
    static std::uint32_t TexCount() { return OVTextureManager::Instance().GetRef("tex/skin.bundle")->Count; }
    static std::uint32_t ShaderCount() { return OVShaderManager::Instance().GetRef("sh/actor.bundle")->Count; }
};

TEST_F(ObjectNameTest, InstantiateDestroyCyclesLeaveTheCountsWhereTheyWere) {
    AssetObject model = LoadHero();
    ASSERT_TRUE(model);
    // The loader's own reference for the object it keeps.
    EXPECT_EQ(OVObjectNameManager::GetName(model.get()), "actor/hero.bundle");
    // Taken as the baseline after loading, so the checks below measure differences and do not
    // depend on how many references the load itself took.
    const std::uint32_t tex = TexCount(), shader = ShaderCount();
    EXPECT_EQ(OVMemoryManager::Instance().GetMark(model.get(), static_cast<int>(AssetType::Actor)), 2);

    std::vector<engine::Object*> clones;
    for (int i = 0; i < 3; ++i) {
        // Instantiate registers the clone under the given name; the name passed here is what
        // selects the bundles to count.
        engine::Object* c = OVObjectNameManager::Instantiate("actor/hero.bundle", model.get(), AssetType::Actor);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(dynamic_cast<engine::GameObject*>(c), nullptr);
        EXPECT_EQ(OVMemoryManager::Instance().GetMark(c, static_cast<int>(AssetType::Actor)), 1);
        clones.push_back(c);
    }
    EXPECT_EQ(TexCount(), tex + 3);
    EXPECT_EQ(ShaderCount(), shader + 3);
    // Three clones and the loaded model itself, which is registered under the same name.
    EXPECT_EQ(OVObjectNameManager::GetObjects("actor/hero.bundle")->size(), 4u);
    // A weak handle that turns false once the object is gone, so it can be tested after the
    // destroy.
    engine::Ref<engine::Object> first(clones[0]);
    // The references are given back inside the call, before the engine object has gone; the next
    // lines check the counts without stepping a frame.
    for (engine::Object* c : clones) OVObjectNameManager::Destroy(c);
    EXPECT_EQ(TexCount(), tex);
    EXPECT_EQ(ShaderCount(), shader);
    EXPECT_TRUE(first);  // the engine's destroy waits for the end of the frame
    Frame();
    EXPECT_FALSE(first);
    EXPECT_EQ(OVObjectNameManager::GetObjects("actor/hero.bundle")->size(), 1u);

    // At a position, immediately destroyed.
    auto* placed = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(
        "actor/hero.bundle", model.get(), engine::Vector3{1, 2, 3}, engine::Quaternion{}, AssetType::Actor));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTransform()->position(), (engine::Vector3{1, 2, 3}));
    // No frame is stepped afterwards, so the texture count must be back as soon as the call
    // returns.
    OVObjectNameManager::DestroyImmediate(placed);
    EXPECT_EQ(TexCount(), tex);

    // Released from the cache, the kept object drops its references too.
    mgr().UpdateCachedObjects(true);
    EXPECT_FALSE(model->IsAlive());
    // One below the baseline, because the baseline contained the reference held for the model
    // itself.
    EXPECT_EQ(TexCount(), tex - 1);
    // The handle still holds the address, but its registration must be gone, or a stale name would
    // remain for a dead object.
    EXPECT_EQ(OVObjectNameManager::GetName(model.get()), "");
}

TEST_F(ObjectNameTest, RegistryRules) {
    engine::GameObject* go = engine::GameObject::Create("plain");
    EXPECT_EQ(OVObjectNameManager::GetName(go), "");
    OVObjectNameManager::AddObjectName(go, "");
    OVObjectNameManager::AddObjectName(nullptr, "x");
    // Neither an empty name nor a null object is accepted, so both calls above leave the registry
    // empty.
    EXPECT_EQ(OVObjectNameManager::RegisteredCount(), 0u);
    OVObjectNameManager::AddObjectName(go, "a");
    // A second name for the same object is logged and still replaces the first one for name
    // lookups.
    OVObjectNameManager::AddObjectName(go, "b");
    EXPECT_TRUE(Logged("OVObjectNameManager.AddObjectName duplicate obj: b"));
    EXPECT_EQ(OVObjectNameManager::GetName(go), "b");
    EXPECT_EQ(OVObjectNameManager::GetObjects("a")->size(), 1u);  // it stands in both lists
    EXPECT_FALSE(OVObjectNameManager::GetObjects("").has_value());
    EXPECT_FALSE(OVObjectNameManager::GetObjects("never").has_value());
    OVObjectNameManager::Destroy(go);
    EXPECT_EQ(OVObjectNameManager::GetName(go), "");
    // The list for a name that was once used remains and is merely empty, whereas a name never
    // used, or an empty one, gives no list.
    EXPECT_EQ(OVObjectNameManager::GetObjects("b")->size(), 0u);
    Frame();

    // A plain asset passes through without bookkeeping and is only destroyed.
    auto tex = engine::AssetStore::Create<engine::Texture>("runtime", 2, 2);
    OVObjectNameManager::AddObjectName(tex.get(), "tex");
    EXPECT_EQ(OVObjectNameManager::Instantiate("tex", tex.get(), AssetType::Other), nullptr);
    OVObjectNameManager::Destroy(tex.get());
    // Destroying the texture does not remove its entry, in contrast to the game object above,
    // whose name is empty right after Destroy.
    EXPECT_EQ(OVObjectNameManager::GetName(tex.get()), "tex");
    Frame();
    EXPECT_FALSE(tex->IsAlive());
    // A null object is accepted and does nothing visible.
    OVObjectNameManager::Destroy(nullptr);
}

}  // namespace
