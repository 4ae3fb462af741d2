/*
 * Carries the data of one hit as plain public fields, filled after Init and read once DoEvent
 * calls OnEvent.
 */
#pragma once
// A hit taken: adds a hurt record to the hurt state and starts it.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVEventBase.h"

class OVEventHurt final : public OVEventBase {
public:
    OVEventHurt() : OVEventBase(Hurt) {}

    std::uint32_t AttackerID = 0;
    std::uint32_t TargetID = 0;
    std::int64_t HurtValue = 0;
    std::int32_t HurtType = 0;
    std::int64_t CurHP = 0;
    std::int32_t FlyTextType = 0;
    bool CanBeHit = false;
    std::int32_t MoveType = 0;
    float MovePosX = 0;
    float MovePosY = 0;
    float MoveSpeed = 0;
    bool IsAroundPeople = false;
    float HitPoint = 0;
    bool ShowHurtEffect = false;
    std::int32_t HPIndex = 0;
    bool ForceAction = false;
    // Being optional, it can tell "no action given" from an empty name.
    std::optional<std::string> HitDownAction;
    std::int32_t ElementType = 0;
    float ShakeDuration = 0;
    std::int32_t ShakeType = 0;
    float MaxAmplitude = 0, MinAmplitude = 0, AmplitudeAttenuation = 0, Frequency = 0, FrequencyKeepDuration = 0,
          FrequencyAttenuation = 0;

    void OnEvent() override;
    // The base Init does not reach the fields above; without a reset here, a reused event would
    // carry values of the previous hit.
    void Init() override;
};
