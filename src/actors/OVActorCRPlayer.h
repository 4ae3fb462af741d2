#pragma once
// The character-creation model.

#include "actors/OVActor.h"

class OVActorCRPlayer : public OVActor {
public:
    OVActorCRPlayer() { Type = EActorType::CRPlayer; }
};
