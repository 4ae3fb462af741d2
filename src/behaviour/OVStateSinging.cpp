/*
 * Runs a held cast as a small state machine on IntonateState. SetSkillParams has to fill the
 * record's columns first; OnStart then acts only on Start, plays the opening presentation and
 * itself moves the phase to Singing. OnUpdate turns the caster and looks after the clip while
 * Singing, and tears down once the phase has been set to End or Cut. The effect instance ids
 * stored by OnStart are what Finish later stops, while m_StartTime and m_PlayStartAction carry the
 * start clip's progress from OnStart to CheckStartAction.
 */
#include "behaviour/OVStateSinging.h"

#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "actors/OVActorStates.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;

}  // namespace

// The base call fills the columns shared with normal skills and logs a differing id through this
// class's ParamsErrorFormat. The held action becomes a plain string, so an empty one means none;
// the start and end actions stay optional.
void OVStateSinging::SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
    OVStateSkill::SetSkillParams(skillID, csv);
    // The intonation's own columns: the held action and whether the end cuts it, the start and end
    // actions, the end effect.
    m_KeepCastAction = OVSkillCsvData::TextOr(csv.KeepCastAction);
    m_CutActionOnEnd = csv.CutActionOnEnd;
    m_StartAction = csv.StartAction;
    m_EndAction = csv.EndAction;
    m_EndEffect = csv.EndEffect;
}

// A one-shot effect is left to play out, since it ends without help; a looping one would go on
// until stopped.
void OVStateSinging::StopIfLoop(std::int32_t id) const {
    OVEffectManager& effects = OVEffectManager::Instance();
    if (effects.IsLoopEffect(id)) effects.StopEffect(id);
}

// Replaces the base turning rules rather than extending them. TurnBlocked has to come first,
// because it also refuses a null actor and the tests after it dereference m_Actor. Unlike the
// base, a moving caster is not turned.
void OVStateSinging::CorrectDir() {
    if (TurnBlocked()) return;
    if (m_Actor->IsMoving()) return;
    if (m_Actor->IsMonster() && static_cast<const OVActorMonster*>(m_Actor)->TurnningType == 1) return;
    // A range skill centred on the caster keeps its facing through Start and Singing. In End or
    // Cut this test no longer holds, so the CorrectDir call in Finish can still turn the caster to
    // the target position.
    if (SkillType == ESkillType::Range && m_CenterPosChoseType == ECenterPosChoseType::Self &&
        (IntonateState == EIntonateState::Start || IntonateState == EIntonateState::Singing))
        return;
    if (TargetID == m_Actor->Id) return;
    switch (SkillType) {
        case ESkillType::Target:
        case ESkillType::Collection:
        case ESkillType::Interact:
            if (TargetID != 0) {
                if (m_Actor->ActorAnimation) m_Actor->ActorAnimation->TargetId = TargetID;
                TurnToActor(TargetID);
            }
            break;
        case ESkillType::Range:
            // A zero vector stands for no position given, and the caster then keeps its facing.
            if (m_TargetPos != engine::Vector3{}) m_Actor->LookAt(m_TargetPos);
            break;
        case ESkillType::Transport:
            if (OVActor* selected = OVActorManager::Instance().SelectedActor()) m_Actor->LookAt(selected->Pos());
            break;
        default:
            break;
    }
}

// Lower priority is used only for the local player, and only when the record lets running cut the
// action; other actors hold the clip at Higher. The clip itself decides whether it loops. Without
// a usable held action nothing is played and the published skill action stays as it was.
void OVStateSinging::PlayKeepCastAction() {
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim || !OVSkillCsvData::HasAction(m_KeepCastAction)) return;
    const Priority priority = m_Actor->IsRole() && m_CutActionOnRun ? Priority::Lower : Priority::Higher;
    anim->PlaySingAnimation(m_KeepCastAction, priority,
                            anim->IsLoop(m_KeepCastAction) ? engine::WrapMode::Loop : engine::WrapMode::Once,
                            m_CanLegMove, m_ActionSpeed);
    SetSkillAction(m_KeepCastAction);
}

void OVStateSinging::OnStart() {
    m_PlayStartAction = false;
    // In other phases a start only clears the flag above, so effects and ids from the running
    // intonation stay untouched.
    if (IntonateState != EIntonateState::Start) return;
    OVActor* actor = m_Actor;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    OVActorStates* states = actor->ActorStates();
    OVEffectManager& effects = OVEffectManager::Instance();
    const bool monster = actor->IsMonster();
    const bool shielded = actor->IsShield;
    const float scale = CasterScale();
    const bool force = ForcePlay();

    // 2. Start action, or straight to the held one.
    if (OVSkillCsvData::HasAction(m_StartAction)) {
        // Without an animation component m_PlayStartAction stays false, which keeps
        // CheckStartAction idle for the whole intonation.
        if (anim) {
            anim->StopAnimation();
            m_PlayStartAction = true;
            anim->PlaySingAnimation(*m_StartAction, Priority::Higher, engine::WrapMode::Once, m_CanLegMove,
                                    m_ActionSpeed);
            SetSkillAction(*m_StartAction);
        }
    } else {
        PlayKeepCastAction();
    }
    // 3.
    if (!m_IsNormalAttack && states && states->NormalAttackEffectInstanceID >= 1 &&
        (m_CasterEffect >= 1 || m_SkillEffectID >= 1)) {
        effects.StopEffect(states->NormalAttackEffectInstanceID);
        states->NormalAttackEffectInstanceID = 0;
    }
    // 4. The previous run's effects.
    if (m_CasterEffect >= 0) {
        // These ids must be handled before the calls below overwrite them, or a loop from the
        // previous run could no longer be stopped through this state. The range effect is stopped
        // whether it loops or not.
        StopIfLoop(m_AttackEffectInstanceID);
        m_AttackEffectInstanceID = -1;
        StopIfLoop(m_SkillEffectInstanceID);
        m_SkillEffectInstanceID = -1;
        effects.StopEffect(m_RangeEffectInstanceID);
        m_RangeEffectInstanceID = -1;
    }
    // 5-11.
    CorrectDir();
    // A monster's effect is requested despite a shield and whatever the id; for other actors the
    // id must be at least 1 and the shield off.
    if (monster || (m_CasterEffect >= 1 && !shielded))
        m_AttackEffectInstanceID = effects.PlayEffect(m_CasterEffect, actor->Id, TargetID, actor->Pos(), scale, 0, true,
                                                      m_EffectSpeed, force, false);
    // SetTargetPos(x, z) leaves the height at 0, so the ground height is filled in before the
    // skill, range and warning effects are placed at this point.
    m_TargetPos.y = OVSceneManager::Instance().GetTerrainY(m_TargetPos.x, m_TargetPos.z);
    if (monster || !shielded)
        m_SkillEffectInstanceID = effects.PlayEffect(m_SkillEffectID, actor->Id, TargetID, m_TargetPos, scale,
                                                     m_SkillEffectDelayTime, monster, 1, force, false);
    if (RangeEffectID >= 1 && RangeEffectScale > 0 && !shielded)
        m_RangeEffectInstanceID = effects.PlayEffect(RangeEffectID, actor->Id, TargetID, m_TargetPos, RangeEffectScale,
                                                     0, false, 1, force, false);
    if (WarnningEffect >= 1 && !shielded)
        m_WarnningEffectInstanceID =
            effects.PlayEffect(WarnningEffect, actor->Id, TargetID, m_TargetPos, 1, 0, false, 1, force, false);
    if (MissileEffect >= 1 && !shielded) {
        // The missile starts at the caster with scale 1. Its direction and vector scale are
        // applied through the instance id afterwards, because the play call takes only a single
        // number as scale.
        m_MissileEffectInstanceID =
            effects.PlayEffect(MissileEffect, actor->Id, TargetID, actor->Pos(), 1, 0, false, 1, force, false);
        effects.SetEffectDir(m_MissileEffectInstanceID, MissileEffectDir);
        effects.SetEffectScale(m_MissileEffectInstanceID, MissileEffectScale);
    }
    // 12, 13. Extra effects, shielded or not.
    for (std::int32_t id : m_ExtraEffectInstanceIDs)
        if (id != -1) StopIfLoop(id);
    // Emptied before the refill, so that the list holds ids of the current run only.
    m_ExtraEffectInstanceIDs.clear();
    if (m_ExtraCasterEffect)
        for (std::int32_t id : *m_ExtraCasterEffect)
            if (id >= 1)
                m_ExtraEffectInstanceIDs.push_back(effects.PlayEffect(id, actor->Id, TargetID, actor->Pos(), scale, 0,
                                                                      true, m_EffectSpeed, force, false));
    // 14. Voice, shielded or not; a monster's at normal speed.
    if (m_SkillVoice && !m_SkillVoice->empty()) {
        OVAudioManager& audio = OVAudioManager::Instance();
        m_SoundInstanceID = audio.PlaySound(*m_SkillVoice, actor, false, false, monster, 0, false);
        audio.SetSoundPos(m_SoundInstanceID, actor->Pos());
    }
    // CheckStartAction measures the start clip's phase from this moment. Moving to Singing as the
    // last step also means that another OnStart returns early until the phase is set to Start
    // again.
    m_StartTime = engine::Time::time();
    IntonateState = EIntonateState::Singing;
}

// Does nothing while the start clip is still playing. Once it has ended, a held action takes over,
// and clearing the flag makes that happen a single time. Without a held action the flag stays set
// and the start clip is played again each time it is found stopped.
void OVStateSinging::CheckStartAction() {
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!m_PlayStartAction || !anim || !m_StartAction || anim->IsPlaying(*m_StartAction)) return;
    if (!m_KeepCastAction.empty()) {
        m_PlayStartAction = false;
        PlayKeepCastAction();
        return;
    }
    if (m_StartAction->empty()) return;
    const float length = anim->GetAnimationTime(*m_StartAction);
    // Keeps a clip without a length out of the division below.
    if (length <= 0) return;
    // The fractional part is the normalized point to resume from. With a 2 second clip, 5 seconds
    // after the start, c is 2.5 and the clip resumes at 0.5, its middle.
    const float c = (engine::Time::time() - m_StartTime) / length;
    anim->PlayAnimation(*m_StartAction, Priority::Higher, engine::WrapMode::Once, false, m_ActionSpeed,
                        c - std::trunc(c), false, true, false);
}

// Start and None fall to the default: the opening belongs to OnStart, and nothing is turned or
// finished in those phases.
void OVStateSinging::OnUpdate() {
    switch (IntonateState) {
        case EIntonateState::Singing:
            CorrectDir();
            CheckStartAction();
            break;
        case EIntonateState::End:
        case EIntonateState::Cut:
            Finish();
            SetFinished(true);
            break;
        default:
            break;
    }
}

// Can be called repeatedly: ids are set to -1 and the extra list is emptied after stopping.
// Effects are dealt with before the animation check, so an actor without an animation component
// still loses its loops. The voice is not touched here.
void OVStateSinging::Finish() {
    if (!m_Actor) return;
    CorrectDir();
    OVEffectManager& effects = OVEffectManager::Instance();
    StopIfLoop(m_AttackEffectInstanceID);
    StopIfLoop(m_SkillEffectInstanceID);
    effects.StopEffect(m_RangeEffectInstanceID);
    StopIfLoop(m_WarnningEffectInstanceID);
    m_AttackEffectInstanceID = m_SkillEffectInstanceID = m_RangeEffectInstanceID = m_WarnningEffectInstanceID = -1;
    m_MissileEffectInstanceID = -1;  // the missile ends by itself
    for (std::int32_t id : m_ExtraEffectInstanceIDs)
        if (id != -1) StopIfLoop(id);
    m_ExtraEffectInstanceIDs.clear();
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim) return;
    // A looping held clip has to be stopped because it would not end by itself. A one-shot one may
    // play out unless the record asks for it to be cut.
    if (!m_KeepCastAction.empty() && anim->IsPlaying(m_KeepCastAction) &&
        (anim->IsLoop(m_KeepCastAction) || m_CutActionOnEnd))
        anim->StopAnimation(m_KeepCastAction);
    if (OVSkillCsvData::HasAction(m_EndAction))
        anim->PlayAnimation(*m_EndAction, m_CutActionOnRun ? Priority::Lower : Priority::Higher, engine::WrapMode::Once,
                            m_CanLegMove, m_ActionSpeed);
}
