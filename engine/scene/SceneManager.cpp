/*
 * Creates, finds, loads and unloads scenes, working on the scene records, active-scene handle,
 * callbacks and load queue held by the Engine singleton. Unloading clears a record's loaded flag
 * and leaves the record in the list, so counting and lookup by name or index skip unflagged
 * records, and the kept-across-loads scene too. A synchronous load destroys the old roots, unloads
 * their scenes, fills the new one and then raises sceneLoaded; an asynchronous one is only checked
 * and queued here.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/scene/GameObject.h"

namespace engine {

Scene& SceneManager::GetActiveScene() { return Engine::Instance().ActiveScene(); }

bool SceneManager::SetActiveScene(Scene& scene) {
    Engine& e = Engine::Instance();
    if (!scene.m_Loaded || scene.handle == e.m_DontDestroyScene) return false;
    e.m_ActiveScene = scene.handle;
    return true;
}

Scene& SceneManager::CreateScene(const std::string& name) { return Engine::Instance().NewScene(name); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
    Engine& e = Engine::Instance();
    for (Scene& s : e.m_Scenes)
        if (s.m_Loaded && s.handle != e.m_DontDestroyScene && s.name == name) return &s;
    return nullptr;
}

int SceneManager::sceneCount() {
    Engine& e = Engine::Instance();
    int n = 0;
    for (Scene& s : e.m_Scenes)
        if (s.m_Loaded && s.handle != e.m_DontDestroyScene) ++n;
    return n;
}

// The index counts loaded scenes only, so it can shift when one is unloaded: with A loaded, B
// unloaded and C loaded, index 1 gives C. A negative or too large index gives the active scene.
Scene& SceneManager::GetSceneAt(int index) {
    Engine& e = Engine::Instance();
    for (Scene& s : e.m_Scenes) {
        if (!s.m_Loaded || s.handle == e.m_DontDestroyScene) continue;
        if (index-- == 0) return s;
    }
    return e.ActiveScene();
}

Scene* SceneManager::GetDontDestroyOnLoadScene() {
    Engine& e = Engine::Instance();
    return e.m_DontDestroyScene ? e.SceneByHandle(e.m_DontDestroyScene) : nullptr;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Engine& e = Engine::Instance();
    Engine::DispatchScope scope;
    if (mode == LoadSceneMode::Single) {
        // By index: component code run by the destroys may add scenes.
        for (std::size_t i = 0; i < e.m_Scenes.size(); ++i) {
            Scene& s = e.m_Scenes[i];
            if (!s.m_Loaded || s.handle == e.m_DontDestroyScene) continue;
            e.DestroySceneRoots(s);
        }
        // A second pass, so the old scenes' roots have all been through destruction before the
        // first sceneUnloaded handler runs. The flag drops before the raise, so a handler no
        // longer finds that scene by name.
        for (std::size_t i = 0; i < e.m_Scenes.size(); ++i) {
            Scene& s = e.m_Scenes[i];
            if (!s.m_Loaded || s.handle == e.m_DontDestroyScene) continue;
            s.m_Loaded = false;
            Engine::RaiseGuarded("sceneUnloaded", e.m_SceneUnloaded, s);
        }
    }
    // Made after the sweep, which would otherwise unload it as well.
    Scene& scene = e.NewScene(name);
    const int previous = e.m_ActiveScene;
    e.m_ActiveScene = scene.handle;
    if (e.m_SceneContent) Engine::Guard("scene content", [&] { e.m_SceneContent(scene); });
    // With scene 3 active and 5 new, 5 is active while its content is filled; an additive load
    // then gives the role back to 3 before sceneLoaded, unless 3 was unloaded meanwhile. A single
    // load leaves 5 active.
    if (mode == LoadSceneMode::Additive) {
        Scene* prev = e.SceneByHandle(previous);
        if (prev && prev->m_Loaded) e.m_ActiveScene = previous;
    }
    Engine::RaiseGuarded("sceneLoaded", e.m_SceneLoaded, scene, mode);
}

namespace {

struct SceneHooks {
    std::map<std::string, SceneManager::LoadHook, std::less<>> hooks;
    std::function<bool(const std::string&)> nameCheck;
};

SceneHooks& Hooks() {
    static SceneHooks h;
    return h;
}

}  // namespace

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    // A copy, so changing or clearing hooks later does not alter the delay of a load already
    // queued. A name without a hook gets the defaults.
    SceneManager::LoadHook hook;
    if (const auto it = Hooks().hooks.find(name); it != Hooks().hooks.end()) hook = it->second;
    if (hook.fail) {
        Engine::LogError("SceneManager.LoadSceneAsync: cannot load the scene '" + name + "': failed by a test hook");
        return nullptr;
    }
    if (Hooks().nameCheck && !Hooks().nameCheck(name)) {
        Engine::LogError("SceneManager.LoadSceneAsync: no loaded bundle holds the scene '" + name + "'");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // A hook delay of 0 or -3 is raised to 1.
    Engine::Instance().m_PendingLoads.push_back({name, mode, op, std::max(1, hook.delayFrames)});
    return op;
}

void SceneManager::SetLoadHook(const std::string& name, LoadHook hook) { Hooks().hooks[name] = hook; }
// Leaves the scene name check installed.
void SceneManager::ClearLoadHooks() { Hooks().hooks.clear(); }
void SceneManager::SetSceneNameCheck(std::function<bool(const std::string&)> check) {
    Hooks().nameCheck = std::move(check);
}

// Looks the hook up afresh on each call, so clearing it also ends the hold.
bool SceneManager::IsLoadHeld(const std::string& name) {
    const auto it = Hooks().hooks.find(name);
    return it != Hooks().hooks.end() && it->second.hold;
}

bool SceneManager::UnloadScene(Scene& scene) {
    Engine& e = Engine::Instance();
    if (!scene.m_Loaded || scene.handle == e.m_DontDestroyScene || sceneCount() <= 1) return false;
    Engine::DispatchScope scope;
    e.DestroySceneRoots(scene);
    scene.m_Loaded = false;
    // The flag is already down, so GetSceneAt(0) passes over this scene; the count check above is
    // there to leave it another one to find.
    if (e.m_ActiveScene == scene.handle) e.m_ActiveScene = GetSceneAt(0).handle;
    Engine::RaiseGuarded("sceneUnloaded", e.m_SceneUnloaded, scene);
    return true;
}

bool SceneManager::MoveGameObjectToScene(GameObject* go, Scene& scene) {
    if (!go || !go->IsAlive() || go->m_Destroying || go->Parent() || !scene.m_Loaded) return false;
    Engine& e = Engine::Instance();
    // Already there: the root keeps its place in the sibling order, whereas a real move puts it
    // last.
    if (go->m_SceneHandle == scene.handle) return true;
    if (Scene* from = e.SceneByHandle(go->m_SceneHandle)) {
        auto& roots = from->m_Roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    go->m_SceneHandle = scene.handle;
    scene.m_Roots.push_back(go);
    return true;
}

void SceneManager::SetSceneContentProvider(std::function<void(Scene&)> provider) {
    Engine::Instance().m_SceneContent = std::move(provider);
}

MulticastDelegate<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Instance().m_SceneLoaded; }

MulticastDelegate<Scene&>& SceneManager::sceneUnloaded() { return Engine::Instance().m_SceneUnloaded; }

}  // namespace engine
