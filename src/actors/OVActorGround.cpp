// Standing on the ground: heights, falls, jumps asked for, carriers, channels, danger and water.

#include <cfloat>
#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorEventManager.h"
#include "actors/OVActorMain.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"
#include "engine/navigation/OffMeshLink.h"
#include "scene/OVGrassManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

namespace {

// The named area "Road" costs this much for the paths asked from now on (a level without one
// has nothing to set).
void SetRoadCost(float cost) {
    const int road = engine::NavMesh::GetAreaFromName("Road");
    if (road >= 0) engine::NavMesh::SetAreaCost(road, cost);
}

float FlatDistance(const engine::Vector3& a, float x, float z) {
    const float dx = a.x - x, dz = a.z - z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---- requests -------------------------------------------------------------------------------

void OVActor::JumpDrop() {
    // Only the queue is looked at, not the actor's state: while a jump event is still listed,
    // further drop requests are ignored, so repeated calls do not stack up.
    if (m_Events && m_Events->HasEvent(OVEventBase::Jump)) return;
    OVEventJump* e = OVActorEventManager::poolJump.NewEvent();
    e->DirMode = true;
    e->NetJump = false;
    e->Dir = {};
    e->StartSpeed = OVDefine::JumpDropSpeed;
    e->RandomRoll = 0;
    PushEvent(e);
}

void OVActor::Jump() {
    if (IsSpecialMove() || IsJumping() || IsDead()) return;
    // A move event still in the queue counts as moving, so a jump asked for right after a move
    // carries the facing direction instead of a zero one.
    const bool moving = IsMoving() || (m_Events && m_Events->HasEvent(OVEventBase::Move));
    OVEventJump* e = OVActorEventManager::poolJump.NewEvent();
    e->DirMode = true;
    e->NetJump = false;
    e->Dir = moving ? Dir() : engine::Vector3{};
    e->StartSpeed = OVDefine::JumpSpeed;
    e->RandomRoll = 30;
    PushEvent(e);
}

void OVActor::NetJump(std::int32_t jumpType) {
    if (jumpType == 0) {
        JumpDrop();
        return;
    }
    // A jump already running does not prevent a network jump.
    if (IsSpecialMove() || IsDead()) return;
    OVEventJump* e = OVActorEventManager::poolJump.NewEvent();
    e->DirMode = true;
    e->NetJump = true;
    // Here only a move already running gives a direction; unlike in Jump, a queued Move event is
    // not considered.
    e->Dir = IsMoving() ? Dir() : engine::Vector3{};
    e->StartSpeed = OVDefine::JumpSpeed;
    // Type 0 has already gone to JumpDrop, so the roll is 100 for type 2 and 0 for type 1 or any
    // other value.
    e->RandomRoll = jumpType == 2 ? 100 : 0;
    PushEvent(e);
}

void OVActor::JumpToPos(const engine::Vector3& pos) {
    if (IsSpecialMove() || IsDead()) return;
    OVEventJump* e = OVActorEventManager::poolJump.NewEvent();
    e->TargetPos = pos;
    // With DirMode off the event is given a point in TargetPos, and Dir is not set here.
    e->DirMode = false;
    e->NetJump = false;
    e->StartSpeed = OVDefine::JumpSpeed;
    e->RandomRoll = 30;
    PushEvent(e);
}

void OVActor::VerifyPos(float x, float z) {
    // Drift below 1 unit on the ground plane is left to the walk; from 1 upwards the actor is
    // placed first. From (3, 4) to (3, 4.6) the distance is 0.6, so only the move is issued; to
    // (3, 6) it is 2, so the actor is placed and the move is issued as well.
    if (FlatDistance(Pos(), x, z) >= 1.0f) SetPos({x, 0, z});
    MoveTo({x, 0, z}, EMoveType::Normal);
}

void OVActor::SyncPosition(const engine::Vector3& pos) {
    SetPos(pos);
    // The position is taken over for every actor, but only the main actor leaves a grass trail,
    // and only while it moves by itself and is not carried.
    if (Type == EActorType::Main && IsMoving() && !IsOnCarrier) {
        AddTrajectory(pos);
        m_lastUpdateTrajectoryTime = engine::Time::time();
    }
}

void OVActor::AddTrajectory(const engine::Vector3& pos) {
    OVGrassManager::Instance().AddTrajectory(Id, OVInternalConfig::Instance().GrassActorRoleRadius, 2.0f, pos);
}

bool OVActor::CanMove() const {
    // Any one of these blocks movement. The speed test is exact, so only a speed of 0 counts as
    // unable to move.
    if (MoveSpeed == 0 || IsSpecialMove() || HuggedByActorID != 0 || !Movable) return false;
    return true;
}

// ---- terrain --------------------------------------------------------------------------------

bool OVActor::IsPosSafe(const engine::Vector3& pos) const {
    // Only the walkable bit decides; a cell that also has the danger bit still answers true here,
    // and checkDangerousMask deals with that bit.
    return (OVSceneManager::Instance().GetMapMaskByMapPos(pos.x, pos.z) & OVVoxelFloorMap::VOXEL_MASK_WALKABLE) != 0;
}

bool OVActor::IsAgentDriving() const {
    const engine::NavMeshAgent* agent = navMeshAgent();
    return agent && agent->IsActiveAndEnabled();
}

bool OVActor::HasNavMeshAgent() const { return navMeshAgent() != nullptr; }

void OVActor::DisableNavMeshAgent() {
    if (engine::NavMeshAgent* agent = navMeshAgent()) agent->SetEnabled(false);
}

void OVActor::MoveAgentBy(const engine::Vector3& offset) {
    engine::NavMeshAgent* agent = navMeshAgent();
    if (agent && agent->IsActiveAndEnabled()) agent->Move(offset);
}

bool OVActor::WantsTerrainSnap() const {
    if (!NeedUpdateY) return false;
    // A waiting climb or jump is about to change the height, so a snap to the ground would work
    // against it.
    if (m_Events && (m_Events->HasEvent(OVEventBase::Climb) || m_Events->HasEvent(OVEventBase::Jump))) return false;
    if (IsIdle()) return true;
    // Reached only when the actor is not idle. A moving actor may snap whatever its queue holds;
    // one in another state may snap only when its queue is empty or absent.
    if (IsMoving() || !(m_Events && m_Events->HasEvent())) {
        // The local player's agent keeps it on the mesh while it drives.
        if (Type == EActorType::Main && HasNavMeshAgent()) return !IsAgentDriving();
        return true;
    }
    return false;
}

void OVActor::ApproachFlyHeight() {
    if (OVGlobal::IsEqual(m_CurFlyHeight, FlyHeight)) return;
    const OVInternalConfig& config = OVInternalConfig::Instance();
    const float dt = engine::Time::deltaTime();
    // The clamp keeps a long frame from overshooting and swinging around the goal: from 1.0
    // towards 1.1, at a speed of 5 and a frame of 0.1, the plain step would give 1.5, but the
    // result is 1.1.
    if (m_CurFlyHeight < FlyHeight)
        m_CurFlyHeight = std::min(FlyHeight, m_CurFlyHeight + config.FlyUpSpeed * dt);
    else
        m_CurFlyHeight = std::max(FlyHeight, m_CurFlyHeight - config.FlyDownSpeed * dt);
}

// ---- ladders --------------------------------------------------------------------------------

engine::OffMeshLink* OVActor::LadderLinkHere() const {
    const engine::Vector3 p = Pos();
    const std::shared_ptr<OVVoxelObject> ladder = OVVoxelManager::Instance().GetVoxelByDesignType(
        p.x, p.z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER));
    // A ladder that is not entered, has no object or lacks the link component counts as no ladder.
    // The returned pointer is borrowed from the ladder's object.
    if (!ladder || !ladder->IsEntered()) return nullptr;
    engine::GameObject* go = ladder->gameObject.Get();
    return go ? go->GetComponent<engine::OffMeshLink>() : nullptr;
}

void OVActor::UpdateClimb() {
    // Only an ordinary walk can start a climb. The steps below find a link, choose a direction
    // along it, and replace queued moves and jumps with one climb event.
    if (!IsMoving() || IsFastMove() || IsClimb() || IsJumping()) return;
    if (m_Events && m_Events->HasEvent(OVEventBase::Climb)) return;
    engine::OffMeshLink* link = nullptr;
    // True means the main actor's agent stands on some link, even if that link is no ladder and
    // the pointer stays null. The cell under the actor is then not searched, and the null test
    // below ends the attempt.
    const bool agentLink = LocalAgentLink(link);
    if (!agentLink) link = LadderLinkHere();
    if (!link || !link->startTransform() || !link->endTransform()) return;
    const engine::Vector3 start = link->startTransform()->position();
    const engine::Vector3 end = link->endTransform()->position();
    engine::Vector3 h = end - start;
    h.y = 0;
    // A zero-length ladder has no direction to climb in.
    if (h.magnitude() <= 0) return;
    engine::Vector3 climbDir;
    // False leaves the choice to the actor's facing. True with a zero climbDir means the agent's
    // state ruled a climb out, which the zero test further down catches.
    if (!LocalAgentClimbDir(start, end, h, climbDir)) {
        const engine::Vector3 hn = h.normalized();
        const float a = engine::Vector3::Angle(Dir(), hn);
        // Facing within 60 degrees of the start-to-end line heads for the end, beyond 120 for the
        // start, and anything between is a sideways crossing. With start at x 0 and end at x 2, an
        // actor at x 0 is more than 90 degrees off in the next test and climbs; at x 3 it is
        // already past the end and returns.
        if (a < 60) {
            // Only while the actor is before the top: the far end still lies ahead.
            if (engine::Vector3::Angle(Pos() - end, h) <= 90) return;
            climbDir = hn;
        } else if (a > 120) {
            // The mirrored test for the way back: in the same example an actor at x -1 is already
            // past the start, so it has nothing left to climb.
            if (engine::Vector3::Angle(Pos() - start, -h) <= 90) return;
            climbDir = -hn;
        } else {
            return;
        }
    }
    if (climbDir == engine::Vector3{}) return;
    // The facing must be set before the event is filled, since the event takes its flat direction
    // from Dir().
    SetDir(climbDir);
    if (m_Events) {
        // Walks and jumps still waiting are released before the climb is pushed, so they do not
        // run beside it.
        m_Events->ClearEvent(OVEventBase::Move);
        m_Events->ClearEvent(OVEventBase::Jump);
    }
    OVEventClimb* e = OVActorEventManager::poolClimb.NewEvent();
    engine::Vector3 flat = Dir();
    flat.y = 0;
    e->Dir = flat.normalized();
    e->offMeshLink = link;
    PushEvent(e);
}

bool OVActor::LocalAgentLink(engine::OffMeshLink*& link) {
    link = nullptr;
    if (Type != EActorType::Main) return false;
    const engine::NavMeshAgent* agent = navMeshAgent();
    if (!agent || !agent->isOnOffMeshLink()) return false;
    const engine::OffMeshLinkData& data = agent->currentOffMeshLinkData();
    // Only an authored link is a ladder; the mesh's own links lead nowhere to climb.
    if (data.linkType == engine::OffMeshLinkType::LinkTypeManual) link = data.offMeshLink;
    return true;
}

bool OVActor::LocalAgentClimbDir(const engine::Vector3& start, const engine::Vector3& end, const engine::Vector3& h,
                                 engine::Vector3& climbDir) {
    climbDir = {};
    auto* main = dynamic_cast<OVActorMain*>(this);
    engine::NavMeshAgent* agent = navMeshAgent();
    if (!main || !agent || !agent->IsActiveAndEnabled()) return false;
    // A destination on the ladder's square: the player wanted the ladder itself, not its far end.
    const engine::Vector3 mid = (start + end) * 0.5f;
    // For a ladder from x 0 to x 2 the middle is 1 and half is 1, so a destination with x from 0
    // to 2, and z within 1 of the middle, is on the ladder. The walk then stops and climbDir stays
    // zero.
    const float half = h.magnitude() / 2;
    const engine::Vector3 dst = agent->destination();
    if (std::fabs(dst.x - mid.x) <= half && std::fabs(dst.z - mid.z) <= half) {
        StopMove();
        return true;
    }
    // The agent is driving but has not reached a link yet: answering true with a zero direction
    // puts the climb off and keeps the facing test from starting one early.
    if (!agent->isOnOffMeshLink()) return true;
    const engine::Vector3 n = main->GetNextPathPoint();
    climbDir = (end - n).magnitude() > (start - n).magnitude() ? h.normalized() : -h.normalized();
    return true;
}

// ---- paths ----------------------------------------------------------------------------------

bool OVActor::TryAddNavMeshAgent() {
    engine::GameObject* model = ActorObject.Get();
    // The agent is a component of the model, so without a model the answer is false, even if an
    // agent was added earlier.
    if (!model) return false;
    if (m_navMeshAgent) return true;
    engine::NavMeshAgent* agent = model->AddComponent<engine::NavMeshAgent>();
    SetUpPathAgent(*agent, ColliderRadius, AgentAreaMask);
    m_navMeshAgent = agent;
    return true;
}

void OVActor::SetUpPathAgent(engine::NavMeshAgent& agent, float radius, int areaMask) {
    // A new agent starts switched off, so adding one to an actor does not by itself hand its
    // movement to the mesh.
    agent.SetEnabled(false);
    // Without limits on acceleration and turning, the agent takes up its speed and heading at once
    // instead of easing into them.
    agent.acceleration = FLT_MAX;
    agent.angularSpeed = FLT_MAX;
    agent.stoppingDistance = 0;
    agent.radius = radius;
    agent.obstacleAvoidanceType = engine::ObstacleAvoidanceType::NoObstacleAvoidance;
    // The agent must not cross links by itself: it stays on a ladder's link, where LocalAgentLink
    // finds it, and the climb event does the crossing.
    agent.autoTraverseOffMeshLink = false;
    agent.autoRepath = true;
    agent.baseOffset = 0;
    agent.areaMask = areaMask;
}

bool OVActor::FindNavPathTo(const engine::Vector3& vecDst, bool bTurnFaceWhenStartNav) {
    (void)bTurnFaceWhenStartNav;
    if (!TryAddNavMeshAgent()) return false;
    engine::Vector3 dst = vecDst;
    // A ladder as the goal: aim at its nearer end (the top on a tie).
    const std::shared_ptr<OVVoxelObject> ladder = OVVoxelManager::Instance().GetVoxelByDesignType(
        dst.x, dst.z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER));
    engine::GameObject* ladderObject = ladder && ladder->IsEntered() ? ladder->gameObject.Get() : nullptr;
    if (auto* link = ladderObject ? ladderObject->GetComponent<engine::OffMeshLink>() : nullptr)
        if (link->startTransform() && link->endTransform()) {
            const engine::Vector3 s = link->startTransform()->position();
            const engine::Vector3 e = link->endTransform()->position();
            dst = (dst - s).magnitude() < (dst - e).magnitude() ? s : e;
        }
    // An actor already on a ladder is first sent along it towards the goal. This event is pushed
    // before the path is known, so it stays queued even if the search fails and the method answers
    // false.
    if (IsClimb()) {
        engine::Vector3 flat = dst - Pos();
        flat.y = 0;
        OVEventClimb* e = OVActorEventManager::poolClimb.NewEvent();
        e->Dir = flat.normalized();
        PushEvent(e);
    }
    // Set before the search, so this path already counts Road at cost 1.
    SetRoadCost(1);
    // Old corners go first, so a failed search cannot leave the previous path behind.
    m_navMeshPath.ClearCorners();
    if (!engine::NavMesh::CalculatePath(Pos(), dst, engine::NavMesh::AllAreas, m_navMeshPath)) return false;
    if (m_navMeshPath.corners().empty()) return false;
    // The walk aims at the path's own last corner, which need not be the point asked for.
    MoveTo(m_navMeshPath.corners().back(), EMoveType::PathFind);
    return true;
}

// ---- channels and danger --------------------------------------------------------------------

void OVActor::CheckChannel() {
    ++m_CheckChannelCount;
    const engine::Vector3 p = Pos();
    OVVoxelManager& voxels = OVVoxelManager::Instance();
    const std::shared_ptr<OVVoxelObject> channel =
        voxels.GetVoxelByDesignType(p.x, p.z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL));
    if (!channel) return;
    const OVVoxelFloorMap* floor = voxels.curFloor();
    // An open channel is passed in silence. A closed one is reported on each call made while the
    // actor stands on it, since nothing here remembers an earlier report.
    if (!floor || floor->IsChannelOpen(channel->DesignID())) return;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVVoxelManager.onChannelClosed", Id,
                                                           static_cast<std::int32_t>(channel->ChannelFunction()));
}

void OVActor::checkDangerousMask() {
    // A carried actor may pass over dangerous cells, so the mask below it does not count.
    if (IsOnCarrier) return;
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!scene.IsFloorLoaded()) return;
    const engine::Vector3 p = Pos();
    if (!(scene.GetMapMaskByMapPos(p.x, p.z) & OVVoxelFloorMap::VOXEL_MASK_DANGER)) return;
    // The zero vector stands for no safe position recorded; without one the scripts are not told
    // of the fall.
    if (m_LastSafeVoxelPos == engine::Vector3{}) return;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVVoxelManager.onFallOut", Id);
}

// ---- carriers -------------------------------------------------------------------------------

void OVActor::SetOnNewCarrier(OVVoxelCarrier* newCarrier) {
    // Pointer and flag change together here so that they agree. Null means leaving, and the actor
    // does not own the carrier.
    curCarrier = newCarrier;
    IsOnCarrier = newCarrier != nullptr;
}

void OVActor::UpdateCarrier() {
    if (Type != EActorType::Player && Type != EActorType::Main) return;
    if (IsJumping() || IsSpecialMove()) return;
    // Off dynamic cells only a moving carrier can catch the actor.
    const engine::Vector3 p = Pos();
    // While on a carrier the full list is needed: CheckCarrier lets go only of a carrier it meets
    // in the list, so one missing from the moving list would keep the actor.
    const bool moveOnly = IsOnCarrier ? false : !OVVoxelManager::Instance().IsOnDynamic(p.x, p.z);
    CheckCarrier(moveOnly);
}

void OVActor::CheckCarrier(bool moveOnly) {
    // A copy: leaving or boarding runs script callbacks, which may add or destroy carriers.
    const std::vector<engine::Ref<OVVoxelCarrier>> list =
        moveOnly ? OVVoxelCarrier::s_listMoveCarrier : OVVoxelCarrier::s_listCarrier;
    if (IsOnCarrier && !CurCarrier()) SetOnNewCarrier(nullptr);  // its component went away
    for (const auto& ref : list) {
        OVVoxelCarrier* c = ref.Get();
        if (!c) continue;
        const bool on = c->TestPosWithHeight(Pos());
        // The list order decides a change of carrier. Stepping from A to B with A listed first, A
        // lets go and B takes over in the same pass; with B first, B is passed over while A still
        // holds, and boarding waits for a later call. Once aboard, later entries cannot take the
        // actor over.
        if (IsOnCarrier) {
            if (!on && CurCarrier() == c) SetOnNewCarrier(nullptr);
        } else if (on && CurCarrier() != c) {
            SetOnNewCarrier(c);
        }
    }
}

void OVActor::CarryBy(const OVVoxelCarrier* carrier, const engine::Vector3& d) {
    if (Type != EActorType::Player && Type != EActorType::Main) return;
    // Only the carrier the actor is standing on may shift it, so overlapping carriers do not add
    // up their steps.
    if (!IsOnCarrier || !carrier || CurCarrier() != carrier || IsSpecialMove()) return;
    engine::GameObject* model = ActorObject.Get();
    if (!model) return;
    engine::GameObject* mount = ActorMountObject.Get();
    // The shift starts from the transform's position, the mount's when there is one, and not from
    // Pos().
    SetPos((mount ? mount : model)->GetTransform()->position() + d);
    UpdatePosAndFace(false);
}

// ---- water ----------------------------------------------------------------------------------

void OVActor::UpdateWater() {
    if (Type != EActorType::Main) return;
    OVSceneManager& scene = OVSceneManager::Instance();
    const engine::Vector3 p = Pos();
    // Without a loaded floor there is no mask to read, so the actor counts as dry and both effects
    // are told to hide.
    IsOnWater = scene.IsFloorLoaded() && (scene.GetMapMaskByMapPos(p.x, p.z) & OVVoxelFloorMap::VOXEL_MASK_WATER) != 0;
    const bool free = IsOnWater && !IsClimb() && !IsJumping() && !IsSpecialMove() && !IsDead() && !IsHugged();
    const bool walking = free && IsMoving();
    // At most one of the two effects is shown, but both calls are made each time, because the
    // hiding call also carries out the delayed stop.
    SetWalkWaterEffect(walking);
    SetStandWaterEffect(free && !walking);
}

void OVActor::SetWalkWaterEffect(bool show) {
    SetWaterEffect(show, WalkWaterEffectID, m_bShowWalkWater, m_WalkWaterEffectInstanceID, m_WalkWaterRemoveTime);
}

void OVActor::SetStandWaterEffect(bool show) {
    SetWaterEffect(show, StandWaterEffectID, m_bShowStandWater, m_StandWaterEffectInstanceID, m_StandWaterRemoveTime);
}

// Serves both water effects through references to their own fields. Hiding ends the emission at
// once but keeps the instance until removeTime has passed, so a short break resumes the same
// effect instead of starting another.
void OVActor::SetWaterEffect(bool show, std::int32_t effectID, bool& shown, std::int32_t& instance, float& removeTime) {
    OVEffectService& effects = OVWorld::Effects();
    const float now = engine::Time::time();
    constexpr std::int32_t none = OVEffectService::ErrorEffectId;
    if (show) {
        // Only the change from hidden to shown plays or switches on anything, so a refused play is
        // not tried again until the effect has been hidden once.
        if (!shown) {
            shown = true;
            // A refused play (-1) is no instance: nothing to switch on, fade or stop.
            if (instance == none) instance = effects.PlayEffect(effectID, Id, 0, Pos(), false);
            if (instance != none) effects.SetParticleSystemEmission(instance, true);
        }
        // Each shown call moves the deadline on. If WaterLinger were 2 and the last shown call
        // came at 10, the deadline would be 12: a return at 11.5 reuses the instance, while the
        // first hidden call after 12 stops it.
        removeTime = now + WaterLinger;
        return;
    }
    if (shown) {
        shown = false;
        if (instance != none) effects.SetParticleSystemEmission(instance, false);
    }
    if (instance != none && now > removeTime) {
        effects.StopEffect(instance);
        instance = none;
    }
}

void OVActor::ReleaseWaterEffect() {
    OVEffectService& effects = OVWorld::Effects();
    // Both effects end at once, without the linger. Forgetting the ids keeps a second call or a
    // later hide from stopping the same instance again.
    for (std::int32_t* instance : {&m_WalkWaterEffectInstanceID, &m_StandWaterEffectInstanceID}) {
        if (*instance != OVEffectService::ErrorEffectId) effects.StopEffect(*instance);
        *instance = OVEffectService::ErrorEffectId;
    }
}
