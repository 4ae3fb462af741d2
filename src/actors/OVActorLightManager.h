#pragma once
// The registry of light-weight actors.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVActorLightManager {
public:
    static OVActorLightManager& Instance();
    void Update();
};
