/*
 * Decides anew each frame, from where the object's position falls on screen, which of two layers
 * its tree belongs on. Nothing is remembered between frames: the object's own layer serves as the
 * state.
 */
#include "ui/widgets/UIAutoActiveInViewport.h"

#include "camera/OVCameraManager.h"
#include "core/OVGlobal.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransformUtility.h"

void UIAutoActiveInViewport::Start() { m_rt = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(GetGameObject())); }

void UIAutoActiveInViewport::Update() {
    engine::Camera* camera = OVCameraManager::Instance().uiCamera();
    engine::RectTransform* view = viewPort.Get(*this);
    bool inside = false;
    if (view) {
        const engine::Vector3 world = GetTransform()->position();
        // Without a UI camera the world x and y are used as screen coordinates unchanged.
        engine::Vector2 screen{world.x, world.y};
        if (camera) {
            const engine::Vector3 s = camera->WorldToScreenPoint(world);
            screen = {s.x, s.y};
        }
        inside = engine::RectTransformUtility::RectangleContainsScreenPoint(view, screen, camera);
    }
    const int layer = inside ? ShownLayer : HiddenLayer;
    // Only the root's layer is compared, so a descendant moved to another layer elsewhere keeps it
    // until the root next changes.
    if (GetGameObject()->GetLayer() != layer) OVGlobal::SetToLayer(GetGameObject(), layer);
}
