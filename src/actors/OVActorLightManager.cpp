#include "actors/OVActorLightManager.h"

OVActorLightManager& OVActorLightManager::Instance() {
    static OVActorLightManager s_instance;
    return s_instance;
}

void OVActorLightManager::Update() { }
