/*
 * Writes a move request into the move state, then redirects a jump or climb that is working at the
 * same time.
 */
#include "actors/OVEventMove.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateClimb.h"
#include "behaviour/OVStateJump.h"
#include "behaviour/OVStateMove.h"

void OVEventMove::Init() {
    OVEventBase::Init();
    MoveType = EMoveType::None;
    Speed = 0;
    TargetPos = {};
    Dir = {};
    SkillTargetID = 0;
    CheckMask = false;
    IsTarget = false;
    SpecificAction.clear();
}

void OVEventMove::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* move = states->Get<OVStateMove>(OVStateBase::EStateType_Move);
    if (!move) return;
    const bool fast = MoveType == EMoveType::FastMove;
    // A running fast move gives way only to another fast move. Any other request is dropped whole,
    // so the jump and climb below are not redirected either.
    if (!move->Finished() && move->MoveType() == EMoveType::FastMove && !fast) return;
    move->SetMoveType(MoveType);
    move->TargetPos = TargetPos;
    move->Dir = Dir;
    move->Speed = Speed;
    move->IsTarget = IsTarget;
    move->SpecificAction = SpecificAction;
    if (!m_SkillCsvData.IsEmpty()) move->SetSkillParams(m_SkillID, m_SkillCsvData);
    move->SkillTargetID = SkillTargetID;
    move->CheckMask = CheckMask;
    // An ordinary move under way just takes the new values, while a fast move calls Start each
    // time.
    if (move->Finished() || fast) move->Start();
    if (auto* jump = states->Get<OVStateJump>(OVStateBase::EStateType_Jump); jump && !jump->Finished())
        jump->SetTargetPos(TargetPos);
    // The climb wants a direction, not a point, so it gets the offset from the actor to the
    // target.
    if (auto* climb = states->Get<OVStateClimb>(OVStateBase::EStateType_Climb); climb && !climb->Finished())
        climb->Dir = TargetPos - m_Actor->Pos();
}
