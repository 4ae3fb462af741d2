#pragma once
// A non-player character.

#include "actors/OVActor.h"

class OVActorNPC : public OVActor {
public:
    OVActorNPC() { Type = EActorType::NPC; }
};
