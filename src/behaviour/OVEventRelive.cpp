/*
 * Does nothing unless the dead state is working, so reviving a living actor has no effect.
 */
#include "actors/OVEventRelive.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"

void OVEventRelive::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    OVStateBase* dead = states->GetState(OVStateBase::EStateType_Dead);
    if (dead && !dead->Finished()) dead->End();
}
