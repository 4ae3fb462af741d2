/*
 * Loads an actor's model asynchronously, builds the scene object from it and keeps that object in
 * step with the actor's logical position, facing and scale. InitModel arms the load, the next
 * Update requests it, and the answer arrives in LoadedAction or, on failure, goes once more
 * through the backup file. A successful answer rebinds the animation driver, the material list and
 * the renderer to the new object. ResetModel undoes this and marks the model released, after which
 * a late answer is ignored until InitModel arms the actor again.
 */
#include "actors/OVActorBase.h"

#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "world/OVWorld.h"

const char* EActorTypeName(EActorType type) {
    // Indexed by the enum's value, so the order must match EActorType and a new kind needs an
    // entry here as well as a higher bound in the check below.
    static constexpr const char* kNames[] = {"Main", "Player", "Monster", "NPC",      "Pet",        "Partner",
                                             "FarmAnimal", "ActorUI", "Pub",  "CRPlayer", "RaceAthlete"};
    const int i = static_cast<int>(type);
    return i >= 0 && i <= 10 ? kNames[i] : "";
}

OVActorBase::OVActorBase() {
    // The lambdas call virtual methods, so a kind's override receives the answer. They hold a
    // plain this, which is why a pending load has to be detached before the actor goes away.
    m_LoadedAction = LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { LoadedAction(o, n, t); });
    // The leading :: selects the global callback type; inside the class the plain name means the
    // member function.
    m_LoadFailedAction = ::LoadFailedAction(
        [this](LoadFailedReason r, const std::string& n, AssetType t) { LoadFailedAction(r, n, t); });
    m_LoadBackupFailedAction = ::LoadFailedAction(
        [this](LoadFailedReason r, const std::string& n, AssetType t) { LoadBackupFailedAction(r, n, t); });
    // The kind's constructor runs its own Init after this one (a virtual call here would only
    // reach the base), so the base state is made here and kinds call Init themselves.
    OVActorBase::Init();
}

// Owners call Release (or Reset) first, which detaches the load and destroys the model; the
// actors alive at process exit are not stepped again.
OVActorBase::~OVActorBase() = default;

// Only the piece between the first and second separator is returned: "actor/sub/x.bundle" gives
// "sub", and "x.bundle" gives "bundle" because nothing follows its only separator.
std::string OVActorBase::BaseName(const std::string& file) {
    const std::size_t first = file.find_first_of("./");
    if (first == std::string::npos) return "";
    const std::size_t next = file.find_first_of("./", first + 1);
    return file.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

// Running this again replaces the avatar and the animation driver with new objects, so pointers
// taken from the old ones do not survive it.
void OVActorBase::Init() {
    Height = 1;
    Scale = 1;
    RenderScale = 1;
    Avatar = std::make_unique<OVAvatar>();
    Avatar->SetPlayer(this);
    ActorAnimation = std::make_unique<OVActorAnimation>(this);
    MeshMaterials.clear();
    MountMeshMaterials.clear();
    SkinnedMeshRenderer.Reset();
    m_UseBackupModel = false;
}

void OVActorBase::InitModel() {
    ClearAddColorForRefreshAvatar();
    if (Avatar) Avatar->Reset();
    // A shielded actor is left unarmed: its avatar is still reset, but Update requests no model
    // for it.
    if (!IsShield) {
        m_NeedLoadModel = true;
        m_ModelInited = true;
        m_ModelReleased = false;
    }
    m_UseBackupModel = false;
}

void OVActorBase::DetachLoad(bool useBackup) {
    OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_LoadedAction, LoadMultiAction{},
                                           useBackup ? m_LoadBackupFailedAction : m_LoadFailedAction);
}

void OVActorBase::Load() {
    // The flag must be read before it is cleared below, since it tells which failure callback the
    // outstanding request was made with.
    if (m_LoadTaskId != 0) DetachLoad(m_UseBackupModel);
    m_UseBackupModel = false;
    m_NeedLoadModel = false;
    m_DirInited = false;
    Loading = true;
    m_LoadTaskId = 0;
    // Example: the count is 0 here, the main file fails inside the call and raises it to 1, and
    // the backup request stores id 7. Back here 1 differs from 0, so 7 is kept.
    const std::uint32_t answers = m_AnswerCount;
    const std::uint32_t id = OVAssetsManager::Instance().LoadAssets(ModelFile, m_LoadedAction, LoadMultiAction{},
                                                                    ModelLoadType, AssetType::Actor, m_LoadFailedAction);
    // Answered inside the request (cached, or failed at once and the backup asked for): the
    // callback has stored what it wanted; the 0 returned must not overwrite the backup's id.
    if (m_AnswerCount == answers) m_LoadTaskId = id;
}

void OVActorBase::LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) {
    ++m_AnswerCount;
    if (!obj) {
        // A null asset is only logged and ends the loading state; the backup is tried from the
        // failure callback alone.
        OVLogManager::Instance().LogError("Load Model {0} failed!", ModelFile);
    } else if (!m_ModelReleased) {
        // The previous object goes first, so a reload never leaves two models for one actor.
        if (auto* old = ActorObject.Get()) OVObjectNameManager::Destroy(old);
        ActorObject.Reset();
        auto* made = OVObjectNameManager::Instantiate(name, obj.get(), m_Pos, engine::Quaternion::Identity(), assetType);
        ActorObject = dynamic_cast<engine::GameObject*>(made);
        if (!ActorObject) {
            OVLogManager::Instance().LogError("Instantiate Model {0} failed!", ModelFile);
        } else {
            engine::Object::DontDestroyOnLoad(ActorObject.Get());
        }
        // The base refresh comes first because it collects the renderer and materials that the
        // avatar refresh then writes its overrides to.
        RefreshBaseObject();
        RefreshAvatarObject();
        UpdatePosAndFace(false);
    }
    Loading = false;
}

void OVActorBase::LoadFailedAction(LoadFailedReason, const std::string&, AssetType) {
    ++m_AnswerCount;
    if (BackupModelFile.empty()) {
        m_LoadTaskId = 0;
        Loading = false;
        return;
    }
    // Set before the request, because an answer given inside the call reaches RefreshBaseObject,
    // which reads this flag to pick the name to store.
    m_UseBackupModel = true;
    // Taken after this failure was counted, so only an answer to the backup request itself can
    // change it.
    const std::uint32_t answers = m_AnswerCount;
    const std::uint32_t id = OVAssetsManager::Instance().LoadAssets(BackupModelFile, m_LoadedAction, LoadMultiAction{},
                                                                    ModelLoadType, AssetType::Actor,
                                                                    m_LoadBackupFailedAction);
    if (m_AnswerCount == answers) m_LoadTaskId = id;
}

void OVActorBase::LoadBackupFailedAction(LoadFailedReason, const std::string&, AssetType) {
    ++m_AnswerCount;
    m_LoadTaskId = 0;
    Loading = false;
    m_UseBackupModel = false;
}

void OVActorBase::RefreshBaseObject() {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    if (m_UseBackupModel)
        m_BackupModelFileWithoutExtension = BaseName(BackupModelFile);
    else
        m_ModelFileWithoutExtension = BaseName(ModelFile);
    if (ActorAnimation) {
        // The driver has to be bound to the new model before the idle clip can be played on it.
        ActorAnimation->SetAnimation(this);
        ActorAnimation->PlayAnimation(IdleAnim, OVActorAnimation::AnimationPriority::Lowest,
                                      OVActorAnimation::WrapMode::Loop, false);
    }
    MeshMaterials.clear();
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(false)) {
        // Disabled renderers and the object named "shadow" stay out of the list, so tints and
        // overrides written through it do not touch them.
        if (!r->enabled || r->GetGameObject()->GetName() == "shadow") continue;
        for (auto& m : r->materials())
            if (m) MeshMaterials.push_back(m);
    }
    engine::SkinnedMeshRenderer* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    // A model without a skinned renderer gets an empty one, so later code finds the reference set.
    if (!smr) smr = go->AddComponent<engine::SkinnedMeshRenderer>();
    SkinnedMeshRenderer = smr;
    // Without a collider on the root object Height keeps its former value, and GetNamePos places
    // the name by it.
    if (auto* col = go->GetComponent<engine::Collider>()) Height = col->bounds().size().y;
    SetActorShader();
    SetRenderActorOutline();
}

void OVActorBase::LookAt(const engine::Vector3& point) {
    engine::Vector3 v = point - Pos();
    // Only the horizontal offset counts. A point straight above or within 0.02 leaves the facing
    // as it was, which also avoids normalizing a near-zero vector.
    v.y = 0;
    if (v.magnitude() > 0.02f) SetDir(v.normalized());
}

void OVActorBase::SetScaleImmediate(float scale) {
    Scale = RenderScale = scale;
    // While the avatar is loading only the stored values change; UpdatePosAndFace writes Scale to
    // the transform later.
    if (auto* go = ActorObject.Get(); go && !(Avatar && Avatar->IsLoading()))
        go->GetTransform()->SetLocalScale({scale, scale, scale});
}

void OVActorBase::Update() {
    // Load clears m_NeedLoadModel, so each arming leads to one request rather than one per frame.
    if (m_NeedLoadModel && m_ModelInited) Load();
    if (Avatar) Avatar->Update();
    UpdatePosAndFace(false);
}

void OVActorBase::UpdatePosAndFace(bool) {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    t->SetLocalScale({Scale, Scale, Scale});
    t->SetPosition(Pos());
    // Only the yaw is kept, so a facing that points up or down does not tilt the model.
    const float yaw = engine::Quaternion::FromToRotation(engine::Vector3::forward(), Dir()).eulerAngles().y;
    t->SetLocalEulerAngles({0, yaw, 0});
}

void OVActorBase::LateUpdate() {
    if (ActorAnimation) ActorAnimation->Update();
}

void OVActorBase::SetIdleAnim(const std::string& idleAnim) {
    if (idleAnim.empty()) return;
    IdleAnim = idleAnim;
    // Without a model the name is just stored, and RefreshBaseObject plays it once the model
    // arrives.
    if (ActorObject && ActorAnimation)
        ActorAnimation->PlayAnimation(IdleAnim, OVActorAnimation::AnimationPriority::Lowest,
                                      OVActorAnimation::WrapMode::Loop, false);
}

engine::Vector3 OVActorBase::GetHeadPos() const {
    if (engine::GameObject* go = ActorObject.Get())
        if (engine::Transform* head = go->GetTransform()->Find(HeadBone)) return head->position();
    // Used when there is no model or its skeleton lacks the HeadBone path: the point Height above
    // the position.
    return GetNamePos();
}

void OVActorBase::SetWeaponVisible(bool visible) {
    if (!Avatar) return;
    Avatar->SetAvatarVisible(OVAvatar::OVAvatarPartType::Weapon, visible);
    Avatar->SetAvatarVisible(OVAvatar::OVAvatarPartType::LWeapon, visible);
}

void OVActorBase::HideActorByLayer(bool hide) {
    const std::int32_t layer = hide ? OVDefine::LayerHidden : GetLayer();
    if (auto* go = ActorObject.Get()) OVGlobal::SetToLayer(go, layer);
    if (auto* mount = ActorMountObject.Get()) OVGlobal::SetToLayer(mount, layer);
    OVWorld::Effects().SetActorEffect(Id, !hide);
}

void OVActorBase::ResetModel() {
    // Saved first so the detach below names the failure callback the pending request was made
    // with.
    const bool useBackup = m_UseBackupModel;
    m_NeedLoadModel = false;
    m_ModelInited = false;
    m_ModelReleased = true;
    if (m_LoadTaskId != 0) DetachLoad(useBackup);
    m_LoadTaskId = 0;
    ClearAddColor();
    // Material overrides and the animation driver are cleared while the object still exists, as
    // both work on its components; the object is destroyed only afterwards.
    if (ActorObject) ClearMaterialProperty();
    if (ActorAnimation) ActorAnimation->Reset();
    SkinnedMeshRenderer.Reset();
    MeshMaterials.clear();
    if (auto* go = ActorObject.Get()) OVObjectNameManager::Destroy(go);
    ActorObject.Reset();
    m_UseBackupModel = false;
}

void OVActorBase::ResetManager() {
    if (Avatar) {
        Avatar->Release();
        // The avatar is bound to this actor again after its release, so a reset actor can be
        // reused; Release leaves out this step.
        Avatar->SetPlayer(this);
    }
    if (ActorAnimation)
        ActorAnimation->Reset();
    else
        ActorAnimation = std::make_unique<OVActorAnimation>(this);
}

void OVActorBase::Reset() {
    Height = 1;
    ModelFile.clear();
    BackupModelFile.clear();
    IsShield = false;
    ResetModel();
    ResetManager();
    // Must run before Id is zeroed, since the effects are found by it.
    OVWorld::Effects().StopEffectByActorId(Id, false);
    Id = 0;
    OwnerId = 0;
    m_UseBackupModel = false;
}

void OVActorBase::Release() {
    ModelFile.clear();
    BackupModelFile.clear();
    IsShield = false;
    ResetModel();
    if (Avatar) Avatar->Release();
    if (ActorAnimation) ActorAnimation->Release();
    MeshMaterials.clear();
    MountMeshMaterials.clear();
    SkinnedMeshRenderer.Reset();
    m_UseBackupModel = false;
}
