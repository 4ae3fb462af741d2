// Scene loading, DontDestroyOnLoad and the scene events.

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Object;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using enginetest::EngineFixture;
using enginetest::Recorder;
using Strings = std::vector<std::string>;

namespace {

// Turns the scene events into lines such as "loaded next single active", so that a test can
// compare their order with a plain list.
class Scenes : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Subscribed after the base set-up, so any scene event from its reset stays out of the
        // list.
        SceneManager::sceneLoaded() += m_OnLoaded;
        SceneManager::sceneUnloaded() += m_OnUnloaded;
    }
    void TearDown() override {
        // The delegates capture this and must be gone before the fixture is. Removing them ahead
        // of the base tear-down also keeps its reset out of the events.
        SceneManager::sceneLoaded() -= m_OnLoaded;
        SceneManager::sceneUnloaded() -= m_OnUnloaded;
        // The provider would otherwise fill scenes loaded by later tests.
        SceneManager::SetSceneContentProvider(nullptr);
        EngineFixture::TearDown();
    }
    std::vector<std::string> events;

private:
    // Kept as a member so that -= is given the same delegate as +=. The active scene is compared
    // while the event runs, so " active" shows that the switch had already happened by then.
    engine::Delegate<void(Scene&, LoadSceneMode)> m_OnLoaded = [this](Scene& s, LoadSceneMode m) {
        events.push_back("loaded " + s.name + (m == LoadSceneMode::Single ? " single" : " additive") +
                         (SceneManager::GetActiveScene() == s ? " active" : ""));
    };
    engine::Delegate<void(Scene&)> m_OnUnloaded = [this](Scene& s) { events.push_back("unloaded " + s.name); };
};

TEST_F(Scenes, SingleLoadDestroysAllButDontDestroyOnLoadRoots) {
    // Gives the scene to be replaced a known name for the unload event; the events of this first
    // load are then dropped.
    SceneManager::LoadScene("first");
    events.clear();
    GameObject* keep = GameObject::Create("keep");
    GameObject* keepChild = GameObject::Create("keepChild", keep);
    GameObject* drop = GameObject::Create("drop");
    keep->AddComponent<Recorder>("K");
    drop->AddComponent<Recorder>("D");
    Object::DontDestroyOnLoad(keep->GetComponent<Recorder>());  // a component's object works too
    Ref<GameObject> keepRef(keep), childRef(keepChild), dropRef(drop);
    // Drops the lines from adding the components, so only those caused by the load remain.
    TakeLog();

    SceneManager::LoadScene("second");
    EXPECT_EQ(events, (Strings{"unloaded first", "loaded second single active"}));
    // There is no line from K, and none for Start because no frame ran.
    EXPECT_EQ(TakeLog(), (Strings{"D.OnDisable", "D.OnDestroy"}));
    EXPECT_TRUE(keepRef);
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(dropRef);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "second");
    EXPECT_EQ(keep->GetScene().name, "DontDestroyOnLoad");
    EXPECT_EQ(GameObject::Find("keep/keepChild"), keepChild);  // the kept scene is searched
    // Kept objects do not move into the new scene; they stay in their own, which sceneCount leaves
    // out.
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, DontDestroyOnLoadOfAChildIsRefused) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    Ref<GameObject> childRef(child);
    Object::DontDestroyOnLoad(child);
    EXPECT_EQ(errors.size(), 1u);
    // The refused call has no effect beyond its error: the child still goes with its root.
    SceneManager::LoadScene("next");
    EXPECT_FALSE(childRef);
}

TEST_F(Scenes, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesItsRoots) {
    Scene& before = SceneManager::GetActiveScene();
    // The provider runs for the scene being loaded, and a plain Create inside it must land there
    // although another scene stays active.
    SceneManager::SetSceneContentProvider([](Scene& s) { GameObject::Create("content of " + s.name); });
    SceneManager::LoadScene("extra", LoadSceneMode::Additive);
    EXPECT_EQ(events, (Strings{"loaded extra additive"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    Scene* extra = SceneManager::GetSceneByName("extra");
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->rootCount(), 1);  // the provider's object landed in the new scene
    Ref<GameObject> content(extra->GetRootGameObjects()[0]);
    EXPECT_EQ(content->GetName(), "content of extra");

    EXPECT_TRUE(SceneManager::UnloadScene(*extra));
    EXPECT_FALSE(content);
    // The Scene is still read after its unload, so the object has to outlive it and merely report
    // itself as not loaded.
    EXPECT_FALSE(extra->IsLoaded());
    EXPECT_EQ(SceneManager::GetSceneByName("extra"), nullptr);
    EXPECT_FALSE(SceneManager::UnloadScene(before));  // the last loaded scene stays
}

TEST_F(Scenes, MoveGameObjectToSceneTakesRootsOnly) {
    Scene& other = SceneManager::CreateScene("other");
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    EXPECT_FALSE(SceneManager::MoveGameObjectToScene(child, other));
    EXPECT_TRUE(SceneManager::MoveGameObjectToScene(root, other));
    // The child was refused on its own but follows its root into the other scene.
    EXPECT_EQ(child->GetScene(), other);
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST_F(Scenes, AsyncLoadHappensAtTheStartOfTheNextFrame) {
    GameObject* old = GameObject::Create("old");
    old->AddComponent<Recorder>("O");
    Ref<GameObject> oldRef(old);
    auto op = SceneManager::LoadSceneAsync("later");
    EXPECT_FALSE(op->IsDone());
    // Asking for the load changes nothing yet; the work waits for the next Step.
    EXPECT_TRUE(events.empty());
    Step(0.0f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "later");
    // The old object went before its first Update.
    EXPECT_EQ(TakeLog(), (Strings{"O.Awake", "O.OnEnable", "O.OnDisable", "O.OnDestroy"}));
}

TEST_F(Scenes, LoadFromInsideUpdateIsSafe) {
    GameObject* go = GameObject::Create("go");
    auto* r = go->AddComponent<Recorder>("A");
    go->AddComponent<Recorder>("B");
    r->onUpdate = [](Recorder&) { SceneManager::LoadScene("from update"); };
    Step(0.0f);
    // The load takes effect in the middle of A's Update: B never gets its own Update, and both
    // components are disabled before either is destroyed.
    EXPECT_EQ(TakeLog(), (Strings{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.Update",
                                  "A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "from update");
}

}  // namespace
