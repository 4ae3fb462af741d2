/*
 * Drives the game's rig camera, which hangs under an attach point. Once per update the handler of
 * the current mode moves the attach point, the camera or both; Follow is the mode that most others
 * fall back to when they end. Framing lives in shared fields such as Distance, Yaw, Pitch, Height
 * and Zoom: SetupMain writes them to the camera, while some timed moves use ApplyPose to show a
 * pose without changing them. Init has to run first, because the posing code works on the camera
 * and attach point cached there. Clip loads and script callbacks can also change the mode, so
 * state is set up before they are invoked.
 */
#include "camera/OVCameraManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraShakeManager.h"
#include "camera/OVCreateRole.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/BuiltinObjects.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVPostProcessManager.h"
#include "scene/OVRadiusBlur.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// SetupMain ORs these bits into the culling mask, so posing the rig also makes these layers
// visible.
constexpr int kRigLayers = (1 << OVDefine::LayerPlayer) | (1 << OVDefine::LayerMonster) | (1 << OVDefine::LayerEffect) |
                           (1 << OVDefine::LayerActorMain);
// LayerActorMain is left out, so SetCameraHideModel leaves that layer's bit as it was.
constexpr int kModelLayers =
    (1 << OVDefine::LayerPlayer) | (1 << OVDefine::LayerMonster) | (1 << OVDefine::LayerEffect);
// The engine's vector equality: closer than 1e-5.
bool Approximately(const Vector3& a, const Vector3& b) {
    // Squared lengths are compared, which avoids a square root: the limit is 1e-5 squared, about
    // 1e-10.
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < 9.99999944e-11f;
}

engine::GameObject* PlayerModel() { return OVActorMain::Instance().ActorObject.Get(); }

// The point the rig follows: the mount while the player rides, else the model.
engine::GameObject* PlayerFollowed() {
    OVActorMain& player = OVActorMain::Instance();
    if (engine::GameObject* mount = player.ActorMountObject.Get()) return mount;
    return player.ActorObject.Get();
}

// Backs off twice along two different lines: by distance along the yaw and pitch direction, then
// by zoom along the line of sight to the raised point. With point at the origin, yaw 0, pitch 45
// and distance 5 the camera first stands at (0, 3.54, -3.54). Looking at height 0.4 flattens the
// tilt to about 41.6 degrees, and zoom 2 then moves it to about (0, 4.86, -5.03).
void PoseRule(Transform* t, const Vector3& point, float yaw, float pitch, float distance, float height, float zoom) {
    t->SetPosition(point);
    t->SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()) * Quaternion::AngleAxis(pitch, Vector3::right()));
    t->SetPosition(t->position() - t->forward() * distance);
    // LookAt changes forward, so the zoom step below has to come after it to keep the raised point
    // in the middle of the view.
    t->LookAt(point + Vector3{0, height, 0}, Vector3::up());
    t->SetPosition(t->position() - t->forward() * zoom);
}

}  // namespace

// ---------------------------------------------------------------- fly steps

float OVCameraManager::CameraFlyStepBase::Fraction(float passedTime) const {
    // Written as a negated test so that zero, negative and NaN durations all count as finished,
    // and nothing is divided by them.
    if (!(m_duration > 0)) return 1;
    // A step of 2 seconds gives 0.25 after half a second and stays at 1 once its time has run out.
    return std::clamp(passedTime / m_duration, 0.0f, 1.0f);
}
Vector3 OVCameraManager::CameraFlyStepBase::GetCurPos(float s) const {
    return Vector3::Lerp(m_vecStartPos, m_pos, Fraction(s));
}
float OVCameraManager::CameraFlyStepBase::GetHeight(float s) const {
    return Mathf::Lerp(m_fStartHeight, m_height, Fraction(s));
}
float OVCameraManager::CameraFlyStepBase::GetDistance(float s) const {
    return Mathf::Lerp(m_fStartDistance, m_distance, Fraction(s));
}

// The end point is read anew on each call, so the flight still lands on the player when he moves
// on the way; the start point stays as recorded.
Vector3 OVCameraManager::CameraFlyStepToPlayer::GetCurPos(float s) const {
    return Vector3::Lerp(m_vecStartPos, OVActorMain::Instance().Pos(), Fraction(s));
}
float OVCameraManager::CameraFlyStepToPlayer::GetHeight(float s) const {
    // Blends toward the manager's current Height, and GetDistance below does the same with
    // Distance, so the flight ends in the framing that Follow uses.
    return Mathf::Lerp(m_fStartHeight, OVCameraManager::Instance().Height, Fraction(s));
}
float OVCameraManager::CameraFlyStepToPlayer::GetDistance(float s) const {
    return Mathf::Lerp(m_fStartDistance, OVCameraManager::Instance().Distance, Fraction(s));
}

// ---------------------------------------------------------------- life cycle

OVCameraManager& OVCameraManager::Instance() {
    static OVCameraManager s_instance;
    return s_instance;
}

void OVCameraManager::Init() {
    // The loop doesn't stop at a match: if several active cameras share one of these names, the
    // last in the list is kept.
    for (engine::Camera* cam : engine::Camera::GetCamerasOnActiveObjects()) {
        const std::string& name = cam->GetGameObject()->GetName();
        if (name == "MainCamera") m_Camera = cam;
        if (name == "UICamera") m_uiCamera = cam;
    }
    if (engine::Camera* cam = m_Camera.Get()) {
        // The rig has to outlive scene changes, since the manager holds on to this camera from one
        // scene to the next.
        engine::Object::DontDestroyOnLoad(cam->GetGameObject());
        OVPostProcessManager::Instance().ApplySceneCamera(cam);
    }
    if (engine::Camera* cam = m_uiCamera.Get()) engine::Object::DontDestroyOnLoad(cam->GetGameObject());
    // A second Init keeps the attach point it already has. Release clears the reference, which is
    // what lets a later Init search again.
    if (!m_attachTrans) {
        if (engine::GameObject* go = engine::GameObject::Find("CameraAttachPoint")) {
            engine::Object::DontDestroyOnLoad(go);
            m_attachTrans = go->GetTransform();
            m_audioListener = go->GetComponent<engine::AudioListener>();
        }
    }
    // Zero means that the layer has no distance of its own; RefreshCullingLayerDistance passes it
    // on as 0 without adding anything.
    std::fill(std::begin(m_cullingLayerDistances), std::end(m_cullingLayerDistances), 0.0f);
    m_cullingLayerDistances[OVDefine::LayerPlayer] = 20;
    m_cullingLayerDistances[OVDefine::LayerMonster] = 40;
    m_cullingLayerDistances[OVDefine::LayerEffect] = 20;
    // These values must be in place before SetupMain below, which builds the first pose, the field
    // of view and the culling distances from them.
    Fov = 45;
    Yaw = 45;
    Pitch = 45;
    Distance = 5;
    DistanceMin = 0;
    DistanceMax = 100;
    Far = 200;
    Height = 0.4f;
    SmoothSpeed = 4;
    OutsideViewDist = 0.4f;
    Zoom = 2;
    ZoomMin = 0;
    ZoomMax = 100;
    SetupMain();
    // Makes the first Follow update jump to the player instead of gliding there from wherever the
    // attach point stands.
    RefreshCamInstant = true;
    CameraDofParam = 0;
}

void OVCameraManager::Update() {
    // Cleared on every update and raised again by UpdateWatch or UpdateNonlinear, so the flag
    // drops by itself once neither of them asks for it.
    UseSpecialDofParam = false;
    switch (m_CameraMode) {
        case ECameraMode::Follow:
            UpdateFollow();
            break;
        case ECameraMode::CommonFollow:
            UpdateCommonFollow();
            break;
        case ECameraMode::Fixed:
            // The pose was written once by SetFixedCamera and needs no further work; just the
            // depth of field value is held at 0.
            CameraDofParam = 0;
            break;
        case ECameraMode::Watch:
            UpdateWatch();
            break;
        case ECameraMode::Smooth:
            UpdateSmooth();
            break;
        case ECameraMode::FlyStep:
            UpdateFlyStep();
            break;
        case ECameraMode::CloseUp:
            UpdateCloseUp();
            break;
        case ECameraMode::RotateYaw:
            UpdateRotateYaw();
            break;
        case ECameraMode::TwoPoint:
            UpdateTwoPoint();
            break;
        case ECameraMode::Nonlinear:
            UpdateNonlinear();
            break;
        case ECameraMode::FreeCam:
            UpdateFreeCam();
            break;
        default:
            break;
    }
}

// Drops the clip loads still under way; pose, mode and cached cameras stay as they are.
void OVCameraManager::Reset() { CancelCamAnimLoads(); }

void OVCameraManager::Release() {
    if (Transform* attach = m_attachTrans.Get()) OVObjectNameManager::Destroy(attach->GetGameObject());
    // Cleared by hand because Init looks for the attach point only while this reference is empty.
    m_attachTrans.Reset();
    m_audioListener.Reset();
    CancelCamAnimLoads();
}

// Takes over the state of a newly built manager. It doesn't go through Release, so the attach
// point's object is not destroyed here.
void OVCameraManager::ResetForTests() { *this = OVCameraManager(); }

// Reports an incomplete rig once and then stays silent. UpdateFollow asks on its updates, so
// without the flag the same error could fill the log.
bool OVCameraManager::HaveRig(const char* what) {
    if (m_Camera && m_attachTrans) return true;
    if (!m_MissingLogged) {
        m_MissingLogged = true;
        OVLogManager::Instance().LogError("OVCameraManager: the camera rig is incomplete ({0}: {1}{2})", what,
                                          m_Camera ? "" : "no \"MainCamera\" ",
                                          m_attachTrans ? "" : "no \"CameraAttachPoint\"");
    }
    return false;
}

// ---------------------------------------------------------------- cameras and flags

namespace {
// Searches by name only while the cache is empty. An object without a camera component leaves the
// cache empty, so the next call searches again.
engine::Camera* FindCamera(engine::Ref<engine::Camera>& cached, const char* name) {
    if (engine::Camera* cam = cached.Get()) return cam;
    engine::GameObject* go = engine::GameObject::Find(name);
    cached = go ? go->GetComponent<engine::Camera>() : nullptr;
    return cached.Get();
}
}  // namespace

engine::Camera* OVCameraManager::RigCamera() { return FindCamera(m_Camera, "MainCamera"); }

// ApplyPose and PoseUnderAttach work on m_Camera, so inside the pub the camera being posed and the
// one returned here can be two different cameras.
engine::Camera* OVCameraManager::mainCamera() {
    // Inside the pub the world is seen through the pub's own camera when it has one.
    if (OVPub::Instance().InPub)
        if (engine::Camera* pub = OVPub::Instance().PubCamera.Get()) return pub;
    return RigCamera();
}
engine::Camera* OVCameraManager::uiCamera() { return FindCamera(m_uiCamera, "UICamera"); }
engine::AudioListener* OVCameraManager::audioListener() const { return m_audioListener.Get(); }
engine::Transform* OVCameraManager::attachTransform() const { return m_attachTrans.Get(); }

void OVCameraManager::SetRadiusBlur(bool open) {
    engine::Camera* cam = mainCamera();
    if (OVRadiusBlur* blur = cam ? cam->GetComponent<OVRadiusBlur>() : nullptr) blur->SetEnabled(open);
}

void OVCameraManager::SetRadiusBlurParam(float centerX, float centerY, float offset, float centerRange,
                                         float radiusIteration) {
    engine::Camera* cam = mainCamera();
    if (OVRadiusBlur* blur = cam ? cam->GetComponent<OVRadiusBlur>() : nullptr)
        blur->SetParam(centerX, centerY, offset, centerRange, radiusIteration);
}

void OVCameraManager::SetMainCameraEnabled(bool enabled) {
    if (engine::Camera* cam = mainCamera()) cam->SetEnabled(enabled);
    // Restarts the countdown that UpdateFollow runs down, one per update, once the attach point
    // has settled.
    m_MovedCount = 2;
}

// While the flag is on, UpdateWatch stays in Watch after a clip has ended instead of going back to
// Follow.
void OVCameraManager::SetIsEditMode(bool on) {
    m_IsEditMode = on;
    if (on) {
        m_CameraMode = ECameraMode::Watch;
        EditPitch = Pitch;
        EditYaw = Yaw;
    } else {
        m_CameraMode = ECameraMode::Follow;
        SetupMain();
    }
}

// Just stores the values. They take effect through UpdateWatch and UpdateNonlinear, which raise
// UseSpecialDofParam when at least one of the three is above 0.
void OVCameraManager::SetDOF(std::int32_t aperture, std::int32_t focalLength, std::int32_t focusDistance) {
    Aperture = static_cast<float>(aperture);
    FocalLength = static_cast<float>(focalLength);
    FocusDistance = static_cast<float>(focusDistance);
}

// ---------------------------------------------------------------- mode and pose

void OVCameraManager::SetCameraMode(std::int32_t mode) {
    // A value without a case in Update's switch leaves the camera where it is.
    const auto next = static_cast<ECameraMode>(mode);
    // Asking for the running mode changes nothing, so Watch neither restarts its clock nor records
    // fog values that it has already altered.
    if (next == m_CameraMode) return;
    if (m_CameraMode == ECameraMode::Watch) {
        // A clip left playing would go on moving the camera against the new mode.
        if (engine::Animation* anim = CameraAnimation(); anim && !m_strCamAnim.empty()) anim->Stop(m_strCamAnim);
    }
    // UpdateWatch blends the fog from these values and puts them back when the clip ends, so they
    // must be read before its first update.
    if (next == ECameraMode::Watch) {
        m_WatchStarTime = engine::Time::time();
        m_FogStarDis = engine::RenderSettings::fogStartDistance();
        m_FogEndDis = engine::RenderSettings::fogEndDistance();
    }
    // The pose is built around the old attach position first. The camera is a child of the attach
    // point by then, so moving that point onto the player or mount carries the camera along
    // without a second pose.
    if (next == ECameraMode::Follow) {
        SetupMain();
        PlaceAttachOnFollowedModel();
    }
    // Assigned last, because the checks above need to see the mode that is being left.
    m_CameraMode = next;
}

void OVCameraManager::PlaceAttachOnFollowedModel() {
    Transform* attach = m_attachTrans.Get();
    engine::GameObject* followed = PlayerFollowed();
    if (attach && followed) attach->SetPosition(followed->GetTransform()->position());
}

// Uses the player's model even while he rides, where the method above would take the mount.
void OVCameraManager::PlaceAttachOnPlayerModel() {
    Transform* attach = m_attachTrans.Get();
    engine::GameObject* model = PlayerModel();
    if (attach && model) attach->SetPosition(model->GetTransform()->position());
}

// Hangs the camera under the attach point again, which StartCamAnim may have undone, and poses it
// in world space around that point. From then on, moving the attach point alone carries the camera
// with it.
void OVCameraManager::PoseUnderAttach() {
    engine::Camera* cam = m_Camera.Get();
    Transform* attach = m_attachTrans.Get();
    if (!cam || !attach) return;
    // ApplyShake moves the attach point along its own right axis, so a turn left over on it would
    // tilt the shake.
    attach->SetLocalRotation(Quaternion::identity());
    Transform* t = cam->GetTransform();
    t->SetParent(attach, true);
    t->SetLocalPosition(Vector3{});
    PoseRule(t, attach->position(), Yaw, Pitch, Distance, Height, Zoom);
}

// Pushes the framing fields to the camera. Code that changes Yaw, Pitch, Distance, Height, Zoom,
// Fov or Far has to call this for the change to show.
void OVCameraManager::SetupMain() {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    // The camera is known to exist here, so a failure means that the attach point is missing.
    if (!HaveRig("pose")) return;
    PoseUnderAttach();
    cam->fieldOfView = Fov;
    cam->farClipPlane = Far;
    cam->cullingMask |= kRigLayers;
    cam->useOcclusionCulling = false;
    // Has to follow the pose, because it reads the camera's new tilt.
    RefreshCullingLayerDistance(false);
}

// Poses the camera without touching the framing fields or the attach point. Timed moves use it to
// show values in between, so a later SetupMain still finds the settled framing.
void OVCameraManager::ApplyPose(const Vector3& point, float yaw, float pitch, float distance, float height,
                                float zoom) {
    if (engine::Camera* cam = m_Camera.Get()) PoseRule(cam->GetTransform(), point, yaw, pitch, distance, height, zoom);
}

// ---------------------------------------------------------------- culling and visibility

void OVCameraManager::SetCullDistance(std::int32_t layer, float distance) {
    // The tables have one entry for each of the 32 layers, so another index would write outside
    // them.
    if (layer < 0 || layer > 31) {
        OVLogManager::Instance().LogError("OVCameraManager.SetCullDistance: layer {0} is not 0-31", layer);
        return;
    }
    // A distance of 0 or less removes the layer's own limit at the next refresh.
    m_cullingLayerDistances[layer] = distance;
    RefreshCullingLayerDistance(false);
}

// Stored distances are widened by the horizontal part of Distance, since the camera stands that
// much further back. With Distance 5 and a tilt of 60 degrees the extra is 2.5, so a stored 20
// becomes 22.5. With clear set all limits become 0, but the stored values stay, and a later call
// with false brings them back.
void OVCameraManager::RefreshCullingLayerDistance(bool clear) {
    engine::Camera* cam = m_Camera.Get();
    const float base = cam ? Distance * std::cos(cam->GetTransform()->eulerAngles().x * Mathf::Deg2Rad) : 0.0f;
    for (int i = 0; i < 32; ++i) {
        const float stored = m_cullingLayerDistances[i];
        m_curCullingLayerDistances[i] = (!clear && stored > 0) ? stored + base : 0.0f;
    }
    if (cam)
        std::copy(std::begin(m_curCullingLayerDistances), std::end(m_curCullingLayerDistances),
                  cam->layerCullDistances.begin());
}

void OVCameraManager::SetCameraHideModel(bool hide) {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    if (hide)
        cam->cullingMask &= ~kModelLayers;
    else
        cam->cullingMask |= kModelLayers;
}

// Shows one actor alone: its model moves to a layer outside kRigLayers, then kRigLayers goes out
// of the mask. ResumeHideOtherActor has to be called with the same id to put the model back on its
// own layer.
void OVCameraManager::HideOtherActor(std::uint32_t id) {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    OVActor* actor = OVActorManager::Instance().FindActor(id);
    if (!actor) return;
    if (engine::GameObject* model = actor->ActorObject.Get()) {
        OVGlobal::SetToLayer(model, OVDefine::LayerHideOtherActor);
        // The scene's projected shadow is the local player's; it goes while another actor is shown alone.
        if (!actor->IsRole())
            if (engine::GameObject* shadow = OVSceneManager::Instance().ShadowPro.Get()) shadow->SetActive(false);
        OVEffectManager::Instance().SetActorEffect(id, false);
    }
    cam->cullingMask &= ~kRigLayers;
}

void OVCameraManager::ResumeHideOtherActor(std::uint32_t id) {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    // Mask and shadow come back before the actor is looked up, so they return even if the actor
    // has left in the meantime.
    cam->cullingMask |= kRigLayers;
    if (engine::GameObject* shadow = OVSceneManager::Instance().ShadowPro.Get()) shadow->SetActive(true);
    if (OVActor* actor = OVActorManager::Instance().FindActor(id)) {
        if (engine::GameObject* model = actor->ActorObject.Get()) OVGlobal::SetToLayer(model, actor->GetLayer());
        OVEffectManager::Instance().SetActorEffect(id, true);
    }
}

// ---------------------------------------------------------------- other

std::shared_ptr<engine::Texture> OVCameraManager::ScreenShot(bool includeUI) {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    std::shared_ptr<engine::RenderTexture> rt = engine::RenderTexture::GetTemporary(w, h, 24);
    if (!rt) return nullptr;
    rt->SetName("ScreenShot");
    // The active target is global state, so it is remembered here and put back once the pixels
    // have been read.
    const std::shared_ptr<engine::RenderTexture> previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(rt);
    auto renderInto = [&](engine::Camera* cam) {
        if (!cam) return;
        // The camera borrows the screenshot texture for one render; its own target goes back at
        // once, so normal drawing is not redirected.
        const std::shared_ptr<engine::RenderTexture> own = cam->targetTexture;
        cam->targetTexture = rt;
        cam->Render();
        cam->targetTexture = own;
    };
    renderInto(mainCamera());
    // Rendered second into the same texture, so the interface lies over the world picture.
    if (includeUI) renderInto(uiCamera());
    auto shot = std::make_shared<engine::Texture>("", w, h);
    shot->format = "RGB24";
    shot->mipChain = false;
    // Reads from the active target, so this has to come before the previous one is restored and
    // the temporary is given back.
    shot->ReadPixels(0, 0, static_cast<float>(w), static_cast<float>(h), 0, 0);
    shot->Apply();
    engine::RenderTexture::SetActive(previous);
    engine::RenderTexture::ReleaseTemporary(rt);
    return shot;
}

// Outside the Game state the rig camera is switched off, and Login and Create hand over to the
// role screen. In the Game state surplus scene cameras are removed, and then the rig is switched
// on and posed.
void OVCameraManager::OnSceneLoadFinish() {
    const auto state = OVSceneManager::Instance().CurSceneState;
    engine::Camera* rig = m_Camera.Get();
    if (state != OVSceneManager::ESceneState::Game) {
        if (rig) rig->GetGameObject()->SetActive(false);
        if (state == OVSceneManager::ESceneState::Login || state == OVSceneManager::ESceneState::Create) {
            if (OVCreateRole* role = OVCreateRole::Instance()) role->EnterScene();
        }
        return;
    }
    engine::Camera* main = mainCamera();
    // Unlike the plain m_Camera read above, this searches by name again when the cached camera is
    // gone.
    rig = RigCamera();
    engine::Camera* ui = uiCamera();
    // Collected first and destroyed after the loop, so no camera disappears while the list is
    // still being walked.
    std::vector<engine::GameObject*> doomed;
    for (engine::Camera* cam : engine::Camera::GetCamerasOnActiveObjects()) {
        if (cam == main || cam == rig || cam == ui) continue;
        engine::GameObject* go = cam->GetGameObject();
        const int layer = go->GetLayer();
        if (layer == OVDefine::LayerUI || layer == OVDefine::LayerLive2D || layer == OVDefine::LayerPub) continue;
        Transform* parent = go->GetTransform()->parent();
        // Cameras without a parent are kept, as are those whose parent matches one of the two
        // names below.
        if (!parent) continue;
        const std::string& parentName = parent->GetGameObject()->GetName();
        if (parentName == "ShadowProjector" || parentName.find("qe_scene_teahouse_01") != std::string::npos) continue;
        doomed.push_back(go);
    }
    for (engine::GameObject* go : doomed) OVObjectNameManager::Destroy(go);
    if (rig) {
        rig->GetGameObject()->SetActive(true);
        SetupMain();
        if (!rig->IsEnabled()) rig->Render();
    }
}

// ---------------------------------------------------------------- Follow

void OVCameraManager::UpdateFollow() {
    const float t = engine::Time::deltaTime();
    engine::GameObject* followed = PlayerFollowed();
    Transform* attach = m_attachTrans.Get();
    if (followed && attach && HaveRig("follow")) {
        Vector3 f = followed->GetTransform()->position();
        // The limit works while the followed point is strictly inside m_maxRect; outside it the
        // player is followed freely. In these rectangles x and y hold the smallest x and z, and z
        // and w the largest.
        if (!m_followRect.IsZero() && m_maxRect.x < f.x && f.x < m_maxRect.z && m_maxRect.y < f.z &&
            f.z < m_maxRect.w) {
            // With a follow range of 10 to 20 on x and the player at 25, the target stays at 20,
            // so the camera stops at the edge while he walks on.
            f.x = Mathf::Clamp(f.x, m_followRect.x, m_followRect.z);
            f.z = Mathf::Clamp(f.z, m_followRect.y, m_followRect.w);
        }
        // A jump skips shake and blends for this update and ends a running distance tween.
        if (RefreshCamInstant) {
            attach->SetPosition(f);
            RefreshCamInstant = false;
            m_bDistanceTween = false;
            m_MovedCount = 2;
        } else {
            const Vector3 a = attach->position();
            const Vector3 d = f - a;
            const float m = d.magnitude();
            engine::Camera* cam = m_Camera.Get();
            // The gap is also measured in viewport units, so that the limit depends on how far off
            // the player looks on screen, not on world distance.
            const Vector3 vf = cam->WorldToViewportPoint(f), va = cam->WorldToViewportPoint(a);
            const float w = std::hypot(vf.x - va.x, vf.y - va.y);
            if (w >= OutsideViewDist && m_followRect.IsZero()) {
                // Turns the on-screen limit into a world distance by proportion. With a gap m of
                // 10, w of 0.8 and a limit of 0.4, c is 5: the attach point may trail by 5 at
                // most.
                const float c = m * OutsideViewDist / w;
                // The catch-up shrinks that gap further. With t 0.02 and SmoothSpeed 4 the example
                // gives 10 * 0.08 - 0.4 = 0.4, so the point ends 4.6 behind its target. The clamp
                // keeps it from passing the target or trailing by more than c.
                const float k = std::clamp(m * t * SmoothSpeed - (w - OutsideViewDist), 0.0f, std::max(c, 0.0f));
                attach->SetPosition(f - d.normalized() * (c - k));
            } else {
                // A share of the remaining gap, so the glide slows down as it closes in. At 0.02
                // seconds and speed 4 it is 0.08, which moves a gap of 2 by 0.16. The cap keeps
                // one long frame from covering too much at once.
                const float frac = std::min(t * SmoothSpeed, OutsideViewDist);
                attach->SetPosition(a + d.normalized() * frac * m);
            }
            ApplyShake();
            UpdateDistanceTween();
            UpdateTransformCamera();
            UpdateSmoothInRect(f, t);
        }
        // Held at 2 while the point is off its target or the distance is changing, then counted
        // down, so it reaches 0 two settled updates later.
        if (!Approximately(attach->position(), f) || m_bDistanceTween) {
            m_MovedCount = 2;
        } else if (m_MovedCount > 0) {
            --m_MovedCount;
        }
    }
    // Runs from 1 at DistanceMin to 0 at DistanceMax. With limits 0 and 100, Distance 5 gives
    // 0.95; equal limits give 0 instead of a division by zero.
    CameraDofParam = DistanceMax == DistanceMin ? 0.0f : (DistanceMax - Distance) / (DistanceMax - DistanceMin);
    if (Use3DCamera) UpdateCollision();
}

// Adds the offset to the attach point itself and doesn't take it off again. In Follow the next
// glide step pulls the point back toward its target.
void OVCameraManager::ApplyShake() {
    Transform* attach = m_attachTrans.Get();
    if (!attach) return;
    const Vector3 s = OVCameraShakeManager::Instance().GetOffset();
    attach->SetPosition(attach->position() + attach->right().normalized() * s.x + Vector3::up() * s.y);
}

// Distance takes its final value at once, and the tween just makes the shown distance lag behind
// it. The old value must therefore be saved before it is overwritten. Layer limits are cleared
// until UpdateDistanceTween finishes, and that runs only as part of Follow.
void OVCameraManager::SetDistanceTween(float newDistance, float time) {
    m_fDistanceTweenStartValue = Distance;
    m_fDistanceTweenStartTime = engine::Time::time();
    m_fDistanceDuration = time;
    Distance = newDistance;
    m_bDistanceTween = true;
    RefreshCullingLayerDistance(true);
}

void OVCameraManager::UpdateDistanceTween() {
    if (!m_bDistanceTween) return;
    Transform* attach = m_attachTrans.Get();
    const float e = engine::Time::time() - m_fDistanceTweenStartTime;
    float applied;
    // A duration of zero or less ends the tween on its first update, which also keeps it out of
    // the division below.
    if (e > m_fDistanceDuration || !(m_fDistanceDuration > 0)) {
        applied = Distance;
        m_bDistanceTween = false;
        RefreshCullingLayerDistance(false);
    } else {
        // From 5 to 9 in 2 seconds, the shown distance after half a second is 6.
        applied = Mathf::Lerp(m_fDistanceTweenStartValue, Distance, e / m_fDistanceDuration);
    }
    // Goes through ApplyPose because Distance already holds the end value; SetupMain would show
    // that at once.
    if (attach) ApplyPose(attach->position(), Yaw, Pitch, applied, Height, Zoom);
}

// Remembers the present framing for RecoverCamera. The targets are set to the same values, so a
// blend started without new targets holds still.
void OVCameraManager::SaveCurCameraParam() {
    m_PreviousDistance = TargetDistance = Distance;
    m_PreviousMinDistance = DistanceMin;
    m_PreviousMaxDistance = DistanceMax;
    m_PreviousFov = TargetFov = Fov;
    m_PreviousFar = TargetFar = Far;
    m_PreviousHeight = TargetHeight = Height;
    m_PreviousPitch = TargetPitch = Pitch;
    m_PreviousYaw = TargetYaw = Yaw;
    m_PreviousZoom = TargetZoom = Zoom;
    m_PreviousZoomMin = ZoomMin;
    m_PreviousZoomMax = ZoomMax;
    m_PreviousOutSideViewDist = OutsideViewDist;
    m_RecoverCameraEnable = true;
}

void OVCameraManager::SetTargetParam(float distTo, float fovTo, float yawTo, float pitchTo, float heightTo,
                                     float zoomTo, float distMin, float distMax, float zoomMin, float zoomMax,
                                     float time) {
    // Stays set until ResetCameraParam clears it.
    m_ForbidFreeMove = true;
    // Must come before the targets are written. It also gives TargetFar, which has no argument
    // here, its current value, so Far doesn't change during the blend.
    SaveCurCameraParam();
    TargetDistance = distTo;
    TargetFov = fovTo;
    TargetYaw = yawTo;
    TargetPitch = pitchTo;
    TargetHeight = heightTo;
    TargetZoom = zoomTo;
    // The limits change at once, while the framing values blend over the given time.
    DistanceMin = distMin;
    DistanceMax = distMax;
    ZoomMin = zoomMin;
    ZoomMax = zoomMax;
    StartTransform(time);
}

void OVCameraManager::StartTransformCamera(float time) { StartTransform(time); }

void OVCameraManager::StartTransform(float time) {
    m_TransformCameraTime = time;
    // Runs on the real-time clock, unlike SetDistanceTween, which uses Time::time.
    m_TransformCameraStartTime = engine::Time::realtimeSinceStartup();
    m_StartTransformCamera = true;
}

// Blends back to the framing last saved by SaveCurCameraParam. It works once per save: the flag is
// cleared at the end, and further calls do nothing until something is saved again.
void OVCameraManager::RecoverCamera(float time) {
    if (!m_RecoverCameraEnable) return;
    TargetDistance = m_PreviousDistance;
    TargetFov = m_PreviousFov;
    TargetHeight = m_PreviousHeight;
    TargetFar = m_PreviousFar;
    TargetPitch = m_PreviousPitch;
    TargetYaw = m_PreviousYaw;
    TargetZoom = m_PreviousZoom;
    DistanceMin = m_PreviousMinDistance;
    DistanceMax = m_PreviousMaxDistance;
    OutsideViewDist = m_PreviousOutSideViewDist;
    ZoomMin = m_PreviousZoomMin;
    ZoomMax = m_PreviousZoomMax;
    // The saved fields now become the start of the blend, which is why they had to be copied into
    // the targets above first.
    m_PreviousDistance = Distance;
    m_PreviousPitch = Pitch;
    m_PreviousFar = Far;
    m_PreviousHeight = Height;
    m_PreviousFov = Fov;
    m_PreviousYaw = Yaw;
    m_PreviousZoom = Zoom;
    StartTransform(time);
    m_RecoverCameraEnable = false;
}

void OVCameraManager::UpdateTransformCamera() {
    if (!m_StartTransformCamera) return;
    const double e = engine::Time::realtimeSinceStartup() - m_TransformCameraStartTime;
    // A time of zero or less jumps to the targets on the next Follow update; StartCamAnim relies
    // on this with RecoverCamera(0).
    if (e > m_TransformCameraTime || !(m_TransformCameraTime > 0)) {
        Fov = TargetFov;
        Yaw = TargetYaw;
        Zoom = TargetZoom;
        Pitch = TargetPitch;
        Distance = TargetDistance;
        Far = TargetFar;
        Height = TargetHeight;
        m_StartTransformCamera = false;
    } else {
        const float s = static_cast<float>(e / m_TransformCameraTime);
        Fov = Mathf::Lerp(m_PreviousFov, TargetFov, s);
        // Yaw is blended as a plain number, so the values given decide the way round: 350 to 370
        // crosses 0, while 350 to 10 turns back through 180.
        Yaw = Mathf::Lerp(m_PreviousYaw, TargetYaw, s);
        Zoom = Mathf::Lerp(m_PreviousZoom, TargetZoom, s);
        Pitch = Mathf::Lerp(m_PreviousPitch, TargetPitch, s);
        Distance = Mathf::Lerp(m_PreviousDistance, TargetDistance, s);
        Far = Mathf::Lerp(m_PreviousFar, TargetFar, s);
        Height = Mathf::Lerp(m_PreviousHeight, TargetHeight, s);
    }
    SetupMain();
}

// Stops the blends and lifts the follow limit without putting any framing back. An empty
// m_smoothRect together with the finished flag makes UpdateSmoothInRect return at its first test.
void OVCameraManager::ResetCameraParam() {
    m_smoothRect = {};
    m_finishSmoothCameraInRect = true;
    m_followRect = {};
    m_StartTransformCamera = false;
    m_ForbidFreeMove = false;
}

// Just stores the blend; UpdateSmoothInRect carries it out during Follow.
void OVCameraManager::SmoothCameraInRect(bool useX, float distFrom, float fovFrom, float yawFrom, float pitchFrom,
                                         float heightFrom, float zoomFrom, float distTo, float fovTo, float yawTo,
                                         float pitchTo, float heightTo, float zoomTo, float distMin, float distMax,
                                         float zoomMin, float zoomMax, const OVCameraRect& rect, float speed) {
    m_useX = useX;
    m_smoothRect = rect;
    m_distFrom = distFrom;
    m_fovFrom = fovFrom;
    m_yawFrom = yawFrom;
    m_pitchFrom = pitchFrom;
    m_heightFrom = heightFrom;
    m_zoomFrom = zoomFrom;
    m_distTo = distTo;
    m_fovTo = fovTo;
    m_yawTo = yawTo;
    m_pitchTo = pitchTo;
    m_heightTo = heightTo;
    m_zoomTo = zoomTo;
    m_smoothSpeed = speed;
    // Cleared so that the next entry into the rectangle saves the framing afresh.
    m_savedCamera = false;
    m_finishSmoothCameraInRect = false;
    DistanceMin = distMin;
    DistanceMax = distMax;
    ZoomMin = zoomMin;
    ZoomMax = zoomMax;
}

// While the followed point is inside the rectangle, the framing is set by how far across it the
// point stands. Outside, the framing moves back to the values saved on entry. Both ways go in
// limited steps, so crossing the edge causes no jump.
void OVCameraManager::UpdateSmoothInRect(const Vector3& f, float t) {
    const OVCameraRect& r = m_smoothRect;
    if (r.IsZero() && m_finishSmoothCameraInRect) return;
    const bool inside = !(f.x < r.x || f.z < r.y || f.x > r.z || f.z > r.w);
    float dT, fT, yT, pT, hT, zT;
    if (!inside) {
        // The rectangle has not been entered yet, so there is no saved framing to go back to.
        if (!m_savedCamera) m_finishSmoothCameraInRect = true;
        m_inSmoothRect = false;
        dT = m_lastDist, fT = m_lastFov, yT = m_lastYaw, pT = m_lastPitch, hT = m_lastHeight, zT = m_lastZoom;
    } else {
        if (!m_inSmoothRect) {
            // Saved at the first entry only. On coming back in, the framing may still be partly
            // blended, and saving it then would lose the original.
            if (!m_savedCamera) {
                m_lastDistMin = DistanceMin;
                m_lastDistMax = DistanceMax;
                m_lastZoomMin = ZoomMin;
                m_lastZommMax = ZoomMax;
                m_lastDist = Distance;
                m_lastFov = Fov;
                m_lastYaw = Yaw;
                m_lastPitch = Pitch;
                m_lastHeight = Height;
                m_lastZoom = Zoom;
                m_savedCamera = true;
            }
            m_inSmoothRect = true;
            // Distance alone is taken anew at each entry; the other values stay those of the first
            // one.
            m_lastDist = Distance;
        }
        // A rectangle of no width on the blend axis: 0 up to its edge, 1 beyond.
        const float lo = m_useX ? r.x : r.y, hi = m_useX ? r.z : r.w, at = m_useX ? f.x : f.z;
        const float s = hi - lo > 0 ? std::clamp((at - lo) / (hi - lo), 0.0f, 1.0f) : (at > lo ? 1.0f : 0.0f);
        // With a rectangle from 0 to 10 on the blend axis and the point at 2.5, s is 0.25, so a
        // distance from 5 to 9 aims at 6.
        dT = Mathf::Lerp(m_distFrom, m_distTo, s);
        fT = Mathf::Lerp(m_fovFrom, m_fovTo, s);
        yT = Mathf::Lerp(m_yawFrom, m_yawTo, s);
        pT = Mathf::Lerp(m_pitchFrom, m_pitchTo, s);
        hT = Mathf::Lerp(m_heightFrom, m_heightTo, s);
        zT = Mathf::Lerp(m_zoomFrom, m_zoomTo, s);
    }
    if (!m_inSmoothRect && m_finishSmoothCameraInRect) return;
    // One step size serves all six values: speed 10 at 0.02 seconds moves distance, degrees and
    // zoom alike by up to 0.2.
    const float step = m_smoothSpeed * t;
    Distance = Mathf::MoveTowards(Distance, dT, step);
    Fov = Mathf::MoveTowards(Fov, fT, step);
    Yaw = Mathf::MoveTowards(Yaw, yT, step);
    Pitch = Mathf::MoveTowards(Pitch, pT, step);
    Height = Mathf::MoveTowards(Height, hT, step);
    Zoom = Mathf::MoveTowards(Zoom, zT, step);
    // Kept false while a blend is running, so that leaving the rectangle is followed by the way
    // back instead of stopping at the test above.
    m_finishSmoothCameraInRect = false;
    // Distance decides when the way back is over, and only then do the limits taken at entry
    // return.
    if ((r.IsZero() || !inside) && std::fabs(Distance - dT) < step) {
        m_finishSmoothCameraInRect = true;
        DistanceMin = m_lastDistMin;
        DistanceMax = m_lastDistMax;
        ZoomMin = m_lastZoomMin;
        ZoomMax = m_lastZommMax;
    }
    SetupMain();
}

// Keeps scenery from standing between player and camera. mCheckRecover tells the two states apart:
// while it is false, the current camera position is tested; while it is true, the camera has been
// pulled in and the full pose is tried again on each update until the view is free.
void OVCameraManager::UpdateCollision() {
    engine::GameObject* model = PlayerModel();
    engine::Camera* cam = mainCamera();
    if (!model || !cam) return;
    // The ray starts one unit above the model's position.
    const Vector3 origin = model->GetTransform()->position() + Vector3{0, 1, 0};
    auto castTo = [&](Transform* target) {
        const Vector3 d = target->position() - origin;
        const float len = d.magnitude();
        engine::RaycastHit hit;
        // With the target on the origin there is no direction to cast in, and the division by len
        // below would fail.
        if (!(len > 0) || !engine::Physics::Raycast(origin, d, &hit, len, kCollisionMask)) return false;
        // Stops short of the hit, on the player's side. With a wall at 4 units and an offset of
        // 0.2 the camera ends 3.8 units from the origin.
        target->SetPosition(hit.point - d / len * mAdjustOffset);
        return true;
    };
    if (!mCheckRecover) {
        if (castTo(cam->GetTransform())) {
            mCheckRecover = true;
            RefreshCamInstant = true;
        }
        return;
    }
    engine::Camera* rig = m_Camera.Get();
    if (!rig) return;
    // The ray must test the full pose. Tested from its pulled-in place the camera would find the
    // way free and swing between the two states.
    PoseUnderAttach();
    if (!castTo(rig->GetTransform())) {
        mCheckRecover = false;
        // The next Follow update then jumps to the player instead of gliding out of the collision.
        RefreshCamInstant = true;
    }
}

// ---------------------------------------------------------------- CommonFollow and input

void OVCameraManager::SetCommonFollow(std::uint32_t actorID) {
    if (!OVActorManager::Instance().FindActor(actorID)) return;
    m_revertCommonFollow = false;
    m_commonFollowActorId = actorID;
    m_commonFollowIsPlayer = false;
    m_CameraMode = ECameraMode::CommonFollow;
}

// Doesn't end the mode at once: the attach point first glides back to the player, and
// UpdateCommonFollow changes to Follow when it gets there.
void OVCameraManager::RevertCommonFollow() {
    if (m_CameraMode != ECameraMode::CommonFollow) return;
    m_revertCommonFollow = true;
    m_commonFollowIsPlayer = true;
}

// Follows the chosen actor for as long as it has a model. It falls through to Follow when the
// model or attach point is missing, or when a requested return has come within 0.01 of the player.
void OVCameraManager::UpdateCommonFollow() {
    engine::GameObject* model = nullptr;
    if (m_commonFollowIsPlayer) {
        model = PlayerModel();
    } else if (OVActor* actor = OVActorManager::Instance().FindActor(m_commonFollowActorId)) {
        model = actor->ActorObject.Get();
    }
    Transform* attach = m_attachTrans.Get();
    if (model && attach) {
        const Vector3 d = model->GetTransform()->position() - attach->position();
        const float m = d.magnitude();
        if (m >= 0.01f || !m_revertCommonFollow) {
            // The same share-of-the-gap glide as in UpdateFollow.
            const float f = std::min(engine::Time::deltaTime() * SmoothSpeed, OutsideViewDist);
            attach->SetPosition(attach->position() + d.normalized() * f * m);
            ApplyShake();
            return;
        }
    }
    SetCameraMode(ECameraMode::Follow);
}

// The rectangles are used by UpdateFollow from its next run on and remain until they are replaced
// or ResetCameraParam empties m_followRect.
void OVCameraManager::startLimitFollow(const OVCameraRect& maxRect, const OVCameraRect& followRect) {
    SetCameraMode(ECameraMode::Follow);
    m_maxRect = maxRect;
    m_followRect = followRect;
}

// Zoom takes the movement first, and Distance joins in once Zoom leaves its range. With Zoom 2,
// ZoomMin 0, Distance 5 and delta -3, Zoom would be -1, so Distance drops to 2 and Zoom stops at
// 0.
void OVCameraManager::DoMove(float delta) {
    // Player input counts in Follow only, since the other modes hold or compute a pose of their
    // own.
    if (m_CameraMode != ECameraMode::Follow || delta == 0 || !CanFreeMove()) return;
    Zoom += delta;
    if (Zoom < ZoomMin || Zoom > ZoomMax) {
        Distance = Mathf::Clamp(Distance + delta, DistanceMin, DistanceMax);
        Zoom = Mathf::Clamp(Zoom, ZoomMin, ZoomMax);
    }
    SetupMain();
}

void OVCameraManager::DoZoom(float delta) {
    if (m_CameraMode != ECameraMode::Follow || delta == 0 || !CanFreeMove()) return;
    Zoom += delta;
    SetupMain();
}

void OVCameraManager::DoPitch(float delta) {
    if (m_CameraMode != ECameraMode::Follow || delta == 0 || !CanFreeMove()) return;
    const OVInternalConfig& config = OVInternalConfig::Instance();
    Pitch = Mathf::Clamp(Pitch + delta, config.CameraMinPitch, config.CameraMaxPitch);
    SetupMain();
}

void OVCameraManager::DoYaw(float delta) {
    if (m_CameraMode != ECameraMode::Follow || delta == 0 || !CanFreeMove()) return;
    Yaw += delta;
    SetupMain();
}

// ---------------------------------------------------------------- Fixed and Watch

void OVCameraManager::SetFixedCamera(const Vector3& pos, const Vector3& rotEuler) {
    m_CameraMode = ECameraMode::Fixed;
    if (engine::Camera* cam = m_Camera.Get()) {
        cam->GetTransform()->SetPosition(pos);
        cam->GetTransform()->SetRotation(Quaternion::Euler(rotEuler));
    }
}

// Looks on mainCamera, so inside the pub clips play on the pub's camera when it has one.
engine::Animation* OVCameraManager::CameraAnimation() {
    engine::Camera* cam = mainCamera();
    return cam ? cam->GetComponent<engine::Animation>() : nullptr;
}

// Plays a clip at once if the camera already has it, else loads it and plays it on arrival. True
// means started or requested, so a load may still be pending when this returns.
bool OVCameraManager::PlayCamAnim(const std::string& strName, bool clearCamParent) {
    // Also read when a load completes, so the flag of the latest call decides how the clip starts.
    m_clearCamParent = clearCamParent;
    engine::Animation* anim = CameraAnimation();
    if (!anim) return false;
    if (anim->GetClip(strName)) return StartCamAnim(strName);
    // A second request for a clip that is still loading joins the first one, so the bundle isn't
    // requested twice.
    if (m_LoadAnimTasks.count(strName)) return true;
    // One action object is kept for all loads, because CancelCamAnimLoads has to pass it along
    // with the task to withdraw a load.
    if (!m_LoadAnimAction) {
        m_LoadAnimAction =
            LoadAction([this](const AssetObject& obj, const std::string&, AssetType) { OnCamAnimLoaded(obj); });
    }
    const std::uint32_t task =
        OVAssetsManager::Instance().LoadAssets("animation/" + strName + ".bundle", m_LoadAnimAction, AssetType::Other);
    // A load answered inside the call (cached bundle) has already played the clip: nothing is
    // pending then, and remembering it would hold back every later request for that name.
    if (task != 0) m_LoadAnimTasks[strName] = task;
    return true;
}

// Puts the rig in order and only then plays the clip. Watch is entered before Play, so its fog
// values and start time are recorded before the clip runs.
bool OVCameraManager::StartCamAnim(const std::string& name) {
    engine::Animation* anim = CameraAnimation();
    if (!anim) return false;
    if (m_clearCamParent) {
        if (engine::Camera* cam = m_Camera.Get()) {
            Transform* t = cam->GetTransform();
            // Without a parent, local position zero is the world origin, so the clip moves the
            // camera in world space and not around the attach point. PoseUnderAttach hangs the
            // camera back when the clip is over.
            t->SetParent(nullptr, true);
            t->SetLocalPosition(Vector3{});
            t->SetLocalRotation(Quaternion::identity());
            cam->fieldOfView = 60;
        }
    }
    // Calls off an earlier SetTargetParam. With time 0 the saved framing is taken over by the
    // first Follow update after the clip.
    RecoverCamera(0);
    PlaceAttachOnPlayerModel();
    SetCameraMode(ECameraMode::Watch);
    const bool played = anim->Play(name);
    // SetCameraMode and StopCamAnim need the name to stop this clip.
    m_strCamAnim = name;
    return played;
}

void OVCameraManager::OnCamAnimLoaded(const std::shared_ptr<engine::Object>& obj) {
    if (auto clip = std::dynamic_pointer_cast<engine::AnimationClip>(obj)) {
        if (engine::Animation* anim = CameraAnimation()) {
            anim->AddClip(clip, clip->GetName());
            StartCamAnim(clip->GetName());
        }
    }
    // Entries are keyed by the requested name, so this relies on the asset carrying the same name.
    // It also runs for an asset that is no clip, which lets that name be requested again.
    if (obj) m_LoadAnimTasks.erase(obj->GetName());
}

// A load finishing later would call StartCamAnim and force Watch on a camera that has moved on, so
// each pending one is withdrawn.
void OVCameraManager::CancelCamAnimLoads() {
    for (const auto& [name, task] : m_LoadAnimTasks)
        OVAssetsManager::Instance().RemoveLoad(task, m_LoadAnimAction, {}, {});
    m_LoadAnimTasks.clear();
}

// Pending loads go first, so none can start a clip after the stop. If the camera has an Animation,
// the mode then goes to Follow, whether or not a clip was playing.
void OVCameraManager::StopCamAnim() {
    CancelCamAnimLoads();
    if (engine::Animation* anim = CameraAnimation()) {
        if (!m_strCamAnim.empty()) anim->Stop(m_strCamAnim);
        SetupMain();
        m_CameraMode = ECameraMode::Follow;
    }
}

void OVCameraManager::ReleaseAllCamAnim() {
    StopCamAnim();
    if (engine::Animation* anim = CameraAnimation()) {
        // The names are copied out first, because removing a clip changes the list of states being
        // walked.
        std::vector<std::string> names;
        for (const auto& state : anim->states()) names.push_back(state->name());
        for (const std::string& name : names) anim->RemoveClip(name);
    }
}

// Ends Watch when the clip has finished, and until then moves the fog outward. Without an
// Animation there is nothing to wait for, so it goes back to Follow at once.
void OVCameraManager::UpdateWatch() {
    CameraDofParam = 0;
    engine::Animation* anim = CameraAnimation();
    if (!anim) {
        SetupMain();
        m_CameraMode = ECameraMode::Follow;
        return;
    }
    if (!anim->isPlaying()) {
        // The edit mode keeps the last view of the clip, and its fog, on screen.
        if (m_IsEditMode) return;
        SetupMain();
        m_CameraMode = ECameraMode::Follow;
        engine::RenderSettings::SetFogStartDistance(m_FogStarDis);
        engine::RenderSettings::SetFogEndDistance(m_FogEndDis);
        // Comes last, after mode and fog are settled, so a clip or mode that the script starts
        // from here isn't overwritten.
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCameraManager.onAnimationFinish");
        return;
    }
    const float r = std::min((engine::Time::time() - m_WatchStarTime) / WatchDuration, 1.0f);
    // Fog is pushed outward only: a start of 10 with a limit of 30 stands at 20 at half time, and
    // a start already beyond the limit is left alone.
    if (m_FogStarDis < maxStartDis)
        engine::RenderSettings::SetFogStartDistance(m_FogStarDis + (maxStartDis - m_FogStarDis) * r);
    if (m_FogEndDis < maxEndDis) engine::RenderSettings::SetFogEndDistance(m_FogEndDis + (maxEndDis - m_FogEndDis) * r);
    UseSpecialDofParam = FocusDistance > 0 || Aperture > 0 || FocalLength > 0;
}

// ---------------------------------------------------------------- Smooth, FlyStep, CloseUp, RotateYaw

void OVCameraManager::BeginSmooth(float x, float y, float z, float pitch, float yaw, float distance, float height,
                                  bool needRestore) {
    Transform* attach = m_attachTrans.Get();
    m_StartPos = attach ? attach->position() : Vector3{};
    engine::Camera* cam = m_Camera.Get();
    m_fStartFov = cam ? cam->fieldOfView : 0.0f;
    // UpdateSmooth poses the camera without writing Pitch, Yaw and the rest, so during a glide
    // those fields are out of date. A glide begun during another therefore starts from the framing
    // the earlier one was heading for.
    if (m_CameraMode == ECameraMode::Smooth) {
        m_fStartPitch = m_fEndPitch;
        m_fStartYaw = m_fEndYaw;
        m_fStartDistance = m_fEndDistance;
        m_fStartHeight = m_fEndHeight;
        m_fStartZoom = m_fEndZoom;
        // A glide begun during another ends in Follow, whatever the argument says.
        m_bNeedRestore = true;
    } else {
        m_fStartPitch = Pitch;
        m_fStartYaw = Yaw;
        m_fStartDistance = Distance;
        m_fStartHeight = Height;
        m_fStartZoom = Zoom;
        m_bNeedRestore = needRestore;
    }
    m_fEndZoom = m_fStartZoom;
    m_EndPos = {x, y, z};
    m_fEndPitch = pitch;
    m_fEndYaw = yaw;
    m_fEndDistance = distance;
    m_fEndHeight = height;
    m_fEndFov = m_fStartFov;
    m_fSmoothTweenDuration = 2;
    m_fSmoothTweenStartTime = engine::Time::realtimeSinceStartup();
    m_bSmoothTween = true;
    m_CameraMode = ECameraMode::Smooth;
}

// Like BeginSmooth, but with its own time, field of view, zoom and limits, and with the goal's
// height taken from the terrain. The camera stays at the goal until some other call changes the
// mode.
void OVCameraManager::BeginFullSmooth(float x, float z, float pitch, float yaw, float distance, float height, float fov,
                                      float zoom, float distMin, float distMax, float zoomMin, float zoomMax,
                                      float time) {
    DistanceMin = distMin;
    DistanceMax = distMax;
    ZoomMin = zoomMin;
    ZoomMax = zoomMax;
    Transform* attach = m_attachTrans.Get();
    m_StartPos = attach ? attach->position() : Vector3{};
    if (m_CameraMode == ECameraMode::Smooth) {
        m_fStartPitch = m_fEndPitch;
        m_fStartYaw = m_fEndYaw;
        m_fStartDistance = m_fEndDistance;
        m_fStartHeight = m_fEndHeight;
        m_fStartFov = m_fEndFov;
        m_fStartZoom = m_fEndZoom;
    } else {
        m_fStartPitch = Pitch;
        m_fStartYaw = Yaw;
        m_fStartDistance = Distance;
        m_fStartHeight = Height;
        m_fStartFov = Fov;
        m_fStartZoom = Zoom;
    }
    m_bNeedRestore = false;
    // Where no ground height is known the glide keeps the attach point's height.
    float ground = OVSceneManager::Instance().GetTerrainY(x, z);
    if (ground == OVSceneManager::NoHeight) ground = m_StartPos.y;
    m_EndPos = {x, ground, z};
    m_fEndPitch = pitch;
    m_fEndYaw = yaw;
    m_fEndDistance = distance;
    m_fEndHeight = height;
    m_fEndFov = fov;
    m_fEndZoom = zoom;
    m_fSmoothTweenDuration = time;
    m_fSmoothTweenStartTime = engine::Time::realtimeSinceStartup();
    m_bSmoothTween = true;
    m_CameraMode = ECameraMode::Smooth;
}

// Once the goal is reached this returns at the first line, which leaves the camera at the end pose
// in Smooth mode.
void OVCameraManager::UpdateSmooth() {
    if (!m_bSmoothTween) return;
    const double e = engine::Time::realtimeSinceStartup() - m_fSmoothTweenStartTime;
    Vector3 p;
    float pitch, yaw, distance, height, fov, zoom;
    if (e > m_fSmoothTweenDuration || !(m_fSmoothTweenDuration > 0)) {
        m_bSmoothTween = false;
        if (m_bNeedRestore) {
            // The end pose isn't shown in this case; SetCameraMode poses the camera from the
            // fields, which the glide has left untouched.
            SetCameraMode(ECameraMode::Follow);
            return;
        }
        p = m_EndPos, pitch = m_fEndPitch, yaw = m_fEndYaw, distance = m_fEndDistance, height = m_fEndHeight;
        fov = m_fEndFov, zoom = m_fEndZoom;
    } else {
        const float s = static_cast<float>(e / m_fSmoothTweenDuration);
        p = Vector3::Lerp(m_StartPos, m_EndPos, s);
        pitch = Mathf::Lerp(m_fStartPitch, m_fEndPitch, s);
        yaw = Mathf::Lerp(m_fStartYaw, m_fEndYaw, s);
        distance = Mathf::Lerp(m_fStartDistance, m_fEndDistance, s);
        height = Mathf::Lerp(m_fStartHeight, m_fEndHeight, s);
        fov = Mathf::Lerp(m_fStartFov, m_fEndFov, s);
        zoom = Mathf::Lerp(m_fStartZoom, m_fEndZoom, s);
    }
    if (Transform* attach = m_attachTrans.Get()) attach->SetPosition(p);
    // Must follow the move of the attach point: the camera is its child and would otherwise be
    // carried away from this pose.
    ApplyPose(p, yaw, pitch, distance, height, zoom);
    if (engine::Camera* cam = m_Camera.Get()) cam->fieldOfView = fov;
}

// Builds three steps: fly to the point, stay there, fly back to the player. The whole trip lasts
// twice movetime plus staytime.
void OVCameraManager::BeginEasyFlyPos(float x, float y, float z, float distance, float height, float movetime,
                                      float staytime) {
    if (!m_listFlySteps) m_listFlySteps = std::make_unique<std::vector<std::unique_ptr<CameraFlyStepBase>>>();
    m_listFlySteps->clear();
    Transform* attach = m_attachTrans.Get();
    const Vector3 target{x, y, z};
    auto to = std::make_unique<CameraFlyStepBase>();
    to->eStepType = EFlyStepType::EFlyToPos;
    to->m_duration = movetime;
    to->m_pos = target;
    to->m_height = height;
    to->m_distance = distance;
    to->SetStartData(attach ? attach->position() : Vector3{}, Distance, Height);
    auto stay = std::make_unique<CameraFlyStepBase>();
    stay->eStepType = EFlyStepType::EFlyStay;
    stay->m_duration = staytime;
    auto back = std::make_unique<CameraFlyStepToPlayer>();
    back->eStepType = EFlyStepType::EFlyToPlayer;
    back->m_duration = movetime;
    // The way back starts from the values the way out ended with, so the view doesn't jump between
    // the steps.
    back->SetStartData(target, distance, height);
    m_listFlySteps->push_back(std::move(to));
    m_listFlySteps->push_back(std::move(stay));
    m_listFlySteps->push_back(std::move(back));
    // Time and index belong to the list and must restart with it, or the new flight would begin in
    // the middle.
    m_fStepPassedTime = 0;
    m_nStepIndex = 0;
    SetCameraMode(ECameraMode::FlyStep);
}

// A stay step carries no pose of its own, so the camera keeps the one shown last. Yaw, Pitch and
// Zoom are the current fields, so these flights change position, distance and height only.
void OVCameraManager::ShowFlyStep(const CameraFlyStepBase& step, float s) {
    if (step.eStepType == EFlyStepType::EFlyStay) return;
    const Vector3 p = step.GetCurPos(s);
    if (Transform* attach = m_attachTrans.Get()) attach->SetPosition(p);
    ApplyPose(p, Yaw, Pitch, step.GetDistance(s), step.GetHeight(s), Zoom);
}

// Time left over from a finished step goes to the next one. With steps of 1, 0.5 and 1 second and
// 1.2 seconds passed, the first is finished and the stay begins with 0.2 already used.
void OVCameraManager::UpdateFlyStep() {
    const std::size_t count = m_listFlySteps ? m_listFlySteps->size() : 0;
    m_fStepPassedTime += engine::Time::deltaTime();
    while (m_nStepIndex >= 0 && static_cast<std::size_t>(m_nStepIndex) < count) {
        const CameraFlyStepBase& step = *(*m_listFlySteps)[static_cast<std::size_t>(m_nStepIndex)];
        if (m_fStepPassedTime > step.m_duration) {
            // Shows the end of the step even when a long frame runs past it, so the following step
            // starts from the right place.
            ShowFlyStep(step, step.m_duration);
            // The max keeps a negative duration from adding time.
            m_fStepPassedTime -= std::max(step.m_duration, 0.0f);
            ++m_nStepIndex;
        } else {
            ShowFlyStep(step, m_fStepPassedTime);
            break;
        }
    }
    // The last step has already brought attach point and camera to the player, so the mode is
    // changed without the jump that SetCameraMode makes. A missing or empty list ends here too.
    if (m_nStepIndex < 0 || static_cast<std::size_t>(m_nStepIndex) >= count) m_CameraMode = ECameraMode::Follow;
}

// Poses the camera once around the player and leaves Distance, Yaw, Pitch and Height alone, so the
// return to Follow brings back the earlier framing. A time that isn't above 0 is ignored.
void OVCameraManager::BeginCloseUpShot(float distance, float yaw, float pitch, float height, float stayTime) {
    if (!(stayTime > 0)) return;
    m_fCloseUpShotDistance = distance;
    m_fCloseUpShotYaw = yaw;
    m_fCloseUpShotPitch = pitch;
    m_fCloseUpShotHeight = height;
    m_fCloseUpShotDuration = stayTime;
    if (Transform* attach = m_attachTrans.Get()) attach->SetPosition(OVActorMain::Instance().Pos());
    if (Transform* attach = m_attachTrans.Get()) ApplyPose(attach->position(), yaw, pitch, distance, height, Zoom);
    SetCameraMode(ECameraMode::CloseUp);
}

void OVCameraManager::UpdateCloseUp() {
    // Tested before the time is taken off, so the shot ends on the update after its time has run
    // out.
    if (m_fCloseUpShotDuration <= 0) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    m_fCloseUpShotDuration -= engine::Time::deltaTime();
}

// Turns Yaw toward RotateYawTargetAngle at a steady rate, the shorter way round, and then goes
// back to Follow.
void OVCameraManager::UpdateRotateYaw() {
    if (!PlayerModel() || !RigCamera()) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    float a = RotateYawTargetAngle, y = Yaw;
    if (a < 0) a += OVDefine::CycleAngle;
    if (y < 0) y += OVDefine::CycleAngle;
    if (y == a) return;
    float rate;
    // The direct way is longer than half a turn, so the larger angle is moved down by a full one.
    // Yaw 350 with target 10 becomes -10 and turns upward through 0; yaw 10 with target 350 turns
    // downward to -10.
    if (std::fabs(y - a) > OVDefine::HalfCycleAngle) {
        rate = y > a ? AutoRotateRate : -AutoRotateRate;
        if (rate > 0)
            y -= OVDefine::CycleAngle;
        else
            a -= OVDefine::CycleAngle;
    } else {
        rate = y < a ? AutoRotateRate : -AutoRotateRate;
    }
    const float next = y + rate * engine::Time::deltaTime();
    // The step that would pass the target is not taken, so Yaw ends less than one step away from
    // it.
    if ((rate > 0 && next > a) || (rate < 0 && next < a)) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    Yaw = next;
    SetupMain();
    // A step that lands exactly on the target has arrived: without this the next update finds
    // the yaw equal to the target, does nothing, and the mode would never end.
    if (next == a) SetCameraMode(ECameraMode::Follow);
}

// ---------------------------------------------------------------- two-point, nonlinear, free camera

void OVCameraManager::BeginTwoPoint(std::uint32_t sourceId, std::uint32_t targetId, const Vector3& sourceOffset,
                                    const Vector3& targetOffset, float distanceToSource, float speed, float angleSpeed,
                                    float minDistance, float maxDistance, float moveDistanceRate) {
    m_reverTwoPoint = false;
    if (engine::Camera* cam = m_Camera.Get()) {
        m_lastCameraRotation = cam->GetTransform()->rotation();
        m_cameraToPlayerPos = cam->GetTransform()->position() - OVActorMain::Instance().Pos();
    }
    m_SourceId = sourceId;
    m_TargetId = targetId;
    m_SourceOffset = sourceOffset;
    m_TargetOffset = targetOffset;
    m_DistanceToSource = distanceToSource;
    m_ChangeSpeed = speed;
    m_ChangeAngleSpeed = angleSpeed;
    m_minDistance = minDistance;
    m_maxDistance = maxDistance;
    m_moveDistanceRate = moveDistanceRate;
    SetCameraMode(ECameraMode::TwoPoint);
}

// Keeps the camera on the line from target through source, behind the source and looking at the
// target. It goes back to Follow when one of the actors is gone or they are further apart than
// m_maxDistance.
void OVCameraManager::UpdateTwoPoint() {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    Transform* t = cam->GetTransform();
    const float dt = engine::Time::deltaTime();
    auto turnTowards = [&](const Quaternion& wanted) {
        const float angle = Quaternion::Angle(t->rotation(), wanted);
        // The step is a share of the angle still to go, so the turn eases out: 90 degrees to go at
        // speed 360 and 0.02 seconds gives 1.8 degrees.
        t->SetRotation(Quaternion::RotateTowards(t->rotation(), wanted, dt * m_ChangeAngleSpeed * angle / 360.0f));
    };
    if (m_reverTwoPoint) {
        const Vector3 c = t->position();
        const Vector3 g = m_cameraToPlayerPos + OVActorMain::Instance().Pos();
        const Vector3 d = g - c;
        const float m = d.magnitude();
        // The glide covers a share of the gap and gets ever slower, so it counts as arrived within
        // 0.1.
        if (m < 0.1f) {
            SetCameraMode(ECameraMode::Follow);
            return;
        }
        t->SetPosition(c + d.normalized() * std::min(dt * m_ChangeSpeed, OutsideViewDist) * m);
        turnTowards(m_lastCameraRotation);
        return;
    }
    OVActor* source = OVActorManager::Instance().FindActor(m_SourceId);
    OVActor* target = OVActorManager::Instance().FindActor(m_TargetId);
    if (!source || !target) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    // The model's position, the logical one while an actor has no model.
    auto at = [](OVActor* actor) {
        engine::GameObject* go = actor->ActorObject.Get();
        return go ? go->GetTransform()->position() : actor->Pos();
    };
    const Vector3 s = at(source) + m_SourceOffset;
    const Vector3 tg = at(target) + m_TargetOffset;
    const float between = Vector3::Distance(s, tg);
    if (between > m_maxDistance) {
        SetCameraMode(ECameraMode::Follow);
        return;
    }
    Quaternion wanted;
    if (between > m_minDistance) {
        // With the source at the origin, the target at (0, 0, 10) and a distance of 3, the camera
        // is wanted at (0, 0, -3).
        const Vector3 want = s + (s - tg).normalized() * m_DistanceToSource;
        const Vector3 c = t->position();
        // A dead zone that keeps the camera still for small movements: with distance 3 and rate
        // 0.5 it moves only when it is at least 1.5 away from the wanted place.
        if (Vector3::Distance(c, want) >= std::fabs(m_DistanceToSource) * m_moveDistanceRate) {
            const Vector3 d = want - c;
            const float m = d.magnitude();
            const Vector3 vs = cam->WorldToViewportPoint(s), vt = cam->WorldToViewportPoint(tg);
            const float w = std::hypot(vs.x - vt.x, vs.y - vt.y);
            // The same cap and catch-up as in UpdateFollow, but the on-screen gap is the one
            // between source and target.
            if (w >= OutsideViewDist) {
                const float cc = m * OutsideViewDist / w;
                const float k = std::clamp(m * dt * m_ChangeSpeed - (w - OutsideViewDist), 0.0f, std::max(cc, 0.0f));
                t->SetPosition(want - d.normalized() * (cc - k));
            } else {
                t->SetPosition(c + d.normalized() * std::min(dt * m_ChangeSpeed, OutsideViewDist) * m);
            }
        }
        wanted = Quaternion::LookRotation(tg - s);
    } else {
        // At close range the direction from source to target swings quickly, so the camera stays
        // in place and just turns toward the source.
        wanted = Quaternion::LookRotation(s - t->position());
    }
    turnTowards(wanted);
    ApplyShake();
}

// Finds out where a framing would put the camera by really posing it, reading the result and
// putting everything back. Without a rig it answers with the origin and no rotation.
void OVCameraManager::ComputedPose(const Vector3& point, float distance, float zoom, float yaw, float pitch,
                                   float height, Vector3* pos, Quaternion* rot) {
    engine::Camera* cam = m_Camera.Get();
    Transform* attach = m_attachTrans.Get();
    if (!cam || !attach) {
        *pos = Vector3{};
        *rot = Quaternion::identity();
        return;
    }
    Transform* t = cam->GetTransform();
    const Vector3 camPos = t->position(), attachPos = attach->position();
    const Quaternion camRot = t->rotation();
    attach->SetPosition(point);
    ApplyPose(point, yaw, pitch, distance, height, zoom);
    *pos = t->position();
    *rot = t->rotation();
    // The attach point goes back first: the camera is its child and moves with it, so restoring
    // the camera before it would leave the camera in the wrong place.
    attach->SetPosition(attachPos);
    t->SetPosition(camPos);
    t->SetRotation(camRot);
}

// Prepares a flight from the present camera pose to a computed one, along with the pose to return
// to. The return pose is worked out now, from where the attach point stands at this moment, and
// GoBackNonlinear uses it later.
void OVCameraManager::BeginNonlinear(std::int32_t id, const Vector3& pos, float distance, float zoom, float yaw,
                                     float pitch, float height, float speed, float angleSpeed, float highSpeedRate,
                                     float attenuation, float angleAttenuation, float minSpeed, float minAngleSpeed,
                                     std::int32_t backType, float backDistance, float backZoom, float backYaw,
                                     float backPitch, float backHeight, float focusDistance, float aperture,
                                     float focalLength) {
    m_curNonlinearId = id;
    ComputedPose(pos, distance, zoom, yaw, pitch, height, &m_TargetPos, &m_TargetDir);
    if (engine::Camera* cam = m_Camera.Get()) {
        // ComputedPose has put the camera back, so this still reads the pose from before the call.
        m_NonlinearCameraStartPos = cam->GetTransform()->position();
        m_NonlinearCameraStartDir = cam->GetTransform()->rotation();
    }
    m_BackType = static_cast<ECameraNonlinearMoveBackType>(backType);
    Transform* attach = m_attachTrans.Get();
    switch (m_BackType) {
        case ECameraNonlinearMoveBackType::BackHoldDirection:
            // Back to the current distance, looking the way the flight looked.
            m_BackDistance = Distance;
            m_BackZoom = Zoom;
            m_BackYaw = yaw;
            m_BackPitch = pitch;
            if (attach)
                ComputedPose(attach->position(), Distance, Zoom, yaw, pitch, height, &m_NonlinearBackPos,
                             &m_NonlinearBackRotation);
            break;
        case ECameraNonlinearMoveBackType::BackToBeginning:
            m_BackDistance = Distance;
            m_BackZoom = Zoom;
            m_BackYaw = Yaw;
            m_BackPitch = Pitch;
            m_NonlinearBackPos = m_NonlinearCameraStartPos;
            m_NonlinearBackRotation = m_NonlinearCameraStartDir;
            break;
        case ECameraNonlinearMoveBackType::BackToNewPos:
            // The back values are written to the framing fields when the return ends, so Follow
            // goes on with the same distance, zoom, yaw and pitch.
            m_BackDistance = backDistance;
            m_BackZoom = backZoom;
            m_BackYaw = backYaw;
            m_BackPitch = backPitch;
            if (attach)
                ComputedPose(attach->position(), backDistance, backZoom, backYaw, backPitch, backHeight,
                             &m_NonlinearBackPos, &m_NonlinearBackRotation);
            break;
        default:
            // An unknown back type keeps the previous return pose and back values.
            break;
    }
    m_SpeedNonlinear = m_CurSpeedNonlinear = speed;
    m_AngleSpeedNonlinear = m_CurAngleSpeedNonlinear = angleSpeed;
    m_HighSpeedRate = highSpeedRate;
    m_Attenuation = attenuation;
    m_AngleAttenuation = angleAttenuation;
    m_MinSpeedNonlinear = minSpeed;
    m_MinAngleSpeedNonlinear = minAngleSpeed;
    // Zero marks the fast phase; NonlinearStep stores the time here when the slowing down begins.
    m_AttenuationStartTime = 0;
    m_NonlinearStartTime = engine::Time::time();
    m_NonlinearState = 0;
    m_HighRateEndCalled = false;
    FocusDistance = focusDistance;
    Aperture = aperture;
    FocalLength = focalLength;
    // A flight begun during another remembers Nonlinear itself as the mode to return to.
    m_NonlinearBackMode = m_CameraMode;
    // Overwrites m_CameraMode, so the mode to return to has to be stored before this.
    SetCameraMode(ECameraMode::Nonlinear);
}

// Moves the camera one step along the line from a to b and returns true on arrival. Full speed
// holds for the m_HighSpeedRate share of the way; after that the speed falls steadily to its
// minimum. Over 10 units with rate 0.6 it slows from 6 on: speed 5 with attenuation 2 is 3 one
// second later.
bool OVCameraManager::NonlinearStep(const Vector3& a, const Quaternion& ra, const Vector3& b, const Quaternion& rb,
                                    float* progress) {
    *progress = 0;
    engine::Camera* cam = m_Camera.Get();
    // Counts as arrived, so the flight still moves on to its next state without a camera.
    if (!cam) return true;
    Transform* t = cam->GetTransform();
    // The smallest positive float, so the tests below are met by a distance of exactly 0.
    constexpr float tiny = 1.401298e-45f;
    if (Vector3::Distance(t->position(), b) < tiny) return true;
    const float l = Vector3::Distance(a, b);
    // Start and end coincide, and the divisions by l below would fail.
    if (l < tiny) {
        *progress = 1;
        return true;
    }
    const float dt = engine::Time::deltaTime();
    const float now = engine::Time::time();
    // Progress is read from where the camera stands, not from a clock.
    const float p = Vector3::Distance(t->position(), a);
    const float threshold = l * m_HighSpeedRate;
    float speed = m_CurSpeedNonlinear;
    if (p >= threshold) {
        if (m_AttenuationStartTime == 0) m_AttenuationStartTime = now;
        // Worked out from the starting speed and the time since slowing began, not from the last
        // speed, so the result doesn't depend on the frame rate.
        speed = std::max(m_SpeedNonlinear - m_Attenuation * (now - m_AttenuationStartTime), m_MinSpeedNonlinear);
        m_CurSpeedNonlinear = speed;
    }
    float s = speed * dt;
    // The fast phase ends just past its threshold, so the slow phase starts from a known point.
    if (m_AttenuationStartTime == 0 && p + s >= threshold) s = threshold - p + 0.001f;
    bool arrived = false;
    float share = 0;
    // The step would pass the end, so the camera is put exactly on it.
    if (s > l - p) {
        t->SetPosition(b);
        *progress = 1;
        arrived = true;
        share = l - p;
    } else {
        *progress = (p + s) / l;
        t->SetPosition(t->position() + (b - a).normalized() * s);
        share = s;
    }
    // Turns by the same share as it moves, so both finish together: 0.5 of 10 units with 90
    // degrees in all is 4.5 degrees.
    t->SetRotation(Quaternion::RotateTowards(t->rotation(), rb, share * Quaternion::Angle(ra, rb) / l));
    return arrived;
}

// State 0 flies out, state 1 holds the goal until GoBackNonlinear is called, and state 2 flies
// back.
void OVCameraManager::UpdateNonlinear() {
    float progress = 0;
    switch (m_NonlinearState) {
        case 0:
            if (NonlinearStep(m_NonlinearCameraStartPos, m_NonlinearCameraStartDir, m_TargetPos, m_TargetDir,
                              &progress)) {
                // The state changes before the script is called, so a script that asks for the
                // return at once isn't overruled.
                m_NonlinearState = 1;
                OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCameraManager.onCameraNonlinearCallback",
                                                                       m_curNonlinearId, 1);
            } else if (progress > OVInternalConfig::Instance().CameraNonlinearCallbackTime && !m_HighRateEndCalled) {
                // Limits the progress report to one per flight; arrival is reported separately
                // with 1.
                m_HighRateEndCalled = true;
                OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCameraManager.onCameraNonlinearCallback",
                                                                       m_curNonlinearId, progress);
            }
            break;
        case 1:
            if (engine::Camera* cam = m_Camera.Get()) {
                // Written on every update, so the camera stays put even if its parent, the attach
                // point, is moved meanwhile.
                cam->GetTransform()->SetPosition(m_TargetPos);
                cam->GetTransform()->SetRotation(m_TargetDir);
            }
            break;
        case 2:
            if (NonlinearStep(m_TargetPos, m_TargetDir, m_NonlinearBackPos, m_NonlinearBackRotation, &progress)) {
                // The fields must be set before the mode changes, because SetCameraMode poses the
                // camera from them when it goes to Follow.
                Distance = m_BackDistance;
                Zoom = m_BackZoom;
                Yaw = m_BackYaw;
                Pitch = m_BackPitch;
                SetCameraMode(m_BackType == ECameraNonlinearMoveBackType::BackToBeginning ? m_NonlinearBackMode
                                                                                          : ECameraMode::Follow);
            }
            return;
        default:
            return;
    }
    // The held depth of field is in effect while the camera flies out and waits.
    UseSpecialDofParam = FocusDistance > 0 || Aperture > 0 || FocalLength > 0;
}

// Starts the way back with its own speed values. The return pose and the turn of the camera still
// come from BeginNonlinear.
void OVCameraManager::GoBackNonlinear(float speed, float highSpeedRate, float attenuation, float minSpeed) {
    if (m_CameraMode != ECameraMode::Nonlinear) return;
    m_NonlinearState = 2;
    m_NonlinearStartTime = engine::Time::time();
    m_SpeedNonlinear = m_CurSpeedNonlinear = speed;
    m_HighSpeedRate = highSpeedRate;
    m_Attenuation = attenuation;
    m_MinSpeedNonlinear = minSpeed;
    m_CurAngleSpeedNonlinear = m_AngleSpeedNonlinear;
    // Puts the flight back into its fast phase; a time left from the way out would make the return
    // slow down too early.
    m_AttenuationStartTime = 0;
}

// The straight line from the camera's present place to the pose the given framing would produce;
// the camera is where it was when this returns.
float OVCameraManager::GetNonlinearMoveDistance(const Vector3& pos, float distance, float zoom, float yaw, float pitch,
                                                float height) {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return 0;
    Vector3 p;
    Quaternion q;
    ComputedPose(pos, distance, zoom, yaw, pitch, height, &p, &q);
    return Vector3::Distance(cam->GetTransform()->position(), p);
}

// Measures to the return pose that BeginNonlinear stored, which has a meaning in Nonlinear mode
// only.
float OVCameraManager::GetNonlinearBackMoveDistance() {
    if (m_CameraMode != ECameraMode::Nonlinear) {
        OVLogManager::Instance().LogError("OVCameraManager.GetBackMoveDistance error: CameraMode is not Nonlinear!");
        return 0;
    }
    engine::Camera* cam = m_Camera.Get();
    return cam ? Vector3::Distance(cam->GetTransform()->position(), m_NonlinearBackPos) : 0.0f;
}

// Starts a move between two framings, with an optional transition before or over it. Of the two
// start times the one in use is non-zero, and zero means not started: with a transition
// UpdateFreeCam sets the play time later, without one the move begins now.
void OVCameraManager::PlayFreeCam(const Vector3& startTargetPos, float startDistance, float startZoom, float startPitch,
                                  float startYaw, const Vector3& endTargetPos, float endDistance, float endZoom,
                                  float endPitch, float endYaw, bool usePlayerPos, float playDuration,
                                  std::int32_t lerpMode, std::int32_t remixType, float remixDuration,
                                  bool endCameraMode) {
    // Both angles are normalized before they are compared. With 350 and 10 the start becomes -10,
    // so the move turns 20 degrees and not 340.
    startYaw = OVGlobal::GetNormalizedAngle(startYaw);
    endYaw = OVGlobal::GetNormalizedAngle(endYaw);
    // The shorter way round.
    if (startYaw - endYaw > 180)
        startYaw -= 360;
    else if (endYaw - startYaw > 180)
        endYaw -= 360;
    m_freecamStartTarget = startTargetPos;
    m_freecamEndTarget = endTargetPos;
    m_freecamStartDistance = startDistance;
    m_freecamEndDistance = endDistance;
    m_freecamStartZoom = startZoom;
    m_freecamEndZoom = endZoom;
    m_freecamStartPitch = startPitch;
    m_freecamEndPitch = endPitch;
    m_freecamStartYaw = startYaw;
    m_freecamEndYaw = endYaw;
    m_CameraMode = ECameraMode::FreeCam;
    m_freecamUsePlayerPos = usePlayerPos;
    m_freecamPlayDuration = playDuration;
    m_freecamLerpMode = lerpMode;
    m_freecamRemixType = remixType;
    m_freecamRemixDuration = remixDuration;
    m_freecamEndCameraMode = endCameraMode;
    const double now = engine::Time::realtimeSinceStartup();
    if (remixType >= 1) {
        m_freecamStartPlayTime = 0;
        m_freecamStartRemixTime = now;
        PrepareFreeCamTransition();
    } else {
        m_freecamStartPlayTime = now;
        m_freecamStartRemixTime = 0;
    }
}

// Sends the main camera into a texture and shows that texture on an object made from a built-in
// prefab, whose material mixes it with an earlier picture or a plain colour.
void OVCameraManager::PrepareFreeCamTransition() {
    // A transition begun during another would otherwise lose hold of the earlier textures and
    // object.
    ReleaseFreeCamTransition();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    engine::Camera* main = mainCamera();
    if (m_freecamRemixType == 1) {
        // Type 1 blends from the old view, so that view is rendered now, before the move changes
        // the camera.
        m_freecamScreenShot = engine::RenderTexture::GetTemporary(w, h, 24);
        m_freecamScreenShot->SetName("freescreenshot");
        if (main) {
            auto keep = main->targetTexture;
            main->targetTexture = m_freecamScreenShot;
            main->Render();
            main->targetTexture = keep;
        }
    }
    m_freecamCurRT = engine::RenderTexture::GetTemporary(w, h, 24);
    m_freecamCurRT->SetName("freecamcurrt");
    // From here on the main camera no longer draws to its usual target; ReleaseFreeCamTransition
    // has to undo this.
    if (main) main->targetTexture = m_freecamCurRT;
    std::shared_ptr<engine::Prefab> builtin = engine::BuiltinObjects::Find("freecam/freecam");
    engine::GameObject* go = builtin ? builtin->Instantiate() : nullptr;
    if (!go) return;
    engine::Object::DontDestroyOnLoad(go);
    m_freecamGO = go;
    engine::MeshRenderer* renderer = go->GetComponentInChildren<engine::MeshRenderer>(true);
    m_freecamMeshRenderer = renderer;
    if (!renderer) return;
    // Widens the object to the screen's shape: 1920 by 1080 gives a width of about 1.78 to a
    // height of 1.
    renderer->GetTransform()->SetLocalScale({h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f, 1, 1});
    std::shared_ptr<engine::Material> mat = renderer->sharedMaterial();
    if (!mat) return;
    mat->SetTexture("_MainTex", m_freecamCurRT);
    // Type 1 mixes with the texture in _SubTex; the other types mix with _SubColor, white for 3
    // and black for 2.
    mat->SetInt("_UseColor", m_freecamRemixType == 1 ? 0 : 1);
    if (m_freecamRemixType == 3)
        mat->SetColor("_SubColor", {1, 1, 1, 1});
    else if (m_freecamRemixType == 2)
        mat->SetColor("_SubColor", {0, 0, 0, 1});
    else if (m_freecamRemixType == 1)
        mat->SetTexture("_SubTex", m_freecamScreenShot);
}

// Gives back whatever a transition holds. Everything is emptied afterwards, so a second call finds
// nothing to do.
void OVCameraManager::ReleaseFreeCamTransition() {
    if (m_freecamScreenShot) engine::RenderTexture::ReleaseTemporary(m_freecamScreenShot);
    m_freecamScreenShot.reset();
    if (m_freecamCurRT) {
        // The camera has to let go of the texture before it is released. A target that has been
        // set by something else in the meantime is left alone.
        if (engine::Camera* main = mainCamera(); main && main->targetTexture == m_freecamCurRT)
            main->targetTexture = nullptr;
        engine::RenderTexture::ReleaseTemporary(m_freecamCurRT);
        m_freecamCurRT.reset();
    }
    if (engine::GameObject* go = m_freecamGO.Get()) engine::Object::Destroy(go);
    m_freecamGO.Reset();
    m_freecamMeshRenderer.Reset();
}

// Shapes the progress of the move, with 0 and 1 mapped to themselves in each case. Mode 1 starts
// fast (0.5 gives 0.75), mode 2 eases at both ends (0.25 gives 0.125, 0.75 gives 0.875), and mode
// 3 is the square root (0.25 gives 0.5).
float OVCameraManager::FreeCamLerpFactor(std::int32_t mode, float f) {
    switch (mode) {
        case 1:
            return 1 - (1 - f) * (1 - f);
        case 2:
            return f <= 0.5f ? 2 * f * f : 1 - 2 * (f - 1) * (f - 1);
        case 3:
            return std::sqrt(f);
        default:
            return f;
    }
}

// Runs the transition first and the move after it; in one update both can be active. The move sets
// the shared framing fields, so Follow can continue from its framing.
void OVCameraManager::UpdateFreeCam() {
    const Vector3 shake = OVCameraShakeManager::Instance().GetOffset();
    Transform* attach = m_attachTrans.Get();
    if (attach) attach->SetPosition(attach->position() + shake);
    const double now = engine::Time::realtimeSinceStartup();
    if (m_freecamStartRemixTime > 0) {
        const float e = static_cast<float>(now - m_freecamStartRemixTime);
        const float r = m_freecamRemixDuration;
        std::shared_ptr<engine::Material> mat;
        if (engine::MeshRenderer* renderer = m_freecamMeshRenderer.Get()) mat = renderer->sharedMaterial();
        auto alpha = [&](float a) {
            if (mat) mat->SetFloat("_Alpha", a);
        };
        // A transition of no time is over at once (no ramp to divide by).
        if (!(r > 0) || e > r) {
            alpha(1);
            // Covers the case where a long frame skipped the part of the transition that would
            // have started the move.
            if (m_freecamRemixType <= 3 && m_freecamStartPlayTime == 0) m_freecamStartPlayTime = now;
            m_freecamStartRemixTime = 0;
            ReleaseFreeCamTransition();
        } else if (m_freecamRemixType == 2 || m_freecamRemixType == 3) {
            const float half = r / 2;
            // Alpha falls to 0 in the first half and rises again in the second: with 2 seconds it
            // is 0.5 both at 0.5 and at 1.5. The move begins with the second half, so the change
            // of view falls at the turning point.
            if (e < half) {
                alpha(1 - e / half);
            } else if (e > half) {
                alpha(e / half - 1);
                if (m_freecamStartPlayTime == 0) m_freecamStartPlayTime = now;
            }
        } else if (m_freecamRemixType == 1) {
            alpha(e / r);
            // The new view is blended in while it is already moving, so the move starts with the
            // transition.
            if (m_freecamStartPlayTime == 0) m_freecamStartPlayTime = now;
        }
    }
    if (!(m_freecamStartPlayTime > 0)) return;
    const float e = static_cast<float>(now - m_freecamStartPlayTime);
    const bool over = m_freecamPlayDuration > 0 ? e > m_freecamPlayDuration : true;
    // A move of no time shows its end values before it reports the finish.
    const float f = FreeCamLerpFactor(m_freecamLerpMode,
                                      m_freecamPlayDuration > 0 ? std::min(e / m_freecamPlayDuration, 1.0f) : 1.0f);
    if (over && m_freecamPlayDuration > 0) {
        // The mode is set before the script call, so a mode that the script chooses isn't
        // overwritten.
        if (m_freecamEndCameraMode) m_CameraMode = ECameraMode::Follow;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCameraManager.onFreeCamFinish");
        return;
    }
    Vector3 end = m_freecamEndTarget;
    // Read on each update, so the move ends at the player even if he walks meanwhile.
    if (m_freecamUsePlayerPos) end = OVActorMain::Instance().Pos();
    const Vector3 point = Vector3::Lerp(m_freecamStartTarget, end, f) + shake;
    // Replaces the position that was shaken at the top, so the offset is in the result once and
    // doesn't add up.
    if (attach) attach->SetPosition(point);
    Distance = Mathf::Lerp(m_freecamStartDistance, m_freecamEndDistance, f);
    Zoom = Mathf::Lerp(m_freecamStartZoom, m_freecamEndZoom, f);
    Pitch = Mathf::Lerp(m_freecamStartPitch, m_freecamEndPitch, f);
    // The start or end may have been shifted below 0 to get the shorter way, so the blended angle
    // is normalized again.
    Yaw = OVGlobal::GetNormalizedAngle(Mathf::Lerp(m_freecamStartYaw, m_freecamEndYaw, f));
    // Must come after the attach point and all four fields are set, since it builds the pose from
    // them.
    SetupMain();
    if (over) {
        if (m_freecamEndCameraMode) m_CameraMode = ECameraMode::Follow;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCameraManager.onFreeCamFinish");
    }
}
