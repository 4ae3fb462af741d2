#pragma once
// Carried objects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVCargoManager {
public:
    static OVCargoManager& Instance();
    void Update();
};
