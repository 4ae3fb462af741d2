#pragma once
// Home furniture editing.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVVoxelEdit {
public:
    static OVVoxelEdit& Instance();
    void Update();
};
