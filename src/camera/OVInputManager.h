#pragma once
// Keyboard, mouse, touch and joystick input.
// Holds the entry points the boot and the main loop call. The keyboard step so far handles the
// debug panel's keys; the rest of the keyboard, the mouse, the joystick step and the finger
// gestures come with the input manager's own work. The on-screen stick writes the two movement
// axes here and the movement reads them.

#include <cstdint>

#include "engine/render/Vector2.h"

class OVInputManager {
public:
    static OVInputManager& Instance();
    void Init();
    // On the Windows player, editor and release builds: the keyboard step.
    void Update();

    // The movement axes, each -1..1 (0, 0 when the stick is released).
    void SetJoystickAxis(const engine::Vector2& axis) { m_joystickAxis = axis; }
    const engine::Vector2& GetJoystickAxis() const { return m_joystickAxis; }

    // Read by the release build's keyboard step only: while a key binding is being captured, or
    // while key events are banned, no mapped key is handled.
    bool InKeyCodeSetting = false;
    bool BanKeyEvent = false;

private:
    // While the debug panel is shown: Return, Delete, Up and Down pressed this frame, each tested
    // in that order, as the given key codes.
    static void DebugPanelKeys(std::int32_t returnKey, std::int32_t deleteKey, std::int32_t upKey,
                               std::int32_t downKey);
    void OnKeyEvent();

    engine::Vector2 m_joystickAxis;
};
