/*
 * Turns bundle names into loaded objects: a request is answered at once from the everlasting or
 * normal cache, joined to a load of the same name already under way, or made into a task.
 * StartTask runs a task as a coroutine or in place, and Update starts the queued ones as running
 * loads end. A successful load leaves the loading tables, stores its objects, calls back and then
 * settles what happens to the bundle, in that order. UpdateCachedObjects later drops cached
 * entries that are unreferenced and idle. The tables and counters are shared without locks.
 */
#include "resources/OVAssetsManager.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <set>

#include "core/GameInterface.h"
#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "core/OVMemoryManager.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Profiler.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsRecord.h"
#include "resources/OVBundleFileLoad.h"
#include "resources/OVObjectNameManager.h"
#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUIManager.h"
#include "ui/widgets/UIImagePhotoManager.h"

namespace {

// Reusable scratch texts for name normalisation: one per nesting level (a callback may request
// again while an outer request still uses its text), so no request allocates once warmed up.
class NameScratch {
public:
    // Takes the text at the current depth and raises the depth, so the outermost request uses text
    // 0 and one made inside its callback uses text 1. Only ASCII letters are lowered;
    // "UI\Main.Bundle" becomes "ui/main.bundle".
    explicit NameScratch(std::string_view name) {
        auto& pool = Pool();
        if (Depth() == pool.size()) pool.emplace_back();
        m_Text = &pool[Depth()++];
        m_Text->assign(name);
        for (char& c : *m_Text) {
            if (c == '\\') c = '/';
            else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Levels are given back in reverse order of taking, which holds as long as the object lives in
    // a scope; this is also why it cannot be copied.
    ~NameScratch() { --Depth(); }
    NameScratch(const NameScratch&) = delete;
    NameScratch& operator=(const NameScratch&) = delete;
    const std::string& str() const { return *m_Text; }

private:
    static std::deque<std::string>& Pool() {
        static std::deque<std::string> s_pool;  // a deque keeps earlier texts where they are
        return s_pool;
    }
    static std::size_t& Depth() {
        static std::size_t s_depth = 0;
        return s_depth;
    }
    std::string* m_Text;
};

// Keeps one throwing callback from stopping the callbacks after it and the clean-up that follows
// them. The text must have {0} for the name and {1} for the error. Callbacks that LoadAssets
// answers straight from its tables do not pass through here, so their exceptions reach the
// requester.
template <class F>
void GuardCallback(const char* text, const std::string& name, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        OVLogManager::Instance().LogError(text, name, std::string(e.what()));
    } catch (...) {
        OVLogManager::Instance().LogError(text, name, std::string("unknown exception"));
    }
}

// Shares ownership of the assets and keeps their order, which matters because the front element is
// what single-object callbacks receive.
AssetObjects ToObjects(const std::vector<std::shared_ptr<engine::Asset>>& assets) {
    AssetObjects out;
    out.reserve(assets.size());
    for (auto& a : assets) out.push_back(a);
    return out;
}

// Removes one occurrence, searching from the back: {a, b, a} without a becomes {a, b}. An empty
// callback matches nothing.
template <class D>
void RemoveLast(std::vector<D>& list, const D& d) {
    if (!d) return;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == d) {
            // A reverse iterator's base() is the element after the one it refers to, so stepping
            // on once first makes base() land on the match itself.
            list.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace

OVAssetsManager& OVAssetsManager::Instance() {
    static OVAssetsManager s_instance;
    return s_instance;
}

// The stored callbacks capture this, which stays valid because the instance is a static that lives
// until the process exits. StartUI is a replaceable hook; OnShaderLoad skips it when it is empty.
OVAssetsManager::OVAssetsManager()
    : StartUI([] { OVUIManager::Instance().Init(); }),
      m_OnShaderLoad([this](const AssetObjects& objs, const std::string& name, AssetType assetType) {
          OnShaderLoad(objs, name, assetType);
      }),
      m_OnShaderLoadFailed([this](LoadFailedReason reason, const std::string& name, AssetType assetType) {
          OnShaderLoadFailed(reason, name, assetType);
      }) {}

// ---- start-up loads -------------------------------------------------------------------------

void OVAssetsManager::PreInit() {
    // No callback is needed: the load's result is the entry it leaves in the everlasting table,
    // which later requests for the same bundle are answered from.
    LoadAssets(OVUILanguage::Instance().GetMultipleBundlePath(UIFontBundle), {}, {}, Everlasting, AssetType::UI);
}

// Only starts the boot chain. The rest runs from OnShaderLoad when the shader bundle arrives:
// shader slots, preloads, then StartUI. If the bundle fails, OnShaderLoadFailed logs it and the
// chain ends there.
void OVAssetsManager::Init() {
    LoadAssets(ShaderBundle, {}, m_OnShaderLoad, Everlasting | LoadAsync, AssetType::Other, m_OnShaderLoadFailed);
    OVTextureManager::Instance().LoadMapTexture();
    OVShaderManager::Instance().LoadMapShader();
}

void OVAssetsManager::OnShaderLoadFailed(LoadFailedReason reason, const std::string& name, AssetType) {
    // Nothing else would say why the boot stops: the UI starts only from the shader bundle's arrival.
    OVLogManager::Instance().LogError(
        "OVAssetsManager.Init shader bundle {0} failed to load (reason {1}); the UI cannot start without it (boot state {2})",
        name, static_cast<int>(reason), static_cast<int>(OVGame::Instance().GetState()));
}

void OVAssetsManager::OnShaderLoad(const AssetObjects& objs, const std::string&, AssetType assetType) {
    m_SceneShaders.clear();
    m_SceneAlphaShaders.clear();
    // Pairs each shader name with the member that receives it, so another fixed shader needs only
    // a new row. A slot whose name is missing from the bundle keeps its previous value.
    const std::pair<const char*, ShaderPtr OVAssetsManager::*> slots[] = {
        {OVDefine::SilhouetteShaderName, &OVAssetsManager::ShaderSilhouette},
        {OVDefine::DiffuseShaderName, &OVAssetsManager::ShaderDiffuse},
        {OVDefine::DiffuseTranparentShaderName, &OVAssetsManager::ShaderTransparentDiffuse},
        {OVDefine::ActorShaderName, &OVAssetsManager::ActorShader},
        {OVDefine::ActorTransparentShaderName, &OVAssetsManager::ActorTransparentShader},
        {OVDefine::ActorRoleShaderName, &OVAssetsManager::ActorRoleShader},
    };
    for (const AssetObject& obj : objs) {
        ShaderPtr shader = std::dynamic_pointer_cast<engine::Shader>(obj);
        if (!shader) continue;
        // A scene shader goes into the scene maps only and is not tried against the slots.
        if (AddSceneShader(shader)) continue;
        for (const auto& [slotName, member] : slots) {
            if (shader->GetName() == slotName) {
                this->*member = shader;
                break;
            }
        }
    }

    // A copy: a preload answered inside its request may run code that reads the configuration.
    const OVInternalConfig::NamedCounts preloads = OVInternalConfig::Instance().PreloadAssets;
    // The configured number is used directly as load flags, with Everlasting added, so preloaded
    // objects are not subject to the timed cache clean-up.
    for (const auto& [fileName, value] : preloads) {
        if (fileName.empty()) continue;
        LoadAssets(fileName, {}, {}, static_cast<std::uint32_t>(value) | Everlasting, assetType);
    }
    // Runs once the preloads have been requested, which does not mean that they have finished.
    if (StartUI) StartUI();
}

// Sorts a shader by exact name: a listed scene name goes to the scene map, the same name plus the
// alpha suffix to the alpha map. False means that it is neither, and the caller tries the fixed
// slots.
bool OVAssetsManager::AddSceneShader(const ShaderPtr& shader) {
    if (!shader) return false;
    const std::string& name = shader->GetName();
    for (const char* sceneName : OVDefine::SceneShaderNames) {
        if (name == sceneName) {
            m_SceneShaders[name] = shader;
            return true;
        }
        if (name == std::string(sceneName) + OVDefine::SceneShaderAlphaSuffix) {
            m_SceneAlphaShaders[name] = shader;
            return true;
        }
    }
    return false;
}

bool OVAssetsManager::IsSceneChangeShader(const std::string& name) const {
    if (name.empty()) return false;
    return m_SceneShaders.contains(name) || m_SceneAlphaShaders.contains(name);
}

// Maps a scene shader to its alpha twin and back by adding or cutting the suffix. Null when the
// name is in neither map or when its twin was not in the bundle.
OVAssetsManager::ShaderPtr OVAssetsManager::GetRalateShader(const std::string& name) const {
    constexpr std::size_t suffix = std::char_traits<char>::length(OVDefine::SceneShaderAlphaSuffix);
    if (m_SceneShaders.contains(name)) {
        auto twin = m_SceneAlphaShaders.find(name + OVDefine::SceneShaderAlphaSuffix);
        return twin == m_SceneAlphaShaders.end() ? nullptr : twin->second;
    }
    // The length test keeps the unsigned subtraction below from wrapping around.
    if (m_SceneAlphaShaders.contains(name) && name.size() >= suffix) {
        auto scene = m_SceneShaders.find(std::string_view(name).substr(0, name.size() - suffix));
        return scene == m_SceneShaders.end() ? nullptr : scene->second;
    }
    return nullptr;
}

// Cache ages and the clean-up interval are both measured on this clock, so values from another
// clock must not be stored in LastTime.
float OVAssetsManager::Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// The result is copied before the temporary gives its scratch text back, so it may be kept freely.
std::string OVAssetsManager::NormalizeName(std::string_view fileName) { return NameScratch(fileName).str(); }

// ---- requests -------------------------------------------------------------------------------

std::uint32_t OVAssetsManager::LoadAssets(const std::string& fileName, LoadAction loadAction,
                                          LoadMultiAction loadMultiAction, std::uint32_t loadType, AssetType assetType,
                                          LoadFailedAction failedAction) {
    if (fileName.empty()) return 0;
    NameScratch scratch(fileName);
    const std::string& name = scratch.str();
    // The literal name "null" is refused here without a log line or a task; the failure callback
    // runs before LoadAssets returns.
    if (name == "null") {
        if (failedAction) failedAction(LoadFailedReason::CantFindFile, name, assetType);
        return 0;
    }

    if (auto it = m_EverlastingObjects.find(name); it != m_EverlastingObjects.end()) {
        if (it->second) {
            // Answers inside the request and returns 0, since there is no task to cancel. The
            // callbacks get the name as the caller spelled it, while callbacks run from a task get
            // the normalised one.
            const AssetObjects objects = *it->second;  // a callback may change the table
            const AssetObject first = objects.empty() ? nullptr : objects.front();
            if (loadAction) loadAction(first, fileName, assetType);
            if (loadMultiAction) loadMultiAction(objects, fileName, assetType);
            return 0;
        }
        // The name is marked everlasting but holds no objects yet, so whatever this request loads
        // must end up in that table.
        loadType |= Everlasting;
    }

    if (auto it = m_NormalCachedObjects.find(name); it != m_NormalCachedObjects.end()) {
        std::shared_ptr<AssetsCachedTask> entry = it->second;
        if (entry && entry->CacheObject) {
            // Each hit restarts the idle time, so an entry in regular use is not dropped by the
            // timed clean-up.
            entry->LastTime = Now();
            const AssetObjects objects = *entry->CacheObject;
            const AssetObject first = objects.empty() ? nullptr : objects.front();
            const std::string key = name;  // the scratch is reused by requests made in the callbacks
            if (loadAction) loadAction(first, fileName, assetType);
            if (loadMultiAction) loadMultiAction(objects, fileName, assetType);
            // Moves the entry to the everlasting table only when both flags are given and it holds
            // no bundle. An entry that LoadModel cached can move; one from LoadSound, which keeps
            // its bundle, stays where it is.
            if ((loadType & (Everlasting | ForceUnload)) == (Everlasting | ForceUnload) && !entry->Bundle) {
                // Looked up again because the callbacks may have released or replaced the entry;
                // the iterator from before them may no longer be valid.
                auto again = m_NormalCachedObjects.find(key);
                if (again != m_NormalCachedObjects.end() && again->second == entry && entry->CacheObject) {
                    m_EverlastingObjects[key] = std::move(entry->CacheObject);
                    m_NormalCachedObjects.erase(again);
                }
            }
            return 0;
        }
        // An entry without objects has nothing to answer with, so it is dropped and the name is
        // loaded afresh.
        m_NormalCachedObjects.erase(it);
    }

    // Joining means one load serves all its requesters, who share one ID. Only Everlasting is
    // taken over from a later request; the remaining flags and the asset type stay those of the
    // first.
    if (auto it = m_LoadingFiles.find(name); it != m_LoadingFiles.end()) {
        AssetsLoadTask& task = *it->second;
        if (loadAction) task.Actions.push_back(loadAction);
        if (loadMultiAction) task.MultiActions.push_back(loadMultiAction);
        if (failedAction) task.FailedActions.push_back(failedAction);
        if (loadType & Everlasting) task.LoadType |= Everlasting;
        return task.ID;
    }

    auto task = std::make_shared<AssetsLoadTask>();
    task->ID = ++m_TaskCounter;
    task->FileName = name;
    if (loadAction) task->Actions.push_back(loadAction);
    if (loadMultiAction) task->MultiActions.push_back(loadMultiAction);
    if (failedAction) task->FailedActions.push_back(failedAction);
    task->LoadType = loadType;
    task->assetType = assetType;
    // Registered before it is started, because a synchronous task finishes inside StartTask and
    // removes itself from both tables there.
    m_LoadingFiles[task->FileName] = task;
    m_LoadingTasks[task->ID] = task;
    const std::uint32_t id = task->ID;

    // These flags decide only whether the task may wait in a queue. Whether it blocks is a
    // separate choice that StartTask makes from LoadSync.
    if (loadType & Immediate) {
        StartTask(task, true);
    } else if (loadType & ImmediateIfPossible) {
        // The test is "greater than", so a task still starts when exactly ConcurrentTaskMax are
        // running and waits only beyond that. Update uses the matching "at most" test.
        if (m_CurTaskCount > ConcurrentTaskMax)
            m_ImmediateTasks.push_back(task);
        else
            StartTask(task, true);
    } else {
        // Normal tasks must pass both limits, which leaves room for immediate ones when many
        // normal loads are running.
        if (m_CurTaskCount > ConcurrentTaskMax || m_CurNormalTaskCount > ConcurrentNormalTaskMax)
            m_NormalTasks.push_back(task);
        else
            StartTask(task, false);
    }
    return id;
}

// The wrappers from here to LoadLive2D only choose flags and the kind of callback. CacheObject
// decides whether the objects are kept, AssetBundleCache whether the bundle stays with them, and
// the Immediate flags how the task queues.
std::uint32_t OVAssetsManager::LoadAssets(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, Default, assetType);
}
std::uint32_t OVAssetsManager::LoadMultiAssets(const std::string& file, LoadMultiAction action, AssetType assetType) {
    return LoadAssets(file, {}, std::move(action), Default, assetType);
}
std::uint32_t OVAssetsManager::LoadUIMultiAssets(const std::string& file, LoadMultiAction action, AssetType assetType) {
    return LoadAssets(file, {}, std::move(action), CacheObject | Immediate | AssetBundleCache, assetType);
}
std::uint32_t OVAssetsManager::LoadModel(const std::string& file, LoadAction action, AssetType assetType,
                                         LoadFailedAction failedAction) {
    return LoadAssets(file, std::move(action), {}, CacheObject | LoadAsync, assetType, std::move(failedAction));
}
std::uint32_t OVAssetsManager::LoadModelQueue(const std::string& file, LoadAction action, AssetType assetType,
                                              LoadFailedAction failedAction) {
    return LoadAssets(file, std::move(action), {}, CacheObject | InstantiateQueue | LoadAsync, assetType,
                      std::move(failedAction));
}
std::uint32_t OVAssetsManager::LoadAvatar(const std::string& file, LoadAction action, AssetType assetType,
                                          LoadFailedAction loadFailedAction) {
    return LoadAssets(file, std::move(action), {}, CacheObject | LoadAsync, assetType, std::move(loadFailedAction));
}
// Without CacheObject nothing is stored: the objects live only as long as the callbacks' receivers
// hold them, and a later request loads the file again.
std::uint32_t OVAssetsManager::LoadUI(const std::string& file, LoadAction action, AssetType assetType,
                                      LoadFailedAction faileAction) {
    return LoadAssets(file, std::move(action), {}, ImmediateIfPossible, assetType, std::move(faileAction));
}
std::uint32_t OVAssetsManager::LoadUIDependency(const std::string& file, LoadAction action, AssetType assetType,
                                                LoadFailedAction faileAction) {
    return LoadAssets(file, std::move(action), {}, CacheObject | Immediate | AssetBundleCache, assetType,
                      std::move(faileAction));
}
// The caller's asset type is ignored; the load is recorded as an effect whatever is passed.
std::uint32_t OVAssetsManager::LoadEffect(const std::string& file, LoadAction action, AssetType) {
    return LoadAssets(file, std::move(action), {}, CacheObject | ImmediateIfPossible | LoadAsync | AssetBundleCache,
                      AssetType::Effect);
}
// ForceUnload is not set, so UnloadAfter leaves the bundle loaded along with its objects.
std::uint32_t OVAssetsManager::LoadEverlasting(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, Everlasting | Immediate, assetType);
}
std::uint32_t OVAssetsManager::LoadVoxel(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, ImmediateIfPossible, assetType);
}
// NoAutoRelease exempts the entry from UpdateCachedObjects, even a forced one;
// AutoReleaseCachedAssets and Release still drop it.
std::uint32_t OVAssetsManager::LoadVoxelAnimation(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, CacheObject | ImmediateIfPossible | LoadAsync | NoAutoRelease,
                      assetType);
}
std::uint32_t OVAssetsManager::LoadTimeline(const std::string& file, LoadMultiAction action, AssetType assetType) {
    return LoadAssets(file, {}, std::move(action), ImmediateIfPossible | LoadAsync, assetType);
}
std::uint32_t OVAssetsManager::LoadSound(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, CacheObject | Immediate | AssetBundleCache, assetType);
}
std::uint32_t OVAssetsManager::LoadLive2D(const std::string& file, LoadAction action, AssetType assetType) {
    return LoadAssets(file, std::move(action), {}, CacheObject | ImmediateIfPossible | LoadAsync | AssetBundleCache,
                      assetType);
}

// Withdraws callbacks but does not stop the load, whose result is still cached as its flags say. A
// callback registered twice loses only its latest registration. Once the task has left the table,
// nothing happens.
void OVAssetsManager::RemoveLoad(std::uint32_t taskId, const LoadAction& action, const LoadMultiAction& multiAction,
                                 const LoadFailedAction& failedAction) {
    auto it = m_LoadingTasks.find(taskId);
    if (it == m_LoadingTasks.end()) return;
    RemoveLast(it->second->Actions, action);
    RemoveLast(it->second->MultiActions, multiAction);
    RemoveLast(it->second->FailedActions, failedAction);
}

// True for queued tasks as well as running ones, until the task's callbacks are about to run.
bool OVAssetsManager::IsLoading(std::uint32_t taskId) const { return m_LoadingTasks.contains(taskId); }
// Looks at running loads only: tasks waiting in a queue, and bundles whose file is loaded but
// whose objects are still being extracted, do not count.
bool OVAssetsManager::IsIdle() { return m_CurTaskCount == 0; }
// Draws from the same sequence as task IDs, so a number taken here is not given to the next task.
std::uint32_t OVAssetsManager::GetCounter() { return ++m_TaskCounter; }

void OVAssetsManager::Update() {
    OVTextureManager::Instance().Update();
    OVShaderManager::Instance().Update();
    UIImagePhotoManager::Instance().Update();
    UpdateCachedObjects(false);
    OVMemoryManager::Instance().Cleanup();
    // The immediate queue is emptied first. A task is copied and popped before it starts, because
    // a synchronous load runs callbacks inside StartTask and those may add to the queue.
    while (!m_ImmediateTasks.empty() && m_CurTaskCount <= ConcurrentTaskMax) {
        TaskPtr task = m_ImmediateTasks.front();
        m_ImmediateTasks.pop_front();
        StartTask(task, true);
    }
    while (!m_NormalTasks.empty() && m_CurTaskCount <= ConcurrentTaskMax &&
           m_CurNormalTaskCount <= ConcurrentNormalTaskMax) {
        TaskPtr task = m_NormalTasks.front();
        m_NormalTasks.pop_front();
        StartTask(task, false);
    }
}

// ---- loading --------------------------------------------------------------------------------

void OVAssetsManager::StartTask(const TaskPtr& task, bool immediate) {
    // Counted before the load begins, since a synchronous one calls TaskEnded before StartTask
    // returns.
    ++m_CurTaskCount;
    if (!immediate) ++m_CurNormalTaskCount;
    if (task->LoadType & LoadSync)
        LoadAssetsSync(task);
    else
        GameInterface::StartRoutine(LoadAssetsAsync(task));
}

// Must run exactly once for each started task. IsImmediateTask has to agree with the flag given to
// StartTask, or the count of normal tasks drifts and the queue limits with it.
void OVAssetsManager::TaskEnded(const AssetsLoadTask& task) {
    --m_CurTaskCount;
    if (!IsImmediateTask(task)) --m_CurNormalTaskCount;
}

void OVAssetsManager::RemoveTask(const AssetsLoadTask& task) {
    auto f = m_LoadingFiles.find(task.FileName);
    // The pointer comparison makes sure that only this task's entry goes, not that of a newer task
    // registered under the same name.
    if (f != m_LoadingFiles.end() && f->second.get() == &task) m_LoadingFiles.erase(f);
    auto t = m_LoadingTasks.find(task.ID);
    if (t != m_LoadingTasks.end() && t->second.get() == &task) m_LoadingTasks.erase(t);
}

void OVAssetsManager::CallFailed(const AssetsLoadTask& task, LoadFailedReason reason) {
    // The task must already be out of the loading tables. Otherwise a callback that requests or
    // cancels the same name would change this list while it is being walked.
    for (const LoadFailedAction& a : task.FailedActions)
        GuardCallback("Load Assets {0} DoLoadFailedAction Exception: {1}", task.FileName,
                      [&] { a(reason, task.FileName, task.assetType); });
}

// Runs the single-object callbacks first, then the multi-object ones, each group in order of
// registration. A bundle without objects still counts as success; single callbacks then receive
// null.
void OVAssetsManager::CallSuccess(const AssetsLoadTask& task, const AssetObjects& objects) {
    const AssetObject first = objects.empty() ? nullptr : objects.front();
    for (const LoadAction& a : task.Actions)
        GuardCallback("Load Assets {0} DoAction Exception: {1}", task.FileName,
                      [&] { a(first, task.FileName, task.assetType); });
    for (const LoadMultiAction& a : task.MultiActions)
        GuardCallback("Load Assets {0} DoAction Exception: {1}", task.FileName,
                      [&] { a(objects, task.FileName, task.assetType); });
}

// For failures while the task still holds its load slot. The slot and the table entries go first,
// so a failure callback may request the same name again and get a new task.
void OVAssetsManager::FinishFailed(const TaskPtr& task, LoadFailedReason reason, const std::string& error) {
    TaskEnded(*task);
    RemoveTask(*task);
    CallFailed(*task, reason);
    OVLogManager::Instance().LogError(error);
}

// The task is taken by value so that the coroutine frame owns it across every suspension, even
// after RemoveTask has erased the tables' references.
engine::Routine OVAssetsManager::LoadAssetsAsync(TaskPtr task) {
    const std::string name = task->FileName;
    OVAssetsRecord::Instance().Log(name);
    OVTextureManager& textures = OVTextureManager::Instance();
    OVShaderManager& shaders = OVShaderManager::Instance();

    // Textures, then shaders, are brought in before the bundle is opened. Each is checked once per
    // frame, and the task keeps its load slot while it waits.
    if (!textures.IsTextureReady(name)) textures.LoadTextureByRes(name);
    while (!textures.IsTextureReady(name)) {
        if (textures.IsTextureLoadFailed(name)) {
            FinishFailed(task, LoadFailedReason::CantLoadDependTexture,
                         engine::Format("LoadAssetsAsync LoadFromFileAsync File {0} Failed! Error: Cant load refrence textures!",
                                        name));
            co_return;
        }
        co_await engine::NextFrame{};
    }

    if (!shaders.IsShaderReady(name)) shaders.LoadShaderByRes(name);
    std::string path;
    for (;;) {
        if (shaders.IsShaderReady(name)) {
            path = OVArchiveManager::GetBundlePath(name);
            // Holds the shaders for the length of the load. Every exit from here on must give the
            // reference back with RemoveShaderByRes, as both failure branches and the last line
            // do.
            shaders.IncShaderRef(name);
            break;
        }
        if (shaders.IsShaderLoadFailed(name)) {
            FinishFailed(task, LoadFailedReason::CantLoadDependShader,
                         engine::Format("LoadAssetsAsync LoadFromFileAsync File {0} Failed! Error: Cant load refrence shaders!",
                                        name));
            co_return;
        }
        co_await engine::NextFrame{};
    }
    OVBundleFileLoad load;
    co_await load.Run(path);
    if (!load.Started()) {
        shaders.RemoveShaderByRes(name);
        FinishFailed(
            task, LoadFailedReason::CantFindFile,
            engine::Format("LoadAssetsAsync LoadFromFileAsync File: {0} Exception: {1}", path, load.GetError()));
        co_return;
    }

    // The file is loaded, so the slot is free for another load while the objects are extracted.
    // The task stays in the tables until then, so requests for the name in the meantime still join
    // it.
    TaskEnded(*task);
    engine::AssetBundle* bundle = load.GetBundle();
    // Does its own clean-up instead of calling FinishFailed, which would give the slot back a
    // second time.
    if (!bundle) {
        RemoveTask(*task);
        shaders.RemoveShaderByRes(name);
        CallFailed(*task, LoadFailedReason::CantFindFile);
        OVLogManager::Instance().LogError("LoadAssetsAsync Load File: {0}", path);
        co_return;
    }
    // The await and the callbacks let other code run, so the bundle is fetched through this
    // reference afterwards instead of the raw pointer. Keep and UnloadAfter both accept null.
    engine::Ref<engine::AssetBundle> bundleRef(bundle);
    auto objectsOp = bundle->LoadAllAssetsAsync();
    co_await objectsOp;
    const AssetObjects objects = ToObjects(objectsOp->allAssets());
    // Order matters: once out of the tables, the callback lists can no longer change, and once
    // stored, a callback that asks for a cached name again is answered at once.
    RemoveTask(*task);
    Keep(*task, objects, bundleRef.Get(), true);
    CallSuccess(*task, objects);
    // Comes after the callbacks, which may therefore still rely on the bundle being loaded.
    UnloadAfter(*task, bundleRef.Get());
    shaders.RemoveShaderByRes(name);
}

// Runs the whole load, callbacks included, before LoadAssets returns. It does not wait for
// textures or shaders and has Keep skip the per-object registration, which the coroutine path asks
// for.
void OVAssetsManager::LoadAssetsSync(const TaskPtr& task) {
    const std::string path = OVArchiveManager::GetBundlePathWithoutWWW(task->FileName);
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    TaskEnded(*task);
    if (!bundle) {
        OVLogManager::Instance().LogError("LoadAssetsSync: load file {0} failed!", path);
        RemoveTask(*task);
        CallFailed(*task, LoadFailedReason::CantFindFile);
        return;
    }
    engine::Ref<engine::AssetBundle> bundleRef(bundle);
    const AssetObjects objects = ToObjects(bundle->LoadAllAssets());
    RemoveTask(*task);
    Keep(*task, objects, bundle, false);
    CallSuccess(*task, objects);
    UnloadAfter(*task, bundleRef.Get());
}

// Stores the objects by flag: Everlasting wins over CacheObject, and with neither nothing is
// stored or registered.
void OVAssetsManager::Keep(const AssetsLoadTask& task, const AssetObjects& objects, engine::AssetBundle* bundle,
                           bool perObject) {
    const std::string& name = task.FileName;
    auto registerObjects = [&] {
        if (!perObject) return;
        for (const AssetObject& obj : objects) {
            // Only scene objects are registered, each with its own texture and shader reference on
            // the bundle's name: three scene objects add three of each.
            if (!engine::Object::IsSceneObject(obj.get())) continue;
            OVObjectNameManager::AddObjectName(obj.get(), name);
            OVTextureManager::Instance().IncTextureRef(name);
            OVShaderManager::Instance().IncShaderRef(name);
            OVMemoryManager::Instance().AddObject(obj.get(), static_cast<std::int32_t>(task.assetType), true);
        }
    };
    if (task.LoadType & Everlasting) {
        m_EverlastingObjects[name] = objects;
        registerObjects();
    } else if (task.LoadType & CacheObject) {
        auto entry = std::make_shared<AssetsCachedTask>();
        entry->AutoRelease = (task.LoadType & NoAutoRelease) == 0;
        entry->LastTime = Now();
        entry->CacheObject = objects;
        entry->assetType = task.assetType;
        registerObjects();
        // A newer load of the same name replaces the entry; the old one lets go of what it held.
        if (auto old = m_NormalCachedObjects.find(name); old != m_NormalCachedObjects.end()) {
            std::shared_ptr<AssetsCachedTask> previous = old->second;
            m_NormalCachedObjects.erase(old);
            if (previous) ReleaseEntry(name, *previous);
        }
        if ((task.LoadType & AssetBundleCache) && bundle) {
            // The kept bundle takes one texture and one shader reference of its own, which
            // ReleaseEntry gives back when it unloads the bundle.
            entry->Bundle = engine::Ref<engine::AssetBundle>(bundle);
            OVTextureManager::Instance().IncTextureRef(name);
            OVShaderManager::Instance().IncShaderRef(name);
        }
        m_NormalCachedObjects[name] = entry;
    }
}

// Decides the bundle's fate from the same flags as Keep, so the two must be changed together. A
// LoadModel bundle is unloaded here because its entry keeps only objects; a LoadSound bundle stays
// with its entry.
void OVAssetsManager::UnloadAfter(const AssetsLoadTask& task, engine::AssetBundle* bundle) {
    if (!bundle) return;
    if (task.LoadType & Everlasting) {
        // The argument is false because the objects have just been stored and handed to the
        // callbacks, and must outlive the bundle.
        if (task.LoadType & ForceUnload) bundle->Unload(false);
        return;
    }
    // Only a cached entry keeps a bundle; without one the bundle would be held by nothing.
    const bool kept = (task.LoadType & CacheObject) && (task.LoadType & AssetBundleCache);
    if (!kept) bundle->Unload(false);
}

// ---- cache ----------------------------------------------------------------------------------

void OVAssetsManager::IncAssetBundleRefCount(const std::string& fileName) {
    if (fileName.empty()) return;
    NameScratch scratch(fileName);
    const std::string& name = scratch.str();
    // Counting applies only to finished entries of the normal cache. A call made while the name is
    // still loading has no effect, so users should count from the load callback or later.
    if (name == "null" || m_EverlastingObjects.contains(name) || m_LoadingFiles.contains(name)) return;
    auto it = m_NormalCachedObjects.find(name);
    if (it == m_NormalCachedObjects.end() || !it->second || !it->second->CacheObject) return;
    ++it->second->RefCount;
    it->second->LastTime = Now();
}

void OVAssetsManager::DecAssetBundleRefCount(const std::string& fileName) {
    if (fileName.empty()) return;
    NameScratch scratch(fileName);
    const std::string& name = scratch.str();
    if (name == "null" || m_EverlastingObjects.contains(name) || m_LoadingFiles.contains(name)) return;
    auto it = m_NormalCachedObjects.find(name);
    if (it == m_NormalCachedObjects.end() || !it->second || !it->second->CacheObject) return;
    --it->second->RefCount;
    // Restarts the idle time, so the entry stays for another CacheTime after its last user lets
    // go.
    it->second->LastTime = Now();
}

// Empties an entry but leaves it in the table. Callers walk the table while calling this, so it
// must not erase; they remove the names afterwards or have moved the table aside.
void OVAssetsManager::ReleaseEntry(const std::string& name, AssetsCachedTask& entry) {
    if (entry.CacheObject) {
        // The objects are taken out before any is destroyed, so code reached from the destruction
        // finds an entry without objects, not one with half of them gone.
        const AssetObjects objects = std::move(*entry.CacheObject);
        entry.CacheObject.reset();
        for (const AssetObject& obj : objects) OVObjectNameManager::DestroyImmediate(obj.get(), true);
    }
    if (engine::AssetBundle* b = entry.Bundle.Get()) {
        b->Unload(false);
        entry.Bundle.Reset();
        OVTextureManager::Instance().RemoveTextureByRes(name);
        OVShaderManager::Instance().RemoveShaderByRes(name);
    }
}

// The table is walked at most once per CleanCacheInterval, so an unused entry can outlive
// CacheTime by about one interval. Forcing skips both time tests but still respects AutoRelease
// and RefCount.
void OVAssetsManager::UpdateCachedObjects(bool forceRelease) {
    if (!m_NormalCachedObjects.empty()) {
        const float now = Now();
        if (forceRelease || now > m_LastCleanCacheTime + CleanCacheInterval) {
            m_LastCleanCacheTime = now;
            tempList.clear();
            for (auto& [name, entry] : m_NormalCachedObjects) {
                if (!entry) {
                    tempList.push_back(name);
                    continue;
                }
                // A count of zero or less means unused.
                if ((forceRelease || now > entry->LastTime + CacheTime) && entry->AutoRelease && entry->RefCount <= 0) {
                    ReleaseEntry(name, *entry);
                    tempList.push_back(name);
                }
            }
            // Erased after the walk, because erasing inside the range loop would invalidate its
            // iterator.
            for (const std::string& name : tempList) m_NormalCachedObjects.erase(name);
            tempList.clear();
        }
    }
    // Runs on every call, even when the cache is empty or the interval has not passed.
    CheckAnimRefCount();
}

// Drops every unreferenced entry that has objects, whatever its age and its AutoRelease setting,
// which makes it stronger than a forced UpdateCachedObjects.
void OVAssetsManager::AutoReleaseCachedAssets() {
    tempList.clear();
    for (auto& [name, entry] : m_NormalCachedObjects) {
        if (entry && entry->CacheObject && entry->RefCount <= 0) {
            ReleaseEntry(name, *entry);
            tempList.push_back(name);
        }
    }
    for (const std::string& name : tempList) m_NormalCachedObjects.erase(name);
    tempList.clear();
}

// The name is looked up as given, so it must already be in the form NormalizeName returns. The
// entry leaves the table before its objects are destroyed, so a request in between cannot be
// handed dying objects.
void OVAssetsManager::ReleaseEverlastingObject(const std::string& assetName) {
    auto it = m_EverlastingObjects.find(assetName);
    if (it == m_EverlastingObjects.end()) return;
    std::optional<AssetObjects> objects = std::move(it->second);
    m_EverlastingObjects.erase(it);
    if (objects)
        for (const AssetObject& obj : *objects) OVObjectNameManager::DestroyImmediate(obj.get(), true);
}

// Both tables are moved aside before anything is destroyed, so code reached from the destruction
// sees them empty. Reference counts are ignored. Tasks still queued or running are not cancelled
// and store their results when they finish.
void OVAssetsManager::Release() {
    auto everlasting = std::move(m_EverlastingObjects);
    m_EverlastingObjects.clear();
    for (auto& [name, objects] : everlasting)
        if (objects)
            for (const AssetObject& obj : *objects) OVObjectNameManager::DestroyImmediate(obj.get(), true);
    auto cached = std::move(m_NormalCachedObjects);
    m_NormalCachedObjects.clear();
    for (auto& [name, entry] : cached)
        if (entry) ReleaseEntry(name, *entry);
}

// The pointer belongs to the table and is valid only until the entry is released or replaced; it
// must not be kept across frames.
const OVAssetsManager::AssetsCachedTask* OVAssetsManager::GetCached(const std::string& normalisedName) const {
    auto it = m_NormalCachedObjects.find(normalisedName);
    return it == m_NormalCachedObjects.end() ? nullptr : it->second.get();
}

// Null also for a name that is in the table but has no objects yet.
const AssetObjects* OVAssetsManager::GetEverlasting(const std::string& normalisedName) const {
    auto it = m_EverlastingObjects.find(normalisedName);
    return it == m_EverlastingObjects.end() || !it->second ? nullptr : &*it->second;
}

// ---- statistics -----------------------------------------------------------------------------

std::int64_t OVAssetsManager::GetCachedMem() {
    // Measuring every object is costly, so the last sum is returned as long as the number of
    // normal cached entries is the same. Treat the result as an estimate.
    if (static_cast<std::int32_t>(m_NormalCachedObjects.size()) == m_lastCachedCount) return m_lastCachedMem;
    std::int64_t sum = 0;
    std::set<int> textures;
    auto count = [&](const AssetObjects& objects) {
        for (const AssetObject& obj : objects) {
            if (!obj || !obj->IsAlive()) continue;
            sum += engine::Profiler::GetRuntimeMemorySize(obj.get());
            if (auto* sprite = dynamic_cast<engine::Sprite*>(obj.get()); sprite && sprite->texture)
                if (textures.insert(sprite->texture->GetInstanceID()).second)
                    sum += engine::Profiler::GetRuntimeMemorySize(sprite->texture.get());
        }
    };
    for (auto& [name, entry] : m_NormalCachedObjects)
        if (entry && entry->CacheObject) count(*entry->CacheObject);
    for (auto& [name, objects] : m_EverlastingObjects)
        if (objects) count(*objects);
    m_lastCachedMem = sum;
    m_lastCachedCount = static_cast<std::int32_t>(m_NormalCachedObjects.size());
    return sum;
}

std::string OVAssetsManager::GetCachedTex2DLog() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: a tm_mon of 4 is printed as
    // 05.
    std::string out = engine::Format("-----Tex 2D {0}-----\n",
                                     engine::Format("{0:D4}{1:D2}{2:D2}{3:D2}{4:D2}{5:D2}", local.tm_year + 1900,
                                                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                                    local.tm_sec));
    std::set<int> listed;
    auto list = [&](const AssetObjects& objects) {
        for (const AssetObject& obj : objects) {
            auto* sprite = dynamic_cast<engine::Sprite*>(obj.get());
            if (!sprite || !sprite->IsAlive() || !sprite->texture) continue;
            // Lists a texture once, under the first sprite found that uses it.
            if (!listed.insert(sprite->texture->GetInstanceID()).second) continue;
            // Bytes to mebibytes, printed with one decimal: 1572864 bytes give "1.5mb".
            const double mb = static_cast<double>(engine::Profiler::GetRuntimeMemorySize(sprite->texture.get())) /
                              1048576.0;
            out += engine::Format("{0}mb {1} \n", engine::Format("{0:0.0}", mb), sprite->texture->GetName());
        }
    };
    for (auto& [name, entry] : m_NormalCachedObjects)
        if (entry && entry->CacheObject) list(*entry->CacheObject);
    for (auto& [name, objects] : m_EverlastingObjects)
        if (objects) list(*objects);
    out += "----------";
    return out;
}
