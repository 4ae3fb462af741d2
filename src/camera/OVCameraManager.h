#pragma once
// The cameras and their modes.
// Holds the entry points the boot, the main loop and the UI call; the rig, its modes and
// its state come with the camera manager's own work. Until then the cameras are the first
// scene's "MainCamera" and "UICamera", found when asked for.

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class OVCameraManager {
public:
    static OVCameraManager& Instance();
    void Init();
    void Update();

    // The camera the 3D world is seen through; null before the cameras exist.
    engine::Camera* mainCamera();
    // The camera that renders the UI; null before the cameras exist.
    engine::Camera* uiCamera();
    // Enables or disables the main camera and marks the camera as moved.
    void SetMainCameraEnabled(bool enabled);
    // True when the camera follows the player and has not moved for two frames.
    bool IsCameraStopped() const { return m_MovedCount <= 0; }

    float Distance = 5;
    float Zoom = 2;
    float Pitch = 45;

private:
    engine::Ref<engine::Camera> m_MainCamera;
    engine::Ref<engine::Camera> m_UICamera;
    int m_MovedCount = 0;
};
