/*
 * Turns one hurt event into a reusable record and resolves its actor ids on demand. Plain values
 * are copied, while the hit moment, victim action and effect are derived from the skill row.
 * InitParam needs its ids stored before it can ask the actor manager for the attacker.
 */
#include "actors/OVHurtInfo.h"

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "core/OVLogManager.h"

void OVHurtInfo::InitParam(std::uint32_t characterID, std::uint32_t attackerID, std::int32_t skillID,
                           const OVSkillCsvData& csvData, std::uint32_t targetID, std::int64_t hurtValue,
                           std::int32_t hurtType, std::int64_t curHP, std::int32_t flytextType, bool canBeCut,
                           std::int32_t moveType, float movePosX, float movePosY, bool isAroundPeople, float hitPoint,
                           bool showHurtEffect, std::int32_t hpIndex, bool forceAction,
                           const std::string& hitDownAction, float moveSpeed, std::int32_t elementType,
                           float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
                           float amplitudeAttenuation, float frequency, float frequencyKeepDuration,
                           float frequencyAttenuation) {
    // A mismatch is only logged: filling goes on with the row's action and effect left out. A
    // skillID of 0 or less passes silently.
    if (skillID > 0 && skillID != csvData.SkillID)
        OVLogManager::Instance().LogError("HurtOVHurtInfo::HurtInfo error : {0}, {1}", skillID, csvData.SkillID);
    CharacterID = characterID;
    AttackerID = attackerID;
    TargetID = targetID;
    // Must follow the AttackerID store, or a reused record would look up its previous attacker.
    OVActor* attacker = GetAttacker();
    SkillID = skillID;
    HitPoint = hitPoint;
    const bool matches = csvData.SkillID != 0 && csvData.SkillID == skillID;
    IsHitPoint = matches && csvData.IsHitPoint;
    if (IsHitPoint) {
        // The caller's value is dropped here; without an attacker that has a model and animation,
        // the moment stays 0.
        HitPoint = 0;
        if (attacker && attacker->ActorObject && attacker->ActorAnimation)
            HitPoint = attacker->ActorAnimation->GetHitPoint(csvData.ImmediateCastAction.value_or(std::string()));
    }
    // A faster action hits sooner: 0.6 at speed 1.5 becomes 0.4. Speeds of 0 or less divide by 1.
    if (csvData.SkillID != 0) HitPoint /= csvData.ActionSpeed > 0 ? csvData.ActionSpeed : 1.0f;
    ShowHurtEffect = showHurtEffect;
    if (matches) {
        TargetAction = csvData.TargetAction.value_or(std::string());
        TargetActionRate = csvData.TargetActionRate;
        TargetEffectID = isAroundPeople ? csvData.AroundTargetEffect : csvData.TargetEffect;
    } else {
        // Cleared because a reused record still holds the last hurt's reaction.
        TargetAction.clear();
        TargetActionRate = 0;
        TargetEffectID = 0;
    }
    TraceSpeed = 0;
    StartDelay = 0;
    HurtValue = hurtValue;
    HurtType = hurtType;
    CurHP = curHP;
    FlyTextType = flytextType;
    CanBeCut = canBeCut;
    MoveType = moveType;
    MovePosX = movePosX;
    MovePosY = movePosY;
    MoveSpeed = moveSpeed;
    IsAroundPeople = isAroundPeople;
    HPIndex = hpIndex;
    ForceAction = forceAction;
    HitDownAction = hitDownAction;
    ElementType = elementType;
    ShakeDuration = shakeDuration;
    ShakeType = shakeType;
    MaxAmplitude = maxAmplitude;
    MinAmplitude = minAmplitude;
    AmplitudeAttenuation = amplitudeAttenuation;
    Frequency = frequency;
    FrequencyKeepDuration = frequencyKeepDuration;
    FrequencyAttenuation = frequencyAttenuation;
}

// Looked up on each call, so a waiting record keeps no actor pointer; InitParam tests the result
// for null.
OVActor* OVHurtInfo::GetAttacker() const { return OVActorManager::Instance().FindActor(AttackerID); }
OVActor* OVHurtInfo::GetTarget() const { return OVActorManager::Instance().FindActor(TargetID); }
