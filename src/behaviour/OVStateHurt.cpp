#include "behaviour/OVStateHurt.h"

#include "actors/OVActorManager.h"

void OVStateHurt::OVHurtInfo::InitParam(
    std::uint32_t characterID_, std::uint32_t attackerID, std::int32_t skillID, const OVSkillCsvData& csv,
    std::int64_t hurtValue, std::int32_t hurtType, std::int64_t curHP, std::int32_t flyTextType, bool canBeCut_,
    std::int32_t moveType, float movePosX, float movePosY, float moveSpeed, bool isAroundPeople, float hitPoint,
    bool showHurtEffect, std::int32_t hpIndex, bool forceAction, const std::optional<std::string>& hitDownAction,
    std::int32_t elementType, float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
    float amplitudeAttenuation, float frequency, float frequencyKeepDuration, float frequencyAttenuation) {
    characterID = characterID_;
    AttackerID = attackerID;
    SkillID = skillID;
    SkillCsvData = csv;
    HurtValue = hurtValue;
    HurtType = hurtType;
    CurHP = curHP;
    FlyTextType = flyTextType;
    canBeCut = canBeCut_;
    MoveType = moveType;
    MovePosX = movePosX;
    MovePosY = movePosY;
    MoveSpeed = moveSpeed;
    IsAroundPeople = isAroundPeople;
    HitPoint = hitPoint;
    ShowHurtEffect = showHurtEffect;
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

OVStateHurt::~OVStateHurt() = default;

void OVStateHurt::Add(std::unique_ptr<OVHurtInfo> info) {
    if (info) m_HurtInfos.push_back(std::move(info));
}

void OVStateHurt::GiveBack() {
    auto& pool = OVActorManager::Instance().HurtInfos;
    for (auto& info : m_HurtInfos) pool.PutObject(std::move(info));
    m_HurtInfos.clear();
}

void OVStateHurt::OnEnd() { GiveBack(); }
