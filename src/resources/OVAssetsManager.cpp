#include "resources/OVAssetsManager.h"

OVAssetsManager& OVAssetsManager::Instance() {
    static OVAssetsManager s_instance;
    return s_instance;
}

void OVAssetsManager::PreInit() { }
void OVAssetsManager::Init() { }
void OVAssetsManager::Update() { }
bool OVAssetsManager::IsIdle() { return true; }
