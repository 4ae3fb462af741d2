#pragma once
// Background resource packages.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVPatchManager {
public:
    static OVPatchManager& Instance();
    void Start(bool manual);
    void Update();
};
