#pragma once
// Scenes hold root GameObjects. One scene is active (new roots go there); a hidden
// "DontDestroyOnLoad" scene keeps the roots marked to survive LoadScene. Scene records
// live as long as the engine, so a Scene& stays valid after the scene is unloaded.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

class AsyncOperation;
class GameObject;

struct Scene {
    int handle = 0;
    std::string name;

    std::vector<GameObject*> GetRootGameObjects() const { return m_Roots; }
    // The same roots without a copy, for walks that change no scene while they run.
    const std::vector<GameObject*>& Roots() const { return m_Roots; }
    int rootCount() const { return static_cast<int>(m_Roots.size()); }
    bool IsLoaded() const { return m_Loaded; }
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& other) const { return handle == other.handle; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    bool m_Loaded = false;
    std::vector<GameObject*> m_Roots;  // sibling order
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
public:
    static Scene& GetActiveScene();
    // Makes a loaded scene active; answers false for an unloaded or the DontDestroyOnLoad scene.
    static bool SetActiveScene(Scene& scene);
    // An empty loaded scene, not active; raises nothing.
    static Scene& CreateScene(const std::string& name);
    // The first loaded scene of that name, or null.
    static Scene* GetSceneByName(std::string_view name);
    // Loaded scenes, the DontDestroyOnLoad one excepted.
    static int sceneCount();
    static Scene& GetSceneAt(int index);
    // The scene holding the roots kept across loads, or null while none was ever kept.
    static Scene* GetDontDestroyOnLoadScene();

    // Single: destroys every root not marked DontDestroyOnLoad, unloads those scenes, makes a new
    // active scene, then raises sceneLoaded. Additive: adds a loaded scene beside the others and
    // raises sceneLoaded; the active scene stays.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // The same load at the start of the next frame; the operation completes when it has happened
    // (its progress stays below 1 until then). Null, logged, for a name that no loaded bundle
    // holds while bundles provide the scenes.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);

    // Test hooks for the asynchronous loads of one scene name.
    struct LoadHook {
        int delayFrames = 1;  // the load happens at this many frame starts (at least 1)
        bool hold = false;    // the load stays pending (progress 0.9) while the hook holds it
        bool fail = false;    // LoadSceneAsync answers null, logged
    };
    static void SetLoadHook(const std::string& name, LoadHook hook);
    static void ClearLoadHooks();
    // Whether the scene contents know a name (installed with the bundles' content provider).
    static void SetSceneNameCheck(std::function<bool(const std::string&)> check);
    // Whether a hook holds the loads of the name.
    static bool IsLoadHeld(const std::string& name);
    // Destroys the scene's roots and unloads it, raising sceneUnloaded. The last loaded scene stays.
    static bool UnloadScene(Scene& scene);
    // Moves a root GameObject into another loaded scene.
    static bool MoveGameObjectToScene(GameObject* go, Scene& scene);

    // Fills a newly loaded scene before sceneLoaded is raised (asset bundles provide scene contents).
    // While it runs the new scene is the active one, so the objects it creates land there.
    static void SetSceneContentProvider(std::function<void(Scene&)> provider);

    static MulticastDelegate<Scene&, LoadSceneMode>& sceneLoaded();
    static MulticastDelegate<Scene&>& sceneUnloaded();
};

}  // namespace engine
