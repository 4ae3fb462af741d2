// Model loading with its backup, on a real asset manager over a temporary data tree, and the
// blob shadow pool.

#include <gtest/gtest.h>

#include "actors/OVActorNPC.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/render/BuiltinObjects.h"
#include "core/OVInternalConfig.h"
#include "scene/OVShadowManager.h"
#include "tests/support/AssetsFixture.h"

namespace {

// The actor is a member so that TearDown can release it whatever a test did; tests that need a
// second actor release that one themselves.
class ModelLoad : public ovtest::AssetsFixture {
protected:
    void TearDown() override {
        // The actor goes first, while the asset manager its model came from is still there.
        actor.Release();
        AssetsFixture::TearDown();
    }
    // A model whose root has a box collider 2.5 high and a renderer named "shadow".
    void WriteModel(const std::string& relative) {
        engine::BundleWriter w(relative);
        engine::PrefabNode root;
        root.name = "model";
        root.components.push_back({"BoxCollider", {{"size", {1, 2.5, 1}}}});
        engine::PrefabNode shadow;
        shadow.name = "shadow";
        shadow.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "skin"}}}}}});
        root.children.push_back(shadow);
        // The prefab is added before the material because a model is instantiated from the first
        // object of its bundle.
        w.AddPrefab("model", root);
        w.AddMaterial("skin", "Custom/Diffuse");
        Write(w, relative);
    }
    OVActorNPC actor;
};

// The first actor waits for a load task. The second asks for the same file and has its model
// before Load returns, so code after Load must not count on a later frame.
TEST_F(ModelLoad, ACachedModelExistsWhenLoadReturns) {
    WriteModel("actor/hero.bundle");
    actor.ModelFile = "actor/hero.bundle";
    actor.InitModel();
    actor.Update();
    EXPECT_TRUE(actor.Loading);
    FinishLoad(actor.LoadTaskId());
    ASSERT_TRUE(actor.ActorObject);
    EXPECT_FALSE(actor.Loading);
    EXPECT_FLOAT_EQ(actor.Height, 2.5f);  // from the root collider
    EXPECT_TRUE(actor.MeshMaterials.empty());  // only a renderer named "shadow"
    EXPECT_TRUE(actor.SkinnedMeshRenderer);    // one was added
    EXPECT_EQ(actor.ModelFileWithoutExtension(), "hero");

    OVActorNPC second;
    second.ModelFile = "actor/hero.bundle";
    second.InitModel();
    second.Load();  // answered from the cache inside the request
    EXPECT_TRUE(second.ActorObject);
    // With no request left pending the id is 0, even though the load succeeded.
    EXPECT_EQ(second.LoadTaskId(), 0u);
    EXPECT_FALSE(second.Loading);
    second.Release();
}

// A missing model leads to one attempt with the backup file. If that fails too, the actor ends
// with no object, not loading, and with the backup mark cleared, so it does not keep trying.
TEST_F(ModelLoad, BackupOnceThenNothing) {
    WriteModel("actor/spare.bundle");
    actor.ModelFile = "actor/missing.bundle";
    actor.BackupModelFile = "actor/spare.bundle";
    actor.InitModel();
    actor.Update();
    // The loop watches Loading and not a task id, because the failed request is followed by a
    // second one for the backup.
    for (int i = 0; i < 50 && actor.Loading; ++i) Frame();
    ASSERT_TRUE(actor.ActorObject);
    EXPECT_TRUE(actor.UseBackupModel());
    EXPECT_EQ(actor.ModelFileWithoutExtension(), "spare");

    OVActorNPC both;
    both.ModelFile = "actor/missing.bundle";
    both.BackupModelFile = "actor/gone.bundle";
    both.InitModel();
    both.Update();
    for (int i = 0; i < 50 && both.Loading; ++i) Frame();
    EXPECT_FALSE(both.ActorObject);
    EXPECT_FALSE(both.Loading);
    EXPECT_FALSE(both.UseBackupModel());
    EXPECT_EQ(both.LoadTaskId(), 0u);
    both.Release();
}

// The name "null" fails inside the request itself, so the backup's request starts before the first
// one has returned. The id that the first then returns must not overwrite the newer one, or the
// pending load would be lost.
TEST_F(ModelLoad, NullFailsAtOnceAndTheBackupKeepsItsTaskId) {
    WriteModel("actor/spare.bundle");
    actor.ModelFile = "null";
    actor.BackupModelFile = "actor/spare.bundle";
    actor.InitModel();
    actor.Load();
    EXPECT_TRUE(actor.Loading);
    EXPECT_NE(actor.LoadTaskId(), 0u);  // the backup's request, not the 0 of the failed one
    FinishLoad(actor.LoadTaskId());
    EXPECT_TRUE(actor.ActorObject);
}

// Without a file name the actor goes into loading but sends no request, so it waits with task id
// 0.
TEST_F(ModelLoad, EmptyModelFileKeepsLoadingAndShieldArmsNothing) {
    actor.InitModel();
    actor.Update();
    EXPECT_TRUE(actor.Loading);
    EXPECT_EQ(actor.LoadTaskId(), 0u);
    OVActorNPC shielded;
    shielded.ResetModel();  // a full actor's construction arms a load already (its Init ends in InitModel)
    shielded.IsShield = true;
    shielded.InitModel();
    EXPECT_FALSE(shielded.NeedLoadModel());
    shielded.IsShield = false;
    shielded.InitModel();
    EXPECT_TRUE(shielded.NeedLoadModel());
    shielded.Release();
}

// The rows agree with cutting the path at slashes and dots and taking the second piece:
// "actor/a/x.bundle" gives actor, a, x, bundle, and so "a". With fewer than two pieces the result
// is empty.
TEST(ActorBase, BaseNamesLookAtAndHeadPosition) {
    struct Case {
        const char* file;
        const char* base;
    } cases[] = {{"actor/x.bundle", "x"}, {"actor/a/x.bundle", "a"}, {"x.bundle", "bundle"}, {"plain", ""}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(OVActorBase::BaseName(c.file), c.base) << c.file;

    OVActorNPC a;
    a.SetDir({0, 0, 1});
    // Height is ignored when turning. The target 5 up is only 0.01 away on the ground, too near to
    // give a direction, so the old one is kept.
    a.LookAt({0.01f, 5, 0});  // 0.01 away horizontally
    EXPECT_EQ(a.Dir(), (engine::Vector3{0, 0, 1}));
    a.LookAt({0, 9, 0});  // straight above
    EXPECT_EQ(a.Dir(), (engine::Vector3{0, 0, 1}));
    // The direction is brought to length 1, from 3 to 1.
    a.LookAt({3, 0, 0});
    EXPECT_EQ(a.Dir(), (engine::Vector3{1, 0, 0}));
    a.SetPos({1, 2, 3});
    // An actor without a model has its head 1 above its position.
    EXPECT_EQ(a.GetHeadPos(), (engine::Vector3{1, 3, 3}));
    a.SetIdleAnim("");
    EXPECT_TRUE(a.IdleAnim.empty());
    a.SetIdleAnim("stand");
    EXPECT_EQ(a.IdleAnim, "stand");
    a.Release();
}

TEST(ShadowPool, SixteenOutSixteenBackKeepsFifteen) {
    engine::PrefabNode plane;
    plane.name = "shadow_plane";
    // The plane must be registered before the pool is built, since the pool fills itself with 15
    // shadows in its constructor.
    engine::BuiltinObjects::Register("shadow_plane", std::make_shared<engine::Prefab>("shadow_plane", plane));
    OVShadowManager pool(15);
    EXPECT_EQ(pool.IdleCount(), 15);
    std::vector<engine::GameObject*> out;
    // The sixteenth shadow exceeds the stock and is created on request.
    for (int i = 0; i < 16; ++i) out.push_back(pool.GetShadow());
    for (auto* go : out) ASSERT_NE(go, nullptr);
    // A moved shadow shows that returning it resets its position. Index 3 is safely among the
    // first 15 returned; the last one is refused by the full pool and must not be read afterwards.
    out[3]->GetTransform()->SetPosition({4, 5, 6});
    int kept = 0;
    for (auto* go : out) kept += pool.PutShadow(go) ? 1 : 0;
    EXPECT_EQ(kept, 15);
    EXPECT_EQ(out[3]->GetTransform()->position(), (engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(pool.PutShadow(nullptr));
    OVInternalConfig::Instance().ShadowBias = 0.05f;
    const engine::Vector3 p = OVShadowManager::GetShadowPos(1, 2, 3);
    // Only the height is raised, by the configured bias: 2 + 0.05.
    EXPECT_FLOAT_EQ(p.y, 2.05f);
    engine::BuiltinObjects::Clear();
}

}  // namespace
