#pragma once
// Scripted player input for the host program: what happens at the start of which frame.
//
//   {"frames": [{"frame": 30, "keys_down": ["W", 97], "keys_up": [], "axes": {"Horizontal": -1},
//                "mouse": {"x": 960, "y": 540, "down": true, "up": true},
//                "touches": [{"id": 0, "phase": "Began", "x": 100, "y": 200}]}]}
//
// Frame 1 is the first frame. Keys are key codes or their names and stay held from their
// "keys_down" frame to their "keys_up" frame. Mouse and touch positions are pixels from the bottom
// left; the mouse's "down" and "up" are true (the left button), a button number or a list of them.
// Entries of one frame apply in the order of the file, each as: mouse position, axes, keys down,
// keys up, mouse buttons down, mouse buttons up, touches.
//
// Applying a frame also plays the left button and the touches on the current event system, as a
// device's pointer would: a press, a move, a release (the mouse is pointer -1 and moves when its
// position changes; a touch is its id and moves when Moved or Stationary). Touches must begin
// before they move or end.

#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct InputScriptTouch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
};

struct InputScriptFrame {
    int frame = 1;
    std::vector<int> keysDown;
    std::vector<int> keysUp;
    std::vector<std::pair<std::string, float>> axes;
    bool hasMousePosition = false;
    Vector2 mousePosition;
    std::vector<int> mouseDown;  // buttons
    std::vector<int> mouseUp;
    std::vector<InputScriptTouch> touches;
};

class InputScript {
public:
    // Parses a script; on failure answers false with the reason (and the script stays as it was).
    bool Load(const std::string& jsonText, std::string* error);
    // As Load, with the file's name before the reason.
    bool LoadFile(const std::string& path, std::string* error);

    // The entries in frame order (file order within a frame).
    const std::vector<InputScriptFrame>& frames() const { return m_Frames; }

    // Applies every entry due by that frame that has not been applied yet; the host calls it at
    // the start of each frame with the frame count.
    void ApplyUpTo(int frame);

private:
    std::vector<InputScriptFrame> m_Frames;
    std::size_t m_Next = 0;
};

// One entry applied to the input state and the current event system.
void ApplyInputFrame(const InputScriptFrame& entry);

}  // namespace engine
