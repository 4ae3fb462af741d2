#pragma once
// Hurt reactions. Every hurt event adds one hurt record (taken from the actor manager's pool);
// the records go back to the pool when the state ends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "behaviour/OVSkillCsvData.h"
#include "behaviour/OVStateBase.h"

class OVStateHurt : public OVStateBase {
public:
    // One hurt, as the event brought it.
    struct OVHurtInfo {
        std::uint32_t characterID = 0;
        std::uint32_t AttackerID = 0;
        std::int32_t SkillID = 0;
        OVSkillCsvData SkillCsvData;
        std::int64_t HurtValue = 0;
        std::int32_t HurtType = 0;
        std::int64_t CurHP = 0;
        std::int32_t FlyTextType = 0;
        bool canBeCut = false;
        std::int32_t MoveType = 0;
        float MovePosX = 0, MovePosY = 0, MoveSpeed = 0;
        bool IsAroundPeople = false;
        float HitPoint = 0;
        bool ShowHurtEffect = false;
        std::int32_t HPIndex = 0;
        bool ForceAction = false;
        std::optional<std::string> HitDownAction;
        std::int32_t ElementType = 0;
        float ShakeDuration = 0;
        std::int32_t ShakeType = 0;
        float MaxAmplitude = 0, MinAmplitude = 0, AmplitudeAttenuation = 0, Frequency = 0, FrequencyKeepDuration = 0,
              FrequencyAttenuation = 0;

        void InitParam(std::uint32_t characterID_, std::uint32_t attackerID, std::int32_t skillID,
                       const OVSkillCsvData& csv, std::int64_t hurtValue, std::int32_t hurtType, std::int64_t curHP,
                       std::int32_t flyTextType, bool canBeCut_, std::int32_t moveType, float movePosX, float movePosY,
                       float moveSpeed, bool isAroundPeople, float hitPoint, bool showHurtEffect, std::int32_t hpIndex,
                       bool forceAction, const std::optional<std::string>& hitDownAction, std::int32_t elementType,
                       float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
                       float amplitudeAttenuation, float frequency, float frequencyKeepDuration,
                       float frequencyAttenuation);
    };

    explicit OVStateHurt(OVActor* actor) : OVStateBase(actor, EStateType_Hurt) {}
    ~OVStateHurt() override;

    void Add(std::unique_ptr<OVHurtInfo> info);
    const std::vector<std::unique_ptr<OVHurtInfo>>& HurtInfos() const { return m_HurtInfos; }

protected:
    void OnEnd() override;

private:
    void GiveBack();
    std::vector<std::unique_ptr<OVHurtInfo>> m_HurtInfos;
};
