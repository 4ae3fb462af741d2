// The frame loop's order, the application events, and the engine's own guards.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"

using engine::Engine;
using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Routine;
using engine::Time;
using enginetest::EngineFixture;
using enginetest::Log;
using enginetest::Recorder;
using Strings = std::vector<std::string>;

namespace {

// Runs the engine one Step at a time and compares what behaviours, a hook and routines wrote to a
// shared log, in order. TakeLog returns the lines so far and empties the log, so tests call it
// before the action they examine to drop what the setup wrote. The last test does without the
// fixture, because it leaves live objects for process exit.
class Frames : public EngineFixture {};

// Logs at two points of a frame: after Update, and once LateUpdate is done. Started before a Step,
// it reaches both within that Step.
Routine NextFrameThenEnd() {
    co_await engine::NextFrame{};
    Log().push_back("routine");
    co_await engine::WaitForEndOfFrame{};
    Log().push_back("end of frame");
}

TEST_F(Frames, OneFrameRunsItsPhasesInOrder) {
    // Kept in a variable because the same delegate is needed again for -= below.
    engine::Delegate<void()> hook = [] { Log().push_back("frame start"); };
    Engine::Instance().onFrameStart() += hook;
    GameObject* go = GameObject::Create("go");
    auto* r = go->AddComponent<Recorder>("A");
    r->StartCoroutine(NextFrameThenEnd());
    r->onUpdate = [](Recorder& self) {
        self.onUpdate = nullptr;
        // Destroy inside a frame is put off: LateUpdate and the end of frame still run before
        // OnDisable and OnDestroy appear.
        Object::Destroy(&self);
    };
    TakeLog();
    Step(0.02f);
    EXPECT_EQ(TakeLog(), (Strings{"frame start", "A.Start", "A.FixedUpdate", "A.Update", "routine", "A.LateUpdate",
                                  "end of frame", "A.OnDisable", "A.OnDestroy"}));
    Engine::Instance().onFrameStart() -= hook;
    Step(0.02f);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Frames, ApplicationEventsReachEveryLiveBehaviour) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>("A");
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Recorder>("B")->SetEnabled(false);
    TakeLog();
    Engine::Instance().SendApplicationPause(true);
    Engine::Instance().SendApplicationPause(false);
    Engine::Instance().SendApplicationQuit();
    // B is disabled and still gets its events. Each event reaches both behaviours before the next
    // one is sent.
    EXPECT_EQ(TakeLog(),
              (Strings{"A.Pause(true)", "B.Pause(true)", "A.Pause(false)", "B.Pause(false)", "A.Quit", "B.Quit"}));
}

TEST_F(Frames, StepAndResetFromInsideAFrameAreRefused) {
    auto* r = GameObject::Create("go")->AddComponent<Recorder>("A");
    r->onUpdate = [](Recorder&) {
        Engine::Instance().Step(1.0f);
        Engine::Instance().Reset();
    };
    Step(0.0f);
    EXPECT_EQ(Time::frameCount(), 1);
    // One error for the inner Step and one for the inner Reset; the frame count stays at 1 because
    // the refused Step does not count.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(r->IsAlive());
}

TEST_F(Frames, ResetDestroysEverythingAndRestartsTheClock) {
    GameObject* keep = GameObject::Create("keep");
    keep->AddComponent<Recorder>("K");
    // Keeps the object through scene changes, but Reset must destroy it all the same.
    Object::DontDestroyOnLoad(keep);
    Ref<GameObject> keepRef(keep);
    GameObject* other = GameObject::Create("other");
    Ref<GameObject> otherRef(other);
    auto h = Engine::Instance().StartRoutine(NextFrameThenEnd());
    Step(0.5f);
    TakeLog();
    Engine::Instance().Reset();
    EXPECT_FALSE(keepRef);
    EXPECT_FALSE(otherRef);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
    // The object "other" carries no Recorder, so its destruction leaves no line; otherRef is what
    // proves it.
    EXPECT_EQ(TakeLog(), (Strings{"K.OnDisable", "K.OnDestroy"}));
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    EXPECT_TRUE(engine::SceneManager::GetActiveScene().IsLoaded());
    EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
}

TEST_F(Frames, RefReadsNullAfterDestroyAndAfterMemoryIsReleased) {
    GameObject* go = GameObject::Create("go");
    Recorder* r = go->AddComponent<Recorder>();
    Ref<GameObject> goRef(go);
    Ref<Recorder> rRef(r);
    // A reference to the base class made from one to the derived class follows the same object,
    // and must go null with it.
    Ref<engine::Behaviour> asBase(rRef);
    Ref<GameObject> copy = goRef;
    EXPECT_TRUE(goRef == copy);
    EXPECT_EQ(goRef.Get(), go);
    EXPECT_EQ(asBase.Get(), r);
    Object::DestroyImmediate(go);  // outside a frame memory goes at once
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(rRef);
    EXPECT_FALSE(asBase);
    // A reference whose object is gone equals one that was never set.
    EXPECT_TRUE(goRef == Ref<GameObject>());
    EXPECT_TRUE(goRef == nullptr);
    copy.Reset();
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST_F(Frames, PlainObjectsOnlyStopBeingAlive) {
    // This object sits on the stack, so the engine may end its being alive but must not free its
    // memory.
    struct Asset : Object {
        Asset() : Object("asset") {}
    };
    Asset asset;
    Ref<Object> ref(&asset);
    Object::Destroy(&asset);
    // Destroy has been called, yet the object stays alive until the next Step carries it out.
    EXPECT_TRUE(asset.IsAlive());
    Step(0.0f);
    EXPECT_FALSE(asset.IsAlive());
    EXPECT_FALSE(ref);
}

}  // namespace

namespace {

// Never finishes, so a routine is still suspended when the process exits.
Routine Forever() {
    for (;;) co_await engine::NextFrame{};
}

// No fixture: what this test leaves behind is released by the engine at process exit, which the
// sanitizers check (each test runs in its own process under ctest).
TEST(EngineExit, ObjectsAndRoutinesLeftAtExitAreReleased) {
    GameObject* root = GameObject::Create("left at exit");
    GameObject::Create("child", root)->AddComponent<Recorder>("C");
    auto* r = root->AddComponent<Recorder>("R");
    r->StartCoroutine(Forever());
    Object::DontDestroyOnLoad(root);
    // The delay of 100 seconds far exceeds the single step of 0.1, so this destruction is still
    // pending at exit.
    Object::Destroy(root, 100.0f);
    Engine::Instance().Step(0.1f);
    EXPECT_TRUE(r->IsAlive());
}

}  // namespace
