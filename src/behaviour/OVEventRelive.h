#pragma once
// A return to life: ends a working dead state.

#include <cstdint>

#include "behaviour/OVEventBase.h"

class OVEventRelive final : public OVEventBase {
public:
    OVEventRelive() : OVEventBase(Relive) {}

    void OnEvent() override;
};
