#pragma once
// Pools of instantiated objects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVGameObjectPoolManager {
public:
    static OVGameObjectPoolManager& Instance();
    void Init();
    void Update();
};
