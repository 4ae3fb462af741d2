#pragma once
// The registry of full actors.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVActorManager {
public:
    static OVActorManager& Instance();
    void Init();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    // Asks every registered actor to apply OVSettings::RenderActorOutline.
    void SetRenderOutline();
};
