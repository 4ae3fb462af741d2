/*
 * Decides per resource name whether a returned object goes to the one-object cache or to a pool,
 * and answers requests from the same two stores. Init requests the configured persistent objects,
 * and the load callback clones them into pools. Once a name has a pool, that pool alone answers
 * for it, even when it has nothing free. Update ages both stores, and Release empties them after
 * detaching pending loads.
 */
#include "resources/OVGameObjectPoolManager.h"

#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"

OVGameObjectPoolManager& OVGameObjectPoolManager::Instance() {
    static OVGameObjectPoolManager s_instance;
    return s_instance;
}

// The action captures this, which holds because the one instance is a static that never moves.
// Init and Release pass the same member, to request a load and to detach it.
OVGameObjectPoolManager::OVGameObjectPoolManager()
    : m_LoadAction([this](const AssetObject& obj, const std::string& name, AssetType assetType) {
          OnPersistentLoaded(obj, name, assetType);
      }) {}

void OVGameObjectPoolManager::CacheSingleObject::Release() {
    if (engine::GameObject* obj = gameObject.Get()) OVObjectNameManager::Destroy(obj);
    gameObject.Reset();
    startTime = 0;
}

void OVGameObjectPoolManager::Init() {
    // A copy: a load answered inside the request runs the callback, which reads the list again.
    const OVInternalConfig::NamedCounts entries = OVInternalConfig::Instance().PersistentObject;
    for (const auto& [name, count] : entries) {
        const std::uint32_t id = OVAssetsManager::Instance().LoadAssets(name, m_LoadAction, {},
                                                                        OVAssetsManager::Everlasting, AssetType::Other);
        // 0: answered (or refused) inside the call, so nothing is pending.
        if (id != 0) m_listPersistentLoadTask[name] = id;
    }
}

void OVGameObjectPoolManager::OnPersistentLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    // A loaded resource serves the entries that name it, compared by normalised name: a substring
    // test would let "a.bundle" fill the pool of "ba.bundle" with the wrong model.
    const std::string loaded = OVAssetsManager::NormalizeName(name);
    const OVInternalConfig::NamedCounts entries = OVInternalConfig::Instance().PersistentObject;
    for (const auto& [configured, count] : entries) {
        if (OVAssetsManager::NormalizeName(configured) != loaded) continue;
        m_listPersistentLoadTask.erase(configured);
        for (std::int32_t i = 0; i < count; ++i) {
            auto* clone =
                dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
            // A clone that fails or is not a GameObject is skipped, so a count of 3 with one
            // failure parks 2 objects. The pool is created after this test, so a load without
            // usable clones leaves no empty pool behind.
            if (clone == nullptr) continue;
            // The key is the configured spelling, not the normalised one. GetGameObject and
            // PutGameObject look names up exactly, so users must pass the name as configured to
            // reach these objects.
            std::unique_ptr<OVGameObjectPool>& pool = m_Pool[configured];
            if (!pool) pool = std::make_unique<OVGameObjectPool>(EUseFrequency::High);
            pool->AddPersistent(clone);
            engine::Object::DontDestroyOnLoad(clone);
            clone->GetTransform()->SetPosition(UnvisiblePos);
        }
    }
}

engine::GameObject* OVGameObjectPoolManager::GetGameObject(const std::string& fileName, EUseFrequency) {
    if (auto it = m_Pool.find(fileName); it != m_Pool.end()) return it->second->GetGameObject();
    auto single = m_cacheSingleObjects.find(fileName);
    if (single == m_cacheSingleObjects.end()) return nullptr;
    engine::GameObject* obj = single->second.gameObject.Get();
    // The entry goes even when its object was destroyed, so the next put starts the cache afresh.
    // The pointer outlives the entry because the handle does not own the object.
    m_cacheSingleObjects.erase(single);
    if (obj != nullptr) obj->SetActive(true);
    return obj;
}

// For one name, putting A fills the cache, putting A again restarts its 20 seconds, and putting a
// different B moves both into a new pool and empties the cache.
bool OVGameObjectPoolManager::PutGameObject(engine::GameObject* gameObject, const std::string& fileName) {
    if (gameObject == nullptr || !gameObject->IsAlive()) return false;
    auto poolIt = m_Pool.find(fileName);
    if (poolIt == m_Pool.end()) {
        auto single = m_cacheSingleObjects.find(fileName);
        if (single == m_cacheSingleObjects.end()) {
            gameObject->SetActive(false);
            m_cacheSingleObjects[fileName] =
                CacheSingleObject{engine::Ref<engine::GameObject>(gameObject), engine::Time::time()};
            return true;
        }
        if (single->second.gameObject.Get() == gameObject) {
            single->second.startTime = engine::Time::time();
            return true;
        }
        auto pool = std::make_unique<OVGameObjectPool>(EUseFrequency::Normal);
        // If the cached object was destroyed meanwhile, the handle gives null, the pool refuses it
        // and starts with the new object alone. Otherwise its waiting time starts over, now in
        // real time.
        pool->PutGameObject(single->second.gameObject.Get());
        m_cacheSingleObjects.erase(single);
        poolIt = m_Pool.emplace(fileName, std::move(pool)).first;
    }
    return poolIt->second->PutGameObject(gameObject);
}

void OVGameObjectPoolManager::Update() {
    const float now = engine::Time::time();
    // Skipped calls leave m_lastUpdateTime alone, so the interval runs from the last step actually
    // made.
    if (now - m_lastUpdateTime < UpdateCD) return;
    m_lastUpdateTime = now;

    m_needRemovePools.clear();
    for (auto& [name, pool] : m_Pool) {
        pool->Update();
        // Tested after the pool's own step, so a pool whose last object just expired goes at once.
        // A pool whose ordinary objects are all taken goes too, and the next put uses the cache
        // again. Persistent objects keep their pool, even while in use.
        if (pool->IsEmpty()) m_needRemovePools.push_back(name);
    }
    for (const std::string& name : m_needRemovePools) m_Pool.erase(name);
    m_needRemovePools.clear();

    for (auto it = m_cacheSingleObjects.begin(); it != m_cacheSingleObjects.end();) {
        CacheSingleObject& entry = it->second;
        // Strictly more than 20 s: an object cached at 5 s survives a step at 25 s and is
        // destroyed at the next one.
        if (!entry.gameObject || m_lastUpdateTime - entry.startTime > SingleObjectCacheTime) {
            entry.Release();
            it = m_cacheSingleObjects.erase(it);
        } else {
            ++it;
        }
    }
}

void OVGameObjectPoolManager::Release() {
    // Pending loads are detached before the pools are emptied, so that a late answer does not fill
    // them again.
    for (const auto& [name, id] : m_listPersistentLoadTask)
        OVAssetsManager::Instance().RemoveLoad(id, m_LoadAction, {}, {});
    m_listPersistentLoadTask.clear();
    auto pools = std::move(m_Pool);
    m_Pool.clear();
    for (auto& [name, pool] : pools) pool->Release();
    auto singles = std::move(m_cacheSingleObjects);
    m_cacheSingleObjects.clear();
    for (auto& [name, entry] : singles) entry.Release();
}

// Looks at the one-object cache alone; an object waiting in a pool gives false. Entries whose
// object was destroyed are passed over.
bool OVGameObjectPoolManager::IsGameObjectSingleCached(const engine::GameObject* gameObject) const {
    if (gameObject == nullptr) return false;
    for (const auto& [name, entry] : m_cacheSingleObjects)
        if (const engine::GameObject* obj = entry.gameObject.Get();
            obj && obj->GetInstanceID() == gameObject->GetInstanceID())
            return true;
    return false;
}

const OVGameObjectPool* OVGameObjectPoolManager::GetPool(const std::string& fileName) const {
    auto it = m_Pool.find(fileName);
    return it == m_Pool.end() ? nullptr : it->second.get();
}
