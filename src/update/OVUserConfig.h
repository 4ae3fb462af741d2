#pragma once
// The user configuration "tempdata/user.cfg".
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVUserConfig {
public:
    static OVUserConfig& Instance();
    bool IsTestServer();
};
