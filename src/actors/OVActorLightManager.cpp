#include "actors/OVActorLightManager.h"

OVActorLightManager& OVActorLightManager::Instance() {
    static OVActorLightManager s_instance;
    return s_instance;
}

void OVActorLightManager::Update() {}

OVActorLight* OVActorLightManager::AddActor(std::uint32_t id) {
    auto& slot = m_Actors[id];
    if (!slot) {
        slot = std::make_unique<OVActorLight>();
        slot->Id = id;
    }
    return slot.get();
}

void OVActorLightManager::RemoveActor(std::uint32_t id) { m_Actors.erase(id); }

OVActorLight* OVActorLightManager::FindActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second.get();
}

bool OVActorLightManager::GetActorPos(std::uint32_t id, engine::Vector3& pos) const {
    const OVActorLight* actor = FindActor(id);
    if (!actor) return false;
    pos = actor->Pos();
    return true;
}
