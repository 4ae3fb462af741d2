/*
 * Marks an actor as RaceAthlete on construction; all behaviour is OVActor's.
 */
#pragma once
// A race contestant.

#include "actors/OVActor.h"

class OVActorRaceAthlete : public OVActor {
public:
    OVActorRaceAthlete() { Type = EActorType::RaceAthlete; }
};
