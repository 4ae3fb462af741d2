#pragma once
// The pub interior.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVPub {
public:
    static OVPub& Instance();
    void Update();
    void LateUpdate();
};
