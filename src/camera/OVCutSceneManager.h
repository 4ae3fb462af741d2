#pragma once
// Cutscenes played from timelines.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVCutSceneManager {
public:
    static OVCutSceneManager& Instance();
    void Update();
    void LateUpdate();
};
