#include "actors/OVActorManager.h"

OVActorManager& OVActorManager::Instance() {
    static OVActorManager s_instance;
    return s_instance;
}

void OVActorManager::Init() { }
void OVActorManager::Update() { }
void OVActorManager::LateUpdate() { }
void OVActorManager::FixedUpdate() { }
void OVActorManager::SetRenderOutline() { }
