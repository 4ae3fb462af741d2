#pragma once
// The registry of light-weight actors.
// Holds the entry points the boot, the main loop and the actor registry call; each answers
// as an empty registry until the manager's own work is built.

#include <cstdint>

#include "engine/math/Vector3.h"

class OVActorLightManager {
public:
    static OVActorLightManager& Instance();
    void Update();
    // The stored position of the light actor of that id; false (pos untouched) when there is none.
    bool GetActorPos(std::uint32_t id, engine::Vector3& pos) const;
};
