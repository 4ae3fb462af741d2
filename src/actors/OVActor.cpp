/*
 * Runs the life of one scene actor: loading and dropping its model, its per-frame steps, its
 * events and states, and the shadow, mount and effects that go with the model. InitModel or the
 * end of a shield raises the load flags, Update then calls Load, and LoadedAction turns the
 * arrived asset into ActorObject and applies the stored colours, scale and layer to it. ResetModel
 * drops just the model side. Release and Reset both build on it: Release shuts the helper objects
 * down and frees the script handle, while Reset puts the helpers and fields back to their
 * defaults.
 */
#include "actors/OVActor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVAnimationConfig.h"
#include "actors/OVEventBase.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVSceneManager.h"
#include "scene/OVShadowManager.h"
#include "script/OVLuaHandleTable.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

namespace {
// Rigidbody constraint bits: rotation frozen about X, Y and Z.
constexpr int kFreezeRotation = 16 | 32 | 64;
// Bit of the map mask that makes CheckVoxelPos call CheckChannel.
constexpr std::int32_t kChannelMask = 8;
}  // namespace

OVActor::OVActor() {
    OVAnimationConfig::RegisterTypes();
    // Made before any actor (the local player lives until exit), so a handle can still be freed
    // by the last actor's destructor.
    OVLuaHandleTable::Instance();
    NeedUpdateY = true;
    Init();
}

OVActor::~OVActor() {
    // Queued events go back to their pools before the queue goes; a handle never outlives us.
    if (m_Events) m_Events->Release();
    ReleaseLuaHandle();
}

// ---- lifecycle ------------------------------------------------------------------------------

void OVActor::Init() {
    Id = 0;
    SkinColor = engine::Color::White();
    HPLatestUpdateTime = -1000;
    // Init can run on an actor that already has an avatar, so the old one is released before the
    // new one replaces it.
    if (Avatar) Avatar->Release();
    Avatar = std::make_unique<OVAvatar>();
    Avatar->SetPlayer(this);
    Height = 1;
    Scale = 1;
    RenderScale = 1;
    SetDir(engine::Vector3::forward());
    MoveSpeed = m_DefaultMoveSpeed;
    MoveStep = m_DefaultMoveStep;
    IsShield = IsHidden = IsHiddenByHugged = IsCSActor = IsCSMainActor = false;
    Transparency = 1;
    SkinnedMeshRenderer.Reset();
    Renderers.clear();
    MeshMaterials.clear();
    MountMeshMaterials.clear();
    SpecialEffectType = 0;
    SpecialEffectColor = engine::Color::Clear();
    // New state machine, animation driver and event queue; the old queue's events go back first.
    if (m_Events) m_Events->Release();
    if (m_States) m_States->Release();
    m_States = std::make_unique<OVActorStates>(this);
    ActorAnimation = std::make_unique<OVActorAnimation>(this);
    m_Events = std::make_unique<OVActorEvents>(this);
    SetPos({0, 0, 0});
    NeedBorn = false;
    NeedDynamicAnim = false;
    CanShowSelect = true;
    Movable = true;
    BornAnim.clear();
    // This also requests the idle animation, so it has to follow the creation of ActorAnimation;
    // earlier it would reach the driver about to be replaced.
    SetIsFighting(false);
    QuickRun = false;
    FlyHeight = m_CurFlyHeight = m_TerrainY = 0;
    NeedShadow = false;
    SetDying(false);
    ShakeOffset = {};
    InitModel();
}

void OVActor::InitModel() {
    // The old model shows no tint while the new one loads; the stack stays for the new model.
    ClearAddColorForRefreshAvatar();
    if (Avatar) Avatar->Reset();
    // A shielded actor asks for no model here. SetShield(false) raises the same load flags once
    // the shield ends.
    if (!IsShield) {
        m_ModelReleased = false;
        m_NeedLoadModel = true;
        m_ModelInited = true;
        m_DirInited = false;
    }
    HitPoints.clear();
    m_UseBackupModel = false;
}

void OVActor::ResetModel() {
    // The attach parts sit on the model's bones: they go back to the pool (files and custom
    // colours kept for a reload) before the model is destroyed, not with it.
    if (Avatar) Avatar->ResetModel();
    OVActorBase::ResetModel();  // detaches the load, resets the driver, destroys the model
    // The next tint is numbered from 1 again, also for an actor reused from its pool.
    ResetAddColorIds();
    DetachMountLoad();
    Renderers.clear();
    ActorCarryPoint.Reset();
    ActorCarryAnimation.Reset();
    if (engine::GameObject* shadow = m_ShadowObject.Get()) {
        if (auto& pool = OVActorManager::Instance().ShadowPool)
            pool->PutShadow(shadow);
        else
            OVObjectNameManager::Destroy(shadow);
    }
    // Emptied once the shadow is handed back, because LoadedAction takes a shadow from the pool
    // just when this reference is empty.
    m_ShadowObject.Reset();
    OVEffectService& effects = OVWorld::Effects();
    // An instance id of 0 means no effect is running, so the ids are zeroed only after their
    // effects have been stopped.
    if (m_WeaponEffectInstanceID != 0) effects.StopEffect(m_WeaponEffectInstanceID);
    if (m_LeftWeaponEffectInstanceID != 0) effects.StopEffect(m_LeftWeaponEffectInstanceID);
    WeaponEffectID = LeftWeaponEffectID = 0;
    m_WeaponEffectInstanceID = m_LeftWeaponEffectInstanceID = 0;
    RunEffectID = 0;
    ReleaseWaterEffect();
    StopHug();
    HitPoints.clear();
    m_navMeshAgent.Reset();
}

// Resets the helper objects in place and makes the ones that do not exist yet. Init, by contrast,
// replaces them with new objects.
void OVActor::ResetManager() {
    if (Avatar) {
        Avatar->Release();
        Avatar->SetPlayer(this);
    } else {
        Avatar = std::make_unique<OVAvatar>();
        Avatar->SetPlayer(this);
    }
    if (m_States)
        m_States->Reset();
    else
        m_States = std::make_unique<OVActorStates>(this);
    if (m_Events)
        m_Events->Reset();
    else
        m_Events = std::make_unique<OVActorEvents>(this);
    if (ActorAnimation)
        ActorAnimation->Reset();
    else
        ActorAnimation = std::make_unique<OVActorAnimation>(this);
}

void OVActor::ResetMount() {
    HasMountSpecialAction = false;
    UnMount();
}

// Shielding drops the model and the mount but not the actor: outside cutscenes Update still runs
// its events and states, then returns where it finds no ActorObject.
void OVActor::SetShield(bool bShield) {
    IsShield = bShield;
    if (bShield) {
        ResetModel();
        UnMount();
    } else {
        // Update calls Load only when both flags are up, and LoadedAction drops an arriving asset
        // while m_ModelReleased is set, so all three have to change together.
        m_NeedLoadModel = m_ModelInited = true;
        m_ModelReleased = false;
        // The parts dropped with the model, and those changed while shielded, load again with
        // their custom colours.
        if (Avatar) Avatar->Reload();
        AttachActorOnMount();
    }
    OVWorld::Effects().SetActorEffect(Id, !bShield);
}

void OVActor::Release() {
    ModelFile.clear();
    BackupModelFile.clear();
    IsShield = false;
    m_MountModelFile.clear();
    IsHidden = IsHiddenByHugged = false;
    Transparency = 1;
    // Runs before the helpers are released, since dropping the model still works through the
    // avatar and the animation driver.
    ResetModel();
    HasMountSpecialAction = false;
    UnMount();
    if (m_States) m_States->Release();
    if (m_Events) m_Events->Release();
    if (Avatar) Avatar->Release();
    if (ActorAnimation) ActorAnimation->Release();
    SkinnedMeshRenderer.Reset();
    Renderers.clear();
    MeshMaterials.clear();
    // Frees the handle that scripts hold for this actor. If GetLuaIntPtr is called again later, it
    // registers a new one.
    ReleaseLuaHandle();
    OVWorld::Effects().StopEffectByActorId(Id, false);
    QuickRun = false;
    FlyHeight = m_CurFlyHeight = m_TerrainY = 0;
    NeedShadow = false;
    SetDying(false);
    ShakeOffset = {};
}

void OVActor::Reset() {
    ModelFile.clear();
    BackupModelFile.clear();
    IsShield = false;
    m_MountModelFile.clear();
    IsHidden = IsHiddenByHugged = false;
    Transparency = 1;
    ResetModel();
    HasMountSpecialAction = false;
    UnMount();
    // The helpers are reset rather than released, so the actor can be used again without another
    // Init.
    ResetManager();
    HPLatestUpdateTime = -1000;
    // Has to come before Id is zeroed, because the effects are looked up by this actor's id.
    OVWorld::Effects().StopEffectByActorId(Id, false);
    Id = 0;
    SkinColor = engine::Color::White();
    Height = Scale = RenderScale = 1;
    SetDir(engine::Vector3::forward());
    MoveSpeed = m_DefaultMoveSpeed;
    MoveStep = m_DefaultMoveStep;
    SpecialEffectType = 0;
    SpecialEffectColor = engine::Color::Clear();
    HuggingActorID = HuggedByActorID = 0;
    Movable = true;
    Dead = false;
    SetPos({0, 0, 0});
    SetIsFighting(false);
    QuickRun = false;
    NeedDynamicAnim = false;
    FlyHeight = m_CurFlyHeight = m_TerrainY = 0;
    NeedShadow = false;
    // RefreshBaseObject copies the stored dye and rim colours onto each new model that supports
    // them, so values left here would tint the next model of a reused actor.
    m_DyeColor.fill(engine::Color::Clear());
    m_SetRimColor = false;
    m_RimColor = engine::Color::Clear();
    SetDying(false);
    OwnerId = 0;
    ShakeOffset = {};
}

// ---- per-frame steps ------------------------------------------------------------------------

void OVActor::Update() {
    // The load starts from here and not from the code that asked for it, so several requests
    // within one frame lead to a single Load.
    if (m_NeedLoadModel && m_ModelInited) Load();
    if (!IsCSActor) {
        // Events come before states, so what an event changes is already in place when the states
        // update in the same frame. Cutscene actors skip both, and the terrain snap as well.
        if (m_Events) m_Events->Update();
        if (m_States) m_States->Update();
        UpdateY(false);
    }
    // The steps below work on the model. Without one, events, states and height have still been
    // brought up to date above.
    if (!ActorObject) return;
    if (Avatar) Avatar->Update();
    if (!IsCSActor) {
        UpdateAddColor();
        UpdateHitFly();
        UpdateScale();
        _UpdateRimColor();
    }
    UpdatePosAndFace(false);
    if (!IsCSActor) {
        UpdateClimb();
        UpdateHugging();
        UpdateShadow();
        UpdateWater();
        UpdateCarrier();
        CheckVoxelPos();
        // The run effect belongs to plain running on the ground. In any other situation its
        // duration goes back to 0, so the next run starts counting afresh.
        const bool runs = IsMoving() && !IsOnWater && !IsClimb() && !IsJumping() && !IsSpecialMove() && !IsDead() &&
                          !IsHugged();
        if (runs)
            SetRunEffect(true);
        else
            m_fRunEffectDuration = 0;
    }
    UpdateTransparency();
}

// Examines the map mask once per cell entered instead of every frame, by comparing whole-number
// coordinates with those of the last position examined.
void OVActor::CheckVoxelPos() {
    // On no carrier and neither jumping nor special-moving.
    if (IsOnCarrier || IsState(OVStateBase::EStateType_Jump) || IsState(OVStateBase::EStateType_SpecialMove)) return;
    const engine::Vector3 p = Pos();
    // Whole-number parts truncated towards zero: -0.9 and 0.9 both give 0, one cell.
    if (std::trunc(p.x) == std::trunc(m_LastVoxelPos.x) && std::trunc(p.z) == std::trunc(m_LastVoxelPos.z)) return;
    m_LastVoxelPos = p;
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!scene.IsFloorLoaded()) return;
    // Only a mask of exactly 1 updates the last safe position. A mask of 9 (8 | 1) fails that test
    // but has the channel bit, so it leads to CheckChannel and the safe position stays as it was.
    const std::int32_t mask = scene.GetMapMaskByMapPos(p.x, p.z);
    if (mask == 1)
        m_LastSafeVoxelPos = p;
    else if ((mask & kChannelMask) != 0)
        CheckChannel();
}

void OVActor::LateUpdate() {
    if (ActorAnimation) ActorAnimation->Update();
    // Ordinary actors end here with being hugged or carried; their shadow was already handled in
    // Update. Update skips the shadow of a cutscene actor, so it is placed below.
    if (!IsCSActor) {
        UpdateHugged();
        UpdateAsPassenger();
        return;
    }
    engine::GameObject* model = ActorObject.Get();
    engine::GameObject* shadow = m_ShadowObject.Get();
    if (model && shadow) {
        // The cutscene moves the model itself: the shadow goes under the model, not the logical position.
        const engine::Vector3 mp = model->GetTransform()->position();
        const float y = OVSceneManager::Instance().GetTerrainY(mp.x, mp.z);
        shadow->GetTransform()->SetPosition(OVShadowManager::GetShadowPos(mp.x, y, mp.z));
    }
}

// ---- model arrival --------------------------------------------------------------------------

void OVActor::LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) {
    // A missing asset is logged, and one that arrives after the model was released is ignored.
    // Both cases still run on to the end, where passengers are attached and Loading is cleared.
    if (!obj) {
        OVLogManager::Instance().LogError("Load Model {0} failed!", ModelFile);
    } else if (!m_ModelReleased) {
        // The old model goes before the new one is made, together with the carry references into
        // it. ActorCarryAnimation is fetched further down only when empty, so a leftover would
        // keep pointing at the old model.
        if (engine::GameObject* old = ActorObject.Get()) OVObjectNameManager::Destroy(old);
        ActorObject.Reset();
        ActorCarryPoint.Reset();
        ActorCarryAnimation.Reset();
        UpdateY(true);  // the model is made where the actor stands
        auto* made =
            OVObjectNameManager::Instantiate(name, obj.get(), Pos(), engine::Quaternion::Identity(), assetType);
        ActorObject = dynamic_cast<engine::GameObject*>(made);
        engine::GameObject* go = ActorObject.Get();
        if (!go) {
            // Loading stays set: the actor counts as not loaded until the next load.
            OVLogManager::Instance().LogError("Instantiate Model {0} failed!", ModelFile);
            return;
        }
        // A model that carries its own agent walks paths with it; none is added beside it.
        m_navMeshAgent = go->GetComponent<engine::NavMeshAgent>();
        // The order matters: RefreshBaseObject finds the renderer, materials and animation of the
        // new model, and RefreshAvatarObject then applies layer, colours and effects using them.
        RefreshBaseObject();
        RefreshAvatarObject();
        UpdateHeight();
        UpdatePosAndFace(true);
        auto* config = go->GetComponent<OVAnimationConfig>();
        m_ConfigMoveStep = config ? config->MoveStep : m_DefaultMoveStep;
        // The unscaled step is kept in m_ConfigMoveStep so that a later scale change starts from
        // it and does not compound. A configured step of 2 at Scale 1.5 gives a MoveStep of 3.
        MoveStep = m_ConfigMoveStep * Scale;
        if (ActorAnimation && ActorAnimation->AnimationComp()) {
            ActorAnimation->AttackAnimationParams = go->GetComponent<OVAttackAnimationParamList>();
            using P = OVActorAnimation::AnimationPriority;
            // One opening animation is chosen: birth comes first, even for a dead actor, then the
            // death pose, then idle. NeedBorn is cleared after use, so a later model change does
            // not replay the birth.
            if (NeedBorn) {
                m_States->NeedBorn = true;
                m_States->StartBorn();
                NeedBorn = false;
            } else if (Dead) {
                ActorAnimation->PlayAnimation("dead", P::Highest, engine::WrapMode::ClampForever, false, 1, 0, false,
                                              false, false);
                // Dead is already true in this branch, so without bForce the call would return
                // false and queue nothing.
                PushDeadEvent(0, 0, "", true);
            } else {
                const std::string idle = IdleAnim.empty() ? "u_idle" : IdleAnim;
                // A model without a clip of the wanted name falls back to the driver's own Idle
                // type.
                if (ActorAnimation->AnimationComp()->GetState(idle))
                    ActorAnimation->PlayAnimation(idle, P::Lowest, engine::WrapMode::Loop, false);
                else
                    ActorAnimation->PlayAnimation(OVActorAnimation::AnimationType::Idle, P::Lowest,
                                                  engine::WrapMode::Loop, false);
            }
        }
        if (engine::Transform* carry = go->GetTransform()->Find("bao_point")) {
            ActorCarryPoint = carry;
            if (!ActorCarryAnimation) ActorCarryAnimation = carry->GetGameObject()->GetComponent<engine::Animation>();
        }
        // The main player, the main cutscene actor and actors barred from showing a shadow take
        // none from the pool. A shadow kept from the previous model is used again.
        if (!m_ShadowObject && Type != EActorType::Main && !IsCSMainActor && m_CanShowShadow) {
            if (auto& pool = OVActorManager::Instance().ShadowPool) {
                m_ShadowObject = pool->GetShadow();
                if (m_ShadowObject) OVGlobal::SetToLayer(m_ShadowObject.Get(), GetLayer());
            }
        }
        // The cutscene hid the world's monsters when it started; one arriving since hides itself.
        if (IsMonster() && OVWorld::Camera().IsCutScenePlaying()) HideActorByLayer(true);
        // The callback runs after the model has its layer, scale, height and opening animation, so
        // a listener sees it set up; attaching to a mount comes after it.
        OnObjectLoad();
        AttachActorOnMount();
    }
    // Passengers are attached again because the model they were placed on may just have been
    // replaced. Entries of 0 are skipped, as are ids for which no actor is found.
    if (MountDriverId == 0)
        for (std::uint32_t pid : PassengerIdList)
            if (pid != 0)
                if (OVActor* p = OVActorManager::Instance().FindActor(pid)) p->AttachActorOnMount();
    // Missing and ignored assets get here too, so they do not leave the actor marked as loading.
    Loading = false;
}

void OVActor::RefreshBaseObject() {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    if (ActorAnimation) ActorAnimation->SetAnimation(this);
    if (m_UseBackupModel)
        m_BackupModelFileWithoutExtension = BaseName(BackupModelFile);
    else
        m_ModelFileWithoutExtension = BaseName(ModelFile);
    // The collider's fields as authored: a capsule's radius, else half the wider side of a box.
    if (auto* capsule = go->GetComponent<engine::CapsuleCollider>())
        ColliderRadius = capsule->radius;
    else if (auto* box = go->GetComponent<engine::BoxCollider>())
        ColliderRadius = std::max(box->size.x, box->size.z) / 2;
    // With both kinds of collider the capsule wins; a box of 2 by 1 by 3 gives max(2, 3) / 2 =
    // 1.5. A model with neither keeps the radius the actor had before, so the error appears only
    // if that is zero or negative.
    if (ColliderRadius < FLT_MIN) OVLogManager::Instance().LogError("Model {0} ColliderRadius error!", ModelFile);
    SetActorShader();
    Renderers.clear();
    MeshMaterials.clear();
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(false)) {
        Renderers.emplace_back(r);
        // The renderer named "shadow" stays in Renderers, but its materials are kept out of
        // MeshMaterials, so changes made through that list pass it by.
        if (r->GetGameObject()->GetName() == "shadow") continue;
        for (auto& m : r->materials())
            if (m) MeshMaterials.push_back(m);
    }
    engine::Object::DontDestroyOnLoad(go);
    engine::Rigidbody* rb = go->GetComponent<engine::Rigidbody>();
    if (!rb) rb = go->AddComponent<engine::Rigidbody>();
    // Code sets the actor's position each frame, so the body is kinematic and free of gravity;
    // otherwise physics would pull against those positions.
    rb->isKinematic = true;
    rb->useGravity = false;
    rb->constraints = kFreezeRotation;
    m_rigidbody = rb;
    // Keeps the main player's animation running even while its renderers are out of view.
    if (Type == EActorType::Main)
        if (auto* anim = go->GetComponent<engine::Animation>())
            anim->cullingType = engine::Animation::CullingType::AlwaysAnimate;
    engine::SkinnedMeshRenderer* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!smr) smr = go->AddComponent<engine::SkinnedMeshRenderer>();
    SkinnedMeshRenderer = smr;
    if (auto material = smr->sharedMaterial()) {
        // Having _DyeColor1 is taken as a sign that the material supports dyeing. The loop runs
        // from 0 to 2 over the array, while ChangeDyeColor counts from 1, hence i + 1.
        if (material->HasProperty("_DyeColor1"))
            for (int i = 0; i < 3; ++i) ChangeDyeColor(i + 1, m_DyeColor[static_cast<std::size_t>(i)]);
        // Applied only if a rim colour was ever set, so other models keep the one their material
        // came with.
        if (m_SetRimColor) ChangeRimColor(m_RimColor);
    }
    go->GetTransform()->SetLocalScale({Scale, Scale, Scale});
    // Measured after the scale is applied, because the height comes from the collider's bounds in
    // the world.
    UpdateHeight();
    SetRenderActorOutline();
}

void OVActor::RefreshAvatarObject() {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    if (Type == EActorType::ActorUI)
        if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get()) {
            smr->shadowCastingMode = 0;
            smr->receiveShadows = false;
        }
    RefreshLayer();
    SetTransparency(Transparency, 0);
    SetSpecialEffectColor(SpecialEffectColor);
    ClearAddColorForRefreshAvatar();
    OVActorBase::RefreshAvatarObject();
    // The stored ids are passed in again so that the weapon effects go with the new model. After
    // ResetModel they are 0 unless set again since.
    SetWeaponEffect(WeaponEffectID);
    SetLeftWeaponEffect(LeftWeaponEffectID);
}

void OVActor::OnObjectLoad() {
    if (m_OnObjectLoaded) m_OnObjectLoaded(this);
}

void OVActor::OnMountObjectLoaded() {
    if (m_OnMountObjectLoaded) m_OnMountObjectLoaded(this);
}

// True means that no load is wanted or running for the model or the avatar's parts. It does not
// say that a model exists.
bool OVActor::IsActorLoaded() const {
    if ((m_NeedLoadModel && m_ModelInited) || Loading) return false;
    return !(Avatar && Avatar->IsLoading());
}

// ---- events and states ----------------------------------------------------------------------

void OVActor::PushEvent(OVEventBase* e) {
    if (!e || !m_Events) return;
    // The event is given its actor before it is queued. From then on the queue holds it and hands
    // it back to its pool, so callers must not free it.
    e->SetActor(this);
    m_Events->Push(e);
}

bool OVActor::PushDeadEvent(std::uint32_t attackerID, std::int32_t skillID, const std::string& changedModel,
                            bool bForce) {
    // Dead is set when the event is queued, not when it is handled, so a second call before the
    // next Update returns false and one death does not queue two events. bForce gets past this for
    // an actor already marked dead.
    if (Dead && !bForce) return false;
    Dead = true;
    OVEventDead* e = OVActorEventManager::poolDead.NewEvent();
    e->AttackerID = attackerID;
    e->SetSkillID(skillID);
    e->ChangedModel = changedModel;
    PushEvent(e);
    return true;
}

void OVActor::PushReliveEvent() {
    // Cleared at once, so a new death is accepted even before the relive event has been handled.
    Dead = false;
    PushEvent(OVActorEventManager::poolRelive.NewEvent());
}

bool OVActor::IsFastMove() const {
    if (!m_States) return false;
    return m_States->IsWorking(OVStateBase::EStateType_Move) && m_States->MoveType() == EMoveType::FastMove;
}

// States missing from this list do not stop the actor from counting as idle.
bool OVActor::IsAIIdle() const {
    using S = OVStateBase;
    for (S::EStateType t :
         {S::EStateType_Born, S::EStateType_Move, S::EStateType_NormalSkill, S::EStateType_IntonateSkill,
          S::EStateType_Dead, S::EStateType_Jump, S::EStateType_Climb, S::EStateType_SpecialMove, S::EStateType_Hug})
        if (IsState(t)) return false;
    return true;
}

// ---- other operations -----------------------------------------------------------------------

std::intptr_t OVActor::GetLuaIntPtr() {
    // The handle is made on first demand and then reused, so repeated calls answer the same value
    // until it is released.
    if (m_luaHandle == 0) {
        // The registry owns the actor; the handle is freed by Release and by the destructor, so
        // it never names a gone actor.
        std::shared_ptr<OVActor> self(std::shared_ptr<void>(), this);
        // The pointer is built on an empty owner: it points at the actor but has no share in its
        // lifetime, so dropping it never deletes the actor.
        m_luaHandle = OVLuaHandleTable::Instance().Add(self);
    }
    return m_luaHandle;
}

void OVActor::ReleaseLuaHandle() {
    if (m_luaHandle != 0) OVLuaHandleTable::Instance().Remove(m_luaHandle);
    // Zeroing makes a second call do nothing, which matters because both Release and the
    // destructor call this.
    m_luaHandle = 0;
}

// Requests the Idle animation again on every call, even when the flag does not change, at the
// lowest priority.
void OVActor::SetIsFighting(bool f) {
    m_IsFighting = f;
    if (ActorAnimation)
        ActorAnimation->PlayAnimation(OVActorAnimation::AnimationType::Idle,
                                      OVActorAnimation::AnimationPriority::Lowest, engine::WrapMode::Loop, false);
}

void OVActor::SetIdleAnim(const std::string& idleAnim) {
    IdleAnim = idleAnim;
    // An idle state already at work is stopped and started again so that it takes up the new clip
    // now. Otherwise the name is just stored, and LoadedAction reads it for the next model.
    if (m_States && m_States->IsWorking(OVStateBase::EStateType_Idle)) {
        m_States->StopWork(OVStateBase::EStateType_Idle);
        if (OVStateBase* idle = m_States->GetState(OVStateBase::EStateType_Idle)) idle->Start();
    }
}

// ---- movement and presentation entry points -------------------------------------------------

void OVActor::UpdateY(bool bForce) {
    // bForce, used when a model is made, skips the state checks, the fall and the platform test.
    // It still needs a loaded floor and a known terrain height; without them the actor keeps its
    // position.
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!scene.IsFloorLoaded()) return;
    // A throw, a jump, a climb or a hugger's arms carry the actor instead.
    if (!bForce && (IsJumping() || IsClimb() || IsSpecialMove() || IsDead() || HuggedByActorID != 0)) return;
    if (!bForce && !WantsTerrainSnap()) return;
    const engine::Vector3 p = Pos();
    const float t = scene.GetTerrainY(p);
    if (t == OVSceneManager::NoHeight) return;
    m_TerrainY = t;
    ApproachFlyHeight();
    const float y = t + m_CurFlyHeight;
    const bool agentDriven = IsAgentDriving();
    // A gap larger than one frame's fall becomes a drop instead of a snap. If MaxDropDownSpeed
    // were 10 and the frame took 0.02 s, an actor 0.3 above its target would drop and one 0.1
    // above would snap. Rising ground gives a negative difference and snaps, and an actor moved by
    // its agent never drops here.
    if (!bForce && !agentDriven && p.y - y > OVDefine::MaxDropDownSpeed * engine::Time::deltaTime()) {
        // A monster over a cell it cannot stand on stays where it is; its own update holds it.
        if (!(IsMonster() && !IsPosSafe(p))) JumpDrop();
        return;
    }
    // Under a moving platform the snap would lift the actor onto it.
    if (!bForce && OVVoxelManager::Instance().IsUnderMoveCarrier(p)) return;
    SetPos({p.x, y, p.z});
}

void OVActor::StopJump() {
    if (m_States) m_States->StopWork(OVStateBase::EStateType_Jump);
    // A jump event still waiting in the queue could start the jump again after the state was
    // stopped, so it is removed as well.
    if (m_Events) m_Events->ClearEvent(OVEventBase::Jump);
}


std::int32_t OVActor::GetLayer() const {
    // The first match wins: hiding beats everything, and a main cutscene actor gets the main layer
    // whatever its Type.
    if (IsHidden || IsHiddenByHugged) return OVDefine::LayerHidden;
    if (IsCSMainActor) return OVDefine::LayerActorMain;
    if (Type == EActorType::Monster) return OVDefine::LayerMonster;
    if (Type == EActorType::ActorUI) return OVDefine::LayerUIModel;
    if (Type == EActorType::Main) return OVDefine::LayerActorMain;
    return OVDefine::LayerPlayer;
}

void OVActor::RefreshLayer() {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    const std::int32_t layer = GetLayer();
    OVGlobal::SetToLayer(go, layer);
    if (auto* shadow = m_ShadowObject.Get()) OVGlobal::SetToLayer(shadow, layer);
    if (auto* mount = ActorMountObject.Get()) OVGlobal::SetToLayer(mount, layer);
}

void OVActor::HideActorByLayer(bool hide) {
    OVActorBase::HideActorByLayer(hide);
    // Showing uses GetLayer(), which still answers the hidden layer while IsHidden or
    // IsHiddenByHugged is set, so the shadow does not appear on its own.
    if (auto* shadow = m_ShadowObject.Get()) OVGlobal::SetToLayer(shadow, hide ? OVDefine::LayerHidden : GetLayer());
}

void OVActor::UpdateHeight() {
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    // World bounds already include the scale: a collider 2 high at Scale 1.5 gives a Height of 3.
    // Without a collider the previous Height stays.
    if (auto* col = go->GetComponent<engine::Collider>()) Height = col->bounds().size().y;
}

engine::Vector3 OVActor::GetNamePos() const { return Pos() + engine::Vector3{0, Height + NameHeight, 0}; }

void OVActor::SetScaleImmediate(float scale) {
    Scale = RenderScale = scale;
    // The scale is stored in any case. Without a model there is nothing to resize yet, and
    // RefreshBaseObject applies the stored value when one arrives.
    if (auto* go = ActorObject.Get(); go && !(Avatar && Avatar->IsLoading())) {
        go->GetTransform()->SetLocalScale({scale, scale, scale});
        UpdateHeight();
    }
    MoveStep = m_ConfigMoveStep * Scale;
}

void OVActor::ChangeDyeColor(int index, const engine::Color& color) {
    if (index < 1 || index > 3) return;
    // Stored before the material is looked up, so a colour set while no model is loaded is applied
    // by RefreshBaseObject later. An index outside 1 to 3 is ignored.
    m_DyeColor[static_cast<std::size_t>(index - 1)] = color;
    if (const auto m = SkinnedMeshMaterial())
        m->SetColor("_DyeColor" + std::to_string(index), {color.r, color.g, color.b, color.a});
}

void OVActor::ChangeRimColor(const engine::Color& color) {
    m_RimColor = color;
    // Marks the colour as chosen, so that RefreshBaseObject puts it on later models too.
    m_SetRimColor = true;
    if (const auto m = SkinnedMeshMaterial()) m->SetColor("_RimColor", {color.r, color.g, color.b, color.a});
}

std::shared_ptr<engine::Material> OVActor::SkinnedMeshMaterial() {
    // The body's own material: the other renderers of the model (a weapon, an effect) keep theirs.
    engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get();
    // Null while there is no renderer, as before the first load, so callers have to test the
    // result.
    return smr ? smr->material() : nullptr;
}
