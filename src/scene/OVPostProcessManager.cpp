#include "scene/OVPostProcessManager.h"

OVPostProcessManager& OVPostProcessManager::Instance() {
    static OVPostProcessManager s_instance;
    return s_instance;
}

void OVPostProcessManager::Update() { }
