#pragma once
// The player's input as the engine reports it frame by frame: keys and mouse buttons by key code
// (pressed this frame, held, released this frame), named axes, the mouse position and touches.
// Nothing reads a device: the host (and tests) say what happened, before the frame it belongs to
// or at its start, and game code reads it during that frame.
//
// A change made between frames belongs to the next frame, one made inside a frame to that
// frame. "Down" and "up" are tied to the frame count, so they hold for exactly the frame they
// belong to with no per-frame call. A key pressed and released within one frame reads both down
// and up in that frame and is not held afterwards. Codes outside 0..LastKeyCode read as not
// pressed and are ignored when set.
//
// Positions are screen pixels from the bottom left. Axes keep the value last set, except the
// mouse movement axes "Mouse X", "Mouse Y" and "Mouse ScrollWheel", which are movement within a
// frame and read 0 in any frame they were not set for. An axis never set reads 0.
//
// Touches are listed in the order they began. One that is not updated in a frame reads
// Stationary with no movement; one that ended (or was cancelled) is listed with that phase in
// its frame and is gone in the next.

#include <string>
#include <string_view>

#include "engine/input/KeyCode.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Transform.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = -1;
    Vector2 position;
    // Movement since the touch's previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // Reading, during a frame.
    static bool GetKeyDown(int code);
    static bool GetKey(int code);
    static bool GetKeyUp(int code);
    static bool GetKeyDown(KeyCode code) { return GetKeyDown(static_cast<int>(code)); }
    static bool GetKey(KeyCode code) { return GetKey(static_cast<int>(code)); }
    static bool GetKeyUp(KeyCode code) { return GetKeyUp(static_cast<int>(code)); }

    // Mouse buttons 0 (left), 1 (right), 2 (middle) up to 6; the same state as Mouse0 + button.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();  // z is 0

    static float GetAxis(std::string_view name);

    static int touchCount();
    // The touch at that index of touchCount(); an index out of range answers a default Touch
    // (finger id -1).
    static Touch GetTouch(int index);

    // Setting, by the host and tests. Pressing a held key or releasing a key that is up changes
    // nothing.
    static void PressKey(int code);
    static void ReleaseKey(int code);
    static void PressKey(KeyCode code) { PressKey(static_cast<int>(code)); }
    static void ReleaseKey(KeyCode code) { ReleaseKey(static_cast<int>(code)); }
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void SetMousePosition(const Vector2& position);
    static void SetAxis(const std::string& name, float value);
    // Began starts a touch (a finger already down is moved instead); Moved and Stationary update
    // it; Ended and Canceled finish it. A finger that is not down is ignored unless it begins.
    static void SetTouch(int fingerId, TouchPhase phase, const Vector2& position);

    // Back to no keys, no touches, axes 0 and the mouse at (0, 0).
    static void ResetForTests();

private:
    struct State;
    static State& S();
};

}  // namespace engine
