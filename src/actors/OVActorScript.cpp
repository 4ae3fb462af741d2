// The operations the actor script API forwards to and that no other work of the actor owns yet.
// Each keeps the state a script can observe; the movement, effect and navigation work fills them
// in later without changing what they promise.

#include <algorithm>

#include "actors/OVActor.h"
#include "actors/OVActorEvents.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorStates.h"
#include "scene/OVSceneManager.h"
#include "voxel/OVVoxelManager.h"

void OVActor::StopMove() {
    if (m_States) m_States->StopWork(OVStateBase::EStateType_Move);
    if (m_Events) m_Events->ClearEvent(OVEventBase::Move);
}

void OVActor::StopSpecialMove() {
    if (m_States) m_States->StopWork(OVStateBase::EStateType_SpecialMove);
    if (m_Events) m_Events->ClearEvent(OVEventBase::SpeicalMove);
}

void OVActor::SyncPosition(float x, float y, float z) { SyncPosition(engine::Vector3{x, y, z}); }

void OVActor::SetPosDirty(const engine::Vector3& p) {
    SetPos(p);
    m_bPosDirty = true;
}

void OVActor::SetDirDirty(const engine::Vector3& d) {
    SetDir(d);
    m_bDirDirty = true;
}

// ---- the local player ---------------------------------------------------------------------

engine::Vector3 OVActorMain::GetNextPathPoint() const {
    const engine::Vector3 P = Pos();
    engine::Vector3 next = P + Dir();
    const OVActorStates* states = ActorStates();
    if (IsNavMeshFinding()) {
        const engine::Vector3 n = AgentNextPosition();
        next = n + (n - P).normalized() * 0.5f;
    } else if (IsJumping() && states) {
        next = states->JumpTargetPos();
    } else if (IsClimb() && states) {
        next = states->ClimbNextPos();
    } else if (!IsMoving()) {
        next = P;
    } else if (states) {
        next = states->MoveNextPos();
    }
    OVVoxelManager::Instance().GetVailedPos(next.x, next.z);
    return next;
}

bool OVActorMain::IsWalkableNavMeshPos(float x, float z) const {
    return NavRaycast(Pos(), {x, OVSceneManager::Instance().GetTerrainY(x, z), z});
}

void OVActorMain::FollowActor(std::uint32_t actorID, std::int32_t skillID) {
    ClearPathCorners();
    m_FollowActorID = actorID;
    m_CastSkillID = skillID;
    m_CastSkillCsv.CopyData(OVActorEvents::SkillCsvData);
    UpdateFollowActor();
}

void OVActorMain::ClearFollowActor() {
    m_FollowActorID = 0;
    m_CastSkillID = 0;
    m_CastSkillCsv.Reset();
}

void OVActorMain::StopMove() {
    ClearFollowActor();
    OVActor::StopMove();
}
