#pragma once
// Quality and screen settings.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVSettings {
public:
    static OVSettings& Instance();
    void Init();
    void Update();
};
