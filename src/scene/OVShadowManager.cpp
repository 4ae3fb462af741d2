/*
 * Keeps idle shadow objects on a stack and clones the built-in template when GetShadow finds none
 * usable. Copies handed out are not tracked, so the caller has to keep its pointer until
 * PutShadow. The limit therefore counts idle copies only: with a limit of 15 and an empty stack,
 * returning 20 copies parks 15 and destroys the last 5.
 */
#include "scene/OVShadowManager.h"

#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/render/BuiltinObjects.h"

OVShadowManager::OVShadowManager(std::int32_t maxNum) : m_MaxNum(maxNum) {
    if (maxNum <= 0) return;
    m_ShadowGameObjects.reserve(static_cast<std::size_t>(maxNum));
    for (std::int32_t i = 0; i < maxNum; ++i)
        if (engine::GameObject* go = MakeCopy()) m_ShadowGameObjects.emplace_back(go);
}

engine::GameObject* OVShadowManager::MakeCopy() {
    auto tmpl = engine::BuiltinObjects::Find(m_shadowName);
    if (!tmpl) {
        OVLogManager::Instance().LogError("OVShadowManager: no built-in object {0}", m_shadowName);
        return nullptr;
    }
    auto* go = dynamic_cast<engine::GameObject*>(engine::Instantiate(tmpl.get(), engine::Vector3{}, engine::Quaternion::Identity()));
    if (go) engine::Object::DontDestroyOnLoad(go);
    return go;
}

engine::GameObject* OVShadowManager::GetShadow() {
    // A reference whose object was destroyed elsewhere yields null and is dropped, so one call can
    // remove several entries before it finds a live copy.
    while (!m_ShadowGameObjects.empty()) {
        engine::GameObject* go = m_ShadowGameObjects.back().Get();
        m_ShadowGameObjects.pop_back();
        if (go) return go;
    }
    return MakeCopy();
}

bool OVShadowManager::PutShadow(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return false;
    if (static_cast<std::int32_t>(m_ShadowGameObjects.size()) >= m_MaxNum) {
        engine::Object::Destroy(go);
        return false;
    }
    m_ShadowGameObjects.emplace_back(go);
    go->GetTransform()->SetPosition({0, 0, 0});
    return true;
}

engine::Vector3 OVShadowManager::GetShadowPos(float x, float y, float z) {
    return {x, y + OVInternalConfig::Instance().ShadowBias, z};
}
