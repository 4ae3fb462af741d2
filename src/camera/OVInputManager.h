#pragma once
// Keyboard, mouse, touch and joystick input: each frame the raw input becomes moves of the local
// player, camera moves and notices to the scripts.
//
// The per-frame step: on the Windows player, editor and release builds the keyboard step, the
// mouse step and "OVGameManager.onKeyboardMove"; on every platform the joystick step (the two
// axes move the local player relative to the camera) and the one-finger drag (camera yaw and
// pitch, the character-selection turn, the home editor's swipe). Finger taps, downs, ups and
// pinches come from the engine's gesture module, to which Init subscribes.
//
// The two axes are written by the keyboard (-1, 0, 1) and by the on-screen stick (its unit
// direction); positive is right and up.

#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/input/FingerGestures.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"
#include "engine/ui/PointerEventData.h"

class OVInputManager {
public:
    static OVInputManager& Instance();

    // Flags to their start values, then the gesture subscriptions: tap, down, pinch, up.
    void Init();
    // Each removes the four gesture subscriptions.
    void Reset();
    void Release();
    // The per-frame step of the main loop.
    void Update();

    // Whether the axes move the local player (true from Init; the scripts set it).
    bool CanMoveByJoystick = true;
    // Release layout only: the next released keyboard key goes to the key-settings screen.
    bool InKeyCodeSetting = false;
    // Release layout only: no key is handled.
    bool BanKeyEvent = false;

    // The last joystick step saw an axis off centre.
    bool IsJoystickWork() const { return m_bJoystickWork; }
    // An axis is off centre now.
    bool IsJoystickWorkRealtime() const;
    // The axes' direction in the world: the main camera's flat forward turned by the stick's
    // angle; zero while the stick is centred or the camera looks straight down.
    engine::Vector3 GetJoystickMoveDir() const;
    const engine::Vector2& JoystickDir() const { return m_vecJoystickDir; }

    void ResetJoystickAxis();
    void SetHorizontalValue(float value) { m_fHorizontalValue = value; }
    void SetVerticalValue(float value) { m_fVerticalValue = value; }
    float HorizontalValue() const { return m_fHorizontalValue; }
    float VerticalValue() const { return m_fVerticalValue; }
    // Both axes at once (the on-screen stick).
    void SetJoystickAxis(const engine::Vector2& axis);
    engine::Vector2 GetJoystickAxis() const { return {m_fHorizontalValue, m_fVerticalValue}; }

    // ---- gesture handlers
    void OnFingerTap(const engine::Finger& finger);
    void OnFingerDown(const engine::Finger& finger);
    void OnFingerUp(const engine::Finger& finger);
    void OnPinch(float pinchScale);

    // ---- the steps of a frame
    void OnKeyEvent();
    void OnMouseEvent();
    void UpdateJoystick();
    void UpdateFingerSwipe();
    // The world click at a screen point (pixels).
    void OnScreenClick(float x, float y);

    // Back to the state of static initialisation, without subscriptions.
    void ResetForTests();

    static constexpr float WorldClickDistance = 500.0f;
    static constexpr float CameraKeyStep = 0.1f;
    static constexpr float SwipeFactor = 0.15f;
    static constexpr std::int32_t LastKeyboardCode = 319;

private:
    OVInputManager();
    void Subscribe();
    void Unsubscribe();

    void FixedLayout();
    void ReleaseLayout();
    // The movement keys as the given codes (W, A, S, D).
    void MovementKeys(std::int32_t w, std::int32_t a, std::int32_t s, std::int32_t d);
    void CameraKeys(std::int32_t up, std::int32_t down, std::int32_t left, std::int32_t right);
    // The release layout's skill, combat and follow keys, mapped.
    void SkillKeys();
    void StopIfCentred();
    // While the debug panel is shown: Return, Delete, Up and Down pressed this frame, each tested
    // in that order, as the given key codes.
    static void DebugPanelKeys(std::int32_t returnKey, std::int32_t deleteKey, std::int32_t upKey,
                               std::int32_t downKey);
    // The first UI element under the finger, or null (no event system, nothing hit).
    engine::GameObject* TopUIObject(const engine::Finger& finger);

    std::vector<engine::RaycastResult> tempRaycastResults;
    engine::Vector2 m_vecJoystickDir;
    bool m_bJoystickWork = false;
    float m_fHorizontalValue = 0;
    float m_fVerticalValue = 0;

    engine::Delegate<void(const engine::Finger&)> m_TapHandler, m_DownHandler, m_UpHandler;
    engine::Delegate<void(float)> m_PinchHandler;
    bool m_Subscribed = false;
};
