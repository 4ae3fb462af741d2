/*
 * Loads an interior from a template, switches view, hearing, light maps and fog between it and the
 * level, and runs the actors inside. Prepare requests the template, LoadedAction builds the object
 * and gathers its camera, listener and light map exporter, and Update polls IsLoading until it can
 * tell the scripts once. Enter saves the scene's settings before overriding them, and Exit gives
 * them back and clears the saved state. Template and actors have separate lifetimes: actors are
 * kept by id and may be added or removed during a frame step.
 */
#include "actors/OVPub.h"

#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioListener.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/text/NumberFormat.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVLightMapExporter.h"
#include "scene/OVPostProcessManager.h"
#include "script/OVLuaScripteManager.h"
#include "world/OVWorld.h"

namespace {

// A screen point as the log shows it: "(x.x, y.y)".
std::string PointText(const engine::Vector2& p) {
    std::string text = "(";
    text.append(engine::NumberFormat::Format(p.x, "F1"));
    text.append(", ");
    text.append(engine::NumberFormat::Format(p.y, "F1"));
    text.push_back(')');
    return text;
}

// The audio listener on the camera's parent object (the rig's ears), or null.
engine::AudioListener* ParentListener(engine::Camera* cam) {
    // A camera without a parent has no ears to switch, so callers must accept null.
    engine::Transform* parent = cam ? cam->GetTransform()->parent() : nullptr;
    return parent ? parent->GetGameObject()->GetComponent<engine::AudioListener>() : nullptr;
}

}  // namespace

OVPub& OVPub::Instance() {
    static OVPub s_instance;
    return s_instance;
}

OVPub::OVPub() {
    // Success and failure both end in LoadedAction, a failure as a null object. Capturing this is
    // fine because the only instance is the function-local static.
    m_LoadedAction =
        LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { LoadedAction(o, n, t); });
    m_LoadFailedAction =
        LoadFailedAction([this](LoadFailedReason, const std::string& n, AssetType t) { LoadedAction(nullptr, n, t); });
    // The fields start as Reset leaves them. Reset itself is not run: the pub is made on first use,
    // possibly while the rig's camera is off on purpose, and Reset's Exit would switch it on.
}

OVLightMapExporter* OVPub::LightmapExporter() const {
    // The static cast holds because LoadedAction is the only place that fills the reference, with
    // a component of exactly this type.
    return static_cast<OVLightMapExporter*>(m_LightmapExporter.Get());
}

// ---- the template -------------------------------------------------------------------------

void OVPub::Prepare(const std::string& path, const engine::Vector3& pos) {
    // Set before the early return, so repeating a Prepare for a pub already there still brings its
    // own "OVPub.prepared".
    m_Preparing = true;
    if ((m_PubObject || m_PubObjectLoading) && path == m_PubObjectPath) return;
    m_Pos = pos;
    // Clears the path, so the new one is stored afterwards. The position is stored before the
    // request because LoadedAction may use it inside the call.
    ResetPubObject();
    m_PubObjectPath = path;
    // Marked before the request: a template the asset manager holds is answered inside the call,
    // and that answer must not be followed by a loading flag nothing would clear.
    m_PubObjectLoading = true;
    const std::uint32_t task = OVAssetsManager::Instance().LoadAssets(
        path, m_LoadedAction, LoadMultiAction{}, OVAssetsManager::Default, AssetType::Other, m_LoadFailedAction);
    // A load that succeeded inside the call has already cleared the flag; keeping its id would
    // make ResetPubObject detach a load that is over.
    if (m_PubObjectLoading) m_PubLoadTask = task;
}

void OVPub::ResetPubObject() {
    // With the path empty, the next Prepare of a named template loads again, even for the pub
    // still standing, as m_PubObject is left alone here.
    m_PubObjectPath.clear();
    if (m_PubLoadTask != 0) OVAssetsManager::Instance().RemoveLoad(m_PubLoadTask, m_LoadedAction, {}, m_LoadFailedAction);
    m_PubLoadTask = 0;
    m_PubObjectLoading = false;
    if (OVLightMapExporter* exporter = LightmapExporter()) exporter->Release();
}

void OVPub::LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) {
    // The request is over whether it succeeded or failed, so there is nothing left to detach.
    m_PubLoadTask = 0;
    if (!obj) {
        // The pub stays loading until the next Prepare or Reset.
        OVLogManager::Instance().LogError("Load Pub Model {0} failed!", m_PubObjectPath);
        return;
    }
    // The old pub is destroyed only once its replacement has loaded, so it stays in place during
    // the load and after a failed one.
    if (engine::GameObject* old = m_PubObject.Get()) OVObjectNameManager::Destroy(old);
    m_PubObject.Reset();
    engine::Object* made =
        OVObjectNameManager::Instantiate(name, obj.get(), m_Pos, engine::Quaternion::Identity(), assetType);
    // Gives null when the asset made something other than a game object; the test below handles
    // that.
    m_PubObject = dynamic_cast<engine::GameObject*>(made);
    engine::GameObject* pub = m_PubObject.Get();
    if (!pub) {
        OVLogManager::Instance().LogError("Instantiate Pub Model {0} failed!", m_PubObjectPath);
        return;
    }
    // Keeps the pub object through scene changes.
    engine::Object::DontDestroyOnLoad(pub);

    // The old object's camera (destroyed at the end of the frame) must not keep its animation.
    m_CameraAnimation.Reset();
    PubCamera = pub->GetComponentInChildren<engine::Camera>(true);
    if (engine::Camera* cam = PubCamera.Get()) {
        // The object is made active but its camera component stays off, so Enter and Exit need to
        // switch only the component.
        cam->GetGameObject()->SetActive(true);
        cam->SetEnabled(false);
        OVPostProcessManager::Instance().ApplySceneCamera(cam);
        // The world pose as placed, which ResetCamera returns to.
        m_InitCameraPos = cam->GetTransform()->position();
        m_InitCameraDir = cam->GetTransform()->eulerAngles();
    }
    m_AudioListener = pub->GetComponentInChildren<engine::AudioListener>(true);
    if (engine::AudioListener* listener = m_AudioListener.Get()) listener->SetEnabled(false);
    m_LightmapExporter = pub->GetComponent<OVLightMapExporter>();
    if (OVLightMapExporter* exporter = LightmapExporter()) exporter->LoadSettings();
    // From here on IsLoading depends on the light maps and the actors' models alone.
    m_PubObjectLoading = false;
}

bool OVPub::IsLoading() const {
    // Actors count too: one added after Prepare holds back "OVPub.prepared" until its model is
    // there.
    if (m_PubObjectLoading) return true;
    if (const OVLightMapExporter* exporter = LightmapExporter(); exporter && exporter->IsLoading()) return true;
    for (const auto& [id, actor] : m_Actors)
        if (actor->Loading) return true;
    return false;
}

// ---- in and out ---------------------------------------------------------------------------

void OVPub::Enter() {
    InPub = true;
    // A second Enter saves nothing again: Exit must give back the scene's own settings.
    const bool saved = m_NeedResumeSceneSettings;
    m_NeedResumeSceneSettings = true;
    if (OVLightMapExporter* exporter = LightmapExporter()) {
        // Light maps have their own saved flag, apart from the fog's. If the first Enter finds no
        // exporter, it saves only the fog; a later Enter with one can still save the scene's maps,
        // as nothing has replaced them yet.
        if (!m_SceneLightmapSaved) {
            m_SceneLightmapData = engine::LightmapSettings::lightmaps;
            m_SceneLightmapMode = engine::LightmapSettings::lightmapsMode;
            m_SceneLightProbes = engine::LightmapSettings::lightProbes;
            m_SceneLightmapSaved = true;
        }
        engine::LightmapSettings::lightmaps = exporter->GetLightmapData();
        engine::LightmapSettings::lightmapsMode = exporter->mode;
    }
    // Read on the first Enter only, since a second would find the false that the pub set itself
    // and Exit would leave the fog off.
    if (!saved) m_SceneFogOpen = engine::RenderSettings::fog();
    engine::RenderSettings::SetFog(false);

    if (engine::Camera* rig = OVWorld::Camera().RigCamera()) {
        rig->SetEnabled(false);
        if (engine::AudioListener* ears = ParentListener(rig)) ears->SetEnabled(false);
    }
    if (engine::Camera* cam = PubCamera.Get()) cam->SetEnabled(true);
    if (engine::AudioListener* listener = m_AudioListener.Get()) listener->SetEnabled(true);
}

void OVPub::Exit() {
    InPub = false;
    // Exit without an Enter, as Reset may cause, leaves light maps and fog alone but still
    // switches the cameras and listeners below.
    if (m_NeedResumeSceneSettings) {
        // Given back whenever they were saved, also when the pub object that lent its light maps
        // has gone meanwhile: the scene must not keep the pub's maps.
        if (m_SceneLightmapSaved) {
            engine::LightmapSettings::lightmaps = std::move(m_SceneLightmapData);
            engine::LightmapSettings::lightmapsMode = m_SceneLightmapMode;
            engine::LightmapSettings::lightProbes = std::move(m_SceneLightProbes);
            // A moved-from vector has no guaranteed content, so it is emptied explicitly.
            m_SceneLightmapData.clear();
            m_SceneLightmapMode = engine::LightmapsMode::NonDirectional;
            m_SceneLightProbes.reset();
            m_SceneLightmapSaved = false;
        }
        engine::RenderSettings::SetFog(m_SceneFogOpen);
        m_NeedResumeSceneSettings = false;
    }
    if (engine::Camera* rig = OVWorld::Camera().RigCamera()) {
        rig->SetEnabled(true);
        if (engine::AudioListener* ears = ParentListener(rig)) ears->SetEnabled(true);
    }
    if (engine::Camera* cam = PubCamera.Get()) cam->SetEnabled(false);
    if (engine::AudioListener* listener = m_AudioListener.Get()) listener->SetEnabled(false);
}

void OVPub::Reset() {
    // Comes first because Exit needs the camera and listener references, which are dropped below,
    // to switch them off.
    Exit();
    m_Pos = {};
    m_Preparing = false;
    PubCamera.Reset();
    m_CameraAnimation.Reset();
    m_AudioListener.Reset();
    ResetPubObject();
    RemoveAll();
}

// ---- pub actors ---------------------------------------------------------------------------

OVActorPub* OVPub::AddActor(std::uint32_t id) {
    // Indexing creates an empty slot for a new id, filled at once below. A known id gets its
    // existing actor back and its model load is not started again.
    auto& slot = m_Actors[id];
    if (!slot) {
        slot = std::make_shared<OVActorPub>();
        slot->Id = id;
        slot->InitModel();
    }
    return slot.get();
}

void OVPub::RemoveActor(std::uint32_t id) {
    auto it = m_Actors.find(id);
    if (it == m_Actors.end()) return;
    // Kept alive across its own release (a handle may be the only other owner).
    std::shared_ptr<OVActorPub> actor = std::move(it->second);
    // Erased before Release, so a lookup made during the release no longer finds the id.
    m_Actors.erase(it);
    actor->Release();
}

void OVPub::RemoveAll() {
    std::map<std::uint32_t, std::shared_ptr<OVActorPub>> actors;
    // The member map is empty before the first Release, so a release that adds or removes actors
    // cannot disturb this walk.
    actors.swap(m_Actors);
    for (auto& [id, actor] : actors) actor->Release();
}

OVActorPub* OVPub::FindActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second.get();
}

std::shared_ptr<OVActorPub> OVPub::SharedActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second;
}

// Walks in ascending id order, so the lowest id wins if two share an object.
OVActorPub* OVPub::FindActorByGameObject(const engine::GameObject* obj) const {
    if (!obj) return nullptr;
    for (const auto& [id, actor] : m_Actors)
        if (actor->ActorObject.Get() == obj) return actor.get();
    return nullptr;
}

// ---- the camera ---------------------------------------------------------------------------

bool OVPub::PlayCameraAnimation(const std::string& name, float& length) {
    // Zeroed first, so every early return reports no length.
    length = 0;
    engine::Camera* cam = PubCamera.Get();
    if (!cam || name.empty()) return false;
    // Fetched on first use and kept until LoadedAction or Reset drops it. A camera without an
    // animation is searched again on each call.
    if (!m_CameraAnimation) m_CameraAnimation = cam->GetGameObject()->GetComponent<engine::Animation>();
    engine::Animation* anim = m_CameraAnimation.Get();
    if (!anim) return false;
    const std::shared_ptr<engine::AnimationClip> clip = anim->GetClip(name);
    if (!clip) return false;
    length = clip->length;
    anim->Play(name);
    return true;
}

void OVPub::StopCameraAnimation() {
    engine::Camera* cam = PubCamera.Get();
    if (!cam) return;
    if (!m_CameraAnimation) m_CameraAnimation = cam->GetGameObject()->GetComponent<engine::Animation>();
    if (engine::Animation* anim = m_CameraAnimation.Get()) anim->Stop();
}

// Does not stop a running clip, which could move the camera again; call StopCameraAnimation first
// where that matters.
void OVPub::ResetCamera() {
    engine::Camera* cam = PubCamera.Get();
    if (!cam) return;
    cam->GetTransform()->SetPosition(m_InitCameraPos);
    cam->GetTransform()->SetRotation(engine::Quaternion::Euler(m_InitCameraDir));
}

// ---- frame steps --------------------------------------------------------------------------

void OVPub::Update() {
    // Tested before the actors' updates: a model load that starts in them this frame is seen
    // by the next frame's test.
    if (m_Preparing && !IsLoading()) {
        // Cleared before the script call, so a Prepare made inside that call sets it again and
        // gets its own answer.
        m_Preparing = false;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVPub.prepared");
    }
    m_WalkIds.clear();
    for (const auto& [id, actor] : m_Actors) m_WalkIds.push_back(id);
    // Each id is looked up again when its turn comes. With ids 3, 5 and 9, if 3 removes 5, then 5
    // is skipped and 9 still runs. The shared pointer keeps an actor alive while its own update
    // removes it, and actors added meanwhile wait for the next walk.
    for (std::size_t i = 0; i < m_WalkIds.size(); ++i)
        if (std::shared_ptr<OVActorPub> actor = SharedActor(m_WalkIds[i])) actor->Update();
}

void OVPub::LateUpdate() {
    // Takes a fresh snapshot, so actors added during Update are included.
    m_WalkIds.clear();
    for (const auto& [id, actor] : m_Actors) m_WalkIds.push_back(id);
    for (std::size_t i = 0; i < m_WalkIds.size(); ++i)
        if (std::shared_ptr<OVActorPub> actor = SharedActor(m_WalkIds[i])) actor->LateUpdate();
}

// Does not test InPub itself. The log lines mark how far a tap got: camera found, collider hit,
// actor matched.
void OVPub::OnScreenClick(const engine::Vector2& point) {
    OVLogManager& log = OVLogManager::Instance();
    log.LogInfo("OVPub.OnScreenClick {0}", PointText(point));
    engine::Camera* cam = OVWorld::Camera().mainCamera();
    if (!cam) return;
    log.LogInfo("OVPub.OnScreenClick Camera {0}", cam->GetGameObject()->GetName());
    const engine::Ray ray = cam->ScreenPointToRay({point.x, point.y, 0});
    engine::RaycastHit hit;
    // The mask leaves out other layers, so scenery in front of an actor does not block the pick;
    // hits beyond 500 units do not count.
    if (!engine::Physics::Raycast(ray, &hit, ClickRayLength, LayerMaskPubActor) || !hit.collider) return;
    engine::GameObject* hitObject = hit.collider->GetGameObject();
    log.LogInfo("OVPub.OnScreenClick Raycast Success {0}", hitObject->GetName());
    // Only a collider on the model root itself picks the actor.
    OVActorPub* actor = FindActorByGameObject(hitObject);
    if (!actor) return;
    log.LogInfo("OVPub.OnScreenClick Raycast Find Actor {0}", actor->Id);
    // Scripts get the id rather than a pointer, and can look the actor up themselves.
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVPub.onScreenClick", actor->Id);
}
