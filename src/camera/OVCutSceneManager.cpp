#include "camera/OVCutSceneManager.h"

OVCutSceneManager& OVCutSceneManager::Instance() {
    static OVCutSceneManager s_instance;
    return s_instance;
}

void OVCutSceneManager::Update() { }
void OVCutSceneManager::LateUpdate() { }
