#pragma once
// A jump toward a point or along a direction.

#include <cstdint>

#include "actors/OVEventBase.h"
#include "engine/math/Vector3.h"

class OVEventJump final : public OVEventBase {
public:
    OVEventJump() : OVEventBase(Jump) {}

    engine::Vector3 TargetPos;
    engine::Vector3 Dir;
    float StartSpeed = 0;
    std::int32_t RandomRoll = 0;
    bool DirMode = false;
    bool NetJump = false;

    void OnEvent() override;
    void Init() override;
};
