#pragma once
// Hugging another actor.

#include "behaviour/OVStateBase.h"

class OVStateHug : public OVStateBase {
public:
    explicit OVStateHug(OVActor* actor) : OVStateBase(actor, EStateType_Hug) {}
};
