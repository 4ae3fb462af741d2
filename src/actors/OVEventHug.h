#pragma once
// A hug: starts the hug state when it is not working.

#include <cstdint>

#include "actors/OVEventBase.h"

class OVEventHug final : public OVEventBase {
public:
    OVEventHug() : OVEventBase(Hug) {}

    void OnEvent() override;
};
