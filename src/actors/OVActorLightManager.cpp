#include "actors/OVActorLightManager.h"

OVActorLightManager& OVActorLightManager::Instance() {
    static OVActorLightManager s_instance;
    return s_instance;
}

void OVActorLightManager::Update() { }

bool OVActorLightManager::GetActorPos(std::uint32_t, engine::Vector3&) const { return false; }
