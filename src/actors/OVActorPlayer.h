/*
 * Marks an actor as Player on construction; all behaviour is OVActor's.
 */
#pragma once
// Another player's character.

#include "actors/OVActor.h"

class OVActorPlayer : public OVActor {
public:
    OVActorPlayer() { Type = EActorType::Player; }
};
