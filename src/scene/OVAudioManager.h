#pragma once
// Music and sound effects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVAudioManager {
public:
    static OVAudioManager& Instance();
    void Update();

    // Sound effects switched on (cutscenes mute their audio tracks while off).
    bool SoundOn = true;
};
