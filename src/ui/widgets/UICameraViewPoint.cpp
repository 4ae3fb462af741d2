/*
 * Frames a UI area with a camera of its own, once per enable. OnEnable borrows a texture if one is
 * needed and raises UpdateView; Update does the fit and then lowers the flag. Disabling and
 * destroying both hand the texture back, so the next enable borrows again.
 */
#include "ui/widgets/UICameraViewPoint.h"

#include <cmath>

#include "camera/OVCameraManager.h"
#include "engine/core/Screen.h"
#include "scene/OVPostProcessManager.h"
#include "ui/OVUIManager.h"

EUIGraphicLevel UICameraViewPoint::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

namespace {
// The single bit of layer 12: the camera draws only objects on that layer.
constexpr int kPreviewMask = 1 << 12;
}  // namespace

void UICameraViewPoint::Awake() {
    if (engine::Camera* cam = selfCamera.Get(*this)) OVPostProcessManager::Instance().ApplyUIActorCamera(cam);
}

void UICameraViewPoint::Start() {
    // A camera set by the designer wins; the manager's UI camera only fills an empty slot.
    if (!uicamera.Get(*this))
        if (engine::Camera* ui = OVCameraManager::Instance().uiCamera()) uicamera.Set(ui);
    if (engine::Camera* cam = selfCamera.Get(*this)) {
        cam->cullingMask = kPreviewMask;
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        // Zero alpha keeps the pixels that nothing is drawn on transparent.
        cam->backgroundColor = {0, 0, 0, 0};
    }
    UpdateView = true;
}

void UICameraViewPoint::OnEnable() {
    engine::Camera* cam = selfCamera.Get(*this);
    engine::RawImage* raw = rawImage.Get(*this);
    if (raw && cam && !cam->targetTexture) {
        auto texture = OVUIManager::Instance().GetRenderTexture(IsLowGraphicLevel(), 1);
        cam->targetTexture = texture;
        raw->SetTexture(texture);
    }
    UpdateView = true;
}

void UICameraViewPoint::Update() {
    engine::Camera* ui = uicamera.Get(*this);
    engine::Camera* cam = selfCamera.Get(*this);
    // UpdateView stays raised through these early returns, so the fit is tried again each frame
    // until both cameras and both markers are there.
    if (!ui || !cam || !UpdateView) return;
    engine::RectTransform* tl = topleft.Get(*this);
    engine::RectTransform* br = bottomright.Get(*this);
    if (!tl || !br) return;
    const engine::Vector3 a = tl->GetTransform()->position();
    const engine::Vector3 b = br->GetTransform()->position();
    const engine::Vector3 sa = ui->WorldToScreenPoint(a);
    const engine::Vector3 sb = ui->WorldToScreenPoint(b);
    const float dx = sb.x - sa.x, dy = sb.y - sa.y;
    // Markers on one screen row give no aspect: the camera keeps its own.
    if (dy != 0) cam->SetAspect(std::fabs(dx / dy));
    cam->GetTransform()->SetPosition((a + b) * 0.5f);
    screenOffset = std::fabs(dy);
    const int screenHeight = engine::Screen::height();
    // With markers 200 pixels apart in height, pixelForUnit 10 and a screen 1000 high, the size is
    // 200 * 10 / 1000 = 2.
    if (screenHeight > 0) cam->orthographicSize = screenOffset * pixelForUnit / static_cast<float>(screenHeight);
    UpdateView = false;
}

void UICameraViewPoint::ReturnTexture() {
    engine::RawImage* raw = rawImage.Get(*this);
    if (!raw) return;
    if (engine::Camera* cam = selfCamera.Get(*this); cam && cam->targetTexture) {
        OVUIManager::Instance().PutRenderTexture(cam->targetTexture);
        // Dropping the target here keeps a destroy that follows a disable from handing the same
        // texture back twice.
        cam->targetTexture.reset();
    }
    raw->ClearTexture();
}
