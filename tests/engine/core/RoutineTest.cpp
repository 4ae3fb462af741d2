// Resumable routines: every kind of wait, where in the frame they resume, and when they stop.

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/Recorder.h"

using engine::AsyncOperation;
using engine::Engine;
using engine::GameObject;
using engine::NextFrame;
using engine::Object;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using engine::WaitForEndOfFrame;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using enginetest::EngineFixture;
using enginetest::Log;
using enginetest::Recorder;
using Strings = std::vector<std::string>;

// Each note carries the frame it was written on.
static void Note(const std::string& what) { Log().push_back(std::to_string(Time::frameCount()) + ":" + what); }

namespace {

// The first note is written while the routine is being started, before any wait. The last "frame"
// and "end" share one resumption, because the loop leaves without waiting again: Frames(2) started
// in frame 1 writes begin in 1, frame in 2, then frame and end in 3.
Routine Frames(int count) {
    Note("begin");
    for (int i = 0; i < count; ++i) {
        co_await NextFrame{};
        Note("frame");
    }
    Note("end");
}

Routine GameSeconds(float seconds) {
    co_await WaitForSeconds{seconds};
    Note("seconds");
}

Routine RealSeconds(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    Note("realtime");
}

// The predicate counts down before comparing, so a start value of n is asked n times: 1 gives 0
// and ends at the first question, 3 gives 2, 1, 0. The shared pointer is held by value, which
// keeps the counter alive for as long as the routine is suspended.
Routine WhileTrue(std::shared_ptr<int> left) {
    Note("begin");
    const engine::WaitWhile wait{[left] {
        Note("asked");
        return --*left > 0;
    }};
    co_await wait;
    Note("done");
}

// Waits twice so that a test can tell whether one end-of-frame pass resumes a routine once or runs
// it through both waits.
Routine EndOfFrame() {
    co_await WaitForEndOfFrame{};
    Note("eof");
    co_await WaitForEndOfFrame{};
    Note("eof");
}

// The parameter lives in the coroutine's own frame, so the operation stays alive during the wait
// even if the starter lets go of it.
Routine AwaitOp(std::shared_ptr<AsyncOperation> op) {
    co_await op;
    Note("op done");
}

Routine Inner(int n) {
    Note("inner " + std::to_string(n));
    co_await NextFrame{};
    Note("inner resumed " + std::to_string(n));
}

Routine Outer() {
    Note("outer");
    co_await Inner(1);
    Note("outer after 1");
    co_await Inner(2);
    Note("outer after 2");
}

// The co_return is what makes this function a coroutine. It never suspends, so it is finished by
// the time it has been started.
Routine Immediate() {
    Note("immediate");
    co_return;
}

Routine OuterOfImmediate() {
    co_await Immediate();
    Note("continued at once");
}

// The wait comes first so that the exception is raised inside a later Step and not inside
// StartRoutine.
Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
}

Routine NestedThrows() {
    co_await Throws();
    Note("never");
}

// These overrides replace the Recorder's own, so Update has to call the onUpdate hook itself. They
// write frame-tagged notes, which lets the tests order routine resumptions against Update and
// LateUpdate.
struct Owner : Recorder {
    Owner() : Recorder("O") {}
    void LateUpdate() override { ::Note("LateUpdate"); }
    void Update() override {
        ::Note("Update");
        if (onUpdate) onUpdate(*this);
    }
};

class Routines : public EngineFixture {
protected:
    Owner* MakeOwner() { return GameObject::Create("owner")->AddComponent<Owner>(); }
    // Taking the log also empties it, so each call returns just what was written since the
    // previous one. Tests also call it for that effect alone, to drop notes they don't compare.
    std::vector<std::string> Notes() {
        // Only the frame-tagged notes (the Recorder writes the lifecycle too).
        std::vector<std::string> out;
        // The first character decides, since the frame number leads each tagged note. The cast
        // matters because std::isdigit is undefined for negative char values.
        for (auto& s : TakeLog())
            if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) out.push_back(s);
        return out;
    }
};

TEST_F(Routines, NextFrameResumesAfterUpdateBeforeLateUpdate) {
    Owner* o = MakeOwner();
    Step(0.0f);  // frame 1: Start
    Notes();
    o->StartCoroutine(Frames(2));
    EXPECT_EQ(Notes(), (Strings{"1:begin"}));
    // A frame of zero length still counts as a frame and still resumes routines that wait for the
    // next one.
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"2:Update", "2:frame", "2:LateUpdate"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"3:Update", "3:frame", "3:end", "3:LateUpdate"}));
}

TEST_F(Routines, StartedDuringUpdateWaitsAFullFrame) {
    Owner* o = MakeOwner();
    o->onUpdate = [](Recorder& self) {
        // The hook removes itself, otherwise frame 2 would start a second routine and add another
        // "begin".
        self.onUpdate = nullptr;
        static_cast<Owner&>(self).StartCoroutine(Frames(1));
    };
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:Update", "1:begin", "1:LateUpdate"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"2:Update", "2:frame", "2:end", "2:LateUpdate"}));
}

TEST_F(Routines, WaitForSecondsUsesScaledGameTime) {
    Owner* o = MakeOwner();
    o->StartCoroutine(GameSeconds(0.3f));
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 5; ++i) Step(0.1f);  // game time 0.25
    EXPECT_EQ(Notes(), (Strings{"1:Update", "1:LateUpdate", "2:Update", "2:LateUpdate", "3:Update", "3:LateUpdate",
                                "4:Update", "4:LateUpdate", "5:Update", "5:LateUpdate"}));
    Step(0.1f);  // game time 0.3
    EXPECT_EQ(Notes(), (Strings{"6:Update", "6:seconds", "6:LateUpdate"}));
}

TEST_F(Routines, ZeroSecondsStillWaitsForTheNextFrame) {
    // Started on the engine itself with no host behaviour, so no Update or LateUpdate notes mix
    // into the log.
    Engine::Instance().StartRoutine(GameSeconds(0.0f));
    EXPECT_TRUE(Notes().empty());
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:seconds"}));
}

// Both routines ask for 0.25 seconds while game time is frozen. The frames add up to 0.1 + 0.1 +
// 0.05 = 0.25 of real time, so the realtime wait ends in frame 3 and the other never gets nearer.
TEST_F(Routines, RealtimeWaitIgnoresTimeScale) {
    Time::SetTimeScale(0.0f);
    Engine::Instance().StartRoutine(RealSeconds(0.25f));
    Engine::Instance().StartRoutine(GameSeconds(0.25f));
    Step(0.1f);
    Step(0.1f);
    EXPECT_TRUE(Notes().empty());
    Step(0.05f);
    EXPECT_EQ(Notes(), (Strings{"3:realtime"}));
    Step(10.0f);
    EXPECT_TRUE(Notes().empty());  // game time stands still
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOncePerFrame) {
    Owner* o = MakeOwner();
    Step(0.0f);
    Notes();
    o->StartCoroutine(EndOfFrame());
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"2:Update", "2:LateUpdate", "2:eof"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"3:Update", "3:LateUpdate", "3:eof"}));
    // The routine ended in frame 3 after its second wait, so this frame has no "eof".
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"4:Update", "4:LateUpdate"}));
}

TEST_F(Routines, AsyncOperationResumesOnTheFrameAfterItCompletes) {
    auto op = std::make_shared<AsyncOperation>();
    int completions = 0;
    op->completed() += [&](AsyncOperation&) { ++completions; };
    Engine::Instance().StartRoutine(AwaitOp(op));
    Step(0.0f);
    Step(0.0f);
    EXPECT_TRUE(Notes().empty());
    op->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.5f);
    // Completed between frames 2 and 3. The note is tagged 3, so the waiter is resumed by the next
    // frame's pass and not from inside this call.
    op->Complete();
    // Completing a second time must not raise the event again, hence the single completion counted
    // below.
    op->Complete();
    EXPECT_EQ(completions, 1);
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"3:op done"}));

    // An operation already done does not wait at all.
    Engine::Instance().StartRoutine(AwaitOp(op));
    EXPECT_EQ(Notes(), (Strings{"3:op done"}));
}

TEST_F(Routines, NestedRoutinesRunInlineAndResumeTheCaller) {
    Engine::Instance().StartRoutine(Outer());
    EXPECT_EQ(Notes(), (Strings{"0:outer", "0:inner 1"}));
    Step(0.0f);
    // The end of the first inner routine, the caller's continuation and the start of the second
    // inner one all happen in one resumption. Nesting therefore costs no extra frame.
    EXPECT_EQ(Notes(), (Strings{"1:inner resumed 1", "1:outer after 1", "1:inner 2"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"2:inner resumed 2", "2:outer after 2"}));
    // The handle is non-empty even though the routine has already run to its end during the start.
    EXPECT_TRUE(Engine::Instance().StartRoutine(OuterOfImmediate()));
    EXPECT_EQ(Notes(), (Strings{"2:immediate", "2:continued at once"}));
}

// Takes a handle and not a Routine: the other routine was started separately and runs on its own,
// and this one just waits for it to finish.
Routine WaitsFor(RoutineHandle other) {
    co_await other;
    Note("other finished");
}

TEST_F(Routines, AwaitingAStartedRoutineWaitsForItsEnd) {
    RoutineHandle frames = Engine::Instance().StartRoutine(Frames(2));
    Engine::Instance().StartRoutine(WaitsFor(frames));
    Notes();
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:frame"}));
    Step(0.0f);
    // The waiter continues in the same frame in which the awaited routine ends, after its last
    // note.
    EXPECT_EQ(Notes(), (Strings{"2:frame", "2:end", "2:other finished"}));
}

// Outer is suspended inside Inner(1) when it is stopped. Frame 1 shows no "inner resumed 1", so
// the nested routine went with it.
TEST_F(Routines, StopEndsTheRoutineAndItsNestedRoutines) {
    Owner* o = MakeOwner();
    RoutineHandle h = o->StartCoroutine(Outer());
    EXPECT_TRUE(Engine::Instance().IsRoutineRunning(h));
    Notes();
    o->StopCoroutine(h);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:Update", "1:LateUpdate"}));
}

// A handle can be stopped only through the behaviour that started it; b's request leaves a's
// routine running.
TEST_F(Routines, StopCoroutineOfAnotherBehaviourIsIgnored) {
    Owner* a = MakeOwner();
    Owner* b = MakeOwner();
    RoutineHandle h = a->StartCoroutine(Frames(5));
    b->StopCoroutine(h);
    EXPECT_TRUE(Engine::Instance().IsRoutineRunning(h));
    a->StopAllCoroutines();
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
}

// Disabling the component leaves its routine running, while deactivating the game object or
// destroying the component ends it.
TEST_F(Routines, StopWithTheHostButNotWithDisabling) {
    Owner* o = MakeOwner();
    RoutineHandle h = o->StartCoroutine(Frames(100));
    o->SetEnabled(false);
    EXPECT_TRUE(Engine::Instance().IsRoutineRunning(h));
    o->GetGameObject()->SetActive(false);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
    // The object must be active again before the next start, because an inactive one refuses to
    // start routines.
    o->GetGameObject()->SetActive(true);
    h = o->StartCoroutine(Frames(100));
    EXPECT_TRUE(Engine::Instance().IsRoutineRunning(h));
    Object::DestroyImmediate(o);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
}

TEST_F(Routines, InactiveObjectRefusesToStartOne) {
    Owner* o = MakeOwner();
    o->GetGameObject()->SetActive(false);
    EXPECT_FALSE(o->StartCoroutine(Frames(1)));
    EXPECT_EQ(errors.size(), 1u);
}

struct SelfDestroyer : engine::Behaviour {
    Routine Run() {
        co_await NextFrame{};
        Note("destroying");
        // This destroys the object whose member function is running. The coroutine's frame
        // survives until the next wait, but the body must not touch its members after this line;
        // Note is a free function, so calling it is fine.
        Object::DestroyImmediate(GetGameObject());
        Note("still running to the next wait");
        co_await NextFrame{};
        Note("never");
    }
};

TEST_F(Routines, RoutineThatDestroysItsHostEndsAtItsNextWait) {
    auto* s = GameObject::Create("s")->AddComponent<SelfDestroyer>();
    // The raw pointer dangles after the first Step, so the checks go through this weak reference
    // and the handle.
    Ref<SelfDestroyer> ref(s);
    RoutineHandle h = s->StartCoroutine(s->Run());
    Step(0.0f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(h));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:destroying", "1:still running to the next wait"}));
}

// The nested exception passes out of Throws into NestedThrows, which doesn't catch it. It is
// reported once for the whole chain, so two started routines give two errors and not three.
TEST_F(Routines, ExceptionEndsTheRoutineAndIsLogged) {
    RoutineHandle a = Engine::Instance().StartRoutine(Throws());
    RoutineHandle b = Engine::Instance().StartRoutine(NestedThrows());
    Step(0.0f);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(a));
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(b));
    EXPECT_TRUE(Notes().empty());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Routine stopped by an exception: routine broke");
}

// A non-empty handle says that a routine was started, not that it still runs: Immediate is over
// before its handle is returned.
TEST_F(Routines, EmptyRoutineGivesEmptyHandle) {
    EXPECT_FALSE(Engine::Instance().StartRoutine(Routine{}));
    RoutineHandle done = Engine::Instance().StartRoutine(Immediate());
    EXPECT_TRUE(done);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(done));
}

TEST_F(Routines, WaitWhileAsksOnceAtTheStartThenOnceAFrame) {
    // Asked at once: false goes straight on; otherwise once in each later frame's routine pass.
    Engine::Instance().StartRoutine(WhileTrue(std::make_shared<int>(1)));
    EXPECT_EQ(Notes(), (Strings{"0:begin", "0:asked", "0:done"}));
    Engine::Instance().StartRoutine(WhileTrue(std::make_shared<int>(3)));
    EXPECT_EQ(Notes(), (Strings{"0:begin", "0:asked"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"1:asked"}));
    Step(0.0f);
    EXPECT_EQ(Notes(), (Strings{"2:asked", "2:done"}));
    Step(0.0f);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(Routines, AThrowingPredicateEndsItsRoutine) {
    int asked = 0;
    // The counter is passed as an argument and not captured. Arguments are copied into the
    // coroutine's frame, whereas captures would stay in the lambda object, a temporary that is
    // gone once this statement ends.
    auto handle = Engine::Instance().StartRoutine([](int* n) -> Routine {
        const engine::WaitWhile wait{[n] {
            if (++*n == 2) throw std::runtime_error("bad predicate");
            return true;
        }};
        co_await wait;
        Note("never");
    }(&asked));
    Step(0.0f);
    EXPECT_FALSE(Engine::Instance().IsRoutineRunning(handle));
    // The first question came at the start and the second, which throws, in frame 1. This extra
    // frame shows that the predicate is not asked a third time.
    Step(0.0f);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Notes().empty());
}

}  // namespace
