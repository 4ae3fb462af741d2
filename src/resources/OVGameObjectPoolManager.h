#pragma once
// Scene objects that are made and dropped often (sound objects, sub-effects, light actor models,
// avatar parts) are put back here instead of being destroyed, deactivated, and handed to the
// next user of the same resource.
//
// A resource put back once keeps its object in a one-object cache (20 s of game time); the second
// distinct object makes a pool for the resource (OVGameObjectPool), which takes both. Pools are
// stepped once a second of game time and dropped when empty. The objects configured in
// OVInternalConfig::PersistentObject are loaded at start-up, cloned the configured number of
// times into a pool of the configured name and parked inactive at UnvisiblePos; they outlast
// scene changes. A loaded resource serves the configured entries whose normalised name equals
// its name. The pools never log. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"
#include "resources/OVGameObjectPool.h"

class OVGameObjectPoolManager {
public:
    static inline const engine::Vector3 UnvisiblePos{-100.0f, -100.0f, 100.0f};
    // Indexed by EUseFrequency; every pool applies the High entries.
    static constexpr std::array<std::int32_t, 4> MaxCount = {1, 2, 5, 10};
    static constexpr std::array<float, 4> LifeTime = {0.0f, 5.0f, 10.0f, 15.0f};
    static constexpr float UpdateCD = 1.0f;
    static constexpr float SingleObjectCacheTime = 20.0f;

    struct CacheSingleObject {
        engine::Ref<engine::GameObject> gameObject;
        float startTime = 0;
        // Destroys the object when it is alive and forgets it.
        void Release();
    };

    static OVGameObjectPoolManager& Instance();

    // Starts the loads of the persistent objects.
    void Init();
    // The pool's answer when the resource has a pool; else the single cached object (activated;
    // null when it was destroyed meanwhile); else null. freq is not used.
    engine::GameObject* GetGameObject(const std::string& fileName, EUseFrequency freq = EUseFrequency::Normal);
    // True when the object was taken (it is now inactive); false when refused: the caller then
    // destroys it (OVObjectNameManager::Destroy).
    bool PutGameObject(engine::GameObject* gameObject, const std::string& fileName);
    void Update();
    void Reset() { Release(); }
    // Detaches the pending persistent loads, releases every pool and every single cached object.
    void Release();
    bool IsGameObjectSingleCached(const engine::GameObject* gameObject) const;

    // For tests and diagnostics.
    const OVGameObjectPool* GetPool(const std::string& fileName) const;
    bool HasSingleCached(const std::string& fileName) const { return m_cacheSingleObjects.contains(fileName); }
    std::size_t PendingPersistentLoads() const { return m_listPersistentLoadTask.size(); }

private:
    OVGameObjectPoolManager();
    void OnPersistentLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);

    std::map<std::string, std::unique_ptr<OVGameObjectPool>> m_Pool;
    std::map<std::string, CacheSingleObject> m_cacheSingleObjects;
    std::map<std::string, std::uint32_t> m_listPersistentLoadTask;
    std::vector<std::string> m_needRemovePools;
    float m_lastUpdateTime = 0;
    LoadAction m_LoadAction;
};
