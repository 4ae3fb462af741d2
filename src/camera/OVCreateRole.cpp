/*
 * Moves view and sound between the rig and the camera of the login and creation scenes. The
 * constructor registers the component, and EnterScene or StartCreate then calls TakeOver, which
 * fills the camera and animation references. Until that has happened the clip methods do nothing
 * and CreateRoleCamera is null. Finish switches the rig camera back on but leaves the scene flag
 * set, which only OnDestroy clears.
 */
#include "camera/OVCreateRole.h"

#include "camera/OVCameraManager.h"
#include "core/OVDefine.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "scene/OVPostProcessManager.h"

namespace {

engine::Ref<OVCreateRole>& Registered() {
    static engine::Ref<OVCreateRole> s_instance;
    return s_instance;
}

// Initialising this constant runs the registration during static initialisation; its value carries
// no meaning.
const bool s_registered = (OVCreateRole::RegisterComponentType(), true);

}  // namespace

void OVCreateRole::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVCreateRole>().Enabled().Register("OVCreateRole");
}

// The newest component takes the slot, even if an older one still exists.
OVCreateRole::OVCreateRole() { Registered() = engine::Ref<OVCreateRole>(this); }

OVCreateRole* OVCreateRole::Instance() { return Registered().Get(); }

void OVCreateRole::OnDestroy() {
    // When a new scene's component is built before the old one is destroyed, the slot already
    // holds the new one and must not be cleared.
    if (Registered().Get() == this) Registered().Reset();
    m_IsRunning = false;
    m_IsInCreateScene = false;
    if (engine::Camera* cam = m_Camera.Get()) {
        if (auto* listener = cam->GetComponent<engine::AudioListener>()) listener->SetEnabled(false);
    }
    m_Camera.Reset();
}

// Can run twice for one component, first from EnterScene and then from StartCreate; the second run
// repeats the same settings and also hides the layer. The rig is disabled even if this object has
// no camera.
void OVCreateRole::TakeOver(bool hideLayer) {
    m_Camera = GetComponent<engine::Camera>();
    if (engine::Camera* cam = m_Camera.Get()) {
        m_CameraAnimation = cam->GetComponent<engine::Animation>();
        // With automatic play off, clips are left to PlayCameraAnimation.
        if (engine::Animation* anim = m_CameraAnimation.Get()) anim->playAutomatically = false;
        if (auto* listener = cam->GetComponent<engine::AudioListener>()) listener->SetEnabled(true);
        OVPostProcessManager::Instance().ApplySceneCamera(cam);
        // Clears just that layer's bit and leaves the rest of the mask as it was.
        if (hideLayer) cam->cullingMask &= ~(1 << OVDefine::LayerHidden);
    }
    OVCameraManager& rig = OVCameraManager::Instance();
    // Uses the rig's own camera, since mainCamera could return the pub's.
    if (engine::Camera* actorCam = rig.ActorMainCamera()) actorCam->SetEnabled(false);
    if (engine::AudioListener* listener = rig.audioListener()) listener->SetEnabled(false);
}

void OVCreateRole::EnterScene() {
    TakeOver(false);
    m_IsInCreateScene = true;
}

void OVCreateRole::StartCreate() {
    OVCreateRole* self = Instance();
    if (!self) return;
    self->m_IsRunning = true;
    self->m_IsInCreateScene = true;
    self->TakeOver(true);
}

// Must be called while the component is still registered; after OnDestroy it returns without
// enabling the rig camera.
void OVCreateRole::Finish() {
    OVCreateRole* self = Instance();
    if (!self) return;
    self->m_IsRunning = false;
    OVCameraManager& rig = OVCameraManager::Instance();
    if (engine::Camera* actorCam = rig.ActorMainCamera()) actorCam->SetEnabled(true);
    // Inside the creation scene the sound stays with the creation camera.
    if (!self->m_IsInCreateScene) {
        if (engine::AudioListener* listener = rig.audioListener()) listener->SetEnabled(true);
    }
}

void OVCreateRole::PlayCameraAnimation(std::string_view animName, int priority, int wrapMode) {
    engine::Animation* anim = m_CameraAnimation.Get();
    if (!anim) return;
    engine::AnimationState* state = anim->GetState(animName);
    if (!state) return;
    state->layer = priority;
    state->wrapMode = static_cast<engine::WrapMode>(wrapMode);
    state->speed = 1;
    // Rewinds the clip, so one that was played before starts from its beginning again.
    state->SetNormalizedTime(0);
    state->weight = 1;
    anim->CrossFade(animName);
}

void OVCreateRole::StopCameraAnimation() {
    if (engine::Animation* anim = m_CameraAnimation.Get()) anim->Stop();
}

bool OVCreateRole::IsPlayingCameraAnimation(std::string_view animName) const {
    const engine::Animation* anim = m_CameraAnimation.Get();
    return anim && anim->IsPlaying(animName);
}
