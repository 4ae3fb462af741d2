#include "effects/OVDropManager.h"

OVDropManager& OVDropManager::Instance() {
    static OVDropManager s_instance;
    return s_instance;
}

void OVDropManager::Update() { }
