#pragma once
// Resumable routines on C++20 coroutines, resumed by the frame loop:
//
//   Routine Blink(Ref<GameObject> target) {
//       while (target) {
//           co_await WaitForSeconds{0.5f};      // scaled game time
//           ...
//           co_await NextFrame{};
//       }
//   }
//
// A routine runs synchronously up to its first wait when it is started. It can wait for
// the next frame, game seconds, real seconds, the end of the frame, an AsyncOperation,
// another started routine (its RoutineHandle) or a nested Routine, which runs at once
// and resumes the caller when it finishes. Arguments are copied into the coroutine;
// a lambda coroutine's captures are not, so prefer member functions and free functions.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

class Behaviour;

struct NextFrame {};
struct WaitForSeconds {
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
struct WaitForEndOfFrame {};
// Waits while the predicate answers true: asked once when the wait begins (false goes straight
// on), then once in each later frame's routine pass until it answers false. A predicate that
// throws ends the routine as any failure in it does. Await a named WaitWhile (a local of the
// routine) rather than a temporary: the compiler's handling of temporaries that live across a
// suspension is not to be trusted.
struct WaitWhile {
    std::function<bool()> predicate;
};

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Something that finishes later (a bundle load, a scene load, a request). The producer
// reports progress and calls Complete once.
class AsyncOperation {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation();

    bool IsDone() const { return m_Done; }
    float GetProgress() const { return m_Progress; }
    void SetProgress(float progress);
    // Marks the operation done (progress 1) and raises completed; later calls do nothing.
    void Complete();
    MulticastDelegate<AsyncOperation&>& completed() { return m_Completed; }

private:
    bool m_Done = false;
    float m_Progress = 0;
    MulticastDelegate<AsyncOperation&> m_Completed;
};

namespace detail {

enum class RoutineWait { None, NextFrame, GameTime, RealTime, EndOfFrame, Async, Other, Predicate };

// What one started routine (and every routine nested in it) is waiting for.
struct RoutineState {
    RoutineWait wait = RoutineWait::None;
    double until = 0;
    std::shared_ptr<AsyncOperation> op;
    std::uint64_t other = 0;
    std::function<bool()> predicate;
    int frame = 0;                    // frame on which the wait began
    std::uint64_t stamp = 0;          // order in which waits began
    std::coroutine_handle<> current;  // innermost suspended routine
    bool failed = false;
};

void BeginWait(RoutineState* state, RoutineWait wait, double seconds = 0);
void RoutineFailed(RoutineState* state);
bool IsRoutineRunning(RoutineHandle handle);
struct NestedAwaiter;

struct WaitAwaiter {
    RoutineState* state;
    RoutineWait wait;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept { BeginWait(state, wait, seconds); }
    void await_resume() const noexcept {}
};

struct AsyncAwaiter {
    RoutineState* state;
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->IsDone(); }
    void await_suspend(std::coroutine_handle<>) noexcept {
        if (state) state->op = op;
        BeginWait(state, RoutineWait::Async);
    }
    void await_resume() noexcept {
        if (state) state->op.reset();
    }
};

struct OtherAwaiter {
    RoutineState* state;
    RoutineHandle other;
    bool await_ready() const noexcept { return !IsRoutineRunning(other); }
    void await_suspend(std::coroutine_handle<>) const noexcept {
        if (state) state->other = other.id;
        BeginWait(state, RoutineWait::Other);
    }
    void await_resume() const noexcept {}
};

// Holds only the state: the predicate is kept there, so nothing in the awaiter needs destroying.
struct PredicateAwaiter {
    RoutineState* state;
    bool await_ready() const { return !state || !state->predicate || !state->predicate(); }
    void await_suspend(std::coroutine_handle<>) const noexcept { BeginWait(state, RoutineWait::Predicate); }
    void await_resume() const noexcept {
        if (state) state->predicate = nullptr;
    }
};

}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_Handle); }
    bool IsDone() const { return !m_Handle || m_Handle.done(); }

private:
    friend class RoutineScheduler;
    friend struct detail::NestedAwaiter;
    explicit Routine(Handle h) : m_Handle(h) {}

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    Handle m_Handle;

public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();

        detail::WaitAwaiter await_transform(NextFrame) { return {state, detail::RoutineWait::NextFrame, 0}; }
        detail::WaitAwaiter await_transform(WaitForSeconds w) {
            return {state, detail::RoutineWait::GameTime, w.seconds};
        }
        detail::WaitAwaiter await_transform(WaitForSecondsRealtime w) {
            return {state, detail::RoutineWait::RealTime, w.seconds};
        }
        detail::WaitAwaiter await_transform(WaitForEndOfFrame) { return {state, detail::RoutineWait::EndOfFrame, 0}; }
        template <class T, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, T>>>
        detail::AsyncAwaiter await_transform(std::shared_ptr<T> op) {
            return {state, std::move(op)};
        }
        detail::OtherAwaiter await_transform(RoutineHandle other) { return {state, other}; }
        detail::PredicateAwaiter await_transform(const WaitWhile& w) {
            if (state) state->predicate = w.predicate;
            return {state};
        }
        detail::NestedAwaiter await_transform(Routine&& inner);
    };
};

namespace detail {
// Runs a nested routine at once; the caller resumes when it finishes. Owns the nested routine,
// so stopping the caller stops it too.
struct NestedAwaiter {
    Routine inner;
    RoutineState* state;
    bool await_ready() const noexcept { return inner.IsDone(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::NestedAwaiter Routine::promise_type::await_transform(Routine&& inner) {
    return {std::move(inner), state};
}

// Runs started routines. The engine owns one and drives it from the frame loop.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait. The handle stays valid (and reads as not running) if it
    // finished at once; an empty routine gives an empty handle.
    RoutineHandle Start(Routine routine, const Behaviour* owner);
    // Stops the routine if it is running and, when owner is given, belongs to that owner.
    void Stop(RoutineHandle handle, const Behaviour* owner);
    void StopAll(const Behaviour* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const { return m_ById.size(); }

    // Resumes routines waiting for the next frame, seconds, real seconds, an operation or another routine.
    void ResumeFramePass();
    // Resumes routines waiting for the end of the frame that began their wait before this pass.
    void ResumeEndOfFramePass();

private:
    struct Task {
        std::uint64_t id = 0;
        const Behaviour* owner = nullptr;
        Routine root;
        detail::RoutineState state;
        std::size_t index = 0;
        bool running = false;
        bool stopRequested = false;
    };

    void Resume(Task* task);
    void Finish(Task* task);
    // Asks a predicate wait once; a throwing predicate ends the routine (false).
    bool PredicateDone(Task* task);
    void Compact();

    std::vector<std::unique_ptr<Task>> m_Tasks;
    std::unordered_map<std::uint64_t, Task*> m_ById;
    std::uint64_t m_NextId = 0;
    int m_PassDepth = 0;
};

}  // namespace engine
