/*
 * Hands a climb request to the climb state: the direction is refreshed even in mid-climb, while
 * the link is set and the climb started only when none is running.
 */
#include "actors/OVEventClimb.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateClimb.h"

void OVEventClimb::Init() {
    OVEventBase::Init();
    Dir = {};
    offMeshLink.Reset();
}

void OVEventClimb::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* climb = states->Get<OVStateClimb>(OVStateBase::EStateType_Climb);
    if (!climb) return;
    climb->Dir = Dir;
    if (climb->Finished()) {
        climb->offMeshLink = offMeshLink;
        climb->Start();
    }
}
