// The events scripts push on an actor, and the staging of the shared skill row those events copy.
// Every push takes an event from its kind's pool, fills it and queues it for the actor's next
// update; setting a skill id above 0 copies the staged row into the event.

#include "actors/OVActor.h"
#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "scene/OVSceneManager.h"

namespace {

// The one shared row that each stager below overwrites in place. A caller stages first and pushes
// second; staging again before the push replaces the earlier values, and nothing here keeps a row
// per actor.
OVSkillCsvData& Row() { return OVActorEvents::SkillCsvData; }

// An int list staged from a ";"-separated text; a null, empty, "null" or "NULL" text gives none.
OVSkillCsvData::EffectList IntList(const std::optional<std::string>& text) {
    // An absent optional becomes a null pointer here, so "no text" and "text with no list in it"
    // take the same way out below.
    auto list = OVGlobal::GetNumberFromString(text ? &*text : nullptr, ";");
    if (!list) return nullptr;
    // A fresh vector is made at each staging instead of refilling the old one, so an event that
    // still holds the list of an earlier row keeps its numbers. The text "12;34" is staged as a
    // list of 12 and 34.
    return std::make_shared<std::vector<std::int32_t>>(std::move(*list));
}

}  // namespace

// ---- staging ----

void OVActor::RefreshSkillCsvByEventMove(std::int32_t skillID, float clientRange, std::int32_t targetMoveType,
                                         std::int32_t meMoveType, const std::optional<std::string>& immediateCastAction,
                                         const std::optional<std::string>& endAction, std::int32_t endEffect,
                                         bool isShowEffect, float actionSpeed, float effectSpeed) {
    // Writes ten fields and leaves the rest of the row alone. A TargetEffect of 7 from an earlier
    // hurt staging is still 7 after this call, so code handling a move event can rely only on the
    // fields set here.
    OVSkillCsvData& r = Row();
    r.SkillID = skillID;
    r.ClientRange = clientRange;
    r.TargetMoveType = targetMoveType;
    r.MeMoveType = meMoveType;
    r.ImmediateCastAction = immediateCastAction;
    r.EndAction = endAction;
    r.EndEffect = endEffect;
    r.bIsShowEffect = isShowEffect;
    r.ActionSpeed = actionSpeed;
    r.EffectSpeed = effectSpeed;
}

// Stages the row for a skill that is cast at once. It sets ImmediateCastAction but not
// KeepCastAction, StartAction, EndAction or EndEffect, which hold whatever an earlier staging put
// there.
void OVActor::RefreshSkillCsvByEventSkill(
    std::int32_t skillID, bool isNormalAttack, std::int32_t meMoveType, std::int32_t centerPosChoseType,
    const std::optional<std::string>& immediateCastAction, std::int32_t casterEffect, std::int32_t casterMoveEffect,
    std::int32_t skillEffect, std::int32_t effectDelayTime, bool turnFace, bool turnFacePriority, bool canLegMove,
    const std::optional<std::string>& skillVoice, bool isShowEffect, bool cutActionOnRun, float actionSpeed,
    float effectSpeed, float forceEffectModify, const std::optional<std::string>& extraCasterEffect,
    bool isRangeTurnFace) {
    OVSkillCsvData& r = Row();
    r.SkillID = skillID;
    r.IsNormalAttack = isNormalAttack;
    r.MeMoveType = meMoveType;
    r.CenterPosChoseType = centerPosChoseType;
    r.ImmediateCastAction = immediateCastAction;
    r.CasterEffect = casterEffect;
    r.CasterMoveEffect = casterMoveEffect;
    r.SkillEffect = skillEffect;
    r.EffectDelayTime = effectDelayTime;
    r.TurnFace = turnFace;
    r.TurnFacePriority = turnFacePriority;
    r.CanLegMove = canLegMove;
    r.SkillVoice = skillVoice;
    r.bIsShowEffect = isShowEffect;
    r.CutActionOnRun = cutActionOnRun;
    r.ActionSpeed = actionSpeed;
    r.EffectSpeed = effectSpeed;
    r.ForceEffectModify = forceEffectModify;
    // Parsed once at staging, so events that copy the row receive numbers and need not split the
    // text again. A null list stands for no extra effects.
    r.ExtraCasterEffect = IntList(extraCasterEffect);
    r.IsRangeTurnFace = isRangeTurnFace;
}

// Stages the row for a skill with a start, a held and an end action. Unlike the stager above, it
// does not touch ImmediateCastAction, CasterMoveEffect, TurnFacePriority or IsRangeTurnFace, so a
// new field needed by both kinds must be written in both functions.
void OVActor::RefreshSkillCsvByEventIntonateSkill(
    std::int32_t skillID, bool isNormalAttack, std::int32_t meMoveType, std::int32_t centerPosChoseType,
    const std::optional<std::string>& keepCastAction, bool cutActionOnEnd, std::int32_t casterEffect,
    std::int32_t skillEffect, std::int32_t effectDelayTime, bool turnFace, bool canLegMove,
    const std::optional<std::string>& skillVoice, const std::optional<std::string>& endAction, std::int32_t endEffect,
    bool isShowEffect, bool cutActionOnRun, float actionSpeed, float effectSpeed, float forceEffectModify,
    const std::optional<std::string>& extraCasterEffect, const std::optional<std::string>& startAction) {
    OVSkillCsvData& r = Row();
    r.SkillID = skillID;
    r.IsNormalAttack = isNormalAttack;
    r.MeMoveType = meMoveType;
    r.CenterPosChoseType = centerPosChoseType;
    r.KeepCastAction = keepCastAction;
    r.CutActionOnEnd = cutActionOnEnd;
    r.CasterEffect = casterEffect;
    r.SkillEffect = skillEffect;
    r.EffectDelayTime = effectDelayTime;
    r.TurnFace = turnFace;
    r.CanLegMove = canLegMove;
    r.SkillVoice = skillVoice;
    r.EndAction = endAction;
    r.EndEffect = endEffect;
    r.bIsShowEffect = isShowEffect;
    r.CutActionOnRun = cutActionOnRun;
    r.ActionSpeed = actionSpeed;
    r.EffectSpeed = effectSpeed;
    r.ForceEffectModify = forceEffectModify;
    r.ExtraCasterEffect = IntList(extraCasterEffect);
    r.StartAction = startAction;
}

// Stages the row for a hit. It shares fields such as CasterEffect, SkillEffect and
// ImmediateCastAction with the skill stagers, so staging a hit between the staging of a skill and
// its push would change what the skill event copies.
void OVActor::RefreshSkillCsvByEventHurt(std::int32_t skillID, bool isHitPoint,
                                         const std::optional<std::string>& immediateCastAction,
                                         const std::optional<std::string>& targetAction, std::int32_t targetActionRate,
                                         std::int32_t aroundTargetEffect, std::int32_t targetEffect,
                                         std::int32_t casterEffect, std::int32_t skillEffect,
                                         std::int32_t effectDelayTime, bool isShowEffect, float actionSpeed,
                                         float effectSpeed, float forceEffectModify,
                                         const std::optional<std::string>& extraCasterEffect) {
    OVSkillCsvData& r = Row();
    r.SkillID = skillID;
    r.IsHitPoint = isHitPoint;
    r.ImmediateCastAction = immediateCastAction;
    r.TargetAction = targetAction;
    r.TargetActionRate = targetActionRate;
    r.AroundTargetEffect = aroundTargetEffect;
    r.TargetEffect = targetEffect;
    r.CasterEffect = casterEffect;
    r.SkillEffect = skillEffect;
    r.EffectDelayTime = effectDelayTime;
    r.bIsShowEffect = isShowEffect;
    r.ActionSpeed = actionSpeed;
    r.EffectSpeed = effectSpeed;
    r.ForceEffectModify = forceEffectModify;
    r.ExtraCasterEffect = IntList(extraCasterEffect);
}

// Stages the row for a death. ActionSpeed and EffectSpeed are not among its fields and keep the
// values of the last staging that set them.
void OVActor::RefreshSkillCsvByEventDead(std::int32_t skillID, std::int32_t deadType, float deadFlyDistance,
                                         float deadFlySpeed, float deadFlyHeight, bool isShowEffect) {
    OVSkillCsvData& r = Row();
    r.SkillID = skillID;
    r.DeadType = deadType;
    r.DeadFlyDistance = deadFlyDistance;
    r.DeadFlySpeed = deadFlySpeed;
    r.DeadFlyHeight = deadFlyHeight;
    r.bIsShowEffect = isShowEffect;
}

// ---- moves ----

void OVActor::MoveTo(const engine::Vector3& pos, EMoveType type) {
    // No skill id is set, so the staged row plays no part in this move. Dir, Speed, IsTarget and
    // SpecificAction stay as the pool hands them out.
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = type;
    e->TargetPos = pos;
    PushEvent(e);
}

// Takes a position and a direction on the ground plane only. For a position of 3 and 5 with a
// direction of 0 and 1, the event gets TargetPos (3, 0, 5) and Dir (0, 0, 1); the height is a
// plain 0, not the terrain's.
void OVActor::MoveDirTo(float posX, float posZ, float dirX, float dirZ) {
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::Normal;
    e->TargetPos = {posX, 0, posZ};
    e->Dir = {dirX, 0, dirZ};
    PushEvent(e);
}

void OVActor::NpcMoveTo(const engine::Vector3& pos, const std::string& runAnim) {
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::Normal;
    e->TargetPos = pos;
    // The clip name travels in the event and is not checked here against the clips the model has.
    e->SpecificAction = runAnim;
    PushEvent(e);
}

// A move made by a skill. The row for skillID has to be staged before this call, because the copy
// is taken during the push and not when the event is handled.
void OVActor::PushFastMoveEvent(std::int32_t skillID, float x, float z, float speed, bool isTarget) {
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::FastMove;
    e->SetSkillID(skillID);
    e->Speed = speed;
    // The caller knows only x and z, so the height is read from the terrain at the target point at
    // the time of the push, not when the actor gets there.
    e->TargetPos = {x, OVSceneManager::Instance().GetTerrainY(x, z), z};
    e->IsTarget = isTarget;
    PushEvent(e);
}

// ---- special moves ----

void OVActor::PushSpecialMoveEvent(std::int32_t moveType, const engine::Vector3& target, float speed, float height,
                                   float flyTime, const std::optional<std::string>& actorAction,
                                   const std::optional<std::string>& mountModel,
                                   const std::optional<std::string>& mountAction,
                                   const std::optional<std::string>& mountPoint, std::int32_t mountEffect,
                                   std::int32_t mountLandEffect) {
    auto* e = OVActorEventManager::poolSpecialMove.NewEvent();
    // The script's number is cast without a range check, so the caller must pass a value that
    // ESpecialMoveType defines.
    e->MoveType = static_cast<ESpecialMoveType>(moveType);
    e->TargetPos = target;
    e->Speed = speed;
    e->Height = height;
    e->FlyTime = flyTime;
    // The action, model and mount texts stay optional in the event, so its handler can still tell
    // an absent text from an empty one.
    e->ActorAction = actorAction;
    e->MountModel = mountModel;
    e->MountAction = mountAction;
    e->MountPoint = mountPoint;
    e->MountEffect = mountEffect;
    e->MountLandEffect = mountLandEffect;
    PushEvent(e);
}

void OVActor::PushBalloonBack(float speed, const std::optional<std::string>& actorAction,
                              const std::optional<std::string>& mountModel,
                              const std::optional<std::string>& mountAction,
                              const std::optional<std::string>& mountPoint, std::int32_t mountEffect,
                              std::int32_t mountLandEffect) {
    // The target is the actor's last safe voxel position as it stands at this call; a later change
    // to that field does not move the target of an event already queued. Height and flying time
    // are passed as 0.
    PushSpecialMoveEvent(static_cast<std::int32_t>(ESpecialMoveType::Balloon), m_LastSafeVoxelPos, speed, 0, 0,
                         actorAction, mountModel, mountAction, mountPoint, mountEffect, mountLandEffect);
}

// ---- skills ----

void OVActor::PushSkillNormalEvent(std::int32_t skillID, std::int32_t skillType, std::uint32_t targetID, float posX,
                                   float posZ, std::int32_t rangeEffectID, float rangeEffectScale, float attackSpeed,
                                   bool needStartAttackPoint) {
    auto* e = OVActorEventManager::poolSkill.NewEvent();
    // Set explicitly because the singing events come from the same pool and differ from this one
    // by this flag.
    e->IsSinging = false;
    e->SetSkillID(skillID);
    e->SkillType = static_cast<ESkillType>(skillType);
    e->TargetID = targetID;
    // TargetPos has two components here, and the second one holds the world z. A target at x 10
    // and z 20 is stored as 10, 20.
    e->TargetPos = {posX, posZ};
    e->RangeEffectID = rangeEffectID;
    e->RangeEffectScale = rangeEffectScale;
    e->AttackSpeed = attackSpeed;
    e->NeedStartAttackPoint = needStartAttackPoint;
    PushEvent(e);
}

namespace {

// Shared by the two events that follow a singing start. It fills in only the skill, its type and
// the phase; target, duration and effects are left as the pool gives them, so a handler should
// take those from the start event.
void PushSingingPhase(OVActor& actor, std::int32_t skillID, std::int32_t skillType,
                      OVEventSkill::ESkillStateType phase) {
    auto* e = OVActorEventManager::poolSkill.NewEvent();
    e->IsSinging = true;
    e->SetSkillID(skillID);
    e->SkillType = static_cast<ESkillType>(skillType);
    e->SkillStateType = phase;
    actor.PushEvent(e);
}

}  // namespace

void OVActor::PushSkillSingingCutEvent(std::int32_t skillID, std::int32_t skillType) {
    PushSingingPhase(*this, skillID, skillType, OVEventSkill::ESkillStateType::Cut);
}

void OVActor::PushSkillSingingEndEvent(std::int32_t skillID, std::int32_t skillType) {
    // The end of singing is queued as the Reply phase, so code that looks for the end must test
    // for Reply and not for Cut.
    PushSingingPhase(*this, skillID, skillType, OVEventSkill::ESkillStateType::Reply);
}

// Opens a singing skill with the CallAction phase and carries the target, the duration and the
// effects. The cut and end events repeat only the skill id and type, so those two must match the
// ones given here.
void OVActor::PushSkillSingingStartEvent(std::int32_t skillID, std::int32_t skillType, std::uint32_t targetID,
                                         float posX, float posZ, float singingDuration, std::int32_t rangeEffectID,
                                         float rangeEffectScale, std::int32_t warnningEffect,
                                         std::int32_t missileEffect, const engine::Vector3& missileEffectDir,
                                         const engine::Vector3& missileEffectScale) {
    auto* e = OVActorEventManager::poolSkill.NewEvent();
    e->IsSinging = true;
    e->SkillStateType = OVEventSkill::ESkillStateType::CallAction;
    // The row is copied at this point for an id above 0, so the row of this skill must be the last
    // one staged.
    e->SetSkillID(skillID);
    e->SkillType = static_cast<ESkillType>(skillType);
    e->TargetID = targetID;
    e->TargetPos = {posX, posZ};
    e->SingingDuration = singingDuration;
    e->RangeEffectID = rangeEffectID;
    e->RangeEffectScale = rangeEffectScale;
    e->WarnningEffect = warnningEffect;
    e->MissileEffect = missileEffect;
    e->MissileEffectDir = missileEffectDir;
    e->MissileEffectScale = missileEffectScale;
    PushEvent(e);
}

// ---- jumps ----

void OVActor::PushJumpHover(float time) {
    // A hover time sent while the actor is not jumping is dropped, not kept for the next jump.
    // This push goes straight to the actor's states and does not pass through the event queue.
    if (!IsJumping()) return;
    m_States->PushJumpHoverTime(time);
}

// ---- hurts ----

void OVActor::PushHurtEvent(std::uint32_t attackerID, std::int32_t skillID, std::uint32_t targetID,
                            std::int64_t hurtValue, std::int32_t hurtType, std::int64_t curHP, std::int32_t flyTextType,
                            bool canBeHit, std::int32_t moveType, float movePosX, float movePosY, bool isAroundPeople,
                            float hitPoint, bool showHurtEffect, std::int32_t hpIndex, bool forceAction,
                            const std::optional<std::string>& hitDownAction, float moveSpeed, std::int32_t elementType,
                            float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
                            float amplitudeAttenuation, float frequency, float frequencyKeepDuration,
                            float frequencyAttenuation) {
    // Fills a hurt event with the values of one hit. None of them is checked or clamped here, and
    // CurHP is taken as given: it is not worked out from HurtValue.
    auto* e = OVActorEventManager::poolHurt.NewEvent();
    e->AttackerID = attackerID;
    // Takes the staged hurt row when the id is above 0. With an id of 0 or less the event carries
    // just the arguments of this call, which suits damage that comes from no skill.
    e->SetSkillID(skillID);
    e->TargetID = targetID;
    e->HurtValue = hurtValue;
    e->HurtType = hurtType;
    e->CurHP = curHP;
    e->FlyTextType = flyTextType;
    e->CanBeHit = canBeHit;
    e->MoveType = moveType;
    e->MovePosX = movePosX;
    e->MovePosY = movePosY;
    e->IsAroundPeople = isAroundPeople;
    e->HitPoint = hitPoint;
    e->ShowHurtEffect = showHurtEffect;
    e->HPIndex = hpIndex;
    e->ForceAction = forceAction;
    e->HitDownAction = hitDownAction;
    e->MoveSpeed = moveSpeed;
    e->ElementType = elementType;
    e->ShakeDuration = shakeDuration;
    e->ShakeType = shakeType;
    e->MaxAmplitude = maxAmplitude;
    e->MinAmplitude = minAmplitude;
    e->AmplitudeAttenuation = amplitudeAttenuation;
    e->Frequency = frequency;
    e->FrequencyKeepDuration = frequencyKeepDuration;
    e->FrequencyAttenuation = frequencyAttenuation;
    PushEvent(e);
}
