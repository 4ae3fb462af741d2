#pragma once
// The free objects of one resource: deactivated copies waiting to be taken again, each with the
// real time it was put back, and the resource's persistent objects (made at start-up, parked at
// OVGameObjectPoolManager::UnvisiblePos while free, never released by time).
//
// Whatever its frequency, a pool holds at most MaxCount[High] (10) free objects and lets each
// wait at most LifeTime[High] (15 s of real time). Objects are held through weak handles, so one
// destroyed while it waits is skipped and dropped at the next step. Main thread only.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

enum class EUseFrequency : std::int32_t { Default = 0, Low = 1, Normal = 2, High = 3 };

class OVGameObjectPool {
public:
    explicit OVGameObjectPool(EUseFrequency frequency) : Frequency(frequency) {}

    // A free persistent object first (marked in use, not moved), else a free ordinary object
    // (forgotten by the pool); activated. Null when nothing alive is free.
    engine::GameObject* GetGameObject();
    // True when the pool took the object (it is then inactive); false when it refused (the caller
    // destroys it itself).
    bool PutGameObject(engine::GameObject* gameObject);
    // The object becomes a free persistent object (deactivated); null does nothing.
    void AddPersistent(engine::GameObject* obj);
    // Destroys free ordinary objects that waited more than the life time and forgets destroyed ones.
    void Update();
    // No free objects and no persistent objects.
    bool IsEmpty() const { return GameObjectPool.empty() && m_PersistentObjects.empty(); }
    // Destroys every persistent and every free object and forgets them.
    void Release();

    // For tests and diagnostics.
    std::size_t FreeCount() const { return GameObjectPool.size(); }
    std::size_t PersistentCount() const { return m_PersistentObjects.size(); }

    const EUseFrequency Frequency;

private:
    std::map<int, engine::Ref<engine::GameObject>> GameObjectPool;  // by engine instance id
    std::map<int, double> StartTimePool;                            // real time when put back
    struct Persistent {
        int id = 0;
        engine::Ref<engine::GameObject> obj;
        bool inUse = false;
    };
    std::vector<Persistent> m_PersistentObjects;
    static std::vector<int> s_releaseIds;
};
