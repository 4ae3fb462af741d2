#pragma once
// Climbing a ladder. The fields are what climb and move events set.

#include "behaviour/OVStateBase.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class OVStateClimb : public OVStateBase {
public:
    explicit OVStateClimb(OVActor* actor) : OVStateBase(actor, EStateType_Climb) {}

    engine::Vector3 Dir;
    // The ladder's off-mesh link.
    engine::Ref<engine::Object> offMeshLink;
};
