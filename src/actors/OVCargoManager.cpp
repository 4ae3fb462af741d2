/*
 * Creating a cargo starts a model load whose callback hangs the model on the parent, or lays it on
 * the ground if PutDown came first. PutDown records the spot and the time, and the manager's
 * Update releases cargos whose delay has passed. The manager owns the cargos and hands out ids,
 * and a call with an unknown id does nothing.
 */
#include "actors/OVCargoManager.h"

#include <vector>

#include "actors/OVActorMain.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVSceneManager.h"

OVCargo::OVCargo(const std::string& model, engine::Transform* parent, float releaseDelay)
    : m_Parent(parent), m_ReleaseDelay(releaseDelay) {
    m_OnLoad = LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnLoadModel(o, n, t); });
    m_LoadTaskID = OVAssetsManager::Instance().LoadAssets(model, m_OnLoad, AssetType::Other);
    // The load may answer inside LoadAssets; the assignment above then overwrites the 0 that
    // OnLoadModel stored. A model already present shows this, and the finished task's id is
    // dropped.
    if (m_ModelObj) m_LoadTaskID = 0;
}

OVCargo::~OVCargo() { Release(); }

void OVCargo::OnLoadModel(const AssetObject& obj, const std::string& name, AssetType assetType) {
    // The task is over, so Release must not try to remove it.
    m_LoadTaskID = 0;
    auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    if (!go) return;
    m_ModelObj = go;
    if (m_CurState == State::OnTheGround) {
        // Put down before it came: it lies where it was put down.
        go->GetTransform()->SetPosition(m_GroundPos);
        return;
    }
    engine::Transform* t = go->GetTransform();
    t->SetParent(m_Parent.Get(), false);
    t->SetLocalScale({1, 1, 1});
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerAngles({-90, 90, 0});
}

void OVCargo::PutDown() {
    // On the terrain as the scene manager answers it, "no height" included.
    const engine::Vector3 player = OVActorMain::Instance().Pos();
    m_GroundPos = {player.x, OVSceneManager::Instance().GetTerrainY(player.x, player.z), player.z};
    // Does nothing while the model is still loading; OnLoadModel then uses m_GroundPos and the
    // state set below.
    Place();
    m_CurState = State::OnTheGround;
    // Put down at time 10 with a delay of 3, the cargo expires in the first Update at 13 or later.
    // Another PutDown restarts the count.
    m_CountDown = engine::Time::time();
}

void OVCargo::Place() {
    engine::GameObject* go = m_ModelObj.Get();
    if (!go) return;
    go->GetTransform()->SetParent(nullptr, true);
    go->GetTransform()->SetPosition(m_GroundPos);
}

void OVCargo::Release() {
    // The callback captures this, so a pending load has to be detached before the cargo goes away.
    if (m_LoadTaskID != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskID, m_OnLoad, {}, {});
    m_LoadTaskID = 0;
    if (engine::GameObject* go = m_ModelObj.Get()) OVObjectNameManager::Destroy(go);
    // With the id and the model cleared, the second Release made by the destructor finds nothing
    // to do.
    m_ModelObj = nullptr;
}

OVCargoManager& OVCargoManager::Instance() {
    static OVCargoManager s_instance;
    return s_instance;
}

std::int32_t OVCargoManager::Create(const std::string& model, engine::Transform* parent, float releaseDelay) {
    const std::int32_t id = ++m_IdCounter;
    m_Cargos[id] = std::make_unique<OVCargo>(model, parent, releaseDelay);
    return id;
}

void OVCargoManager::TryPutDown(std::int32_t id) {
    if (OVCargo* cargo = Find(id)) cargo->PutDown();
}

void OVCargoManager::Release(std::int32_t id) {
    auto it = m_Cargos.find(id);
    if (it == m_Cargos.end()) return;
    // Taken out of the map first, so Find no longer returns this cargo while its model is being
    // destroyed.
    std::unique_ptr<OVCargo> cargo = std::move(it->second);
    m_Cargos.erase(it);
    cargo->Release();
}

void OVCargoManager::Release() {
    auto cargos = std::move(m_Cargos);
    // A moved-from map has no guaranteed content, so it is emptied explicitly. The id counter runs
    // on.
    m_Cargos.clear();
    for (auto& [id, cargo] : cargos) cargo->Release();
}

OVCargo* OVCargoManager::Find(std::int32_t id) const {
    auto it = m_Cargos.find(id);
    return it == m_Cargos.end() ? nullptr : it->second.get();
}

void OVCargoManager::Update() {
    const float now = engine::Time::time();
    // Release erases from m_Cargos, which would invalidate the loop's iterator, so the ids are
    // collected first.
    std::vector<std::int32_t> picked;
    for (auto& [id, cargo] : m_Cargos)
        if (cargo->Expired(now)) picked.push_back(id);
    for (std::int32_t id : picked) Release(id);
}
