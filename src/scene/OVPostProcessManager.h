#pragma once
// Post-processing.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVPostProcessManager {
public:
    static OVPostProcessManager& Instance();
    void Update();
};
