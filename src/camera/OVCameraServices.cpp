// The world's camera service: the camera rig, the cutscenes, the shake and the sticks, for the
// world folders below the camera that cannot include them (world/OVWorld.h).

#include "actors/OVActorMain.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "camera/OVCameraShakeManager.h"
#include "camera/OVCreateRole.h"
#include "camera/OVCutSceneManager.h"
#include "camera/OVInputManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/GameObject.h"
#include "world/OVWorld.h"

namespace {

// Holds no state: each call asks the owning singleton afresh, so an answer can change between two
// calls, for example when the player enters the pub. The camera and transform getters can return
// null, so callers check each result.
class OVCameraServices final : public OVCameraService {
public:
    engine::Camera* mainCamera() override { return OVCameraManager::Instance().mainCamera(); }
    engine::Camera* uiCamera() override { return OVCameraManager::Instance().uiCamera(); }
    bool CanMoveActor() const override { return OVCameraManager::Instance().CanMoveActor(); }
    void OnSceneLoadFinish() override { OVCameraManager::Instance().OnSceneLoadFinish(); }
    void StopCutScene() override { OVCutSceneManager::Instance().Stop(); }
    bool IsCutScenePlaying() const override { return OVCutSceneManager::Instance().IsPlaying(); }
    void StartNewShake(std::shared_ptr<OVCameraShakeData> data, const engine::Vector3& pos) override {
        OVCameraShakeManager::Instance().StartNewShake(std::move(data), pos);
    }
    engine::Vector2 GetJoystickAxis() const override { return OVInputManager::Instance().GetJoystickAxis(); }
    bool IsJoystickWork() const override { return OVInputManager::Instance().IsJoystickWork(); }
    // Unlike mainCamera, this stays the rig's own camera while the player is in the pub.
    engine::Camera* RigCamera() override { return OVCameraManager::Instance().ActorMainCamera(); }
    engine::Camera* CutSceneCamera() override { return OVCutSceneManager::Instance().ActiveCamera(); }
    // Null without a registered component or outside its scene. The flag tested is the scene flag,
    // not IsRunning, so the camera is still returned after Finish.
    engine::Camera* CreateRoleCamera() override {
        OVCreateRole* createRole = OVCreateRole::Instance();
        return createRole && createRole->IsInCreateScene() ? createRole->CreateRoleCamera() : nullptr;
    }
    // The values are filled in by position, so their order here must match the order of the fields
    // in DofRequest. The result is a copy, and later script changes show up only in the next call.
    DofRequest DepthOfField() const override {
        const OVCameraManager& cam = OVCameraManager::Instance();
        return {cam.CameraDofParam, cam.UseSpecialDofParam, cam.FocusDistance, cam.Aperture, cam.FocalLength};
    }
    bool InPub() const override { return OVPub::Instance().InPub; }
    engine::Camera* PubCamera() override { return OVPub::Instance().PubCamera.Get(); }
    // Null while the local player has no model object.
    engine::Transform* ViewTarget() override {
        engine::GameObject* model = OVActorMain::Instance().ActorObject.Get();
        return model ? model->GetTransform() : nullptr;
    }
    engine::Transform* AudioListenerTransform() override {
        engine::AudioListener* ears = OVCameraManager::Instance().audioListener();
        return ears ? ears->GetTransform() : nullptr;
    }
};

}  // namespace

// The service is built on the first call, so it does not depend on the order in which static
// objects of different files are initialised. Later calls return the same object.
OVCameraService& OVWorld::DefaultCamera() {
    static OVCameraServices s_services;
    return s_services;
}
