/*
 * Passes a jump request to the jump state, stops a climb and lets a walk under way supply the
 * target.
 */
#include "actors/OVEventJump.h"

#include "actors/OVActor.h"
#include "actors/OVActorEvents.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateJump.h"
#include "behaviour/OVStateMove.h"

void OVEventJump::Init() {
    OVEventBase::Init();
    TargetPos = {};
    Dir = {};
    StartSpeed = 0;
    RandomRoll = 0;
    DirMode = false;
    NetJump = false;
}

void OVEventJump::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* jump = states->Get<OVStateJump>(OVStateBase::EStateType_Jump);
    if (!jump) return;
    if (DirMode)
        jump->SetDir(Dir);
    else
        jump->SetTargetPos(TargetPos);
    jump->StartSpeed = StartSpeed;
    jump->RandomRoll = RandomRoll;
    // A net jump starts even over a working one; any other request then only updates its target,
    // speed and roll.
    if (jump->Finished() || NetJump) jump->Start();
    states->StopWork(OVStateBase::EStateType_Climb);
    auto* move = states->Get<OVStateMove>(OVStateBase::EStateType_Move);
    // A fast move is left alone. Any other running move loses its Move event and, unless it is a
    // path-find or the jump goes by direction, gives its own target to the jump.
    if (move && !move->Finished() && move->MoveType() != EMoveType::FastMove) {
        if (!DirMode && move->MoveType() != EMoveType::PathFind) jump->SetTargetPos(move->TargetPos);
        m_Actor->ActorEvents()->ClearEvent(OVEventBase::Move);
    }
}
