#pragma once
// Frees memory at moments the client chooses (native low-memory and
// trim-memory warnings, scene loads, a slow periodic check) without doing it
// too often, and records every loaded and instantiated scene object by asset
// type for the debug panel's memory report.
//
// A clean-up spans two frames: a full garbage collection first, the engine's
// unloading of unreferenced assets on the next frame, so that the two never
// fall into the same frame. The throttles compare real time since start-up
// with the last clean-up time and require strictly more than their spacing.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
class GameObject;
class Object;
}  // namespace engine

class OVMemoryManager {
public:
    // Spacings in seconds of real time.
    static constexpr float LowMemCD = 10.0f;
    static constexpr float TrimMemCD = 30.0f;
    static constexpr float LevelLoadedCD = 15.0f;
    static constexpr float CleanupCD = 120.0f;

    // Report names by asset type 0 to 6.
    static constexpr int ReportedAssetTypes = 7;
    static constexpr const char* AssetNames[ReportedAssetTypes] = {
        "Scene: ", "Actor: ", "Mount: ", "Effect: ", "UI: ", "Audio: ", "Other: "};

    // Marks of recorded objects.
    static constexpr std::int32_t InstanceMark = 1;
    static constexpr std::int32_t LoadedMark = 2;

    static OVMemoryManager& Instance();

    // Native "onLowMemory": after more than LowMemCD seconds the scripts hear
    // "OVGameManager.OnLowMemory", then a clean-up is asked for.
    void OnLowMemory();
    // Native "onTrimMemory": the same with TrimMemCD and "OVGameManager.OnTrimMemory".
    void OnTrimMemory();
    // The scene-loaded check: a clean-up after more than LevelLoadedCD seconds.
    void OnSceneLoaded();
    // The asset manager's per-frame check: a clean-up after more than CleanupCD seconds.
    void Cleanup();
    // Starts a clean-up unless one is running (the request is then dropped).
    void Clean();
    // The last clean-up time becomes now, postponing every throttled clean-up. The scene
    // manager calls it right after the collection it runs itself during a scene change.
    void ResetCleanTime();

    float GetLastCleanupTime() const { return m_LastCleanupTime; }
    // False while a clean-up is running.
    bool CanCleanupMemory() const;

    // Records a scene object under an asset type (mark 2 when it was loaded from a bundle,
    // else 1; a later call overwrites the mark). Null is ignored.
    void AddObject(engine::Object* obj, std::int32_t assetType, bool bPrefab);
    // Forgets the object from the first type table (in the order they were made) that holds
    // it. Null is ignored.
    void RemoveObject(engine::Object* obj);
    // The mark of a recorded object under that type, 0 when it is not recorded there.
    std::int32_t GetMark(const engine::Object* obj, std::int32_t assetType) const;

    // One line per asset type 0 to 6: the type's name and "Total: {0:F}M  Mesh: {1:F}M
    // Texture: {2:F}M  Material: {3:F}M  Animation: {4:F}M  Audio: {5:F}M \n" in MiB.
    // Every engine object is counted once per report, under the first type that meets it.
    std::string GetRuntimeMemoryStatics();

    // What a component holds for the report. The code that owns meshes, renderers, clips and
    // audio sources tells the report through a part provider: for each component of a
    // counted object (and of its children) it hands every piece to the sink with its kind.
    // Outside loaded-object mode a renderer reports its own meshes and materials as well as
    // the shared ones; in loaded-object mode only the shared ones.
    enum class MemoryPart { Mesh, Texture, Material, Animation, Audio };
    using PartSink = std::function<void(MemoryPart part, const engine::Object* piece)>;
    using PartProvider = std::function<void(const engine::Component& component, bool loadedMode, const PartSink& sink)>;
    void AddPartProvider(PartProvider provider);

    // Diagnostics: called with the script callback's name just before the scripts are told.
    using ScriptObserver = std::function<void(std::string_view function)>;
    void SetScriptObserver(ScriptObserver observer) { m_ScriptObserver = std::move(observer); }

private:
    OVMemoryManager() = default;

    struct Record {
        engine::Ref<engine::Object> obj;
        std::int32_t mark = 0;
    };
    using TypeTable = std::map<int, Record>;  // by engine instance id

    struct Sums {
        std::int64_t objects = 0;
        std::int64_t parts[5] = {0, 0, 0, 0, 0};
    };

    void Warn(float spacing, const char* function);
    bool Elapsed(float spacing) const;
    static float Now();
    engine::Routine CleanupRoutine();
    void FinishCleanup();

    TypeTable* FindTable(std::int32_t assetType);
    const TypeTable* FindTable(std::int32_t assetType) const;
    void Count(const engine::Object* obj, bool loadedMode, Sums& sums);
    void CountTree(const engine::GameObject& go, bool loadedMode, Sums& sums);
    bool FirstTime(const engine::Object* obj);

    bool m_CanCleanupMemory = true;
    bool m_bCleanAsync = true;
    float m_LastCleanupTime = 0.0f;
    engine::RoutineHandle m_CleanupRoutine;
    // Type tables in the order they were made.
    std::vector<std::pair<std::int32_t, TypeTable>> m_Objects;
    std::unordered_set<int> m_dicStaticsed;
    std::vector<PartProvider> m_PartProviders;
    ScriptObserver m_ScriptObserver;
};
