#include "update/OVPatchManager.h"

OVPatchManager& OVPatchManager::Instance() {
    static OVPatchManager s_instance;
    return s_instance;
}

void OVPatchManager::Start(bool manual) { (void)manual; }
void OVPatchManager::Update() { }
