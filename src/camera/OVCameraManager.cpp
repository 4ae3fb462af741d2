#include "camera/OVCameraManager.h"

#include <string>

#include "engine/scene/GameObject.h"

namespace {

engine::Camera* FindCamera(engine::Ref<engine::Camera>& cached, const char* name) {
    if (engine::Camera* cam = cached.Get()) return cam;
    engine::GameObject* go = engine::GameObject::Find(name);
    cached = go ? go->GetComponent<engine::Camera>() : nullptr;
    return cached.Get();
}

}  // namespace

OVCameraManager& OVCameraManager::Instance() {
    static OVCameraManager s_instance;
    return s_instance;
}

void OVCameraManager::Init() {}
void OVCameraManager::Update() {
    if (m_MovedCount > 0) --m_MovedCount;
}

engine::Camera* OVCameraManager::mainCamera() { return FindCamera(m_MainCamera, "MainCamera"); }
engine::Camera* OVCameraManager::uiCamera() { return FindCamera(m_UICamera, "UICamera"); }

void OVCameraManager::SetMainCameraEnabled(bool enabled) {
    if (engine::Camera* cam = mainCamera()) cam->SetEnabled(enabled);
    m_MovedCount = 2;
}
