/*
 * Two maps mirror each other here, one from name to a list of entries and one from instance id to
 * name. Both Instantiate overloads pass the engine's copy to Register, which names it before
 * counting references and adding the memory record. Both destroy paths undo this in Bookkeep
 * before the engine gets the object. References are taken by name but dropped by object, so the
 * order inside those two helpers matters.
 */
#include "resources/OVObjectNameManager.h"

#include <algorithm>

#include "core/OVLogManager.h"
#include "core/OVMemoryManager.h"
#include "engine/assets/Instantiate.h"
#include "resources/OVShaderManager.h"
#include "resources/OVTextureManager.h"

OVObjectNameManager& OVObjectNameManager::Instance() {
    static OVObjectNameManager s_instance;
    return s_instance;
}

namespace {

engine::Object* Register(engine::Object* clone, const std::string& name, AssetType assetType) {
    if (!clone || !engine::Object::IsSceneObject(clone)) return nullptr;
    OVObjectNameManager::AddObjectName(clone, name);
    OVTextureManager::Instance().IncTextureRef(name);
    OVShaderManager::Instance().IncShaderRef(name);
    OVMemoryManager::Instance().AddObject(clone, static_cast<std::int32_t>(assetType), false);
    return clone;
}

}  // namespace

engine::Object* OVObjectNameManager::Instantiate(const std::string& name, engine::Object* obj, AssetType assetType) {
    if (!obj || !obj->IsAlive()) return nullptr;
    return Register(engine::Instantiate(obj), name, assetType);
}

engine::Object* OVObjectNameManager::Instantiate(const std::string& name, engine::Object* obj, const engine::Vector3& pos,
                                                 const engine::Quaternion& quat, AssetType assetType) {
    if (!obj || !obj->IsAlive()) return nullptr;
    return Register(engine::Instantiate(obj, pos, quat), name, assetType);
}

void OVObjectNameManager::AddObjectName(engine::Object* obj, const std::string& name) {
    if (!obj || !obj->IsAlive() || name.empty()) return;
    OVObjectNameManager& self = Instance();
    self.m_dicNameObjects[name].push_back({obj->GetInstanceID(), engine::Ref<engine::Object>(obj)});
    // try_emplace leaves an existing name untouched, so the branch below has to overwrite it: an
    // id added under "a" and then under "b" reads "b" afterwards.
    auto [it, inserted] = self.m_dicObjectNames.try_emplace(obj->GetInstanceID(), name);
    if (!inserted) {
        OVLogManager::Instance().LogError("OVObjectNameManager.AddObjectName duplicate obj: {0}", name);
        it->second = name;
    }
}

// The references are dropped while the object is still registered, because RemoveObjectName erases
// the link from its id to its name.
void OVObjectNameManager::Bookkeep(engine::Object* obj) {
    if (!engine::Object::IsSceneObject(obj)) return;
    OVTextureManager::Instance().DecTextureRef(obj);
    OVShaderManager::Instance().DecShaderRef(obj);
    RemoveObjectName(obj);
    OVMemoryManager::Instance().RemoveObject(obj);
}

void OVObjectNameManager::Destroy(engine::Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    Bookkeep(obj);
    engine::Object::Destroy(obj);
}

void OVObjectNameManager::DestroyImmediate(engine::Object* obj) { DestroyImmediate(obj, false); }

void OVObjectNameManager::DestroyImmediate(engine::Object* obj, bool allowDestroyingAssets) {
    if (!obj || !obj->IsAlive()) return;
    Bookkeep(obj);
    engine::Object::DestroyImmediate(obj, allowDestroyingAssets);
}

void OVObjectNameManager::RemoveObjectName(engine::Object* obj) {
    if (!obj) return;
    OVObjectNameManager& self = Instance();
    auto it = self.m_dicObjectNames.find(obj->GetInstanceID());
    if (it == self.m_dicObjectNames.end()) return;
    auto list = self.m_dicNameObjects.find(it->second);
    if (list != self.m_dicNameObjects.end()) {
        auto& entries = list->second;
        auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.id == obj->GetInstanceID(); });
        // Erasing keeps the order of the remaining entries. An emptied list stays under its name,
        // so GetObjects then gives an empty vector, not nullopt.
        if (e != entries.end()) entries.erase(e);
    }
    // Erased last, since the list lookup above reads the name out of this entry.
    self.m_dicObjectNames.erase(it);
}

std::string OVObjectNameManager::GetName(const engine::Object* obj) {
    if (!obj) return "";
    OVObjectNameManager& self = Instance();
    auto it = self.m_dicObjectNames.find(obj->GetInstanceID());
    return it == self.m_dicObjectNames.end() ? std::string() : it->second;
}

// The result is a separate vector, so a caller can destroy objects through this class while
// walking it, although each removal changes the stored list.
std::optional<std::vector<engine::Ref<engine::Object>>> OVObjectNameManager::GetObjects(const std::string& name) {
    if (name.empty()) return std::nullopt;
    OVObjectNameManager& self = Instance();
    auto it = self.m_dicNameObjects.find(name);
    if (it == self.m_dicNameObjects.end()) return std::nullopt;
    std::vector<engine::Ref<engine::Object>> out;
    for (auto& e : it->second) out.push_back(e.obj);
    return out;
}

// Counts ids, not list entries: one object registered under two names counts once.
std::size_t OVObjectNameManager::RegisteredCount() { return Instance().m_dicObjectNames.size(); }
