/*
 * Runs coroutines in step with the frame loop. Start wraps a routine in a Task and runs it to its
 * first wait; a wait is recorded in the Task's RoutineState, which nested routines share, and the
 * two passes resume the tasks that are due. Completion, failure and stopping all go through
 * Finish, which drops the id, destroys the frame and leaves an empty slot. Compact closes such
 * slots once no pass is walking the list.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::uint64_t g_WaitStamp = 0;
}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::SetProgress(float progress) {
    if (!m_Done) m_Progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void AsyncOperation::Complete() {
    if (m_Done) return;
    // Set before the callbacks run, so a listener sees the operation as done and a repeated
    // Complete returns at once.
    m_Done = true;
    m_Progress = 1.0f;
    m_Completed(*this);
}

namespace detail {

// Turns a duration into an absolute deadline: 0.5 seconds begun at game time 10.0 stores until as
// 10.5. The frame and stamp let the passes tell earlier waits from those just begun.
void BeginWait(RoutineState* state, RoutineWait wait, double seconds) {
    if (!state) return;
    state->wait = wait;
    state->frame = Time::frameCount();
    state->stamp = ++g_WaitStamp;
    if (wait == RoutineWait::GameTime) state->until = Time::timeAsDouble() + seconds;
    if (wait == RoutineWait::RealTime) state->until = Time::realtimeSinceStartup() + seconds;
}

void RoutineFailed(RoutineState* state) {
    if (state) state->failed = true;
}

bool IsRoutineRunning(RoutineHandle handle) { return Engine::Instance().IsRoutineRunning(handle); }

}  // namespace detail

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Handle) m_Handle.destroy();
        m_Handle = other.m_Handle;
        other.m_Handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) m_Handle.destroy();
}

// Returning the inner handle starts the nested routine straight away. Because it shares the
// caller's state, its waits land in the same Task, and current makes the next Resume enter the
// innermost routine.
std::coroutine_handle<> detail::NestedAwaiter::await_suspend(std::coroutine_handle<> outer) noexcept {
    Routine::promise_type& p = inner.m_Handle.promise();
    p.state = state;
    p.continuation = outer;
    if (state) state->current = inner.m_Handle;
    return inner.m_Handle;
}

// When a nested routine ends normally, its caller becomes current and continues immediately. After
// a failure, or at the outermost routine, control goes back to Resume, which then finishes the
// task.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    promise_type& p = h.promise();
    if (p.continuation && !(p.state && p.state->failed)) {
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends (with every routine it is nested in) and the frame goes on.
    std::string what = "unknown exception";
    try {
        // Rethrows the exception in flight so that its message can be read by type.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Engine::LogError("Routine stopped by an exception: " + what);
    detail::RoutineFailed(state);
}

RoutineScheduler::~RoutineScheduler() {
    // Frames are destroyed outside the task table so that destructors of routine locals find it consistent.
    auto tasks = std::move(m_Tasks);
    m_Tasks.clear();
    m_ById.clear();
    tasks.clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Behaviour* owner) {
    if (!routine.IsValid() || routine.IsDone()) return {};
    auto task = std::make_unique<Task>();
    Task* t = task.get();
    t->id = ++m_NextId;
    t->owner = owner;
    t->root = std::move(routine);
    // Must precede the first resume: each co_await copies this pointer into its awaiter.
    t->root.m_Handle.promise().state = &t->state;
    t->state.current = t->root.m_Handle;
    t->index = m_Tasks.size();
    m_Tasks.push_back(std::move(task));
    m_ById.emplace(t->id, t);
    // Built before Resume, which may finish the task and free t.
    RoutineHandle handle{t->id};
    Resume(t);
    return handle;
}

void RoutineScheduler::Resume(Task* t) {
    // While this is set, a routine that stops itself is only marked by Finish; its frame must not
    // be destroyed while it executes. The check after the resume then does the real finish.
    t->running = true;
    t->state.wait = detail::RoutineWait::None;
    t->state.current.resume();
    t->running = false;
    if (t->stopRequested || t->state.failed || t->root.IsDone()) Finish(t);
}

void RoutineScheduler::Finish(Task* t) {
    if (t->running) {
        t->stopRequested = true;
        return;
    }
    m_ById.erase(t->id);
    // Emptying the slot rather than erasing it keeps the other tasks' indices valid. The id is
    // already gone, so a destructor that stops this routine again finds nothing.
    std::unique_ptr<Task> holder = std::move(m_Tasks[t->index]);
    // Destroying the frame runs the destructors of the routine's locals, which may start or stop routines.
    holder.reset();
    if (m_PassDepth == 0) Compact();
}

// Slides the remaining tasks down in their order and renews their indices: with slots A, empty, C,
// the task C moves from index 2 to 1.
void RoutineScheduler::Compact() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_Tasks.size(); ++i) {
        if (!m_Tasks[i]) continue;
        if (out != i) m_Tasks[out] = std::move(m_Tasks[i]);
        m_Tasks[out]->index = out;
        ++out;
    }
    m_Tasks.resize(out);
}

void RoutineScheduler::Stop(RoutineHandle handle, const Behaviour* owner) {
    auto it = m_ById.find(handle.id);
    if (it == m_ById.end()) return;
    if (owner && it->second->owner != owner) return;
    Finish(it->second);
}

// A null owner selects the tasks started without one, whereas Stop reads null as no owner check.
void RoutineScheduler::StopAll(const Behaviour* owner) {
    std::vector<Task*> doomed;
    for (auto& t : m_Tasks)
        if (t && t->owner == owner && !t->stopRequested) doomed.push_back(t.get());
    for (Task* t : doomed) {
        // A previous Finish may have run destructors that stopped this one already.
        auto it = m_ById.find(t->id);
        if (it != m_ById.end() && it->second == t) Finish(t);
    }
}

void RoutineScheduler::StopEverything() {
    // Ids rather than pointers, since finishing one task may run destructors that finish others; a
    // vanished id is skipped. Routines started by those destructors are not in the list and keep
    // running.
    std::vector<std::uint64_t> ids;
    for (auto& t : m_Tasks)
        if (t) ids.push_back(t->id);
    for (std::uint64_t id : ids) {
        auto it = m_ById.find(id);
        if (it != m_ById.end()) Finish(it->second);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = m_ById.find(handle.id);
    // A routine that stopped itself stays in the table until it suspends, yet already reads as not
    // running.
    return it != m_ById.end() && !it->second->stopRequested;
}

bool RoutineScheduler::PredicateDone(Task* t) {
    if (!t->state.predicate) return true;
    bool waiting = false;
    bool failed = false;
    // Marked running while asked, so that a predicate stopping its own routine only marks it.
    t->running = true;
    try {
        waiting = t->state.predicate();
    } catch (const std::exception& e) {
        Engine::LogError(std::string("Routine stopped by an exception: ") + e.what());
        failed = true;
    } catch (...) {
        Engine::LogError("Routine stopped by an exception: unknown exception");
        failed = true;
    }
    // Cleared before Finish, which would otherwise only mark the task.
    t->running = false;
    if (failed || t->stopRequested) {
        Finish(t);
        // t has been freed here; false keeps the pass from resuming it.
        return false;
    }
    return !waiting;
}

void RoutineScheduler::ResumeFramePass() {
    using detail::RoutineWait;
    const int frame = Time::frameCount();
    const double now = Time::timeAsDouble();
    const double real = Time::realtimeSinceStartup();
    // Above 0, this holds back Compact, so index i stays right when a resumed routine finishes
    // others.
    ++m_PassDepth;
    const std::size_t count = m_Tasks.size();  // routines started during the pass wait for the next one
    for (std::size_t i = 0; i < count; ++i) {
        Task* t = m_Tasks[i].get();
        if (!t || t->running || t->stopRequested) continue;
        const detail::RoutineState& s = t->state;
        // A wait begun on frame 7 is first considered on frame 8.
        if (s.frame >= frame) continue;  // a wait always spans at least one frame
        bool due = false;
        switch (s.wait) {
            case RoutineWait::NextFrame:
                due = true;
                break;
            case RoutineWait::GameTime:
                due = now + Time::kTimeSlack >= s.until;
                break;
            case RoutineWait::RealTime:
                due = real + Time::kTimeSlack >= s.until;
                break;
            case RoutineWait::Async:
                due = !s.op || s.op->IsDone();
                break;
            case RoutineWait::Other:
                // Finish removes the id, so a routine waiting on a task in an earlier slot can
                // continue within this same pass.
                due = m_ById.find(s.other) == m_ById.end();
                break;
            case RoutineWait::Predicate:
                due = PredicateDone(t);
                break;
            default:
                break;
        }
        if (due) Resume(t);
    }
    --m_PassDepth;
    if (m_PassDepth == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFramePass() {
    // If the stamp is 41 here, a routine that waits for the end of the frame again during the pass
    // gets 42 or more and is left for the next one.
    const std::uint64_t passStamp = g_WaitStamp;
    ++m_PassDepth;
    const std::size_t count = m_Tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Task* t = m_Tasks[i].get();
        if (!t || t->running || t->stopRequested) continue;
        if (t->state.wait == detail::RoutineWait::EndOfFrame && t->state.stamp <= passStamp) Resume(t);
    }
    --m_PassDepth;
    if (m_PassDepth == 0) Compact();
}

}  // namespace engine
