#pragma once
// A partner (robot companion).

#include "actors/OVActor.h"

class OVActorPartner : public OVActor {
public:
    OVActorPartner() { Type = EActorType::Partner; }
};
