/*
 * Hands out and takes back the inactive objects of one resource. Persistent objects stay in their
 * list and flip an in-use flag, while ordinary ones leave the maps when taken and enter them when
 * put back. GameObjectPool and StartTimePool share their keys, so both must change together. Time
 * limits are measured in real time.
 */
#include "resources/OVGameObjectPool.h"

#include "engine/core/Time.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"

std::vector<int> OVGameObjectPool::s_releaseIds;

namespace {

constexpr int kLimitIndex = static_cast<int>(EUseFrequency::High);

void Park(engine::GameObject* obj) {
    obj->GetTransform()->SetPosition(OVGameObjectPoolManager::UnvisiblePos);
    obj->SetActive(false);
}

}  // namespace

engine::GameObject* OVGameObjectPool::GetGameObject() {
    for (Persistent& p : m_PersistentObjects) {
        engine::GameObject* obj = p.obj.Get();
        if (p.inUse || obj == nullptr) continue;
        p.inUse = true;
        obj->SetActive(true);
        return obj;
    }
    for (auto it = GameObjectPool.begin(); it != GameObjectPool.end(); ++it) {
        engine::GameObject* obj = it->second.Get();
        if (obj == nullptr) continue;  // dropped by the next step
        // The time entry goes first because its key is read through the iterator that the next
        // line invalidates.
        StartTimePool.erase(it->first);
        GameObjectPool.erase(it);
        obj->SetActive(true);
        return obj;
    }
    return nullptr;
}

// Persistent objects are recognised by id and handle and do not count towards the limit. Putting
// back an object that already waits restarts its time, even in a full pool. With 10 entries
// waiting, a new object is refused; destroyed ones fill a place until Update drops them.
bool OVGameObjectPool::PutGameObject(engine::GameObject* gameObject) {
    if (gameObject == nullptr || !gameObject->IsAlive()) return false;
    const int id = gameObject->GetInstanceID();
    for (Persistent& p : m_PersistentObjects) {
        if (p.id != id || p.obj.Get() != gameObject) continue;
        p.inUse = false;
        Park(gameObject);
        return true;
    }
    const double now = engine::Time::realtimeSinceStartup();
    if (GameObjectPool.contains(id)) {
        StartTimePool[id] = now;
    } else {
        if (static_cast<int>(GameObjectPool.size()) >= OVGameObjectPoolManager::MaxCount[kLimitIndex]) return false;
        GameObjectPool.emplace(id, engine::Ref<engine::GameObject>(gameObject));
        StartTimePool[id] = now;
    }
    gameObject->SetActive(false);
    return true;
}

void OVGameObjectPool::AddPersistent(engine::GameObject* obj) {
    if (obj == nullptr || !obj->IsAlive()) return;
    m_PersistentObjects.push_back({obj->GetInstanceID(), engine::Ref<engine::GameObject>(obj), false});
    obj->SetActive(false);
}

void OVGameObjectPool::Update() {
    const double now = engine::Time::realtimeSinceStartup();
    const double lifeTime = OVGameObjectPoolManager::LifeTime[kLimitIndex];
    s_releaseIds.clear();
    for (auto& [id, ref] : GameObjectPool) {
        auto t = StartTimePool.find(id);
        // The limit is exclusive: an object put back at 100 s stays at 115 s and goes at the first
        // step after that.
        const bool expired = t == StartTimePool.end() || now - t->second > lifeTime;
        if (expired || !ref) s_releaseIds.push_back(id);
    }
    // Ids were gathered first so that erasing does not disturb the loop above. The list is shared
    // by the pools, which works because they are stepped one after another.
    for (int id : s_releaseIds) {
        auto it = GameObjectPool.find(id);
        engine::GameObject* obj = it->second.Get();
        GameObjectPool.erase(it);
        StartTimePool.erase(id);
        if (obj != nullptr) OVObjectNameManager::Destroy(obj);
    }
    s_releaseIds.clear();
}

void OVGameObjectPool::Release() {
    // The containers are emptied before anything is destroyed, so the pool no longer lists an
    // object while it is being destroyed. The clear after the move guarantees emptiness, which a
    // move alone does not promise.
    auto persistent = std::move(m_PersistentObjects);
    m_PersistentObjects.clear();
    auto free = std::move(GameObjectPool);
    GameObjectPool.clear();
    StartTimePool.clear();
    for (Persistent& p : persistent)
        if (engine::GameObject* obj = p.obj.Get()) OVObjectNameManager::Destroy(obj);
    for (auto& [id, ref] : free)
        if (engine::GameObject* obj = ref.Get()) OVObjectNameManager::Destroy(obj);
}
