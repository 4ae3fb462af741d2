// The operations the actor script API forwards to and that no other work of the actor owns yet.
// Each keeps the state a script can observe; the movement, effect and navigation work fills them
// in later without changing what they promise.

#include <algorithm>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "behaviour/OVActorEvents.h"
#include "behaviour/OVActorStates.h"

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

engine::Vector3 OVActorMain::GetNextPathPoint() const { return Pos(); }

bool OVActorMain::IsWalkableNavMeshPos(float x, float z) const {
    (void)x;
    (void)z;
    return false;
}

void OVActorMain::FollowActor(std::uint32_t actorID, std::int32_t skillID) {
    m_FollowActorId = actorID;
    m_FollowSkillId = skillID;
}

void OVActorMain::ClearFollowActor() {
    m_FollowActorId = 0;
    m_FollowSkillId = 0;
}

void OVActorMain::StopMove() {
    ClearFollowActor();
    OVActor::StopMove();
}

void OVActorMain::StopAllAction() { StopMove(); }
