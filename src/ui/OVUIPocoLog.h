#pragma once
// Log lines for the UI automation bridge.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVUIPocoLog {
public:
    static OVUIPocoLog& Instance();
    bool Init();
};
