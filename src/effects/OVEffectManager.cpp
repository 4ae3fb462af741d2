#include "effects/OVEffectManager.h"

OVEffectManager& OVEffectManager::Instance() {
    static OVEffectManager s_instance;
    return s_instance;
}

bool OVEffectManager::Init() { return false; }
void OVEffectManager::Update() { }
void OVEffectManager::LateUpdate() { }
bool OVEffectManager::IsTransformBelongEffect(engine::Transform*) { return false; }
