#pragma once
// Every asset bundle the client shows is requested here. A request names a bundle by its relative
// path (normalised: back-slashes become "/", letters lower case), says through load-type flags
// whether its objects stay loaded and how urgently it loads, and hands in callbacks. The manager
// answers inside the call from its everlasting and cached tables, joins a load already under way
// for the same name, or creates a load task with a numeric id that starts at once or waits in
// one of two first-in first-out queues (immediate, normal) that the per-frame step drains.
//
// A load is admitted while at most ConcurrentTaskMax (5) loads run, a normal one also while at
// most ConcurrentNormalTaskMax (3) normal loads run, so up to 6 and 4 run at once; Immediate
// loads start regardless. A task first waits for the texture and shader bundles its resource
// maps to, then loads its bundle and all its objects, keeps them as its flags say, and calls
// back from its resumable routine on the entry component; each of those callbacks is guarded.
//
// Cached resources are released by reference count and time (every 10 s of real time, after
// CacheTime idle), by force, or at a scene change; everlasting ones only on request.
//
// At start-up it loads what every later load relies on: the UI font bundle (PreInit, boot state
// 1), then (Init, boot state 3) the shader bundle, whose arrival fills the shader slots and the
// scene shader tables (opaque scene shaders and their "_Alpha" twins), starts the configured
// preloads and then the UI manager; the two dependency maps are read at once. Animation clips by
// skeleton and clip name are kept by OVAnimationClipManager and reached through here.
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Shader.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "resources/AssetTypes.h"
#include "resources/OVAnimationClipManager.h"

class OVAssetsManager {
public:
    enum AssetsLoadType : std::uint32_t {
        Default = 0,
        Everlasting = 1,
        CacheObject = 2,
        InstantiateQueue = 4,
        Immediate = 32,
        ImmediateIfPossible = 64,
        LoadAsync = 128,
        ForceUnload = 256,
        NoAutoRelease = 512,
        LoadSync = 1024,
        AssetBundleCache = 2048,
    };

    struct AssetsLoadTask {
        std::uint32_t ID = 0;
        std::uint32_t LoadType = 0;
        std::string FileName;
        std::vector<LoadAction> Actions;
        std::vector<LoadMultiAction> MultiActions;
        std::vector<LoadFailedAction> FailedActions;
        AssetType assetType = AssetType::Other;
    };

    struct AssetsCachedTask {
        bool AutoRelease = true;
        float LastTime = 0;
        std::int32_t RefCount = 0;
        std::optional<AssetObjects> CacheObject;
        engine::Ref<engine::AssetBundle> Bundle;
        AssetType assetType = AssetType::Other;
    };

    static constexpr float CacheTime = 5.0f;
    static constexpr float CleanCacheInterval = 10.0f;

    static inline const char* const DropModel[6] = {
        "effect/common_itembox1.bundle", "effect/common_itembox2.bundle", "effect/common_itembox3.bundle",
        "effect/common_itembox4.bundle", "effect/common_itembox5.bundle", "effect/common_itembox6.bundle"};
    static constexpr const char* DropCoinModel = "effect/common_gold_coin.bundle";
    static constexpr const char* DropGoldModel = "effect/common_gold_coin2.bundle";

    static OVAssetsManager& Instance();

    static constexpr const char* UIFontBundle = "ui/uifont.bundle";
    static constexpr const char* ShaderBundle = "shader/shader.bundle";

    using ShaderPtr = std::shared_ptr<engine::Shader>;
    using ShaderMap = std::map<std::string, ShaderPtr, std::less<>>;

    // Requests the UI font bundle of the current language (everlasting).
    void PreInit();
    // Requests the shader bundle (everlasting, asynchronous; OnShaderLoad follows when it has
    // loaded) and reads the texture and shader dependency maps. A shader bundle that cannot load
    // is logged with the boot state: without it the UI never starts.
    void Init();
    // The shader bundle's arrival: scene tables and slots filled, preloads requested (their
    // configured flags plus Everlasting), then the UI manager's start.
    void OnShaderLoad(const AssetObjects& objs, const std::string& name, AssetType assetType);
    // Files a scene shader or its "_Alpha" twin; false for null or any other shader.
    bool AddSceneShader(const ShaderPtr& shader);
    bool IsSceneChangeShader(const std::string& name) const;
    // The "_Alpha" twin of a scene shader, the scene shader of a twin, else null.
    ShaderPtr GetRalateShader(const std::string& name) const;
    const ShaderMap& SceneShaders() const { return m_SceneShaders; }
    const ShaderMap& SceneAlphaShaders() const { return m_SceneAlphaShaders; }

    // Shader slots, filled from the shader bundle; null until then.
    ShaderPtr ShaderSilhouette;
    ShaderPtr ShaderDiffuse;
    ShaderPtr ShaderTransparentDiffuse;
    ShaderPtr ActorShader;
    ShaderPtr ActorTransparentShader;
    ShaderPtr ActorRoleShader;

    // The UI manager's start, the last step of OnShaderLoad. Replaceable so that tests can see it.
    std::function<void()> StartUI;

    // ---- animation clips (kept by OVAnimationClipManager) ----
    using AnimRefInfo = OVAnimationClipManager::AnimRefInfo;
    using LoadAnimAction = OVAnimationClipManager::LoadAnimAction;
    // Whether the actor animation may load clips on demand.
    static inline bool IsLoadingDynamicClip = true;
    // Seconds of real time an unreferenced clip stays.
    static inline float AnimRefCacheTime = 10.0f;
    void LoadAnimation(const std::string& skeletonName, const std::string& animName, const LoadAnimAction& action) {
        OVAnimationClipManager::Instance().LoadAnimation(skeletonName, animName, action);
    }
    void RemoveAnimation(const std::string& skeletonName, const std::string& animName, const LoadAnimAction& action) {
        OVAnimationClipManager::Instance().RemoveAnimation(skeletonName, animName, action);
    }
    OVAnimationClipManager::Clip GetAnimClip(const std::string& skeletonName, const std::string& animName) const {
        return OVAnimationClipManager::Instance().GetAnimClip(skeletonName, animName);
    }
    void SetAnimClip(const std::string& skeletonName, const std::string& animName,
                     const OVAnimationClipManager::Clip& clip) {
        OVAnimationClipManager::Instance().SetAnimClip(skeletonName, animName, clip);
    }
    void IncAnimRefCount(const std::string& skeletonName, const std::string& animName) {
        OVAnimationClipManager::Instance().IncAnimRefCount(skeletonName, animName);
    }
    void DecAnimRefCount(const std::string& skeletonName, const std::string& animName) {
        OVAnimationClipManager::Instance().DecAnimRefCount(skeletonName, animName);
    }
    bool IsAnimFileExist(const std::string& skeletonName, const std::string& animName) const {
        return OVAnimationClipManager::Instance().IsAnimFileExist(skeletonName, animName);
    }
    bool CheckAnimExist(const std::string& skeletonName, const std::string& animName) {
        return OVAnimationClipManager::Instance().CheckAnimExist(skeletonName, animName);
    }
    void CheckAnimRefCount() { OVAnimationClipManager::Instance().CheckAnimRefCount(); }

    // 0 when the request was answered, refused or failed inside the call; otherwise the id of the
    // task that will answer it. Callbacks answered from the tables get the name as written;
    // callbacks run by the loader get the normalised name.
    std::uint32_t LoadAssets(const std::string& fileName, LoadAction loadAction, LoadMultiAction loadMultiAction,
                             std::uint32_t loadType, AssetType assetType, LoadFailedAction failedAction = {});

    std::uint32_t LoadAssets(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadMultiAssets(const std::string& file, LoadMultiAction action, AssetType assetType);
    std::uint32_t LoadUIMultiAssets(const std::string& file, LoadMultiAction action, AssetType assetType);
    std::uint32_t LoadModel(const std::string& file, LoadAction action, AssetType assetType, LoadFailedAction failedAction);
    std::uint32_t LoadModelQueue(const std::string& file, LoadAction action, AssetType assetType,
                                 LoadFailedAction failedAction);
    std::uint32_t LoadAvatar(const std::string& file, LoadAction action, AssetType assetType,
                             LoadFailedAction loadFailedAction);
    std::uint32_t LoadUI(const std::string& file, LoadAction action, AssetType assetType, LoadFailedAction faileAction);
    std::uint32_t LoadUIDependency(const std::string& file, LoadAction action, AssetType assetType,
                                   LoadFailedAction faileAction);
    std::uint32_t LoadEffect(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadEverlasting(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadVoxel(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadVoxelAnimation(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadTimeline(const std::string& file, LoadMultiAction action, AssetType assetType);
    std::uint32_t LoadSound(const std::string& file, LoadAction action, AssetType assetType);
    std::uint32_t LoadLive2D(const std::string& file, LoadAction action, AssetType assetType);

    // Detaches the given callbacks (empty ones skipped) from a pending task; the task goes on.
    void RemoveLoad(std::uint32_t taskId, const LoadAction& action, const LoadMultiAction& multiAction,
                    const LoadFailedAction& failedAction);
    bool IsLoading(std::uint32_t taskId) const;
    // No task running (queued ones do not count).
    bool IsIdle();
    std::uint32_t GetCounter();

    std::int32_t ConcurrentTaskMax = 5;
    std::int32_t ConcurrentNormalTaskMax = 3;

    // The per-frame step.
    void Update();

    void IncAssetBundleRefCount(const std::string& fileName);
    void DecAssetBundleRefCount(const std::string& fileName);
    void UpdateCachedObjects(bool forceRelease);
    void AutoReleaseCachedAssets();
    // The entry whose key equals assetName exactly (no normalisation).
    void ReleaseEverlastingObject(const std::string& assetName);
    void Release();
    void Reset() {}

    std::int32_t GetCachedCount() const { return static_cast<std::int32_t>(m_NormalCachedObjects.size()); }
    std::int64_t GetCachedMem();
    std::string GetCachedTex2DLog();

    // The normalised form of a name (back-slashes to "/", lower case).
    static std::string NormalizeName(std::string_view fileName);

    // For tests and the debug panel.
    std::int32_t RunningCount() const { return m_CurTaskCount; }
    std::int32_t RunningNormalCount() const { return m_CurNormalTaskCount; }
    std::size_t QueuedImmediateCount() const { return m_ImmediateTasks.size(); }
    std::size_t QueuedNormalCount() const { return m_NormalTasks.size(); }
    const AssetsCachedTask* GetCached(const std::string& normalisedName) const;
    const AssetObjects* GetEverlasting(const std::string& normalisedName) const;

private:
    OVAssetsManager();
    void OnShaderLoadFailed(LoadFailedReason reason, const std::string& name, AssetType assetType);
    using TaskPtr = std::shared_ptr<AssetsLoadTask>;

    static bool IsImmediateTask(const AssetsLoadTask& t) { return (t.LoadType & (Immediate | ImmediateIfPossible)) != 0; }
    void StartTask(const TaskPtr& task, bool immediate);
    engine::Routine LoadAssetsAsync(TaskPtr task);
    void LoadAssetsSync(const TaskPtr& task);
    void TaskEnded(const AssetsLoadTask& task);
    void RemoveTask(const AssetsLoadTask& task);
    void FinishFailed(const TaskPtr& task, LoadFailedReason reason, const std::string& error);
    void CallFailed(const AssetsLoadTask& task, LoadFailedReason reason);
    void CallSuccess(const AssetsLoadTask& task, const AssetObjects& objects);
    void Keep(const AssetsLoadTask& task, const AssetObjects& objects, engine::AssetBundle* bundle, bool perObject);
    void UnloadAfter(const AssetsLoadTask& task, engine::AssetBundle* bundle);
    void ReleaseEntry(const std::string& name, AssetsCachedTask& entry);
    static float Now();

    std::unordered_map<std::string, TaskPtr> m_LoadingFiles;
    std::unordered_map<std::uint32_t, TaskPtr> m_LoadingTasks;
    std::deque<TaskPtr> m_ImmediateTasks;
    std::deque<TaskPtr> m_NormalTasks;
    std::int32_t m_CurTaskCount = 0;
    std::int32_t m_CurNormalTaskCount = 0;
    std::uint32_t m_TaskCounter = 0;

    std::map<std::string, std::optional<AssetObjects>, std::less<>> m_EverlastingObjects;
    std::map<std::string, std::shared_ptr<AssetsCachedTask>, std::less<>> m_NormalCachedObjects;
    float m_LastCleanCacheTime = 0;
    std::int32_t m_lastCachedCount = 0;
    std::int64_t m_lastCachedMem = 0;
    std::vector<std::string> tempList;

    ShaderMap m_SceneShaders;
    ShaderMap m_SceneAlphaShaders;
    LoadMultiAction m_OnShaderLoad;
    LoadFailedAction m_OnShaderLoadFailed;
};
