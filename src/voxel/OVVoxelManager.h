#pragma once
// The grid layer over the levels.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVVoxelManager {
public:
    static OVVoxelManager& Instance();
    void Init();
    void Update();
};
