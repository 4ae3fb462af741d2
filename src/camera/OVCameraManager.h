#pragma once
// The cameras and their modes.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVCameraManager {
public:
    static OVCameraManager& Instance();
    void Init();
    void Update();
};
