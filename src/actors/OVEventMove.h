/*
 * Holds the parameters of one move order from its filling until DoEvent calls OnEvent.
 */
#pragma once
// A move order: retargets or starts the move state.

#include <cstdint>
#include <string>

#include "actors/OVActorStateTypes.h"
#include "actors/OVEventBase.h"
#include "engine/math/Vector3.h"

class OVEventMove final : public OVEventBase {
public:
    OVEventMove() : OVEventBase(Move) {}

    EMoveType MoveType = EMoveType::None;
    float Speed = 0;
    engine::Vector3 TargetPos;
    engine::Vector3 Dir;
    std::uint32_t SkillTargetID = 0;
    bool CheckMask = false;
    bool IsTarget = false;
    std::string SpecificAction;

    void OnEvent() override;
    // A field added above needs its reset here, since the base Init cannot know it.
    void Init() override;
};
