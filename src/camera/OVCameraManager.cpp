#include "camera/OVCameraManager.h"

OVCameraManager& OVCameraManager::Instance() {
    static OVCameraManager s_instance;
    return s_instance;
}

void OVCameraManager::Init() { }
void OVCameraManager::Update() { }
