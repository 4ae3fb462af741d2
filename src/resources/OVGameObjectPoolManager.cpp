#include "resources/OVGameObjectPoolManager.h"

OVGameObjectPoolManager& OVGameObjectPoolManager::Instance() {
    static OVGameObjectPoolManager s_instance;
    return s_instance;
}

void OVGameObjectPoolManager::Init() { }
void OVGameObjectPoolManager::Update() { }
