#pragma once
// Flying or riding a balloon to a point. The fields are what special-move events set.

#include <cstdint>
#include <optional>
#include <string>

#include "behaviour/OVStateBase.h"
#include "engine/math/Vector3.h"

enum class ESpecialMoveType : std::int32_t { Fly = 0, Balloon = 1 };

class OVStateSpecialMove : public OVStateBase {
public:
    explicit OVStateSpecialMove(OVActor* actor) : OVStateBase(actor, EStateType_SpecialMove) {}

    ESpecialMoveType MoveType = ESpecialMoveType::Fly;
    engine::Vector3 TargetPos;
    float Speed = 0;
    float Height = 0;
    float FlyTime = 0;
    std::optional<std::string> ActorAction;
    std::optional<std::string> MountModel;
    std::optional<std::string> MountAction;
    std::optional<std::string> MountPoint;
    std::int32_t MountEffect = 0;
    std::int32_t MountLandEffect = 0;
};
