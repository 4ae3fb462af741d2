#pragma once
// Loads, caches and releases asset bundles.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVAssetsManager {
public:
    static OVAssetsManager& Instance();
    void PreInit();
    void Init();
    void Update();
    bool IsIdle();
};
