/*
 * Moves and places light actors, and keeps the table that owns them. A caller's MoveTo only
 * records a target; each frame the manager steps the registered actors, and each step walks toward
 * the target, writes position and facing to the placeholder object, samples the ground height and
 * looks at the voxel cell entered. The placeholder comes from the object pool or an asynchronous
 * load, so the logic works on stored values and copies them to the object once there is one.
 * Scripts called in a step may add or remove light actors, so removed ones stay alive until the
 * outermost step ends, then are reset into the pool or dropped.
 */
#include "actors/OVActorLightManager.h"

#include <cmath>
#include <utility>
#include <vector>

#include "actors/OVActorBase.h"
#include "core/OVDefine.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

using engine::Vector3;

namespace {
// A cached, queued, asynchronous load.
constexpr std::uint32_t PlaceholderLoadType =
    OVAssetsManager::LoadAsync | OVAssetsManager::InstantiateQueue | OVAssetsManager::CacheObject;

// The layer belongs to a single object, not to its subtree, so each child is visited in turn.
void SetLayerRecursively(engine::GameObject* go, int layer) {
    go->SetLayer(layer);
    engine::Transform* t = go->GetTransform();
    for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->GetGameObject(), layer);
}
}  // namespace

// ---------------------------------------------------------------- one light actor

OVActorLight::OVActorLight() {
    // Kept as a member because withdrawing a load needs the same action that was handed to
    // LoadAssets. It captures this, so it must not outlive the light actor.
    m_OnModel = LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnModelLoaded(o, n, t); });
    Init();
}

OVActorLight::~OVActorLight() {
    // A load still under way would call back into a destroyed object, so it is withdrawn first.
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnModel, {}, {});
    ReleaseLuaHandle();
}

// Runs from the constructor and ends by asking for the placeholder, so a light actor starts
// fetching its model before it has an id.
void OVActorLight::Init() {
    Id = 0;
    m_Pos = {};
    m_bPosDirty = true;
    m_Dir = {0, 0, 1};
    m_bDirDirty = true;
    Movable = true;
    MoveSpeed = 1.5f;
    Dead = false;
    IsFighting = false;
    OwnerId = 0;
    IsHidden = false;
    RaisedObject = 0;
    HuggingActorID = HuggedByActorID = 0;
    m_bMoving = false;
    m_targetPos = {};
    InitModel();
}

// Readies a light actor for reuse. The placeholder is kept and parked at UnVisiblePos, so the next
// user of a pooled actor needs no new load.
void OVActorLight::Reset() {
    if (engine::GameObject* go = ActorObject.Get()) go->GetTransform()->SetPosition(UnVisiblePos);
    IsHidden = false;
    // Must come before Id is cleared, as the effects are found by it. An Id of 0 skips this, which
    // AddActor relies on when an id is taken again.
    if (Id != 0) OVWorld::Effects().StopEffectByActorId(Id, false);
    Id = 0;
    SetDir({0, 0, 1});
    HuggingActorID = HuggedByActorID = 0;
    MoveSpeed = 1.5f;
    Movable = true;
    Dead = false;
    SetPos({});
    IsFighting = false;
    m_bMoving = false;
    m_targetPos = {};
    OwnerId = 0;
}

// Gets a placeholder when there is none: from the object pool at once, or else through a load that
// ends in OnModelLoaded. With a placeholder already held, just the layer is renewed.
void OVActorLight::InitModel() {
    if (!ActorObject) {
        OVAssetsManager& assets = OVAssetsManager::Instance();
        // An earlier request is withdrawn so that two loads cannot each deliver an object.
        if (m_LoadTaskId != 0) assets.RemoveLoad(m_LoadTaskId, m_OnModel, {}, {});
        m_LoadTaskId = 0;
        if (engine::GameObject* pooled =
                OVGameObjectPoolManager::Instance().GetGameObject(ModelFile, EUseFrequency::Default)) {
            ActorObject = pooled;
        } else {
            m_LoadTaskId = assets.LoadAssets(ModelFile, m_OnModel, {}, PlaceholderLoadType, AssetType::Actor);
            // If the load finishes inside LoadAssets, OnModelLoaded has already run and the id
            // returned afterwards is stale. It is cleared so nobody later tries to withdraw a
            // finished load.
            if (ActorObject) m_LoadTaskId = 0;
        }
    }
    // Needed for an object already held too, since the type may have changed since the layer was
    // last set.
    RefreshLayer();
}

void OVActorLight::OnModelLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    m_LoadTaskId = 0;
    auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    // Without a usable object the light actor simply stays without a model; the next InitModel
    // asks again.
    if (!go) return;
    engine::Object::DontDestroyOnLoad(go);
    ActorObject = go;
    // UpdatePosAndFace clears both flags even while there is no object, so they are raised again
    // here, or the new object would stay where it was created.
    m_bPosDirty = m_bDirDirty = true;
    RefreshLayer();
}

// Hidden wins over the type. Types without a case of their own, such as NPC, share the player
// layer.
int OVActorLight::Layer() const {
    if (IsHidden) return OVDefine::LayerHidden;
    switch (static_cast<EActorType>(Type)) {
        case EActorType::Monster:
            return OVDefine::LayerMonster;
        case EActorType::ActorUI:
            return OVDefine::LayerUIModel;
        case EActorType::Main:
            return OVDefine::LayerActorMain;
        default:
            return OVDefine::LayerPlayer;
    }
}

void OVActorLight::RefreshLayer() {
    if (engine::GameObject* go = ActorObject.Get()) SetLayerRecursively(go, Layer());
}

// Turns on the ground plane. From (0, 0, 0) toward (3, 9, 4) the flat offset is (3, 0, 4) with
// length 5, giving (0.6, 0, 0.8). A point straight above or below has length 0 and leaves the
// direction as it was, avoiding a division by zero.
void OVActorLight::LookAt(const Vector3& point) {
    Vector3 d{point.x - m_Pos.x, 0, point.z - m_Pos.z};
    const float length = d.magnitude();
    if (length > 0) SetDir(d / length);
}

// Only records the request; UpdateMove does the walking from the next step on. A second call
// replaces the target of a move in progress.
void OVActorLight::MoveTo(const Vector3& position) {
    m_targetPos = position;
    m_MoveType = EMoveType::Normal;
    m_bMoving = true;
}

void OVActorLight::MoveTo(const Vector3& position, EMoveType moveType, float speed) {
    m_targetPos = position;
    m_MoveType = moveType;
    m_fastMoveSpeed = speed;
    m_bMoving = true;
}

// The last two arguments are ignored. The target's y of 0 does not affect the walk, which is
// measured on x and z, and UpdateY puts the actor on the ground where a height is known.
void OVActorLight::MoveDirTo(float posX, float posZ, float, float) { MoveTo({posX, 0, posZ}); }

// A new flash replaces a running one and restarts its clock. Started at time 10 with a duration of
// 0.5, it is ended by the first Update at 10.5 or later.
void OVActorLight::StartRimColorFlash(const Vector4& color, float power, float intensity, float shadowCoef,
                                      float duration) {
    if (Dead) return;
    m_FlashRimColor = color;
    m_FlashRimColorPower = power;
    m_FlashRimColorIntensity = intensity;
    m_FlashRimColorShadowCoef = shadowCoef;
    m_FlashRimColorDuration = duration;
    m_FlashRimColorStartTime = engine::Time::time();
    m_FlashingRimColor = true;
}

void OVActorLight::StopRimColorFlash() {
    m_FlashRimColor = BlackColor;
    m_FlashRimColorPower = m_FlashRimColorIntensity = m_FlashRimColorShadowCoef = m_FlashRimColorDuration = 0;
    m_FlashRimColorStartTime = 0;
    m_FlashingRimColor = false;
}

void OVActorLight::Update() {
    // The scripts told of an arrival or a closed channel may remove this light actor: it waits,
    // untouched, for the end of this step to be given back, and takes no further part in it.
    auto removed = [this] { return OVActorLightManager::Instance().FindActor(Id) != this; };
    UpdateMove();
    // Compared with this instead of tested for null, because a script may have removed this light
    // actor and registered another under the same id.
    if (removed()) return;
    UpdatePosAndFace();
    // Runs after the object was written, so a changed ground height reaches the object at the next
    // step.
    UpdateY();
    CheckVoxelPos();
    if (removed()) return;
    if (m_FlashingRimColor && engine::Time::time() - m_FlashRimColorStartTime >= m_FlashRimColorDuration) {
        m_FlashingRimColor = false;
        m_FlashRimColorStartTime = 0;
    }
}

void OVActorLight::UpdatePosAndFace() {
    if (m_bPosDirty) {
        if (engine::GameObject* go = ActorObject.Get()) go->GetTransform()->SetPosition(m_Pos);
        m_bPosDirty = false;
    }
    SetFaceDirection();
}

void OVActorLight::SetFaceDirection() {
    if (!m_bDirDirty) return;
    if (engine::GameObject* go = ActorObject.Get()) {
        // The turn from +z to m_Dir is reduced to its y angle, which keeps the model upright: a
        // direction of (1, 0, 0) gives a yaw of 90 degrees.
        const float yaw = engine::Quaternion::FromToRotation(Vector3::forward(), m_Dir).eulerAngles().y;
        go->GetTransform()->SetLocalEulerAngles({0, yaw, 0});
    }
    m_bDirDirty = false;
}

void OVActorLight::UpdateY(bool) {
    OVSceneManager& scene = OVSceneManager::Instance();
    // Until the floor is loaded there is nothing to stand on, and the stored height is kept.
    if (!scene.IsFloorLoaded()) return;
    const float y = scene.GetTerrainY(m_Pos.x, m_Pos.z);
    // Where the floor knows no height the actor keeps its y, as full actors do.
    if (y == OVSceneManager::NoHeight) return;
    m_Pos.y = y;
    m_bPosDirty = true;
}

void OVActorLight::CheckVoxelPos() {
    // The mask is looked up again only when the whole-number part of x or z changes: going from
    // 3.2 to 3.9 does nothing, going on to 4.1 does.
    if (std::trunc(m_Pos.x) == std::trunc(m_LastVoxelPos.x) && std::trunc(m_Pos.z) == std::trunc(m_LastVoxelPos.z))
        return;
    m_LastVoxelPos = m_Pos;
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!scene.IsFloorLoaded()) return;
    // Walkable is tested by equality, so a cell carrying further bits is not remembered as the
    // last safe place. The channel is tested as one bit among others.
    const std::int32_t mask = scene.GetMapMaskByMapPos(m_Pos.x, m_Pos.z);
    if (mask == OVVoxelManager::VOXEL_MASK_WALKABLE)
        m_LastSafeVoxelPos = m_Pos;
    else if (mask & OVVoxelFloorMap::VOXEL_MASK_CHANNEL)
        CheckChannel();
}

// Takes one straight step toward the target: it ends the move on arrival, snaps when the rest fits
// in this step, and otherwise tries a point part of the way.
void OVActorLight::UpdateMove() {
    // Death or being held cancels the move instead of pausing it; moving again takes a new MoveTo.
    if (Dead || !Movable) m_bMoving = false;
    if (!m_bMoving) return;
    const Vector3 flat{m_targetPos.x - m_Pos.x, 0, m_targetPos.z - m_Pos.z};
    const float d = flat.magnitude();
    if (d <= ArriveDistance) {
        // Cleared before the script is told, so that a MoveTo the script makes in reply is not
        // wiped out.
        m_bMoving = false;
        if (Type == static_cast<std::int32_t>(EActorType::NPC)) {
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorHandler.onActorMoveEnd", Type, Id);
        }
        return;
    }
    const bool fast = m_MoveType == EMoveType::FastMove;
    const float step = (fast ? m_fastMoveSpeed : MoveSpeed) * engine::Time::deltaTime();
    if (d <= step) {
        // Snapped onto the target; the move ends at the next step.
        SetPos(m_targetPos);
        return;
    }
    // With 5 units to go along (3, 0, 4), speed 1.5 and a frame of 0.1 s, the step is 0.15, the
    // factor 0.03 and the advance (0.09, 0, 0.12). The branch above ensures d is greater than
    // step, so the target is never overshot.
    const Vector3 candidate = m_Pos + flat * (step / d);
    // Fast moves, and types from Player to Partner in the enum's order, go to the candidate
    // without asking the scene. The range test depends on that enum order.
    const bool unchecked = fast || (Type >= static_cast<std::int32_t>(EActorType::Player) &&
                                    Type <= static_cast<std::int32_t>(EActorType::Partner));
    if (unchecked) {
        SetPos(candidate);
    } else {
        OVSceneManager& scene = OVSceneManager::Instance();
        if (scene.IsWalkablePosition(candidate.x, candidate.z)) {
            const float ground = scene.GetTerrainY(candidate.x, candidate.z);
            // Only a rise counts here: a drop gives a negative difference and is accepted.
            if (ground - m_Pos.y > MaxStepHeight) {
                if (!scene.IsWalkablePath(m_Pos, candidate.x, candidate.z)) m_bMoving = false;
            } else {
                SetPos(candidate);
            }
        } else {
            m_bMoving = false;
        }
    }
    // Done even when the step was refused, so a blocked actor still faces its target. Fast moves
    // keep the facing they had.
    if (!fast) LookAt(m_targetPos);
}

// ---------------------------------------------------------------- the registry

namespace {
OVActorLightManager& MakeLightManager() {
    // Made first, so it outlives the manager: light actors free their handles when they go.
    (void)OVLuaHandleTable::Instance();
    static OVActorLightManager s_instance;
    return s_instance;
}
}  // namespace

// The handle table is made once, with the manager, not looked at again on every call.
OVActorLightManager& OVActorLightManager::Instance() {
    static OVActorLightManager& s_instance = MakeLightManager();
    return s_instance;
}

// One light actor's step: the end of the outermost step gives back the light actors removed
// during it. A giving back may reach the scripts (effects stop); no step runs then, so what they
// remove goes at once.
struct OVActorLightManager::Step {
    OVActorLightManager& m;
    explicit Step(OVActorLightManager& manager) : m(manager) { ++m.m_Stepping; }
    ~Step() {
        if (--m.m_Stepping > 0) return;
        // The list is taken out first, so the loop walks a local vector that a removal made during
        // a disposal cannot change.
        std::vector<std::unique_ptr<OVActorLight>> removed = std::exchange(m.m_Removed, {});
        for (auto& actor : removed) m.Dispose(std::move(actor));
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

void OVActorLightManager::Update() {
    // The ids are copied because callbacks may add or erase entries, and erasing the current one
    // would invalidate the map's iterator. Each id is looked up again before its step.
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Actors.size());
    for (auto& [id, actor] : m_Actors) ids.push_back(id);
    for (std::uint32_t id : ids) {
        OVActorLight* actor = FindActor(id);
        if (!actor) continue;
        // Lives for one iteration, so a light actor removed in this step is given back before the
        // next one is stepped, unless an outer step is still running.
        Step running(*this);
        actor->Update();
    }
}

OVActorLight* OVActorLightManager::AddActor(std::uint32_t id, std::int32_t type, std::int32_t state) {
    if (OVActorLight* known = FindActor(id)) return known;
    // The id taken again while the light actor that had it waits for the end of a step: the id's
    // effects stop now, before the new one has any, and the waiting one lets go of the id, so its
    // reset stops nothing of the new one's.
    for (auto& removed : m_Removed)
        if (removed->Id == id) {
            OVWorld::Effects().StopEffectByActorId(id, false);
            removed->Id = 0;
        }
    std::unique_ptr<OVActorLight> actor = m_ActorsManager.GetObject();
    OVActorLight* raw = actor.get();
    m_Actors[id] = std::move(actor);
    raw->Id = id;
    raw->Type = type;
    raw->Dead = state == 1;
    // Comes after Type is set, since the layer is chosen from it. A pooled actor that kept its
    // placeholder just changes layer here.
    raw->InitModel();
    return raw;
}

void OVActorLightManager::RemoveActor(std::uint32_t id) {
    auto it = m_Actors.find(id);
    if (it == m_Actors.end()) return;
    // Ownership leaves the table before disposal, so a script reached from there no longer finds
    // the id.
    std::unique_ptr<OVActorLight> actor = std::move(it->second);
    m_Actors.erase(it);
    if (m_Stepping > 0)
        m_Removed.push_back(std::move(actor));
    else
        Dispose(std::move(actor));
    if (SelectActorId == id) SelectActor(0, false);
}

void OVActorLightManager::Dispose(std::unique_ptr<OVActorLight> actor) {
    actor->Reset();
    // Checked before offering, since an actor the pool cannot hold has more to give back than its
    // own memory. With 49 idle the actor is pooled, with 50 it is dropped.
    if (m_ActorsManager.Count() < m_ActorsManager.MaxNum()) {
        m_ActorsManager.PutObject(std::move(actor));
        return;
    }
    // Dropped for good: its handles die, and its placeholder goes back to the object pool
    // instead of lingering.
    actor->ReleaseLuaHandle();
    if (engine::GameObject* go = actor->ActorObject.Get())
        if (!OVGameObjectPoolManager::Instance().PutGameObject(go, OVActorLight::ModelFile))
            OVObjectNameManager::Destroy(go);
    // The object now belongs to the pool or is being destroyed, so the light actor lets go of it
    // before it is itself destroyed on return.
    actor->ActorObject = nullptr;
}

void OVActorLightManager::RemoveAll() {
    // Copied because RemoveActor erases from the table being walked. An id that a callback has
    // already removed is ignored there.
    std::vector<std::uint32_t> ids;
    for (auto& [id, actor] : m_Actors) ids.push_back(id);
    for (std::uint32_t id : ids) RemoveActor(id);
}

OVActorLight* OVActorLightManager::FindActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second.get();
}

OVActorLight* OVActorLightManager::FindActorByObject(const engine::GameObject* obj) const {
    if (!obj) return nullptr;
    // A linear search in id order. Only the placeholder's root matches, not its children, and
    // actors still without a placeholder cannot match because obj is not null.
    for (auto& [id, actor] : m_Actors)
        if (actor->ActorObject.Get() == obj) return actor.get();
    return nullptr;
}

bool OVActorLightManager::GetActorPos(std::uint32_t id, engine::Vector3& pos) const {
    const OVActorLight* actor = FindActor(id);
    if (!actor) return false;
    // The logical position, so the answer holds even before the placeholder has loaded.
    pos = actor->Pos();
    return true;
}

void OVActorLightManager::SelectActor(std::uint32_t id, bool isFriend) {
    if (id == SelectActorId) return;
    auto stopHeld = [this] {
        if (SelectEffectId != -1) OVWorld::Effects().StopEffect(SelectEffectId);
        SelectEffectId = -1;
    };
    if (id == 0) {
        SelectActorId = 0;
        stopHeld();
        return;
    }
    // An unknown id leaves the present selection and its effect as they are.
    if (!FindActor(id)) return;
    SelectActorId = id;
    stopHeld();
    SelectEffectId = OVWorld::Effects().PlayEffect(isFriend ? FriendSelectEffect : OtherSelectEffect, id, 0);
}
