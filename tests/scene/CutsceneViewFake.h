#pragma once
// The world's camera as it stands while a cutscene plays with its own camera: the tests set the
// rig's camera (`main`) and the cutscene's, and install it with OVWorld::SetCamera.

#include <memory>

#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Vector2.h"
#include "world/OVWorld.h"

class CutsceneView final : public OVCameraService {
public:
    engine::Camera* main = nullptr;
    engine::Camera* cutscene = nullptr;
    engine::Camera* mainCamera() override { return main; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return false; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return true; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {0, 0}; }
    bool IsJoystickWork() const override { return false; }
    engine::Camera* RigCamera() override { return main; }
    engine::Camera* CutSceneCamera() override { return cutscene; }
    DofRequest DepthOfField() const override { return {0.9f, false, 0, 0, 0}; }
};
