#pragma once
// Loot drops.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVDropManager {
public:
    static OVDropManager& Instance();
    void Update();
};
