// Riding: the mount model, its passengers and their seats, hugging another actor (held on the
// carry point, mirroring the hugger's clips) and carrying objects.

#include <string>

#include "actors/OVActor.h"
#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVCargoManager.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/math/Quaternion.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVSceneManager.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

using P = OVActorAnimation::AnimationPriority;
using AT = OVActorAnimation::AnimationType;

namespace {
// Detached from any parent and stood upright, keeping its yaw.
void StandUpright(engine::GameObject* model) {
    engine::Transform* t = model->GetTransform();
    t->SetParent(nullptr, true);
    // Once there is no parent, local angles are world angles, so writing the world yaw here keeps
    // the heading while pitch and roll go to 0.
    t->SetLocalEulerAngles({0, t->eulerAngles().y, 0});
}
}  // namespace

// ---- the mount --------------------------------------------------------------------------------

void OVActor::Mount(const std::string& strMount, const std::string& strMountPoint, const std::string& strMountAction,
                    const std::string& strMountRunAction, const std::string& strMountSpecialAction, float scale,
                    bool battleDrive, std::int32_t specialEffectID) {
    // Asking again for the current model changes nothing, not even the scale or the actions;
    // UnMount has to come first for those to be taken.
    if (strMount.empty() || strMount == m_MountModelFile) return;
    // An empty point keeps the one from before, as UnMount does not clear MountPoint.
    if (!strMountPoint.empty()) MountPoint = strMountPoint;
    // Must run before the fields below are filled: it stops the old mount's clips by their old
    // names, then clears the model name, the actions and the battle flag. It also empties the
    // seats, so passengers are to be set after Mount.
    UnMount();
    m_MountScale = scale;
    m_MountModelFile = strMount;
    MountAction = strMountAction;
    MountRunAction = strMountRunAction;
    MountSpecialAction = strMountSpecialAction;
    SpecialActionEffectID = specialEffectID;
    IsBattleDrive = battleDrive;
    // Made once and kept, because DetachMountLoad has to hand the same callback to RemoveLoad.
    if (!m_MountLoadedAction)
        m_MountLoadedAction =
            LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { MountLoadedAction(o, n, t); });
    m_LoadMountTaskId =
        OVAssetsManager::Instance().LoadModel(strMount, m_MountLoadedAction, AssetType::Mount, ::LoadFailedAction{});
}

void OVActor::DetachMountLoad() {
    // MountLoadedAction leaves the task id set, so this also runs for a load that has already
    // delivered its model.
    if (m_LoadMountTaskId != 0 && m_MountLoadedAction)
        OVAssetsManager::Instance().RemoveLoad(m_LoadMountTaskId, m_MountLoadedAction, LoadMultiAction{},
                                               ::LoadFailedAction{});
    m_LoadMountTaskId = 0;
}

void OVActor::TakeShadow() {
    // An actor holds at most one shadow. If the pool gives none, the handle stays empty and a
    // later call tries again.
    if (m_ShadowObject || Type == EActorType::Main || IsCSMainActor || !m_CanShowShadow) return;
    if (auto& pool = OVActorManager::Instance().ShadowPool) {
        m_ShadowObject = pool->GetShadow();
        if (m_ShadowObject) OVGlobal::SetToLayer(m_ShadowObject.Get(), GetLayer());
    }
}

void OVActor::MountLoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) {
    if (!obj) return;
    // An asset that is not a GameObject makes the cast null, which also empties the mount handle
    // before the return below.
    auto* made = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    ActorMountObject = made;
    if (!made) return;
    // The mount now outlives scene changes, so it stays until UnMount destroys it.
    engine::Object::DontDestroyOnLoad(made);
    made->GetTransform()->SetLocalScale({m_MountScale, m_MountScale, m_MountScale});
    // The mount is placed only when the position is dirty: without this a mount arriving while
    // its rider stands still would stay at the origin until the rider moved.
    m_bPosDirty = true;
    SetMountMaterial();
    SetMountShader();
    SetMountRenderActorOutline();
    ActorMountAnimation = made->GetComponent<engine::Animation>();
    // UnMount keeps the clip name, so a new mount takes up the last clip played, at speed 1.
    // PlayMountAnimation ignores the name if this model has no such clip.
    if (ActorMountAnimation && !ActorMountActionName.empty()) PlayMountAnimation(ActorMountActionName, 0, 1, "");
    TakeShadow();
    AttachActorOnMount();
    // Passengers who sat down before the model arrived found no mount in AttachActorOnMount and
    // gave up; they are attached now. Empty seats hold 0.
    if (MountDriverId == 0)
        for (std::uint32_t pid : PassengerIdList)
            if (pid != 0)
                if (OVActor* p = OVActorManager::Instance().FindActor(pid)) p->AttachActorOnMount();
    OnMountObjectLoaded();
}

void OVActor::AttachActorOnMount() {
    engine::GameObject* model = ActorObject.Get();
    // A non-zero MountDriverId means a passenger, who borrows the driver's mount. Otherwise the
    // actor is the driver and the mount is its own.
    if (MountDriverId != 0) {
        if (!model) return;
        if (!ActorMountObject) {
            OVActor* driver = OVActorManager::Instance().FindActor(MountDriverId);
            // Not an error: while the driver's mount is still loading the passenger stays
            // unattached, and the driver's MountLoadedAction calls this again for those in its
            // seats.
            if (!driver || !driver->ActorMountObject) return;
            ActorMountObject = driver->ActorMountObject.Get();
            ActorMountAnimation = driver->ActorMountObject->GetComponent<engine::Animation>();
            OVGlobal::SetToLayer(ActorMountObject.Get(), GetLayer());
        }
        if (Type == EActorType::ActorUI) return;
    } else {
        engine::GameObject* mount = ActorMountObject.Get();
        if (!mount || !model) return;
        // A shielded driver's mount is switched off as a whole, and the riding clip is not
        // started.
        if (IsShield) {
            mount->SetActive(false);
            return;
        }
        mount->SetActive(true);
        OVGlobal::SetToLayer(mount, GetLayer());
        if (Type == EActorType::ActorUI) return;
        // Turned to the rider's facing, so that the mount does not show its own default heading.
        mount->GetTransform()->SetRotation(engine::Quaternion::Euler(model->GetTransform()->eulerAngles()));
    }
    if (ActorAnimation)
        ActorAnimation->PlayAnimation(MountAction, P::Lowest, engine::WrapMode::Loop, false, 1, 0, true, false, false);
}

void OVActor::FixMountPos() {
    engine::GameObject* mount = ActorMountObject.Get();
    engine::GameObject* model = ActorObject.Get();
    if (!mount || !model) return;
    engine::Transform* point = MountPoint.empty() ? nullptr : mount->GetTransform()->Find(MountPoint);
    if (!point) {
        // Seated on the mount's root rather than left at the world origin.
        OVLogManager::Instance().LogWarn("Mount point {0} not found on mount {1}", MountPoint, mount->GetName());
        point = mount->GetTransform();
    }
    engine::Transform* t = model->GetTransform();
    // The rider is parented with its world transform kept, then turned and moved to zero in the
    // point's space, which puts it exactly on the seat.
    t->SetParent(point, true);
    t->SetLocalRotation(engine::Quaternion::Identity());
    t->SetLocalPosition({0, 0, 0});
    if (ActorAnimation && ActorAnimation->AnimationComp()) {
        // The on-foot run clips are stopped so that they do not go on playing on a seated rider.
        ActorAnimation->StopAnimation("u_run");
        ActorAnimation->StopAnimation("run");
    }
}

void OVActor::UnMount() {
    IsBattleDrive = false;
    // A load still under way is dropped first, or its mount could arrive after the actor has
    // dismounted.
    DetachMountLoad();
    // The models must leave the mount before it is destroyed below, since destroying an object
    // destroys its children too.
    if (engine::GameObject* model = ActorObject.Get()) StandUpright(model);
    // A passenger skips this part: the mount belongs to the driver, and other riders may still sit
    // on it.
    if (MountDriverId == 0) {
        for (std::uint32_t pid : PassengerIdList) {
            if (pid == 0) continue;
            OVActor* p = OVActorManager::Instance().FindActor(pid);
            // Only the passengers' models are stood up here. Their own MountDriverId and actions
            // stay until UnMount is called on each of them.
            if (p && p != this)
                if (engine::GameObject* pm = p->ActorObject.Get()) StandUpright(pm);
        }
        if (engine::GameObject* mount = ActorMountObject.Get()) OVObjectNameManager::Destroy(mount);
    }
    ActorMountObject.Reset();
    ActorMountAnimation.Reset();
    MountMeshMaterials.clear();
    // The clips and the effect are stopped by name, so this has to come before the names are
    // cleared.
    if (ActorAnimation) {
        if (!MountRunAction.empty()) ActorAnimation->StopAnimation(MountRunAction);
        if (!MountSpecialAction.empty()) {
            ActorAnimation->StopAnimation(MountSpecialAction);
            OVWorld::Effects().StopActorEffect(Id, SpecialActionEffectID);
        }
    }
    const bool hadAction = !MountAction.empty();
    MountSpecialAction.clear();
    // Cleared only now, as the test above needs it to tell a driver from a passenger.
    MountDriverId = 0;
    m_MountModelFile.clear();
    // The seats are emptied but their number stays, so SetPassenger keeps accepting the same
    // indices.
    for (auto& seat : PassengerIdList) seat = 0;
    if (hadAction) {
        MountAction.clear();
        MountRunAction.clear();
        MountSpecialAction.clear();
    }
}

void OVActor::PlayMountAnimation(const std::string& name, std::int32_t priority, float speed,
                                 const std::string& initName) {
    engine::Animation* anim = ActorMountAnimation.Get();
    // Passengers are turned away, so a clip on the shared mount is started by its driver alone. A
    // clip the mount lacks leaves the current one playing.
    if (!anim || MountDriverId != 0 || name.empty() || !anim->GetClip(name)) return;
    engine::AnimationState* state = anim->GetState(name);
    if (!state) return;
    // Remembered only once the clip is known to exist; MountLoadedAction plays it again on the
    // next mount.
    ActorMountActionName = name;
    state->layer = priority;
    state->wrapMode = anim->GetClip(name)->wrapMode;
    state->speed = speed;
    // Rewinds the clip, so that a repeated call starts it from the beginning.
    state->SetNormalizedTime(0);
    anim->CrossFade(name, 0.13f);
    // Applies the pose at once instead of at the next animation update.
    anim->Sample();
    if (!initName.empty())
        OVWorld::Effects().PlayAnimationByActor(Id, initName, priority, static_cast<int>(state->wrapMode), 0,
                                                         speed);
}

void OVActor::StopMountAnimation(const std::string& animation) {
    // An empty name stops every clip. Stopping a clip other than the remembered one leaves the
    // remembered name in place for the next mount.
    if (animation.empty() || animation == ActorMountActionName) ActorMountActionName.clear();
    if (engine::Animation* anim = ActorMountAnimation.Get()) {
        if (animation.empty())
            anim->Stop();
        else
            anim->Stop(animation);
    }
}

void OVActor::SetMountAnimationSpeed(const std::string& name, float speed) {
    engine::Animation* anim = ActorMountAnimation.Get();
    if (!anim) return;
    if (engine::AnimationState* s = anim->GetState(name)) {
        s->speed = speed;
        anim->Sample();
    }
}

bool OVActor::IsMountPlayingAnim(const std::string& clip) const {
    const engine::Animation* anim = ActorMountAnimation.Get();
    return anim && anim->IsPlaying(clip);
}

// ---- passengers -----------------------------------------------------------------------------

void OVActor::MountAsPassenger(std::uint32_t mountDriverId, const std::string& strMountPoint,
                               const std::string& strMountAction, const std::string& strMountRunAction,
                               const std::string& strMountSpecialAction) {
    // Without a seat point the request is dropped and the fields stay as they were. The driver's
    // seat list is not touched here: SetPassenger must enter this actor there, or the driver's
    // later load will not attach it.
    if (strMountPoint.empty()) return;
    MountDriverId = mountDriverId;
    MountAction = strMountAction;
    MountRunAction = strMountRunAction;
    MountPoint = strMountPoint;
    MountSpecialAction = strMountSpecialAction;
    AttachActorOnMount();
}

// Sets the number of seats and empties them all. A negative count becomes 0, as the cast to size_t
// would turn -1 into a huge size.
void OVActor::SetDriverNum(std::int32_t n) { PassengerIdList.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0); }

void OVActor::SetPassenger(std::int32_t index, std::uint32_t actorId) {
    // After SetDriverNum(2) the indices 0 and 1 are taken and others are ignored. An actorId of 0
    // frees the seat.
    if (index < 0 || static_cast<std::size_t>(index) >= PassengerIdList.size()) return;
    PassengerIdList[static_cast<std::size_t>(index)] = actorId;
}

void OVActor::LogPassengerList() const {
    OVLogManager& log = OVLogManager::Instance();
    log.LogInfo("Log PassengerIdList for driver {0}", Id);
    for (std::uint32_t pid : PassengerIdList) log.LogInfo("passengerId : {0}", pid);
}

void OVActor::UpdateAsPassenger() {
    if (MountDriverId == 0) return;
    OVActor* driver = OVActorManager::Instance().FindActor(MountDriverId);
    // With the driver gone from the registry the passenger stays where it was.
    if (!driver) return;
    SetPos(driver->Pos());
    if (!ActorAnimation) return;
    const std::string run = ActorAnimation->GetCurActionName(AT::Run);
    const bool playing = ActorAnimation->IsPlaying(run);
    // The run loop is started only if it is not playing yet, or it would restart on every update.
    // Idle is asked for only when the run clip was playing, so other clips are not cut off.
    if (driver->IsMoving()) {
        if (!playing) ActorAnimation->PlayAnimation(AT::Run, P::Lowest, engine::WrapMode::Loop, false);
    } else if (playing) {
        ActorAnimation->PlayAnimation(AT::Idle, P::Lowest, engine::WrapMode::Loop, false);
    }
}

// ---- hugging --------------------------------------------------------------------------------

void OVActor::SetHugged(std::uint32_t huggedid) {
    HuggedByActorID = huggedid;
    // Letting go, with id 0, raises no event.
    if (huggedid != 0) PushEvent(OVActorEventManager::poolHug.NewEvent());
}

void OVActor::SetHugging(std::uint32_t huggingid) {
    if (huggingid == HuggingActorID) return;
    HuggingActorID = huggingid;
    if (huggingid == 0) {
        StopHuggingAnimation();
    } else if (!ActorCarryAnimation && ActorCarryPoint) {
        // Looked up on the first hug and kept for later ones. If the carry point is missing, the
        // next hug with another id tries again.
        ActorCarryAnimation = ActorCarryPoint->GetGameObject()->GetComponent<engine::Animation>();
    }
}

void OVActor::StartHug() {
    if (ActorAnimation && ActorObject && IsHugging())
        ActorAnimation->PlayAnimation("bao_up", P::Higher, engine::WrapMode::Once, false, 1);
}

void OVActor::StopHug() {
    // Must come before the ids are cleared, since IsHugging would then be false and the
    // putting-down clip would not play.
    if (ActorAnimation && ActorObject && IsHugging())
        ActorAnimation->PlayAnimation("bao_down", P::Higher, engine::WrapMode::Once, false, 1);
    // Clears both roles of this actor, as holder and as held. The other actor keeps its own ids.
    HuggingActorID = HuggedByActorID = 0;
    StopHuggingAnimation();
    if (ActorStates()) ActorStates()->StopWork(OVStateBase::EStateType_Hug);
    // UpdateHugged returns early once HuggedByActorID is 0, so a hidden actor has to be shown
    // again here.
    if (IsHiddenByHugged) {
        IsHiddenByHugged = false;
        RefreshLayer();
    }
}

void OVActor::StopHuggingAnimation() {
    if (engine::Animation* anim = ActorCarryAnimation.Get()) anim->Stop();
}

void OVActor::UpdateHugging() {
    // The plain test first: most actors hug nobody, and the handles live elsewhere in memory.
    if (!IsHugging()) return;
    engine::Animation* carry = ActorCarryAnimation.Get();
    // The carry clip is started again only when the hugger is idle and the clip has ended, so it
    // does not restart on every update.
    if (!ActorCarryPoint || !carry || !IsIdle() || carry->IsPlaying("help_carry_idle")) return;
    carry->Play("help_carry_idle");
}

void OVActor::UpdateHugged() {
    if (HuggedByActorID == 0 || !ActorObject) return;
    OVActor* hugger = OVActorManager::Instance().FindActor(HuggedByActorID);
    if (!hugger) return;
    SetPos(hugger->Pos());
    SetDir(hugger->Dir());
    UpdatePosAndFace(false);
    // Must follow UpdatePosAndFace, which would otherwise move the model back to the hugger's own
    // position. The actor's Pos stays that of the hugger; only the model sits on the carry point.
    if (engine::Transform* carry = hugger->ActorCarryPoint.Get())
        ActorObject->GetTransform()->SetPosition(carry->position());
    // The held actor is hidden while its hugger climbs or makes a special move. The layer is
    // refreshed only when this changes.
    const bool hidden = hugger->IsClimb() || hugger->IsSpecialMove();
    if (hidden != IsHiddenByHugged) {
        IsHiddenByHugged = hidden;
        RefreshLayer();
    }
}

void OVActor::NotifyHuggingActorAnimation(bool play, const std::string& name, std::int32_t priority,
                                          std::int32_t mode) {
    // Called on the held actor: the clip is handed to its states, and is dropped if it is not held
    // or has no states.
    if (!IsHugged() || !ActorStates()) return;
    ActorStates()->AddHuggingActorAnimationInfo(play, name, priority, mode);
}

// ---- carrying -------------------------------------------------------------------------------

void OVActor::PickUp(const std::string& model, float delay) {
    // The cargo hangs on the carry bone; without an avatar (or without the bone) it hangs on
    // nothing and lies at the world origin until it is put down.
    engine::Transform* parent = Avatar ? Avatar->GetAttachBone(OVAvatarPartType::Carry) : nullptr;
    m_CurPickUpObj = OVCargoManager::Instance().Create(model, parent, delay);
}

void OVActor::PutDown() {
    OVCargoManager::Instance().TryPutDown(m_CurPickUpObj);
    // 0 stands for no cargo. CancelPickUp differs only in releasing the cargo where this one tries
    // to put it down.
    m_CurPickUpObj = 0;
    if (ActorAnimation) ActorAnimation->PlayAnimation(AT::Idle, P::Lower, engine::WrapMode::Loop, false);
}

void OVActor::CancelPickUp() {
    OVCargoManager::Instance().Release(m_CurPickUpObj);
    m_CurPickUpObj = 0;
    if (ActorAnimation) ActorAnimation->PlayAnimation(AT::Idle, P::Lower, engine::WrapMode::Loop, false);
}

bool OVActor::RaiseObject(std::int32_t id) {
    if (!OVSceneManager::Instance().IsFloorLoaded()) return false;
    OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    // RaisedObject is set only after the floor map agrees, so a refused raise leaves the earlier
    // value.
    if (!floor || !floor->RaiseObject(id)) return false;
    RaisedObject = id;
    return true;
}

bool OVActor::PutDownObject(float x, float z) {
    if (RaisedObject == 0 || !OVSceneManager::Instance().IsFloorLoaded()) return false;
    OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    // A refused place keeps RaisedObject, so the caller can try again at another x and z.
    if (!floor || !floor->PutDownObject(RaisedObject, x, z)) return false;
    RaisedObject = 0;
    return true;
}
