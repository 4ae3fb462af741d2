/*
 * Starts the hug state unless it is already working, so a repeated event has no effect.
 */
#include "actors/OVEventHug.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"

void OVEventHug::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    OVStateBase* hug = states->GetState(OVStateBase::EStateType_Hug);
    if (hug && hug->Finished()) hug->Start();
}
