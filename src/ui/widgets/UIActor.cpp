/*
 * Renders an actor preview with a camera of its own into a borrowed texture and shows it in a raw
 * image. Awake finds both parts or marks the widget broken, OnEnable borrows the texture, Start
 * sets the camera up, Update renders and OnDisable gives the texture back. The base class loads
 * the models and calls OnObjectLoadedEvent and OnSceneLoaded, which frame the actor and hang the
 * camera into a backdrop.
 */
#include "ui/widgets/UIActor.h"

#include <cmath>
#include <numbers>

#include "camera/OVCameraManager.h"
#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "engine/text/Format.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVPostProcessManager.h"
#include "ui/OVUIManager.h"

// The depth slot for the next preview, shared by the widgets: StartSetUp reads it and then moves
// it on.
std::int32_t UIActor::m_cameraPosZ = 0;
EUIGraphicLevel UIActor::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

namespace {

constexpr int kPreviewMask = 1 << 12;
constexpr std::int32_t kSlotStep = 100;

// Fog is put back however the render ends.
class FogOff {
public:
    FogOff() : m_Was(engine::RenderSettings::fog()) { engine::RenderSettings::SetFog(false); }
    ~FogOff() { engine::RenderSettings::SetFog(m_Was); }
    // A copy would restore the fog a second time from its own destructor.
    FogOff(const FogOff&) = delete;
    FogOff& operator=(const FogOff&) = delete;

private:
    bool m_Was;
};

engine::Vector3 Times(const engine::Vector3& a, const engine::Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

UIActor::UIActor() {
    // Kept as a member because the same action is handed to LoadAssets and later to RemoveLoad.
    m_OnCameraClipLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnCameraClipLoaded(obj, name, type);
    });
}

UIActor::~UIActor() {
    // The callback captures this, so a load still pending has to be detached even when OnDestroy
    // never ran.
    if (m_LoadCameraAnimTaskID != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadCameraAnimTaskID, m_OnCameraClipLoaded, {}, {});
}

// ---------------------------------------------------------------- engine steps

void UIActor::Awake() {
    rectTrans = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    // An authored reference wins; only one that resolves to nothing is filled, the image from this
    // object and the camera from the objects below.
    if (!rawImage.Get(*this))
        if (auto* own = GetComponent<engine::RawImage>()) rawImage.Set(own);
    if (!m_camera.Get(*this))
        if (auto* found = GetGameObject()->GetComponentInChildren<engine::Camera>()) m_camera.Set(found);
    engine::Camera* cam = camera();
    engine::RawImage* raw = image();
    if (!cam || !raw) {
        // The other engine steps test this flag, since they need both parts. The base Awake is not
        // reached either, so a broken widget gets no actor.
        m_Broken = true;
        OVLogManager::Instance().LogError("UIActor error no camera or rawimage");
        engine::Object::Destroy(this);
        return;
    }
    OVPostProcessManager::Instance().ApplyUIActorCamera(cam);
    // Stays hidden until OnObjectLoadedEvent switches it on, unless DontActiveImageOnLoaded is
    // set.
    raw->SetEnabled(false);
    UIActorModel::Awake();
}

void UIActor::OnEnable() {
    if (m_Broken) return;
    UIActorModel::OnEnable();
    if (engine::Camera* cam = camera()) cam->backgroundColor = {0, 0, 0, 0};
    // Needed on each enable, because OnDisable has given the texture back.
    SetCameraTargetTexture();
    if (UseSceneCamera) {
        // OnDisable restores this value, so UseSceneCamera has to keep its setting between the two
        // steps.
        m_haveFog = engine::RenderSettings::fog();
        engine::RenderSettings::SetFog(false);
    }
}

void UIActor::Start() {
    if (!m_Broken) StartSetUp();
}

// Runs from Start and again from Update when ResetUIActor is set; with AutoOffsetCameraX each run
// takes another depth slot.
void UIActor::StartSetUp() {
    engine::Camera* cam = camera();
    if (!cam) return;
    if (!selfAddLayer) cam->cullingMask = kPreviewMask;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 0};
    // OnObjectLoadedEvent subtracts this near distance when it places the actor point.
    cam->nearClipPlane = 1;
    cam->farClipPlane = 100;
    cam->useOcclusionCulling = false;

    // The private camera keeps the main camera's world scale however the UI above it is scaled.
    engine::Transform* ct = cam->GetTransform();
    if (engine::Camera* main = OVCameraManager::Instance().mainCamera()) {
        // Dividing the wanted world scale by the local scale of each ancestor leaves the camera's
        // local scale: a main scale of 1 below two parents of 0.5 gives 1 / 0.5 / 0.5 = 4.
        engine::Vector3 s = main->GetTransform()->lossyScale();
        for (engine::Transform* p = ct->parent(); p; p = p->parent()) {
            const engine::Vector3 l = p->localScale();
            // A flattened ancestor leaves that axis as it is (no division by zero).
            if (l.x != 0) s.x /= l.x;
            if (l.y != 0) s.y /= l.y;
            if (l.z != 0) s.z /= l.z;
        }
        ct->SetLocalScale(s);
    }

    if (KeepAspectRatio) {
        if (engine::RectTransform* rt = rectTrans.Get()) {
            engine::Vector2 size = rt->sizeDelta();
            // Stretched anchors can leave sizeDelta at 0, so the laid-out rectangle is used then.
            if (size.y == 0) size = rt->rect().size();
            if (size.y > 0)
                if (engine::RawImage* raw = image()) {
                    // The image shows a middle slice of the texture with the widget's proportions:
                    // 300 by 600 gives k = 0.5 and the UV rectangle (0.25, 0, 0.5, 1). A widget
                    // wider than it is tall is capped at k = 1, the full width.
                    const float k = std::min(size.x / size.y, 1.0f);
                    raw->SetUvRect({(1 - k) / 2, 0, k, 1});
                }
        }
    }

    // Has to follow the crop above, because for a background it sets the full UV rectangle again.
    SetCameraTargetTexture();

    if (isNoAttachCamera) {
        engine::Transform* scene = sceneNode.Get(*this);
        engine::Transform* effect = effectPoint.Get(*this);
        // Computed before SetParent, which keeps the world placement and so changes the local
        // position. The product turns an offset measured below the scaled camera into units of the
        // camera's parent.
        const engine::Vector3 p = scene ? Times(scene->localPosition(), ct->localScale()) : engine::Vector3{};
        if (effect) effect->SetParent(ct->parent(), true);
        if (scene) {
            scene->SetParent(ct->parent(), true);
            scene->SetLocalPosition(p);
        }
    }

    cam->SetEnabled(UseSceneCamera);

    if (AutoOffsetCameraX) {
        // The slot is measured in the camera's own scale: slot 200 at a z scale of 0.01 gives a
        // local z of 2.
        ct->SetLocalPosition({0, 0, ct->localScale().z * static_cast<float>(m_cameraPosZ)});
        m_cameraPosZ += kSlotStep;
        // With the default maximum of 9999 the last slot is 9900; the next step reaches 10000 and
        // wraps to 0.
        if (m_cameraPosZ > MaxCamerPosZ) m_cameraPosZ = 0;
    }
}

void UIActor::Update() {
    if (m_Broken) return;
    // The actor advances first, so the image rendered below shows this frame's pose.
    UIActorModel::Update();
    // Lets changed fields take effect on a running widget; the flag clears itself, so one setting
    // causes one pass.
    if (ResetUIActor) {
        StartSetUp();
        if (IsAllObjectLoaded()) OnObjectLoadedEvent();
        ResetUIActor = false;
    }
    if (ActorObject() && autoRotate && canRotate)
        if (engine::GameObject* target = TurnTarget()) {
            engine::Transform* t = target->GetTransform();
            engine::Vector3 e = t->localEulerAngles();
            // The speed is in degrees per second: 30 over a frame of 0.02 s adds 0.6 degrees.
            e.y += autoRotationSpeed * engine::Time::deltaTime();
            t->SetLocalEulerAngles(e);
        }
    if (!UseSceneCamera)
        if (engine::Camera* cam = camera()) {
            // The guard lasts only for this Render call, so whatever is drawn afterwards has the
            // scene's fog again.
            FogOff fog;
            cam->Render();
        }
}

void UIActor::OnDisable() {
    if (m_Broken) return;
    ReturnTexture();
    if (UseSceneCamera) engine::RenderSettings::SetFog(m_haveFog);
}

void UIActor::OnDestroy() {
    // The exit runs this step early (see UIActorModel); the destroy after it finds nothing left.
    if (m_Released) return;
    m_Released = true;
    if (!m_Broken) {
        if (engine::Camera* cam = camera()) OVPostProcessManager::Instance().collectUIActorCamera(cam);
        ReturnTexture();
    }
    if (m_LoadCameraAnimTaskID != 0)
        OVAssetsManager::Instance().RemoveLoad(m_LoadCameraAnimTaskID, m_OnCameraClipLoaded, {}, {});
    // A zero id keeps the destructor from detaching the same load again.
    m_LoadCameraAnimTaskID = 0;
    UIActorModel::OnDestroy();
}

// ---------------------------------------------------------------- the texture

void UIActor::SetCameraTargetTexture() {
    engine::Camera* cam = camera();
    engine::RawImage* raw = image();
    if (!cam || !raw) return;
    OVUIManager& ui = OVUIManager::Instance();
    // A camera that already holds a texture keeps it, so the calls from OnEnable and StartSetUp
    // together borrow only one.
    if (!cam->targetTexture) {
        std::shared_ptr<engine::RenderTexture> texture = ui.GetRenderTexture(IsLowGraphicLevel(), SceneWidthLengthRatio);
        cam->targetTexture = texture;
        raw->SetTexture(texture);
        raw->SetMaterial(ui.matNoAlpha);
    }
    if (!isBackground) return;
    engine::GameObject* canvas = ui.GetCanvas(0);
    engine::RectTransform* canvasRect = canvas ? canvas->GetComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* rt = rectTrans.Get();
    if (!canvasRect || !rt) return;
    // The ratio divides below, so 0 is replaced by a square.
    if (SceneWidthLengthRatio == 0) SceneWidthLengthRatio = 1;
    const engine::Vector2 c = canvasRect->rect().size();
    float width = c.x;
    // The widget grows until it covers the canvas at the given ratio. At ratio 2 on a canvas of
    // 1600 by 900 the width alone gives 1600 by 800, which is too low, so the height decides and
    // the size becomes 1800 by 900.
    float height = c.x / SceneWidthLengthRatio;
    if (height < c.y) {
        height = c.y;
        width = c.y * SceneWidthLengthRatio;
    }
    rt->SetSizeDelta({width, height});
    raw->SetUvRect({0, 0, 1, 1});
}

void UIActor::ReturnTexture() {
    engine::Camera* cam = camera();
    if (cam && cam->targetTexture) {
        OVUIManager::Instance().PutRenderTexture(cam->targetTexture);
        // Once the pointer is dropped, a second call, as from OnDestroy after OnDisable, finds
        // nothing to put back.
        cam->targetTexture.reset();
    }
    if (engine::RawImage* raw = image()) {
        raw->ClearTexture();
        raw->SetMaterial(nullptr);
    }
}

// ---------------------------------------------------------------- the camera operations

engine::GameObject* UIActor::TurnTarget() const {
    if (engine::GameObject* mount = ActorMountObject()) return mount;
    return ActorObject();
}

void UIActor::SetAutoRotationSpeed(float speed) {
    autoRotationSpeed = speed;
    // autoRotate asks for the turning, while canRotate is the part a drag suspends; Update needs
    // both.
    autoRotate = true;
    canRotate = true;
}

// The base class calls this after a model, mount or backdrop arrives and after UnMount; a reset in
// Update calls it too.
void UIActor::OnObjectLoadedEvent() {
    if (m_Broken) return;
    if (!DontActiveImageOnLoaded)
        if (engine::RawImage* raw = image()) raw->SetEnabled(true);
    if (isBackground) return;
    engine::Camera* cam = camera();
    engine::Transform* point = actorPoint.Get(*this);
    if (!cam || !point) return;
    // Half the height over the tangent of half the view angle is the distance at which the actor
    // fills the view, and factorInCamera widens it. Height 2, scale 1, factor 1.7 and a field of
    // view of 60 give 1.7 / 0.577, about 2.94, and a near plane of 1 leaves z at 1.94. Lowering
    // the point by half the height brings the actor's middle to the camera's axis.
    const float h = ActorHeight() * 0.5f;
    const float halfFov = cam->fieldOfView * 0.5f * std::numbers::pi_v<float> / 180;
    // A preview scaled to nothing would put the point at no distance at all (0 / 0): only the
    // near plane then.
    const float back = ActorScale != 0 ? h * factorInCamera / ActorScale / std::tan(halfFov) : 0;
    point->SetLocalPosition({0, -h, back - cam->nearClipPlane});
}

void UIActor::SetRaycastTarget(bool isRaycast) {
    if (engine::RawImage* raw = image()) raw->raycastTarget = isRaycast;
}

void UIActor::SetCameraParam(const engine::Vector3& position, const engine::Vector3& rotation, int fieldOfView) {
    engine::Camera* cam = camera();
    if (!cam) return;
    engine::Transform* t = cam->GetTransform();
    t->SetLocalPosition(position);
    t->SetLocalRotation(engine::Quaternion::Euler(rotation));
    // The actor point is not framed anew here; the new angle counts at the next
    // OnObjectLoadedEvent.
    cam->fieldOfView = static_cast<float>(fieldOfView);
}

void UIActor::SetCameraParam(const engine::Vector3& position, const engine::Vector3& rotation, int fieldOfView,
                             float nearClipPlane, float farClipPlane) {
    SetCameraParam(position, rotation, fieldOfView);
    if (engine::Camera* cam = camera()) {
        cam->nearClipPlane = nearClipPlane;
        cam->farClipPlane = farClipPlane;
    }
}

void UIActor::SetActorPointParam(const engine::Vector3& pointPosition, const engine::Vector3& pointRotation) {
    // The node moved here is effectPoint; actorPoint keeps the place given by OnObjectLoadedEvent.
    engine::Transform* point = effectPoint.Get(*this);
    engine::Camera* cam = camera();
    if (!point) return;
    const engine::Vector3 scale = cam ? cam->GetTransform()->localScale() : engine::Vector3{1, 1, 1};
    point->SetLocalPosition(Times(pointPosition, scale));
    point->SetLocalRotation(engine::Quaternion::Euler(pointRotation));
}

void UIActor::SetPostProcess(bool allowHDR, bool allowMSAA, bool openUIBloom) {
    if (engine::Camera* cam = camera())
        OVPostProcessManager::Instance().SetUICameraPostProcess(cam, allowHDR, allowMSAA, openUIBloom);
}

// ---------------------------------------------------------------- camera clips

void UIActor::PlayClip(const std::string& name) {
    engine::Camera* cam = camera();
    auto* anim = cam ? cam->GetComponent<engine::Animation>() : nullptr;
    if (!anim || !anim->Play(name)) return;
    if (engine::AnimationState* state = anim->GetState(name)) state->time = 0;
    // Applies the rewound clip at once, so the camera takes its first pose without waiting for the
    // next animation step.
    anim->Sample();
}

void UIActor::PlayCameraAnim(const std::string& name) {
    engine::Camera* cam = camera();
    auto* anim = cam ? cam->GetComponent<engine::Animation>() : nullptr;
    if (name.empty() || !anim) return;
    // A scene camera not yet inside its backdrop only remembers the name, and a later request
    // replaces it. OnSceneLoaded plays the one that is left.
    if (UseSceneCamera && !m_SceneCameraReady) {
        m_SceneCameraAnim = name;
        return;
    }
    anim->SetEnabled(true);
    if (anim->GetClip(name)) {
        PlayClip(name);
        return;
    }
    // The name is stored when the load is requested, so repeating it while the bundle is on its
    // way starts no second load.
    if (name == m_CameraAnimName) return;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (m_LoadCameraAnimTaskID != 0) assets.RemoveLoad(m_LoadCameraAnimTaskID, m_OnCameraClipLoaded, {}, {});
    m_LoadCameraAnimTaskID = 0;
    m_CameraAnimName = name;
    m_LoadCameraAnimTaskID =
        assets.LoadAssets(engine::Format("animation/{0}.bundle", name), m_OnCameraClipLoaded, AssetType::Other);
}

void UIActor::OnCameraClipLoaded(const AssetObject& obj, const std::string&, AssetType) {
    // The load has been answered, so its id must not reach RemoveLoad any more.
    m_LoadCameraAnimTaskID = 0;
    auto clip = std::dynamic_pointer_cast<engine::AnimationClip>(obj);
    engine::Camera* cam = camera();
    auto* anim = cam ? cam->GetComponent<engine::Animation>() : nullptr;
    if (!clip || !anim || !IsAlive()) return;
    // The clip is added and played under its own name, which may differ from the one in the bundle
    // path.
    const std::string clipName = clip->GetName();
    anim->AddClip(clip, clipName);
    anim->SetEnabled(true);
    PlayClip(clipName);
}

void UIActor::OnSceneLoaded(engine::GameObject* node) {
    if (!UseSceneCamera || !node) return;
    engine::Camera* cam = camera();
    if (!cam) return;
    engine::Transform* t = cam->GetTransform();
    // Saved and written back around SetParent, so the camera has the same local pose below the
    // backdrop as before.
    const engine::Vector3 pos = t->localPosition();
    const engine::Quaternion rot = t->localRotation();
    const engine::Vector3 scale = t->localScale();
    t->SetParent(node->GetTransform(), false);
    t->SetLocalPosition(pos);
    t->SetLocalRotation(rot);
    t->SetLocalScale(scale);
    // Must be set before the waiting clip is played, or PlayCameraAnim would merely store the name
    // again.
    m_SceneCameraReady = true;
    if (!m_SceneCameraAnim.empty()) {
        const std::string waiting = std::move(m_SceneCameraAnim);
        // A moved-from string has unspecified content, so it is emptied explicitly.
        m_SceneCameraAnim.clear();
        PlayCameraAnim(waiting);
    }
}

// ---------------------------------------------------------------- dragging

void UIActor::OnBeginDrag(engine::PointerEventData&) {
    if (autoRotate) canRotate = false;
}

void UIActor::OnEndDrag(engine::PointerEventData&) {
    if (autoRotate) canRotate = true;
}

void UIActor::OnDrag(engine::PointerEventData& eventData) {
    // With an actor present TurnTarget cannot return null, so its result is used untested.
    if (!ActorObject()) return;
    engine::GameObject* target = TurnTarget();
    engine::Transform* t = target->GetTransform();
    engine::Vector3 e = t->localEulerAngles();
    e.y -= eventData.delta.x;
    t->SetLocalEulerAngles(e);
}

// ---------------------------------------------------------------- registration

void UIActor::RegisterType() {
    auto t = UIActorModel::ModelFields<UIActor>();
    // Builds the setter and getter for a reference member, which bundles carry as a path rather
    // than as an object.
    auto path = [](auto member) {
        return std::pair{[member](UIActor& c, const std::string& p) { (c.*member).SetPath(p); },
                         [member](const UIActor& c) { return (c.*member).ToJson(c); }};
    };
    const auto [setRaw, getRaw] = path(&UIActor::rawImage);
    const auto [setCam, getCam] = path(&UIActor::m_camera);
    t.Member("UseSceneCamera", &UIActor::UseSceneCamera)
        .Member("KeepAspectRatio", &UIActor::KeepAspectRatio)
        .Member("selfAddLayer", &UIActor::selfAddLayer)
        .Member("isBackground", &UIActor::isBackground)
        .Member("isNoAttachCamera", &UIActor::isNoAttachCamera)
        .Member("DontActiveImageOnLoaded", &UIActor::DontActiveImageOnLoaded)
        .Member("MaxCamerPosZ", &UIActor::MaxCamerPosZ)
        .Path("rawImage", setRaw, getRaw)
        .Path("m_camera", setCam, getCam)
        .Member("ResetUIActor", &UIActor::ResetUIActor)
        .Member("SelfGraphicLevel", &UIActor::SelfGraphicLevel)
        .Member("AutoOffsetCameraX", &UIActor::AutoOffsetCameraX)
        .Member("factorInCamera", &UIActor::factorInCamera)
        .Register(TypeName);
}
