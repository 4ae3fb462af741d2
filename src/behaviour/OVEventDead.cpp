/*
 * Copies a death's details into the dead state and calls Start without asking whether it is
 * already working; empty skill data leaves the state's earlier skill parameters in place.
 */
#include "actors/OVEventDead.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateDead.h"

void OVEventDead::Init() {
    OVEventBase::Init();
    AlreadyDead = false;
    AttackerID = 0;
    ChangedModel.reset();
}

void OVEventDead::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* dead = states->Get<OVStateDead>(OVStateBase::EStateType_Dead);
    if (!dead) return;
    if (!m_SkillCsvData.IsEmpty()) dead->SetSkillParams(m_SkillID, m_SkillCsvData);
    dead->AlreadyDead = AlreadyDead;
    dead->AttackerID = AttackerID;
    dead->DeadModelFile = ChangedModel;
    dead->Start();
}
