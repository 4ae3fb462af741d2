#pragma once
// One hurt, as the event brought it: the record the hurt state queues and the actor manager
// pools. The victim's reaction to it is the hurt state's (behaviour/OVStateHurt).

#include <cstdint>
#include <string>

#include "actors/OVSkillCsvData.h"
#include "engine/math/Vector3.h"

class OVActor;

class OVHurtInfo {
public:
    enum class HurtShakeType : std::int32_t { None = 0, Normal = 1, Horizontal = 2, Vertical = 3 };

    std::uint32_t CharacterID = 0;
    std::uint32_t AttackerID = 0;
    std::uint32_t TargetID = 0;
    std::int32_t SkillID = 0;
    std::int64_t HurtValue = 0;
    std::int32_t HurtType = 0;
    std::int64_t CurHP = 0;
    std::int32_t FlyTextType = 0;
    bool CanBeCut = false;
    std::int32_t MoveType = 0;
    float MovePosX = 0, MovePosY = 0;
    float MoveSpeed = 0;
    bool IsAroundPeople = false;
    float HitPoint = 0;
    float StartTime = 0;
    bool ShowHurtEffect = false;
    std::string TargetAction;
    std::int32_t TargetActionRate = 0;
    std::int32_t TargetEffectID = 0;
    bool IsHitPoint = false;
    float TraceSpeed = 0;
    float StartDelay = 0;
    engine::Vector3 CurFlyEffectPos;
    std::int32_t HPIndex = 0;
    std::int32_t Random = 0;
    bool ForceAction = false;
    std::string HitDownAction;
    std::int32_t ElementType = 0;
    float ShakeDuration = 0;
    std::int32_t ShakeType = 0;
    float MaxAmplitude = 0, MinAmplitude = 0, AmplitudeAttenuation = 0, Frequency = 0, FrequencyKeepDuration = 0,
          FrequencyAttenuation = 0;

    // Fills every field of a (pooled, reused) record. The skill row matches when its SkillID is
    // not 0 and equals skillID; a row's ActionSpeed divides the hit moment whenever its SkillID
    // is not 0.
    void InitParam(std::uint32_t characterID, std::uint32_t attackerID, std::int32_t skillID,
                   const OVSkillCsvData& csvData, std::uint32_t targetID, std::int64_t hurtValue, std::int32_t hurtType,
                   std::int64_t curHP, std::int32_t flytextType, bool canBeCut, std::int32_t moveType, float movePosX,
                   float movePosY, bool isAroundPeople, float hitPoint, bool showHurtEffect, std::int32_t hpIndex,
                   bool forceAction, const std::string& hitDownAction, float moveSpeed, std::int32_t elementType,
                   float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
                   float amplitudeAttenuation, float frequency, float frequencyKeepDuration,
                   float frequencyAttenuation);
    OVActor* GetAttacker() const;
    OVActor* GetTarget() const;
};
