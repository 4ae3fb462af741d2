/*
 * Ties together four things with separate lifetimes: the raw image, the camera, the borrowed
 * texture, and the model or its pending load. Awake finds the image and finds or builds the
 * camera; Start sets the camera up and turns the designer's path into a request. SetModel takes a
 * live or cached model at once, or raises m_NeedLoad, which TryLoadModel consumes once the widget
 * is active. Loaded and cached models meet in InitModel, which shows the image and puts the model
 * under the camera. After a failed Awake, m_Broken makes the other lifecycle steps return early.
 */
#include "ui/widgets/UILive2D.h"

#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Object.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "ui/OVLive2DManager.h"
#include "ui/OVUIManager.h"

// The z of 0.5 puts the model midway between the clip planes at 0 and 1 that Start sets.
engine::Vector3 UILive2D::DefaultOffset{0, 0, 0.5f};
// Shared by all widgets and lowered by Awake: the first camera built stands at z 0, the next at
// -1. With a far plane of 1 their depth ranges do not overlap.
engine::Vector3 UILive2D::LiveCameraPos{-10, -10, 0};
EUIGraphicLevel UILive2D::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

namespace {
constexpr std::int32_t kLiveLayer = 23;
}  // namespace

UILive2D::UILive2D() {
    // Kept as a member because RemoveLoad is given the same action that LoadLive2D received.
    m_OnLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnLoaded(obj, name, type);
    });
}

UILive2D::~UILive2D() {
    // The action captures this, so a load still pending must be withdrawn before the object goes.
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoaded, {}, {});
}

void UILive2D::Awake() {
    m_Image = engine::Ref<engine::RawImage>(GetComponent<engine::RawImage>());
    m_Camera = engine::Ref<engine::Camera>(GetGameObject()->GetComponentInChildren<engine::Camera>());
    if (!m_Camera) {
        engine::GameObject* root = engine::GameObject::Create("LiveCamera");
        // The root outlives scene changes, so OnDestroy has to destroy it explicitly.
        engine::Object::DontDestroyOnLoad(root);
        OVGlobal::SetToLayer(root, kLiveLayer);
        engine::Transform* t = root->GetTransform();
        t->SetPosition(LiveCameraPos);
        t->SetLocalEulerAngles({0, 0, 0});
        t->SetLocalScale({1, 1, 1});
        LiveCameraPos.z -= 1;
        m_Camera = engine::Ref<engine::Camera>(root->AddComponent<engine::Camera>());
    }
    if (!m_Image || !m_Camera) {
        // Set before Destroy, so that a Start, OnDisable or OnDestroy that still follows returns
        // at once.
        m_Broken = true;
        OVLogManager::Instance().LogError("UILive2D error no camera or rawimage");
        engine::Object::Destroy(this);
        return;
    }
    // Hidden until InitModel has a model to show.
    m_Image->SetEnabled(false);
}

void UILive2D::Start() {
    if (m_Broken) return;
    engine::Camera* cam = camera();
    cam->cullingMask = 1 << kLiveLayer;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    // Zero alpha leaves the texture transparent around the model.
    cam->backgroundColor = {0, 0, 0, 0};
    cam->nearClipPlane = 0;
    cam->farClipPlane = 1;
    cam->useOcclusionCulling = false;
    cam->orthographic = true;
    cam->orthographicSize = 1;
    BorrowTexture();
    // SetModel clears the flag, so a script's earlier choice is not replaced by the designer's
    // path. A request it left pending is still picked up by the call below.
    if (m_UseDefaultModelPath) m_NeedLoad = true;
    TryLoadModel();
    m_UseDefaultModelPath = false;
}

// Start and OnEnable both call this; a camera that already has a target keeps it, so one texture
// is borrowed at a time.
void UILive2D::BorrowTexture() {
    engine::Camera* cam = camera();
    engine::RawImage* raw = image();
    if (!cam || !raw || cam->targetTexture) return;
    auto texture = OVUIManager::Instance().GetRenderTexture(IsLowGraphicLevel(), 1);
    cam->targetTexture = texture;
    raw->SetTexture(texture);
}

// The camera's target is the record of the loan. Resetting it lets OnDisable and OnDestroy both
// call this without handing the texture back twice.
void UILive2D::ReturnTexture() {
    engine::Camera* cam = camera();
    if (cam && cam->targetTexture) {
        OVUIManager::Instance().PutRenderTexture(cam->targetTexture);
        cam->targetTexture.reset();
    }
    if (engine::RawImage* raw = image()) raw->ClearTexture();
}

// While the widget is inactive the request stays raised, and OnEnable tries again.
void UILive2D::TryLoadModel() {
    if (!m_NeedLoad || !IsActiveAndEnabled()) return;
    m_NeedLoad = false;
    // No designer model and none from the scripts: nothing to load.
    if (ModelPath.empty()) return;
    m_LoadTaskId = 0;
    const std::uint32_t task = OVAssetsManager::Instance().LoadLive2D(ModelPath, m_OnLoaded, AssetType::Live2D);
    // A load answered inside the call has run its callback already.
    if (task != 0) m_LoadTaskId = task;
}

void UILive2D::SetModel(const std::string& path) {
    if (path.empty() || m_Broken) return;
    m_UseDefaultModelPath = false;
    // The same path with a live model only places it again. If its load is still pending there is
    // no model yet, so the load is withdrawn and requested anew.
    if (path == ModelPath && m_Model) {
        InitModel(m_Model.Get());
        return;
    }
    // Must come before the assignment, because ReleaseModel clears ModelPath.
    ReleaseModel();
    ModelPath = path;
    if (engine::GameObject* cached = OVLive2DManager::Instance().GetCachedModel(path)) {
        InitModel(cached);
        return;
    }
    m_NeedLoad = true;
    TryLoadModel();
}

void UILive2D::OnLoaded(const AssetObject& obj, const std::string& name, AssetType type) {
    m_LoadTaskId = 0;
    if (!obj) {
        OVLogManager::Instance().LogError("Load Model {0} failed!", name);
    } else if (auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), type))) {
        m_Model = engine::Ref<engine::GameObject>(go);
    } else {
        OVLogManager::Instance().LogError("Instantiate Model {0} failed!", name);
    }
    // InitModel ignores null, so a failed load with no model held leaves the image hidden.
    InitModel(m_Model.Get());
}

void UILive2D::InitModel(engine::GameObject* model) {
    if (!model) return;
    m_Model = engine::Ref<engine::GameObject>(model);
    OVGlobal::SetToLayer(model, kLiveLayer);
    engine::Transform* t = model->GetTransform();
    // Detached first because DontDestroyOnLoad works on root objects; the camera becomes the
    // parent afterwards.
    t->SetParent(nullptr, true);
    engine::Object::DontDestroyOnLoad(model);
    if (engine::RawImage* raw = image()) raw->SetEnabled(true);
    if (engine::Camera* cam = camera()) t->SetParent(cam->GetTransform(), true);
    UpdatePosAndScale();
}

// Offsets add up and scales multiply: a BaseScale.x of 2 with an m_Scale.x of 0.5 gives 1. The
// summed z must stay between the clip planes, 0 to 1, for the model to be drawn.
void UILive2D::UpdatePosAndScale() {
    engine::GameObject* model = m_Model.Get();
    if (!model) return;
    engine::Transform* t = model->GetTransform();
    t->SetLocalPosition(DefaultOffset + BaseOffset + m_Offset);
    t->SetLocalScale({BaseScale.x * m_Scale.x, BaseScale.y * m_Scale.y, 1});
}

// Like the other setters, this stores its value even without a model; InitModel applies it later.
void UILive2D::SetBaseOffset(const engine::Vector3& offset) {
    BaseOffset = offset;
    UpdatePosAndScale();
}
void UILive2D::SetOffset(float x, float y, float z) {
    m_Offset = {x, y, z};
    UpdatePosAndScale();
}
void UILive2D::SetBaseScale(const engine::Vector3& scale) {
    BaseScale = scale;
    UpdatePosAndScale();
}
void UILive2D::SetScale(float x, float y, float z) {
    m_Scale = {x, y, z};
    UpdatePosAndScale();
}

void UILive2D::OnEnable() {
    if (m_Broken) return;
    if (engine::Camera* cam = camera()) {
        if (cam->GetGameObject() != GetGameObject()) cam->GetGameObject()->SetActive(true);
        cam->SetEnabled(true);
    }
    BorrowTexture();
    if (engine::GameObject* model = m_Model.Get()) {
        if (engine::RawImage* raw = image()) raw->SetEnabled(true);
        if (engine::Camera* cam = camera()) model->GetTransform()->SetParent(cam->GetTransform(), true);
        UpdatePosAndScale();
    }
    // Starts a load that was requested while the widget was disabled.
    TryLoadModel();
}

void UILive2D::OnDisable() {
    if (m_Broken) return;
    // The widget's own object is not switched off from its own disable step.
    if (engine::Camera* cam = camera(); cam && cam->GetGameObject() != GetGameObject())
        cam->GetGameObject()->SetActive(false);
    ReturnTexture();
}

void UILive2D::ReleaseModel() {
    if (engine::GameObject* model = m_Model.Get()) {
        model->GetTransform()->SetParent(nullptr, true);
        OVObjectNameManager::Destroy(model);
    }
    m_Model.Reset();
    ModelPath.clear();
    // Without this, a late answer for the old path would install its model over the new one.
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoaded, {}, {});
    m_LoadTaskId = 0;
    if (engine::RawImage* raw = image()) raw->SetEnabled(false);
}

void UILive2D::OnDestroy() {
    if (m_Broken) return;
    // The model goes before the camera, whose child it is, and the texture is returned while the
    // camera still holds the reference to it.
    ReleaseModel();
    ReturnTexture();
    if (engine::Camera* cam = camera(); cam && cam->GetGameObject() != GetGameObject()) {
        engine::GameObject* go = cam->GetGameObject();
        go->GetTransform()->SetParent(nullptr, true);
        engine::Object::Destroy(go);
    }
}
