/*
 * Marks an actor as Pet on construction; all behaviour is OVActor's.
 */
#pragma once
// A pet.

#include "actors/OVActor.h"

class OVActorPet : public OVActor {
public:
    OVActorPet() { Type = EActorType::Pet; }
};
