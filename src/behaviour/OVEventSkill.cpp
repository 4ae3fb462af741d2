/*
 * Routes a skill request to one of two states, chosen by IsSinging. The normal skill state is
 * filled and started at once. The singing state is started or finished, depending on
 * SkillStateType, after the same kind of copying.
 */
#include "actors/OVEventSkill.h"

#include "actors/OVActor.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateSinging.h"
#include "behaviour/OVStateSkill.h"

void OVEventSkill::Init() {
    OVEventBase::Init();
    SkillType = ESkillType::None;
    IsSinging = false;
    TargetID = 0;
    TargetPos = {};
    SingingDuration = 0;
    RangeEffectID = 0;
    RangeEffectScale = 0;
    AttackSpeed = 0;
    NeedStartAttackPoint = false;
    SkillStateType = ESkillStateType::CallAction;
}

void OVEventSkill::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    // TargetPos lies on the ground plane: its y becomes the world's z and the height is 0, so (3,
    // 7) turns into (3, 0, 7).
    const engine::Vector3 target{TargetPos.x, 0, TargetPos.y};
    if (!IsSinging) {
        auto* skill = states->Get<OVStateSkill>(OVStateBase::EStateType_NormalSkill);
        if (!skill) return;
        if (!m_SkillCsvData.IsEmpty()) skill->SetSkillParams(m_SkillID, m_SkillCsvData);
        skill->SetTargetPos(target);
        skill->SkillType = SkillType;
        skill->TargetID = TargetID;
        skill->RangeEffectID = RangeEffectID;
        skill->RangeEffectScale = RangeEffectScale;
        // Init leaves 0 here, which stands for normal speed, not for standing still.
        skill->AttackSpeed = AttackSpeed == 0.0f ? 1.0f : AttackSpeed;
        skill->NeedStartAttackPoint = NeedStartAttackPoint;
        skill->Start();
        return;
    }
    auto* sing = states->Get<OVStateSinging>(OVStateBase::EStateType_IntonateSkill);
    if (!sing) return;
    switch (SkillStateType) {
        case ESkillStateType::CallAction: sing->IntonateState = EIntonateState::Start; break;
        case ESkillStateType::Reply: sing->IntonateState = EIntonateState::End; break;
        case ESkillStateType::Cut: sing->IntonateState = EIntonateState::Cut; break;
        // Leaves before any field of the singing state has been changed.
        default: return;
    }
    if (!m_SkillCsvData.IsEmpty()) sing->SetSkillParams(m_SkillID, m_SkillCsvData);
    sing->SkillType = SkillType;
    sing->TargetID = TargetID;
    sing->SetTargetPos(target);
    sing->SingingDuration = SingingDuration;
    sing->RangeEffectID = RangeEffectID;
    sing->RangeEffectScale = RangeEffectScale;
    sing->WarnningEffect = WarnningEffect;
    sing->MissileEffect = MissileEffect;
    sing->MissileEffectScale = MissileEffectScale;
    sing->MissileEffectDir = MissileEffectDir;
    // Reply and cut both go through Finish; IntonateState, set above, is what tells them apart, so
    // it has to be written first.
    if (sing->IntonateState == EIntonateState::Start)
        sing->Start();
    else
        sing->Finish();
}
