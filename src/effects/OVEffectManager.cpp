#include "effects/OVEffectManager.h"

OVEffectManager& OVEffectManager::Instance() {
    static OVEffectManager s_instance;
    return s_instance;
}

bool OVEffectManager::Init() { return false; }
void OVEffectManager::Update() { }
void OVEffectManager::LateUpdate() { }
bool OVEffectManager::IsTransformBelongEffect(engine::Transform*) { return false; }

std::int32_t OVEffectManager::PlayEffect(std::int32_t configId, std::uint32_t casterId, std::uint32_t, float, float,
                                         const engine::Vector3&, bool, std::uint32_t, float) {
    return m_PlayHook ? m_PlayHook(configId, casterId) : -1;
}
void OVEffectManager::StopEffect(std::int32_t) { }
void OVEffectManager::StopEffectByActorId(std::uint32_t, bool) { }
void OVEffectManager::SetActorEffect(std::uint32_t, bool) { }
