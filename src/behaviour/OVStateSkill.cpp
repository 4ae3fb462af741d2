/*
 * Copies a skill record into the state and turns one cast into clips, effects and sound.
 * SetSkillParams and the per-cast values must be in place before OnStart, which does the whole
 * presentation in a fixed order: clip, facing, target height, then effects and voice. CorrectDir,
 * CasterScale, ForcePlay and the turning helpers are also used by OVStateSinging, so a change to
 * them affects held casts too. Through OVActorStates the state shares effect instance ids with
 * other casts of the same actor.
 */
#include "behaviour/OVStateSkill.h"

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "actors/OVActorStates.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"
#include "world/OVWorld.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;

}  // namespace

// An id mismatch is only logged; every column still comes from the record, while m_SkillID keeps
// the id passed in. The start, end and held actions are not copied here, as OVStateSinging reads
// those itself.
void OVStateSkill::SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
    if (skillID != csv.SkillID)
        OVLogManager::Instance().LogError(ParamsErrorFormat(), skillID, csv.SkillID);
    m_SkillID = skillID;
    m_SkillCsvData = csv;
    m_IsNormalAttack = csv.IsNormalAttack;
    // The number is cast without a range check. CorrectDir later treats any value other than None
    // as a moving cast.
    m_MeMoveType = static_cast<EMeMoveType>(csv.MeMoveType);
    m_CenterPosChoseType = static_cast<ECenterPosChoseType>(csv.CenterPosChoseType);
    m_ImmediateCastAction = OVSkillCsvData::TextOr(csv.ImmediateCastAction);
    m_CasterEffect = csv.CasterEffect;
    m_CasterMoveEffect = csv.CasterMoveEffect;
    m_SkillEffectID = csv.SkillEffect;
    // The column counts thousandths of a second: 1500 becomes a delay of 1.5.
    m_SkillEffectDelayTime = static_cast<float>(csv.EffectDelayTime) * 0.001f;
    m_TurnFace = csv.TurnFace;
    m_TurnFacePriority = csv.TurnFacePriority;
    m_CanLegMove = csv.CanLegMove;
    m_SkillVoice = csv.SkillVoice;
    m_CutActionOnRun = csv.CutActionOnRun;
    m_ActionSpeed = csv.ActionSpeed;
    m_EffectSpeed = csv.EffectSpeed;
    m_ForceEffectModify = csv.ForceEffectModify;
    m_ExtraCasterEffect = csv.ExtraCasterEffect;
    m_isRangeTurnFace = csv.IsRangeTurnFace;
}

// The forced value is applied last and replaces the monster's factor instead of multiplying it:
// EffectModify 1.5 with ForceEffectModify 2 gives 2, not 3. A null actor starts from 1.
float OVStateSkill::CasterScale() const {
    float scale = 1;
    if (m_Actor && m_Actor->IsMonster()) scale = static_cast<const OVActorMonster*>(m_Actor)->EffectModify;
    if (!OVGlobal::IsEqual(m_ForceEffectModify, 0)) scale = m_ForceEffectModify;
    return scale;
}

bool OVStateSkill::ForcePlay() const { return m_Actor && m_Actor->NeedForcePlayEffect(); }

void OVStateSkill::SetSkillAction(const std::string& clip) {
    if (m_Actor && m_Actor->ActorAnimation)
        m_Actor->ActorAnimation->SkillAction = m_IsNormalAttack ? std::string() : clip;
}

// If the actor's position cannot be found, the facing stays as it is. There is no null check on
// m_Actor here; callers must have passed TurnBlocked first.
void OVStateSkill::TurnToActor(std::uint32_t id) {
    engine::Vector3 pos;
    if (OVActorManager::Instance().GetActorPos(id, pos)) m_Actor->LookAt(pos);
}

// Shared refusals of both skill states' turning.
bool OVStateSkill::TurnBlocked() const {
    // Counting a null actor as blocked lets callers use m_Actor right after this test.
    if (!m_Actor) return true;
    // Whether the player steers is the input manager's answer from its last joystick step, not
    // the raw axes, which the on-screen stick may change between steps.
    if (m_Actor->IsRole() && !m_TurnFacePriority && OVWorld::Camera().IsJoystickWork()) return true;
    // Applies even with m_TurnFacePriority set: that flag only overrides the joystick, not a
    // record that forbids turning.
    if (!m_TurnFace) return true;
    return false;
}

// Some paths turn the body, some only hand the target id to the animation, and some do both. The
// refusals come first, so a blocked cast leaves the animation's TargetId unchanged as well.
void OVStateSkill::CorrectDir() {
    if (TurnBlocked()) return;
    if (m_Actor->IsMonster() && static_cast<const OVActorMonster*>(m_Actor)->TurnningType == 1) return;
    // A cast on oneself has no direction to take, and a cast that moves the caster is not turned
    // here.
    if (TargetID == m_Actor->Id || m_MeMoveType != EMeMoveType::None) return;
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    ESkillType type = SkillType;
    // A range skill marked for turning follows the Target rules: the target actor if there is one,
    // else the target position. An unmarked one reaches the default case and is not turned.
    if (type == ESkillType::Range && m_isRangeTurnFace) type = ESkillType::Target;
    switch (type) {
        case ESkillType::Target:
            if (TargetID != 0) {
                // With free leg movement only the animation learns the target; the actor itself is
                // not rotated here.
                if (m_CanLegMove) {
                    if (anim) anim->TargetId = TargetID;
                    return;
                }
                TurnToActor(TargetID);
            } else if (m_TargetPos != engine::Vector3{}) {
                m_Actor->LookAt(m_TargetPos);
            }
            return;
        case ESkillType::Collection:
            if (TargetID != 0) {
                if (anim) anim->TargetId = TargetID;
                TurnToActor(TargetID);
            }
            return;
        case ESkillType::Transport:
            if (OVActor* selected = OVActorManager::Instance().SelectedActor()) m_Actor->LookAt(selected->Pos());
            return;
        default:
            break;
    }
    // Reached only by types without a case of their own, such as an unmarked range skill. A normal
    // attack still gives the animation its target there, without turning the actor.
    if (m_IsNormalAttack && TargetID != 0 && anim) anim->TargetId = TargetID;
}

void OVStateSkill::OnStart() {
    OVActor* actor = m_Actor;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    OVActorStates* states = actor->ActorStates();
    OVEffectManager& effects = OVEffectManager::Instance();
    const bool monster = actor->IsMonster();
    const bool shielded = actor->IsShield;
    const float scale = CasterScale();
    const bool force = ForcePlay();

    // 1. Cast action (an assault moves the caster instead).
    if (m_MeMoveType != EMeMoveType::Assault && OVSkillCsvData::HasAction(m_ImmediateCastAction) && anim) {
        // The start point is a normalized time taken from the clip, so a cast that asks for it
        // skips the part before the attack point. Both speeds multiply below: an action speed of
        // 1.2 at attack speed 1.5 plays at 1.8.
        const float start = NeedStartAttackPoint ? anim->GetStartAttackNormalizedTime(m_ImmediateCastAction) : 0;
        anim->PlayAnimation(m_ImmediateCastAction, m_CutActionOnRun ? Priority::Lower : Priority::Higher,
                            engine::WrapMode::Once, m_CanLegMove, m_ActionSpeed * AttackSpeed, start, false, false,
                            false);
        SetSkillAction(m_ImmediateCastAction);
    }
    // 2. The caster effect, replaced while walking.
    std::int32_t casterEffect = m_CasterEffect;
    if (m_CasterMoveEffect >= 1 && actor->IsMoving()) casterEffect = m_CasterMoveEffect;
    // 3. A skill cuts the local player's normal attack effect short.
    if (!m_IsNormalAttack && states && states->NormalAttackEffectInstanceID >= 1 && casterEffect >= 1) {
        // Has to happen before step 6, which may store a new instance in the same field. A skill
        // with no caster effect leaves the attack effect running.
        effects.StopEffect(states->NormalAttackEffectInstanceID);
        states->NormalAttackEffectInstanceID = 0;
    }
    // 4, 5.
    CorrectDir();
    // Set after CorrectDir, whose zero test would otherwise see a missing position as (0, ground
    // height, 0) and could turn the caster toward it. The skill and range effects below need the
    // height.
    m_TargetPos.y = OVSceneManager::Instance().GetTerrainY(m_TargetPos.x, m_TargetPos.z);
    // 6. Caster effect.
    if (casterEffect >= 1) {
        // Stays 0 when a shield suppresses the effect, so a moving cast then stores 0 as its
        // assault effect instead of keeping an older id.
        std::int32_t instance = 0;
        if (monster || !shielded) {
            // Only a normal attack of the local player records its instance, which is the one a
            // later skill cuts short in step 3.
            instance = effects.PlayEffect(casterEffect, actor->Id, TargetID, actor->Pos(), scale, 0, true,
                                          m_EffectSpeed, force, false);
            if (!monster && m_IsNormalAttack && actor->IsRole() && states)
                states->NormalAttackEffectInstanceID = instance;
        }
        if (m_MeMoveType != EMeMoveType::None && states) states->AssaultEffectInstanceID = instance;
    }
    // 7. Extra caster effects, shielded or not.
    if (m_ExtraCasterEffect)
        for (std::int32_t id : *m_ExtraCasterEffect)
            if (id >= 1)
                effects.PlayEffect(id, actor->Id, TargetID, actor->Pos(), scale, 0, true, m_EffectSpeed, force, false);
    // 8. Skill effect.
    if (m_SkillEffectID >= 1 && (monster || !shielded))
        effects.PlayEffect(m_SkillEffectID, actor->Id, TargetID, m_TargetPos, scale, m_SkillEffectDelayTime, monster, 1,
                           force, false);
    // 9. Range effect.
    if (RangeEffectID >= 1 && RangeEffectScale > 0 && !shielded)
        effects.PlayEffect(RangeEffectID, actor->Id, TargetID, m_TargetPos, RangeEffectScale, 0, false, 1, force,
                           false);
    // 10. Voice, shielded or not.
    if (m_SkillVoice && !m_SkillVoice->empty()) {
        OVAudioManager& audio = OVAudioManager::Instance();
        // The inner call runs first and its sound id goes straight to SetSoundPos. The id is not
        // kept, so this state has no handle to stop the voice later.
        audio.SetSoundPos(audio.PlaySound(*m_SkillVoice, actor, false, false, false, 0, false), actor->Pos());
    }
}

// A derived state that must last longer than one update has to override this, as OVStateSinging
// does.
void OVStateSkill::OnUpdate() { SetFinished(true); }
