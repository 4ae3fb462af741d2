#include "core/OVMemoryManager.h"

OVMemoryManager& OVMemoryManager::Instance() {
    static OVMemoryManager s_instance;
    return s_instance;
}

void OVMemoryManager::OnLowMemory() {}
void OVMemoryManager::OnTrimMemory() {}
void OVMemoryManager::OnSceneLoaded() {}
