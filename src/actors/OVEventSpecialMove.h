/*
 * Holds the route, timing and optional mount data of one ride until DoEvent calls OnEvent.
 */
#pragma once
// A flight or balloon ride to a point.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVActorStateTypes.h"
#include "actors/OVEventBase.h"
#include "engine/math/Vector3.h"

class OVEventSpecialMove final : public OVEventBase {
public:
    // The tag's odd spelling is the enum member's own.
    OVEventSpecialMove() : OVEventBase(SpeicalMove) {}

    ESpecialMoveType MoveType = ESpecialMoveType::Fly;
    engine::Vector3 TargetPos;
    float Speed = 0;
    float Height = 0;
    float FlyTime = 0;
    // These four can be absent, which is distinct from an empty string.
    std::optional<std::string> ActorAction;
    std::optional<std::string> MountModel;
    std::optional<std::string> MountPoint;
    std::optional<std::string> MountAction;
    std::int32_t MountEffect = 0;
    std::int32_t MountLandEffect = 0;

    void OnEvent() override;
    void Init() override;
};
