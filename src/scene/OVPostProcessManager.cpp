/*
 * A switch is stored first and applied when possible: a setter records its flag, and the volume,
 * layers and profiles follow at once or when the last bundle arrives. Init requests the resources,
 * whose arrival requests the two templates; each arrival calls ApplyIfPrepared, which replays
 * SetPostProcessOpen and with it the stored toggles. The global volume's enabled state then
 * decides the world cameras' layers, while lent UI volumes lead to their cameras through their
 * parent transform. Update steers the depth of field, trims the idle pool and calls Release once
 * the switch has stayed off long enough.
 */
#include "scene/OVPostProcessManager.h"

#include <algorithm>

#include "core/OVInternalConfig.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "world/OVWorld.h"

using engine::Camera;
using engine::GameObject;
using engine::PostProcessLayer;
using engine::PostProcessProfile;
using engine::PostProcessVolume;

OVPostProcessManager& OVPostProcessManager::Instance() {
    static OVPostProcessManager s_instance;
    return s_instance;
}

namespace {
float Now() { return engine::Time::time(); }

// Id 0 stands for no load: the callbacks and Release put it back to 0, so a finished request is
// not asked about again.
bool IsLoading(std::uint32_t id) { return id != 0 && OVAssetsManager::Instance().IsLoading(id); }

// The bundle's first object of that kind (a bundle may list a template's profile before it).
template <class T>
AssetObject First(const AssetObjects& objs) {
    // The dynamic cast skips objects of other kinds, which is why the handlers can afterwards cast
    // the result statically.
    for (const AssetObject& o : objs)
        if (std::dynamic_pointer_cast<T>(o)) return o;
    // With no match, the resources or the UI template stay null and _IsPrepared stays false.
    return nullptr;
}
}  // namespace

// m_GlobalVolume is not part of the test, so code that runs after it still checks the volume for
// null.
bool OVPostProcessManager::_IsPrepared() const { return m_GlobalObject && m_DefaultResource && m_UIPrefab; }

// ---------------------------------------------------------------- switches

void OVPostProcessManager::SetPostProcessOpen(bool open) {
    // Stored before any early return, so a switch made while the bundles load is picked up by
    // ApplyIfPrepared. The time is stamped even when the value is unchanged, and again on that
    // replay, so each call restarts the release countdown.
    m_OpenPostProcess = open;
    m_ChangeOpenPostProcessTime = Now();
    if (!m_Inited) {
        if (open) Init();
        return;
    }
    if (!_IsPrepared()) return;  // the arrivals apply it
    // Must come before ApplyWorldCameras, because ApplySceneCamera reads the volume's enabled
    // state to set each layer.
    if (PostProcessVolume* volume = m_GlobalVolume.Get()) volume->SetEnabled(open);
    ApplyWorldCameras();
    // Replays the toggles, which may have been set while there was no volume or profile to take
    // them.
    SetUIBloomOpen(m_OpenUIBloom);
    SetBloomOpen(m_OpenBloom);
    SetDOFOpen(m_OpenDOF);
    SetAOOpen(m_OpenAO);
}

// The member pointer picks the settings block, so one body serves bloom, depth of field and
// ambient occlusion. Without a volume, a profile or that block nothing happens; the caller has
// already stored its flag for the replay in SetPostProcessOpen.
template <class T>
void OVPostProcessManager::SetSetttingsOpen(std::optional<T> PostProcessProfile::*settings, bool open) {
    PostProcessVolume* volume = m_GlobalVolume.Get();
    if (!volume) return;
    PostProcessProfile* profile = volume->profile();
    if (!profile || !(profile->*settings)) return;
    (profile->*settings)->active = open;
}

void OVPostProcessManager::SetBloomOpen(bool open) {
    m_OpenBloom = open;
    SetSetttingsOpen(&PostProcessProfile::bloom, open);
}
void OVPostProcessManager::SetDOFOpen(bool open) {
    m_OpenDOF = open;
    // While this toggle is on, Update decides the active flag anew each frame; while it is off,
    // Update leaves the block alone and the false written here stays.
    SetSetttingsOpen(&PostProcessProfile::depthOfField, open);
}
void OVPostProcessManager::SetAOOpen(bool open) {
    m_OpenAO = open;
    SetSetttingsOpen(&PostProcessProfile::ambientOcclusion, open);
}

void OVPostProcessManager::SetUIBloomOpen(bool open) {
    m_OpenUIBloom = open;
    // Idle entries are included, so their profiles follow the toggle while they wait in the pool.
    for (UIPostProcessGameObject& entry : m_UIObjects) SetUIBloomOpen(entry, open);
}

void OVPostProcessManager::SetHDROpen(bool open) {
    if (open == m_OpenHDR) return;
    m_OpenHDR = open;
    // Needs no prepared manager: ApplySceneCamera writes both camera flags before it looks for the
    // resources.
    ApplyCameraToggles();
}

void OVPostProcessManager::SetMSAAOpen(bool open) {
    if (open == m_OpenMSAA) return;
    m_OpenMSAA = open;
    ApplyCameraToggles();
}

void OVPostProcessManager::ApplyCameraToggles() {
    ApplyWorldCameras();
    for (UIPostProcessGameObject& entry : m_UIObjects) {
        GameObject* go = entry.gameObject.Get();
        if (!go || !entry.used) continue;
        // No list of preview cameras is kept. ApplyUIActorCamera hangs the lent volume under its
        // camera, so the volume's parent leads back to it.
        engine::Transform* parent = go->GetTransform()->parent();
        Camera* cam = parent ? parent->GetGameObject()->GetComponent<Camera>() : nullptr;
        if (!cam) continue;
        cam->allowHDR = m_OpenHDR;
        cam->allowMSAA = m_OpenMSAA;
    }
}

void OVPostProcessManager::ApplyWorldCameras() {
    OVCameraService& world = OVWorld::Camera();
    ApplySceneCamera(world.RigCamera());
    ApplySceneCamera(world.PubCamera());
    ApplySceneCamera(world.CutSceneCamera());
}

// ---------------------------------------------------------------- cameras

void OVPostProcessManager::ApplySceneCamera(Camera* camera) {
    if (!camera) return;
    camera->allowHDR = m_OpenHDR;
    camera->allowMSAA = m_OpenMSAA;
    // A layer cannot be initialised without the resources, so until they arrive only the two flags
    // above take effect.
    if (!m_DefaultResource) return;
    PostProcessVolume* volume = m_GlobalVolume.Get();
    // A missing volume counts as disabled, which also turns off a layer left from an earlier call.
    const bool e = volume && volume->IsEnabled();
    camera->forceIntoRenderTexture = e;
    GameObject* go = camera->GetGameObject();
    PostProcessLayer* layer = go->GetComponent<PostProcessLayer>();
    // Built once per camera; later calls find the layer and only change its enabled state, so
    // repeated calls do not stack layers.
    if (!layer) {
        layer = go->AddComponent<PostProcessLayer>();
        layer->Init(m_DefaultResource);
        layer->volumeLayer = WorldVolumeMask;
        layer->volumeTrigger = camera->GetTransform();
    }
    layer->SetEnabled(e);
}

// Does nothing until the resources are there. Each successful call borrows a volume, so hand the
// previous one back with collectUIActorCamera before applying the same camera again.
void OVPostProcessManager::ApplyUIActorCamera(Camera* camera) {
    if (!camera || !m_DefaultResource) return;
    camera->allowHDR = false;
    camera->allowMSAA = m_OpenMSAA;
    GameObject* go = camera->GetGameObject();
    PostProcessLayer* layer = go->GetComponent<PostProcessLayer>();
    if (!layer) {
        layer = go->AddComponent<PostProcessLayer>();
        layer->Init(m_DefaultResource);
    }
    layer->volumeLayer = UIVolumeMask;
    layer->volumeTrigger = camera->GetTransform();
    // Held through a Ref while the volume is instantiated and reparented, so the last line skips
    // the layer if it is gone by then.
    const engine::Ref<PostProcessLayer> keep(layer);
    if (GameObject* volume = GetUIPostProcessObject()) {
        engine::Transform* t = volume->GetTransform();
        // Keeps the volume's local values, which are then reset so that it sits exactly at the
        // camera, the layer's trigger.
        t->SetParent(camera->GetTransform(), false);
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalRotation(engine::Quaternion::Identity());
        t->SetLocalScale({1, 1, 1});
    }
    if (PostProcessLayer* l = keep.Get()) l->SetEnabled(m_OpenUIBloom);
}

// Adjusts what ApplyUIActorCamera set up and creates nothing: a camera without a layer or a child
// volume gets only its two flags.
void OVPostProcessManager::SetUICameraPostProcess(Camera* camera, bool allowHDR, bool allowMSAA, bool openUIBloom) {
    (void)allowMSAA;  // anti-aliasing follows the manager's own toggle
    if (!camera) return;
    camera->allowHDR = allowHDR;
    camera->allowMSAA = m_OpenMSAA;
    if (!m_DefaultResource) return;
    GameObject* go = camera->GetGameObject();
    if (PostProcessLayer* layer = go->GetComponent<PostProcessLayer>()) layer->SetEnabled(openUIBloom);
    if (PostProcessVolume* volume = go->GetComponentInChildren<PostProcessVolume>(true))
        if (PostProcessProfile* profile = volume->profile(); profile && profile->bloom)
            profile->bloom->active = openUIBloom;
}

// The counterpart of ApplyUIActorCamera. It finds the volume by the name given in
// GetUIPostProcessObject, so renaming that object would keep it from returning to the pool.
void OVPostProcessManager::collectUIActorCamera(Camera* camera) {
    if (!camera) return;
    if (engine::Transform* child = camera->GetTransform()->Find(UIPostProcessVolumeName))
        PutUIPostProcessObject(child->GetGameObject());
}

// ---------------------------------------------------------------- UI volume pool

GameObject* OVPostProcessManager::GetUIPostProcessObject() {
    // An idle object is preferred to a new one; entries whose object no longer exists are passed
    // over.
    for (UIPostProcessGameObject& entry : m_UIObjects) {
        if (entry.used || !entry.gameObject) continue;
        entry.used = true;
        return entry.gameObject.Get();
    }
    auto* go =
        dynamic_cast<GameObject*>(OVObjectNameManager::Instantiate(UIVolumeBundle, m_UIPrefab.get(), AssetType::Other));
    if (!go) return nullptr;
    go->SetName(UIPostProcessVolumeName);
    UIPostProcessGameObject entry;
    entry.gameObject = go;
    entry.used = true;
    // The layer is left to ApplyUIActorCamera, which enables it after parenting; here the new
    // volume's own bloom is what needs setting.
    SetUIBloomOpen(entry, m_OpenUIBloom);
    m_UIObjects.push_back(std::move(entry));
    return go;
}

void OVPostProcessManager::SetUIBloomOpen(UIPostProcessGameObject& entry, bool open) {
    GameObject* go = entry.gameObject.Get();
    if (!go) return;
    // Only a lent volume has a camera above it; for an idle one just the profile changes.
    if (entry.used)
        if (engine::Transform* parent = go->GetTransform()->parent())
            if (PostProcessLayer* layer = parent->GetGameObject()->GetComponent<PostProcessLayer>())
                layer->SetEnabled(open);
    if (PostProcessVolume* volume = go->GetComponentInChildren<PostProcessVolume>(true))
        if (PostProcessProfile* profile = volume->profile(); profile && profile->bloom) profile->bloom->active = open;
}

void OVPostProcessManager::PutUIPostProcessObject(GameObject* obj) {
    if (!obj) return;
    // The entry is found by its object; one that the pool did not make is ignored and keeps its
    // parent.
    for (UIPostProcessGameObject& entry : m_UIObjects) {
        if (entry.gameObject.Get() != obj) continue;
        // Off the camera, the volume is no longer found by collectUIActorCamera, and the idle time
        // starts for Update.
        obj->GetTransform()->SetParent(nullptr);
        entry.used = false;
        entry.idleStartTime = Now();
        return;
    }
}

// ---------------------------------------------------------------- loading

void OVPostProcessManager::Init() {
    // Set before the request, because OnDefaultResourceLoaded goes on to the templates only while
    // this is true.
    m_Inited = true;
    m_OnDefaultResource = LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) {
        m_DefaultResourceLoadTaskId = 0;
        OnDefaultResourceLoaded(First<engine::PostProcessResources>(objs));
    });
    m_DefaultResourceLoadTaskId = OVAssetsManager::Instance().LoadAssets(DefaultResourceBundle, {}, m_OnDefaultResource,
                                                                         KeptLoadType, AssetType::Other);
}

void OVPostProcessManager::OnDefaultResourceLoaded(const AssetObject& obj) {
    // Held here (and everlasting in the asset manager), so it outlives scene loads.
    m_DefaultResource = std::static_pointer_cast<engine::PostProcessResources>(obj);
    // Can lead to calls outside this class, so m_Inited is tested again before the next request,
    // and once more between the two template requests.
    ApplyIfPrepared();
    if (!m_Inited) return;
    m_OnGlobal = LoadMultiAction([this](const AssetObjects& objs, const std::string& name, AssetType type) {
        m_GlobalTaskId = 0;
        OnGlobalLoaded(First<engine::Prefab>(objs), name, type);
    });
    m_GlobalTaskId = OVAssetsManager::Instance().LoadAssets(GlobalVolumeBundle, {}, m_OnGlobal,
                                                            OVAssetsManager::Default, AssetType::Other);
    if (!m_Inited) return;
    m_OnUI = LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) {
        m_UILoadTaskId = 0;
        OnUILoaded(First<engine::Prefab>(objs));
    });
    m_UILoadTaskId = OVAssetsManager::Instance().LoadAssets(UIVolumeBundle, {}, m_OnUI, KeptLoadType, AssetType::Other);
}

void OVPostProcessManager::OnGlobalLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    if (auto* go = dynamic_cast<GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType))) {
        go->SetName(PostProcessVolumeName);
        // The instance lives in the scene, so it needs this to survive a scene change; the
        // resources and the UI template are held by shared pointers instead.
        engine::Object::DontDestroyOnLoad(go);
        m_GlobalObject = go;
        m_GlobalVolume = go->GetComponent<PostProcessVolume>();
    }
    ApplyIfPrepared();
}

void OVPostProcessManager::OnUILoaded(const AssetObject& obj) {
    m_UIPrefab = obj;  // held here (and everlasting), so it outlives scene loads
    ApplyIfPrepared();
}

void OVPostProcessManager::ApplyIfPrepared() {
    // Passing the stored value changes no switch; it only carries the current state over to the
    // objects that have just become complete.
    if (_IsPrepared()) SetPostProcessOpen(m_OpenPostProcess);
}

// ---------------------------------------------------------------- frame step and release

void OVPostProcessManager::Update() {
    if (!m_Inited) return;
    const float now = Now();
    PostProcessVolume* volume = m_GlobalVolume.Get();
    if (m_OpenDOF && volume) {
        PostProcessProfile* profile = volume->profile();
        if (profile && profile->depthOfField) {
            engine::DepthOfField& dof = *profile->depthOfField;
            OVCameraService& world = OVWorld::Camera();
            const OVCameraService::DofRequest ask = world.DepthOfField();
            // Order of precedence: a cutscene or the pub turns the effect off, then a special
            // request is taken as given, then the rig's parameter counts if it is above the
            // configured minimum.
            if (world.IsCutScenePlaying() || world.InPub()) {
                dof.active = false;
            } else if (ask.useSpecial) {
                dof.active = true;
                dof.focusDistance = ask.focusDistance;
                dof.aperture = ask.aperture;
                dof.focalLength = ask.focalLength;
            } else if (const float p = ask.param; p > OVInternalConfig::Instance().DofMinStartParam) {
                dof.active = true;
                // Linear from the Max values at p = 0 to the Min values at p = 1. For p = 0.5 that
                // gives focus 8 - 2.5 = 5.5, aperture 2.7 - 0.35 = 2.35 and focal length 53 - 6.5
                // = 46.5.
                dof.focusDistance = MaxFocus + (MinFocus - MaxFocus) * p;
                dof.aperture = MaxAperture + (MinAperture - MaxAperture) * p;
                dof.focalLength = MaxFocalLength + (MinFocalLength - MaxFocalLength) * p;
            } else {
                dof.active = false;
            }
        }
    }
    for (std::size_t i = 0; i < m_UIObjects.size();) {
        UIPostProcessGameObject& entry = m_UIObjects[i];
        // A volume returned at 100 s can be lent again until the first frame after 105 s, which
        // destroys it.
        if (!entry.used && entry.gameObject && now - entry.idleStartTime > CacheTime) {
            OVObjectNameManager::Destroy(entry.gameObject.Get());
            m_UIObjects.erase(m_UIObjects.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moves the next entry to index i, so i must not advance.
            continue;
        }
        ++i;
    }
    // Switched off at 20 s with no further call, everything goes in the first frame after 25 s.
    // This comes last because Release clears the pool walked above.
    if (!m_OpenPostProcess && now - m_ChangeOpenPostProcessTime > ReleaseResourceTime && m_Inited) Release();
}

// Removing the layer makes ApplySceneCamera and ApplyUIActorCamera build a new one, initialised
// with the resources of the next load.
void OVPostProcessManager::RemoveLayer(Camera* camera) {
    if (!camera) return;
    if (PostProcessLayer* layer = camera->GetGameObject()->GetComponent<PostProcessLayer>())
        engine::Object::DestroyImmediate(layer);
}

void OVPostProcessManager::Release() {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    // Cleared first, so that no handler running from here on requests further bundles. The open
    // switch and the toggles are kept, and the next SetPostProcessOpen(true) starts from Init
    // again.
    m_Inited = false;
    // A pending load is detached with the same callback it was given, so it cannot deliver into
    // the released manager.
    if (IsLoading(m_GlobalTaskId)) assets.RemoveLoad(m_GlobalTaskId, {}, m_OnGlobal, {});
    m_GlobalTaskId = 0;
    if (GameObject* go = m_GlobalObject.Get()) OVObjectNameManager::Destroy(go);
    m_GlobalObject.Reset();
    m_GlobalVolume.Reset();
    if (IsLoading(m_DefaultResourceLoadTaskId))
        assets.RemoveLoad(m_DefaultResourceLoadTaskId, {}, m_OnDefaultResource, {});
    m_DefaultResourceLoadTaskId = 0;
    if (m_DefaultResource) {
        // Dropping the pointer is not enough: the bundle was loaded as everlasting, so the asset
        // manager must be told too. The global template was loaded with the default type and needs
        // no such call.
        assets.ReleaseEverlastingObject(DefaultResourceBundle);
        m_DefaultResource.reset();
    }
    if (IsLoading(m_UILoadTaskId)) assets.RemoveLoad(m_UILoadTaskId, {}, m_OnUI, {});
    m_UILoadTaskId = 0;
    if (m_UIPrefab) {
        assets.ReleaseEverlastingObject(UIVolumeBundle);
        m_UIPrefab.reset();
    }
    OVCameraService& world = OVWorld::Camera();
    RemoveLayer(world.RigCamera());
    RemoveLayer(world.PubCamera());
    RemoveLayer(world.CutSceneCamera());
    for (UIPostProcessGameObject& entry : m_UIObjects) {
        GameObject* go = entry.gameObject.Get();
        if (!go) continue;
        // Must precede the Destroy below, since the volume's parent is the only way to its camera.
        if (entry.used)
            if (engine::Transform* parent = go->GetTransform()->parent())
                if (Camera* cam = parent->GetGameObject()->GetComponent<Camera>()) RemoveLayer(cam);
        OVObjectNameManager::Destroy(go);
    }
    m_UIObjects.clear();
}

void OVPostProcessManager::ResetForTests() {
    // Releases first, because the assignment overwrites the task ids and references that Release
    // needs.
    Release();
    *this = OVPostProcessManager();
}
