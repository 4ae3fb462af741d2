#pragma once
// A climb order: steers a climb, or starts one on a ladder.

#include <cstdint>

#include "actors/OVEventBase.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class OVEventClimb final : public OVEventBase {
public:
    OVEventClimb() : OVEventBase(Climb) {}

    engine::Vector3 Dir;
    engine::Ref<engine::Object> offMeshLink;

    void OnEvent() override;
    void Init() override;
};
