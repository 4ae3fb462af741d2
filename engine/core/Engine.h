#pragma once
// The frame loop and the owner of the scene graph. One frame (Step):
//   frame-start hooks -> pending asynchronous scene loads -> Start of components not yet started
//   -> fixed steps (FixedUpdate) -> navigation agents -> Update -> routines -> LateUpdate
//   -> end-of-frame routines
//   -> deferred destroys.
// Every call into component code is guarded: an exception is logged and the frame goes on.

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Object;
class Transform;

class Engine {
public:
    static Engine& Instance();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame with the given unscaled frame time in seconds. A Step from inside a frame is refused.
    void Step(float dt);
    bool InFrame() const { return m_InStep; }

    // Real time advances with each Step's dt unless the steady clock is used.
    void UseSteadyClock(bool on);

    MulticastDelegate<>& onFrameStart() { return m_OnFrameStart; }

    void SendApplicationPause(bool paused);  // OnApplicationPause on every live Behaviour
    void SendApplicationQuit();              // OnApplicationQuit on every live Behaviour

    // Routines that belong to no component; they run until they finish or are stopped.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const { return m_Routines.IsRunning(handle); }

    // Destroys every scene object (OnDisable and OnDestroy run), stops every routine, drops pending
    // destroys and scene loads, and starts over with a fresh active scene and clock. Delegates
    // attached to onFrameStart and the scene events stay attached. Refused inside a frame.
    void Reset();

    // Where engine errors go (the framework routes them into its log); stderr by default.
    void SetLogHandler(std::function<void(std::string_view)> handler) { m_LogHandler = std::move(handler); }
    static void LogError(std::string_view message);

    // Runs f, logging instead of propagating an exception; `what` names the callback in the log and
    // `about`, when given, the object it ran on ("Update of 'Player' threw: ...").
    template <class F>
    static void Guard(std::string_view what, F&& f) {
        Guard(what, nullptr, std::forward<F>(f));
    }
    template <class F>
    static void Guard(std::string_view what, const Object* about, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            LogError(Describe(what, about) + " threw: " + e.what());
        } catch (...) {
            LogError(Describe(what, about) + " threw an unknown exception");
        }
    }

    // Raises every handler of the delegate, each guarded on its own.
    template <class... Args, class... Given>
    static void RaiseGuarded(std::string_view what, const MulticastDelegate<Args...>& event, Given&&... args) {
        const auto handlers = event.Snapshot();
        for (auto& handler : *handlers) Guard(what, [&] { handler(args...); });
    }

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class SceneManager;
    friend struct Scene;

    Engine();
    static std::string Describe(std::string_view what, const Object* about);

    // Memory of objects destroyed while component code may still run on them is released when the
    // outermost engine call returns; until then they only read as dead.
    class DispatchScope {
    public:
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
    };
    void FlushGraveyard();

    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void CompactBehaviours();
    std::vector<Ref<Behaviour>> LiveBehaviours() const;
    // Drops the started and the destroyed from the list of those waiting for Start.
    void CompactUnstarted();

    void QueueDestroy(Object* obj, double delay);
    void ProcessDestroys();
    void Bury(std::unique_ptr<Object> obj) { m_Graveyard.push_back(std::move(obj)); }

    Scene& NewScene(const std::string& name);
    Scene* SceneByHandle(int handle);
    Scene& ActiveScene() { return *SceneByHandle(m_ActiveScene); }
    Scene& DontDestroyOnLoadScene();
    void DestroySceneRoots(Scene& scene);
    void ProcessSceneLoads();

    void StartPass();
    template <class F>
    void BehaviourPass(int callback, const char* what, F&& call);

    // Scene graph
    std::deque<Scene> m_Scenes;
    int m_ActiveScene = 0;
    int m_DontDestroyScene = 0;
    int m_NextSceneHandle = 1;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> m_Objects;
    // Registration order, null where destroyed (until the next compaction): every behaviour, those
    // not started yet, and per callback those whose type has it.
    std::vector<Behaviour*> m_Behaviours;
    std::vector<Behaviour*> m_Unstarted;
    std::vector<Behaviour*> m_Passes[3];
    bool m_BehaviourHoles = false;

    struct PendingDestroy {
        Ref<Object> obj;
        double at;
    };
    std::vector<PendingDestroy> m_PendingDestroys;
    std::vector<std::unique_ptr<Object>> m_Graveyard;
    int m_DispatchDepth = 0;
    bool m_InStep = false;
    bool m_TearingDown = false;

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        int framesLeft = 1;
    };
    std::vector<PendingLoad> m_PendingLoads;
    std::function<void(Scene&)> m_SceneContent;

    MulticastDelegate<> m_OnFrameStart;
    MulticastDelegate<Scene&, LoadSceneMode> m_SceneLoaded;
    MulticastDelegate<Scene&> m_SceneUnloaded;
    std::function<void(std::string_view)> m_LogHandler;

    // Last, so routine frames go before the objects their locals may point at.
    RoutineScheduler m_Routines;
};

}  // namespace engine
