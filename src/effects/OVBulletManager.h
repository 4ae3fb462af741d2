#pragma once
// Bullets.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVBulletManager {
public:
    static OVBulletManager& Instance();
    void Update();
};
