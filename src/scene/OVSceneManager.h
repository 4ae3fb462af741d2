#pragma once
// Scene changes, weather and background music.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVSceneManager {
public:
    static OVSceneManager& Instance();
    void Init();
    void Update();
};
