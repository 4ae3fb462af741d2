#pragma once
// Device facts.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVDeviceManager {
public:
    static OVDeviceManager& Instance();
    void Init();
};
