/*
 * Holds all input in one static State and answers questions about it by frame number. Setters
 * stamp a change with WriteFrame and readers compare that stamp with ReadFrame, so key edges and
 * mouse movement run out by themselves when the count moves on. The touch list carries a single
 * stamp for the whole list, and SettleTouches must bring it up to date before the list is read or
 * changed. Mouse buttons share the key array, so both kinds of call see the same state.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Edges are kept as frame numbers rather than flags, so nothing has to clear them. Being separate
// from held, both edges can fall in the same frame.
struct KeyState {
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
};

struct AxisState {
    float value = 0;
    int frame = -1;
};

struct TouchState {
    Touch touch;
    // Keeps the phase at Began when the finger moves again in the frame it went down; otherwise
    // readers would miss the start.
    bool beganThisFrame = false;
};

// The frame a reader is in (the last frame once it is over).
int ReadFrame() { return Time::frameCount(); }
// The frame a change belongs to: the current one inside a frame, else the next.
int WriteFrame() { return Engine::Instance().InFrame() ? Time::frameCount() : Time::frameCount() + 1; }

bool InRange(int code) { return code >= 0 && code <= LastKeyCode; }
bool IsButton(int button) { return button >= 0 && button < MouseButtonCount; }
// Relies on the mouse buttons having consecutive key codes from Mouse0 on.
int ButtonCode(int button) { return static_cast<int>(KeyCode::Mouse0) + button; }

bool IsMovementAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

bool Finished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

struct Input::State {
    std::array<KeyState, LastKeyCode + 1> keys{};
    std::map<std::string, AxisState, std::less<>> axes;
    Vector2 mouse;
    std::vector<TouchState> touches;
    int touchFrame = 0;  // the frame the touch list describes

    // Moves the touch list on to frame f: finished touches leave, the others stand still.
    void SettleTouches(int f) {
        // A change made between frames has already moved the list to the next frame, and a second
        // call for the same frame must not wipe the movement gathered in it.
        if (f <= touchFrame) return;
        touches.erase(
            std::remove_if(touches.begin(), touches.end(), [](const TouchState& t) { return Finished(t.touch.phase); }),
            touches.end());
        for (TouchState& t : touches) {
            t.touch.phase = TouchPhase::Stationary;
            t.touch.deltaPosition = {};
            t.beganThisFrame = false;
        }
        touchFrame = f;
    }
};

Input::State& Input::S() {
    static State s_state;
    return s_state;
}

// The range test comes first because the code is then used as an array index.
bool Input::GetKeyDown(int code) { return InRange(code) && S().keys[code].downFrame == ReadFrame(); }
bool Input::GetKey(int code) { return InRange(code) && S().keys[code].held; }
bool Input::GetKeyUp(int code) { return InRange(code) && S().keys[code].upFrame == ReadFrame(); }

bool Input::GetMouseButtonDown(int button) { return IsButton(button) && GetKeyDown(ButtonCode(button)); }
bool Input::GetMouseButton(int button) { return IsButton(button) && GetKey(ButtonCode(button)); }
bool Input::GetMouseButtonUp(int button) { return IsButton(button) && GetKeyUp(ButtonCode(button)); }

Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }

float Input::GetAxis(std::string_view name) {
    // The map's std::less<> lets a string_view be looked up without building a string.
    const auto it = S().axes.find(name);
    if (it == S().axes.end()) return 0;
    if (IsMovementAxis(name) && it->second.frame != ReadFrame()) return 0;
    return it->second.value;
}

int Input::touchCount() {
    S().SettleTouches(ReadFrame());
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    S().SettleTouches(ReadFrame());
    if (index < 0 || index >= static_cast<int>(S().touches.size())) return Touch{};
    return S().touches[static_cast<std::size_t>(index)].touch;
}

void Input::PressKey(int code) {
    if (!InRange(code)) return;
    KeyState& k = S().keys[code];
    // A repeated press must not renew downFrame, or a key held for long would read as newly
    // pressed.
    if (k.held) return;
    k.held = true;
    k.downFrame = WriteFrame();
}

void Input::ReleaseKey(int code) {
    if (!InRange(code)) return;
    KeyState& k = S().keys[code];
    if (!k.held) return;
    k.held = false;
    k.upFrame = WriteFrame();
}

void Input::PressMouseButton(int button) {
    if (IsButton(button)) PressKey(ButtonCode(button));
}

void Input::ReleaseMouseButton(int button) {
    if (IsButton(button)) ReleaseKey(ButtonCode(button));
}

void Input::SetMousePosition(const Vector2& position) { S().mouse = position; }

void Input::SetAxis(const std::string& name, float value) {
    AxisState& a = S().axes[name];
    a.value = value;
    a.frame = WriteFrame();
}

void Input::SetTouch(int fingerId, TouchPhase phase, const Vector2& position) {
    State& s = S();
    // Settled for the frame being written, so a touch that finished in an earlier frame is gone
    // before the search and its finger can begin again.
    s.SettleTouches(WriteFrame());
    auto it = std::find_if(s.touches.begin(), s.touches.end(),
                           [&](const TouchState& t) { return t.touch.fingerId == fingerId; });
    if (phase == TouchPhase::Began && (it == s.touches.end() || Finished(it->touch.phase))) {
        // A finger lifted and put down again within one frame starts over.
        if (it != s.touches.end()) s.touches.erase(it);
        TouchState t;
        t.touch.fingerId = fingerId;
        t.touch.position = position;
        t.touch.phase = TouchPhase::Began;
        t.beganThisFrame = true;
        s.touches.push_back(t);
        return;
    }
    // A finished touch keeps its final phase and position for the rest of its frame, whatever
    // updates follow.
    if (it == s.touches.end() || Finished(it->touch.phase)) return;
    Touch& touch = it->touch;
    // Adds up over several updates in one frame: x going from 10 to 14 and then to 20 gives 4 + 6
    // = 10. A finger that moves away and back ends at zero and reads Stationary.
    touch.deltaPosition += position - touch.position;
    touch.position = position;
    // Finishing outranks Began, so a touch that begins and ends within one frame is listed as
    // Ended there.
    if (Finished(phase))
        touch.phase = phase;
    else if (!it->beganThisFrame)
        // Moved only when it did move in this frame, as a device reports it.
        touch.phase = touch.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
}

// This also puts touchFrame back to 0, so the next touch call settles an empty list forward to its
// own frame.
void Input::ResetForTests() { S() = State{}; }

}  // namespace engine
