/*
 * An OVActor that differs only in the type set at construction.
 */
#pragma once
// A farm animal.

#include "actors/OVActor.h"

class OVActorFarmAnimal : public OVActor {
public:
    OVActorFarmAnimal() { Type = EActorType::FarmAnimal; }
};
