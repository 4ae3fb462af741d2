#pragma once
// Finger tracking and the gestures game code listens for, over the frame's input state.
//
// Fingers are the frame's touches by finger id; while no touch is active, the left mouse button
// is finger 0 (the desktop's single finger), unless simulateWithMouse is off. A finger goes down
// the first frame it is seen and up the frame its touch ends (or is cancelled), its button is
// released, or it is no longer reported at all.
//
// Each frame, Update raises, in this order: finger down for every new finger, finger up for
// every lifted one, tap for every lifted one that is a tap, then one pinch when it applies
// (each list in the order the fingers went down). The fingers' state is brought up to date
// before any handler runs, so a handler that throws loses only the events after it.
//
// - Tap: a finger lifted within TapMaxSeconds of unscaled time after it went down, no farther
//   than TapMaxPixels from where it went down.
// - Pinch: with two or more fingers held that were also held the frame before, the ratio of
//   their spread (mean distance from their centre) to their spread one frame earlier; raised
//   only when that ratio is not 1 and the earlier spread is not 0.
// - Over the GUI: the current event system's RaycastAll at the finger's position hits a UI
//   element. A finger's startedOverGui is that answer where it went down.
//
// Positions are screen pixels from the bottom left.

#include <vector>

#include "engine/core/Delegate.h"
#include "engine/render/Vector2.h"

namespace engine {

struct Finger {
    // The touch's finger id (0 for the mouse).
    int index = -1;
    Vector2 screenPosition;
    Vector2 startScreenPosition;
    // Movement since the previous frame, in pixels (0 in the frame it went down).
    Vector2 deltaPosition;
    // Unscaled seconds since it went down.
    float age = 0;
    bool startedOverGui = false;
    bool isOverGui = false;
    // Lifted in this frame (the finger of an up or tap event).
    bool up = false;
};

class FingerGestures {
public:
    static constexpr float TapMaxSeconds = 0.2f;
    static constexpr float TapMaxPixels = 10.0f;

    static FingerGestures& Instance();

    MulticastDelegate<const Finger&> onFingerDown;
    MulticastDelegate<const Finger&> onFingerUp;
    MulticastDelegate<const Finger&> onFingerTap;
    MulticastDelegate<float> onPinch;

    // The left mouse button stands for finger 0 while no touch is active.
    bool simulateWithMouse = true;

    // Takes in this frame's input and raises its events; later calls in the same frame do
    // nothing.
    void Update();

    // The fingers held in this frame (lifted ones are gone), in the order they went down. Brings
    // the state up to this frame without raising events when Update has not run yet.
    const std::vector<Finger>& fingers();
    // The movement of the one finger held this frame; (0, 0) with none or several.
    Vector2 OneFingerDragDelta();

    // Whether a screen point lies over a UI element of the current event system.
    static bool IsOverGui(const Vector2& screenPosition);

    // No fingers, no handlers, the mouse simulated.
    void ResetForTests();

private:
    struct Raw {
        int index;
        Vector2 position;
        bool ended;
        bool canceled;
    };
    struct Tracked {
        Finger finger;
        float startTime = 0;
    };
    struct Events {
        std::vector<Finger> down, up, tap;
        float pinch = 1;
    };

    // Brings the fingers up to this frame once, keeping the frame's events for Update.
    void Advance();
    std::vector<Raw> ReadRaw() const;

    std::vector<Tracked> m_Tracked;
    std::vector<Finger> m_Held;
    Events m_Pending;
    int m_Frame = -1;        // the frame the state describes
    int m_RaisedFrame = -1;  // the frame whose events were raised
};

}  // namespace engine
