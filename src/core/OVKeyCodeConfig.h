#pragma once
// The key mapping "tempdata/keycode.cfg".
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVKeyCodeConfig {
public:
    static OVKeyCodeConfig& Instance();
    void Init();
};
