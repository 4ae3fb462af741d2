/*
 * Copies the movement and mount settings of a special move into its state and starts it if none is
 * working.
 */
#include "actors/OVEventSpecialMove.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateSpecialMove.h"

void OVEventSpecialMove::Init() {
    OVEventBase::Init();
    MoveType = ESpecialMoveType::Fly;
    TargetPos = {};
    Speed = Height = FlyTime = 0;
    ActorAction.reset();
    MountModel.reset();
    MountPoint.reset();
    MountAction.reset();
    MountEffect = MountLandEffect = 0;
}

void OVEventSpecialMove::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* sm = states->Get<OVStateSpecialMove>(OVStateBase::EStateType_SpecialMove);
    if (!sm) return;
    // Written before the check on Finished, so a second event also overwrites the settings of a
    // special move under way.
    sm->MoveType = MoveType;
    sm->TargetPos = TargetPos;
    sm->Speed = Speed;
    sm->Height = Height;
    sm->FlyTime = FlyTime;
    sm->ActorAction = ActorAction;
    sm->MountModel = MountModel;
    sm->MountAction = MountAction;
    sm->MountPoint = MountPoint;
    sm->MountEffect = MountEffect;
    sm->MountLandEffect = MountLandEffect;
    // The fields have to be in place by now, because Start may read them.
    if (sm->Finished()) sm->Start();
}
