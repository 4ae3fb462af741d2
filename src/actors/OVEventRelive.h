#pragma once
// A return to life: ends a working dead state.

#include <cstdint>

#include "actors/OVEventBase.h"

class OVEventRelive final : public OVEventBase {
public:
    OVEventRelive() : OVEventBase(Relive) {}

    void OnEvent() override;
};
