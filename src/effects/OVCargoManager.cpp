#include "effects/OVCargoManager.h"

OVCargoManager& OVCargoManager::Instance() {
    static OVCargoManager s_instance;
    return s_instance;
}

void OVCargoManager::Update() { }
