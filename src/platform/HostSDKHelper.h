#pragma once
// The publisher SDK helper chosen by publisher id.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class HostSDKHelper {
public:
    static void InitHostSDKHelper();
};
