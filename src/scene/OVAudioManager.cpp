#include "scene/OVAudioManager.h"

OVAudioManager& OVAudioManager::Instance() {
    static OVAudioManager s_instance;
    return s_instance;
}

void OVAudioManager::Update() { }
