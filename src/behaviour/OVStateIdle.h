#pragma once
// The idle state: working whenever nothing but a hurt reaction works.

#include "behaviour/OVStateBase.h"

class OVStateIdle : public OVStateBase {
public:
    explicit OVStateIdle(OVActor* actor) : OVStateBase(actor, EStateType_Idle) {}
};
