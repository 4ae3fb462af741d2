#include "scene/OVSceneManager.h"

OVSceneManager& OVSceneManager::Instance() {
    static OVSceneManager s_instance;
    return s_instance;
}

void OVSceneManager::Init() { }
void OVSceneManager::Update() { }
