#pragma once
// Keyboard, mouse, touch and joystick input.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built. The on-screen stick
// writes the two movement axes here and the movement reads them.

#include "engine/render/Vector2.h"

class OVInputManager {
public:
    static OVInputManager& Instance();
    void Init();
    void Update();

    // The movement axes, each -1..1 (0, 0 when the stick is released).
    void SetJoystickAxis(const engine::Vector2& axis) { m_joystickAxis = axis; }
    const engine::Vector2& GetJoystickAxis() const { return m_joystickAxis; }

private:
    engine::Vector2 m_joystickAxis;
};
