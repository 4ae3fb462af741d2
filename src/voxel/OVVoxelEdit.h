#pragma once
// Home furniture editing.
// Holds the entry points the boot, the main loop and the input manager call; each does
// nothing until the manager's own work is built.

#include "engine/input/FingerGestures.h"
#include "engine/render/Vector2.h"

class OVVoxelEdit {
public:
    static OVVoxelEdit& Instance();
    void Update();

    // Home editing is active: screen taps go to the furniture editor.
    bool EditMode = false;
    // The player is in the home.
    bool InManor = false;
    // A tap at a screen point while editing.
    void OnScreenClick(const engine::Vector2& point);
    // A finger dragged over the screen (the swipe over furniture in the home).
    void OnFingerMove(const engine::Finger& finger);
};
