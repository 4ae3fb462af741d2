#pragma once
// A death: starts (or restarts) the dead state.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVEventBase.h"

class OVEventDead final : public OVEventBase {
public:
    OVEventDead() : OVEventBase(Dead) {}

    bool AlreadyDead = false;
    std::uint32_t AttackerID = 0;
    std::optional<std::string> ChangedModel;

    void OnEvent() override;
    void Init() override;
};
