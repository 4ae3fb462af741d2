#pragma once
// The birth of an actor whose model has arrived (its presentation comes with the born state's own work).

#include "behaviour/OVStateBase.h"

class OVStateBorn : public OVStateBase {
public:
    explicit OVStateBorn(OVActor* actor) : OVStateBase(actor, EStateType_Born) {}
};
