#pragma once
// Keyboard, mouse, touch and joystick input.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVInputManager {
public:
    static OVInputManager& Instance();
    void Init();
    void Update();
};
