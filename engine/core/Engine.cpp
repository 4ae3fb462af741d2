#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace {
// Destroy requests raised by OnDestroy during the end-of-frame processing are handled in the same
// frame, a bounded number of rounds so that a handler that keeps asking cannot stall the frame.
constexpr int kDestroyRounds = 8;
}  // namespace

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

Engine::Engine() {
    Scene& first = NewScene("");
    m_ActiveScene = first.handle;
}

Engine::~Engine() {
    // Process exit: release everything without calling into component code, which may reach
    // singletons already gone.
    m_TearingDown = true;
    m_Routines.StopEverything();
    m_PendingDestroys.clear();
    m_PendingLoads.clear();
    m_Behaviours.clear();
    m_Unstarted.clear();
    for (auto& pass : m_Passes) pass.clear();
    for (Scene& s : m_Scenes) s.m_Roots.clear();
    // Moved out first, so a destructor that reaches back into the engine finds empty tables.
    auto objects = std::move(m_Objects);
    m_Objects.clear();
    objects.clear();
    auto graveyard = std::move(m_Graveyard);
    m_Graveyard.clear();
    graveyard.clear();
}

Engine::DispatchScope::DispatchScope() { ++Instance().m_DispatchDepth; }

Engine::DispatchScope::~DispatchScope() {
    Engine& e = Instance();
    if (--e.m_DispatchDepth == 0) e.FlushGraveyard();
}

void Engine::FlushGraveyard() {
    // Destructors may destroy more; keep the depth raised so they only add to the graveyard.
    ++m_DispatchDepth;
    while (!m_Graveyard.empty()) {
        auto batch = std::move(m_Graveyard);
        m_Graveyard.clear();
        batch.clear();
    }
    CompactBehaviours();
    --m_DispatchDepth;
}

void Engine::LogError(std::string_view message) {
    Engine& e = Instance();
    if (e.m_LogHandler) {
        e.m_LogHandler(message);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

std::string Engine::Describe(std::string_view what, const Object* about) {
    std::string out(what);
    if (!about) return out;
    std::string name = about->GetName();
    if (auto* c = dynamic_cast<const Component*>(about); c && c->GetGameObject()) name = c->GetGameObject()->GetName();
    return out + " of '" + name + "'";
}

// ---- behaviours -----------------------------------------------------------------------------

namespace {

using BehaviourIndex = Behaviour::Index;

void Append(std::vector<Behaviour*>& list, Behaviour* b, BehaviourIndex& index) {
    index = static_cast<BehaviourIndex>(list.size());
    list.push_back(b);
}

void Remove(std::vector<Behaviour*>& list, Behaviour* b, BehaviourIndex& index) {
    if (index < list.size() && list[index] == b) list[index] = nullptr;
    index = Behaviour::kNoIndex;
}

// Closes the holes (and drops what keep refuses), keeping the order, and tells each behaviour its
// new place.
template <class Index, class Keep>
void Compact(std::vector<Behaviour*>& list, Index&& index, Keep&& keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b) continue;
        if (!keep(b)) {
            index(b) = Behaviour::kNoIndex;
            continue;
        }
        index(b) = static_cast<BehaviourIndex>(out);
        list[out++] = b;
    }
    list.resize(out);
}

}  // namespace

void Engine::RegisterBehaviour(Behaviour* b) {
    Append(m_Behaviours, b, b->m_RegistryIndex);
    if (!b->m_Started) Append(m_Unstarted, b, b->m_UnstartedIndex);
    for (int k = 0; k < Behaviour::kCallbackCount; ++k)
        if (b->m_Callbacks & (1u << k)) Append(m_Passes[k], b, b->m_PassIndex[k]);
}

void Engine::UnregisterBehaviour(Behaviour* b) {
    Remove(m_Behaviours, b, b->m_RegistryIndex);
    Remove(m_Unstarted, b, b->m_UnstartedIndex);
    for (int k = 0; k < Behaviour::kCallbackCount; ++k) Remove(m_Passes[k], b, b->m_PassIndex[k]);
    m_BehaviourHoles = true;
}

void Engine::CompactBehaviours() {
    if (!m_BehaviourHoles) return;
    m_BehaviourHoles = false;
    auto all = [](Behaviour*) { return true; };
    Compact(
        m_Behaviours, [](Behaviour* b) -> BehaviourIndex& { return b->m_RegistryIndex; }, all);
    Compact(
        m_Unstarted, [](Behaviour* b) -> BehaviourIndex& { return b->m_UnstartedIndex; }, all);
    for (int k = 0; k < Behaviour::kCallbackCount; ++k)
        Compact(
            m_Passes[k], [k](Behaviour* b) -> BehaviourIndex& { return b->m_PassIndex[k]; }, all);
}

void Engine::CompactUnstarted() {
    Compact(
        m_Unstarted, [](Behaviour* b) -> BehaviourIndex& { return b->m_UnstartedIndex; },
        [](Behaviour* b) { return !b->m_Started; });
}

std::vector<Ref<Behaviour>> Engine::LiveBehaviours() const {
    std::vector<Ref<Behaviour>> out;
    out.reserve(m_Behaviours.size());
    for (Behaviour* b : m_Behaviours)
        if (b) out.emplace_back(b);
    return out;
}

// A pass over the behaviours registered when it begins: those added during it wait for the next
// pass, and a slot emptied by a destroy is skipped.
template <class F>
void Engine::BehaviourPass(int callback, const char* what, F&& call) {
    const std::vector<Behaviour*>& list = m_Passes[callback];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        if (!b || !b->m_Started || !b->m_EnableCalled) continue;
        Guard(what, b, [&] { call(b); });
    }
}

void Engine::StartPass() {
    const std::size_t count = m_Unstarted.size();
    bool started = false;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = m_Unstarted[i];
        if (!b || b->m_Started || !b->m_EnableCalled) continue;
        b->m_Started = true;
        started = true;
        Guard("Start", b, [&] { b->Start(); });
    }
    if (started) CompactUnstarted();
}

// ---- frame ----------------------------------------------------------------------------------

void Engine::Step(float dt) {
    if (m_InStep) {
        LogError("Engine::Step called from inside a frame; ignored");
        return;
    }
    DispatchScope scope;
    m_InStep = true;
    Time::BeginFrame(dt);

    RaiseGuarded("onFrameStart", m_OnFrameStart);
    ProcessSceneLoads();
    StartPass();

    while (Time::BeginFixedStep()) {
        BehaviourPass(Behaviour::kFixedUpdate, "FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
        Physics::StepTriggers();  // trigger enter and exit of this physics step
    }
    Time::EndFixedSteps();

    NavMeshAgent::StepAll(Time::deltaTime());  // agents walk before Update reads them
    BehaviourPass(Behaviour::kUpdate, "Update", [](Behaviour* b) { b->Update(); });
    m_Routines.ResumeFramePass();
    TweenService::Instance().Step(Time::deltaTime());
    Animation::StepAll(Time::deltaTime());  // clip times, cross-fades, events and poses
    AudioSource::StepAll(Time::deltaTime());  // playback times; clips that ran out stop
    BehaviourPass(Behaviour::kLateUpdate, "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
    Camera::RunFrameImageSteps();  // the frame's drawing: each camera's full-screen effects
    m_Routines.ResumeEndOfFramePass();
    ProcessDestroys();

    m_InStep = false;
}

void Engine::UseSteadyClock(bool on) { Time::UseSteadyClock(on); }

void Engine::SendApplicationPause(bool paused) {
    DispatchScope scope;
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.Get()) Guard("OnApplicationPause", b, [&] { b->OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
    DispatchScope scope;
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.Get()) Guard("OnApplicationQuit", b, [&] { b->OnApplicationQuit(); });
    // The preference store is written when the application quits, as the engine does.
    PlayerPrefs::Save();
}

RoutineHandle Engine::StartRoutine(Routine routine) {
    DispatchScope scope;
    return m_Routines.Start(std::move(routine), nullptr);
}

void Engine::StopRoutine(RoutineHandle handle) {
    DispatchScope scope;
    m_Routines.Stop(handle, nullptr);
}

void Engine::Reset() {
    if (m_InStep) {
        LogError("Engine::Reset called from inside a frame; ignored");
        return;
    }
    {
        DispatchScope scope;
        m_Routines.StopEverything();
        for (std::size_t i = 0; i < m_Scenes.size(); ++i)  // by index: OnDestroy may add scenes
            if (m_Scenes[i].m_Loaded) DestroySceneRoots(m_Scenes[i]);
        m_PendingDestroys.clear();
        m_PendingLoads.clear();
        for (std::size_t i = 0; i < m_Scenes.size(); ++i) {
            Scene& s = m_Scenes[i];
            if (s.m_Loaded && s.handle != m_DontDestroyScene) {
                s.m_Loaded = false;
                RaiseGuarded("sceneUnloaded", m_SceneUnloaded, s);
            }
        }
        m_Routines.StopEverything();  // routines started by OnDestroy
    }
    m_DontDestroyScene = 0;
    for (Scene& s : m_Scenes) s.m_Loaded = false;
    Time::Reset();
    Scene& fresh = NewScene("");
    m_ActiveScene = fresh.handle;
}

// ---- destroys -------------------------------------------------------------------------------

void Engine::QueueDestroy(Object* obj, double delay) {
    m_PendingDestroys.push_back({Ref<Object>(obj), Time::timeAsDouble() + delay});
}

void Engine::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    for (int round = 0; round < kDestroyRounds && !m_PendingDestroys.empty(); ++round) {
        auto pending = std::move(m_PendingDestroys);
        m_PendingDestroys.clear();
        bool any = false;
        for (auto& p : pending) {
            if (p.at > now + Time::kTimeSlack) {
                m_PendingDestroys.push_back(std::move(p));
                continue;
            }
            if (Object* obj = p.obj.Get()) {
                any = true;
                Object::DestroyImmediate(obj);
            }
        }
        if (!any) break;
    }
}

// ---- scenes ---------------------------------------------------------------------------------

Scene& Engine::NewScene(const std::string& name) {
    Scene& s = m_Scenes.emplace_back();
    s.handle = m_NextSceneHandle++;
    s.name = name;
    s.m_Loaded = true;
    return s;
}

Scene* Engine::SceneByHandle(int handle) {
    for (Scene& s : m_Scenes)
        if (s.handle == handle) return &s;
    return nullptr;
}

Scene& Engine::DontDestroyOnLoadScene() {
    if (Scene* s = SceneByHandle(m_DontDestroyScene)) return *s;
    Scene& s = NewScene("DontDestroyOnLoad");
    m_DontDestroyScene = s.handle;
    return s;
}

void Engine::DestroySceneRoots(Scene& scene) {
    // OnDestroy may create objects in the scene being emptied; go round until it stays empty.
    for (int round = 0; round < kDestroyRounds && !scene.m_Roots.empty(); ++round) {
        std::vector<Ref<GameObject>> roots(scene.m_Roots.begin(), scene.m_Roots.end());
        for (auto& r : roots)
            if (GameObject* go = r.Get()) Object::DestroyImmediate(go);
    }
}

void Engine::ProcessSceneLoads() {
    if (m_PendingLoads.empty()) return;
    auto loads = std::move(m_PendingLoads);
    m_PendingLoads.clear();
    std::vector<PendingLoad> later;
    for (auto& load : loads) {
        // Held or delayed loads wait (progress 0.9, as a load that is ready but not activated).
        if (SceneManager::IsLoadHeld(load.name) || --load.framesLeft > 0) {
            load.op->SetProgress(0.9f);
            later.push_back(std::move(load));
            continue;
        }
        SceneManager::LoadScene(load.name, load.mode);
        Guard("scene load completed", [&] { load.op->Complete(); });
    }
    // Loads asked for meanwhile (by the loads' own callbacks) come after the waiting ones.
    later.insert(later.end(), std::make_move_iterator(m_PendingLoads.begin()),
                 std::make_move_iterator(m_PendingLoads.end()));
    m_PendingLoads = std::move(later);
}

}  // namespace engine
