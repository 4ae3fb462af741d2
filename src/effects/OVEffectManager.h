#pragma once
// Visual effects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVEffectManager {
public:
    static OVEffectManager& Instance();
    bool Init();
    void Update();
    void LateUpdate();
};
