#include "camera/OVInputManager.h"

OVInputManager& OVInputManager::Instance() {
    static OVInputManager s_instance;
    return s_instance;
}

void OVInputManager::Init() { }
void OVInputManager::Update() { }
