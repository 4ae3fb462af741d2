#pragma once
// Records which assets the desktop client loads.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVAssetsRecord {
public:
    static OVAssetsRecord& Instance();
    bool Init();
    void End();
};
