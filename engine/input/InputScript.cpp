/*
 * Reads a JSON script of timed input and plays it into Input and the event system. Load parses
 * every entry, orders them by frame and checks that each finger's phases follow one another
 * sensibly before it stores anything, so a failed load leaves the earlier script and its progress
 * as they were. Failures travel up as false with a message. ApplyUpTo then walks the ordered
 * entries through m_Next and hands each one that is due to ApplyInputFrame, which sets the Input
 * state first and calls the event system afterwards.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <sstream>

#include "engine/core/Ref.h"
#include "engine/core/ScriptFile.h"
#include "engine/ui/EventSystem.h"

namespace engine {

using scriptfile::CheckKeys;
using scriptfile::Quoted;

namespace {

using nlohmann::json;

// Script fingers are numbered from 0, so the mouse's pointer id cannot clash with one of them.
constexpr int kMousePointerId = -1;



// An integer in [lo, hi] (JSON numbers written without a fraction).
bool ReadInt(const json& value, long long lo, long long hi, int& out) {
    if (!value.is_number_integer()) return false;
    // Unsigned values are compared as unsigned first, since 18446744073709551615 read as signed
    // would come out as -1. This needs hi to be 0 or more, as a negative hi would turn into a huge
    // limit.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi) || static_cast<long long>(u) < lo) return false;
        out = static_cast<int>(u);
        return true;
    }
    const auto v = value.get<std::int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// A number a float can hold.
bool ReadFloat(const json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // The range is checked before the cast because converting a double beyond the float range is
    // undefined: 1e39 is a fine double, but FLT_MAX is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// A missing list is valid and adds nothing. Names and numeric codes may be mixed in one list.
// Codes are appended as they are read, so after a failure out may hold the first few; Load then
// drops the entry with all the others.
bool ReadKeys(const json& entry, const char* key, const std::string& where, std::vector<int>& out, std::string& error) {
    if (!entry.contains(key)) return true;
    const json& list = entry.at(key);
    if (!list.is_array()) {
        error = where + ": " + Quoted(key) + " must be an array";
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& k = list.at(i);
        // Names the exact element in messages, for example frames[2]: keys_down[0].
        const std::string at = where + ": " + key + "[" + std::to_string(i) + "]";
        int code = 0;
        if (k.is_string()) {
            const auto named = KeyCodeFromName(k.get<std::string>());
            if (!named) {
                error = at + ": unknown key name " + Quoted(k.get<std::string>());
                return false;
            }
            code = *named;
        } else if (!ReadInt(k, 0, LastKeyCode, code)) {
            error = at + " must be a key code from 0 to " + std::to_string(LastKeyCode) + " or a key name";
            return false;
        }
        out.push_back(code);
    }
    return true;
}

// Accepts several short forms: true means button 0, false means no button, 2 means that button,
// and [0, 1] means both. As with the keys, a missing value is valid and adds nothing.
bool ReadButtons(const json& mouse, const char* key, const std::string& where, std::vector<int>& out,
                 std::string& error) {
    if (!mouse.contains(key)) return true;
    const json& value = mouse.at(key);
    // Returns false itself, so each failing branch can set the message and leave in one statement.
    const auto bad = [&] {
        error = where + ": " + Quoted(key) + " must be true, false, a button from 0 to " +
                std::to_string(MouseButtonCount - 1) + " or a list of buttons";
        return false;
    };
    int button = 0;
    if (value.is_boolean()) {
        if (value.get<bool>()) out.push_back(0);
    } else if (value.is_array()) {
        for (const json& b : value) {
            if (!ReadInt(b, 0, MouseButtonCount - 1, button)) return bad();
            out.push_back(button);
        }
    } else if (ReadInt(value, 0, MouseButtonCount - 1, button)) {
        out.push_back(button);
    } else {
        return bad();
    }
    return true;
}

// The match is exact, so "began" in lower case is refused, and out is then left unchanged.
bool ReadPhase(const json& value, TouchPhase& out) {
    static const std::pair<const char*, TouchPhase> kPhases[] = {{"Began", TouchPhase::Began},
                                                                 {"Moved", TouchPhase::Moved},
                                                                 {"Stationary", TouchPhase::Stationary},
                                                                 {"Ended", TouchPhase::Ended},
                                                                 {"Canceled", TouchPhase::Canceled}};
    if (!value.is_string()) return false;
    for (const auto& [name, phase] : kPhases) {
        if (value.get<std::string>() == name) {
            out = phase;
            return true;
        }
    }
    return false;
}

// Both coordinates are required. When y fails, x has already been written, so out is only
// meaningful after a true result.
bool ReadPosition(const json& object, const std::string& where, Vector2& out, std::string& error) {
    for (const char* axis : {"x", "y"}) {
        if (!object.contains(axis)) {
            error = where + ": missing " + Quoted(axis);
            return false;
        }
        // Component 0 of the vector is x and component 1 is y, chosen by the first letter of the
        // key.
        if (!ReadFloat(object.at(axis), out[axis[0] == 'x' ? 0 : 1])) {
            error = where + ": " + Quoted(axis) + " must be a number of pixels";
            return false;
        }
    }
    return true;
}

// Fills out step by step and stops at the first problem, so an entry that returned false is only
// partly filled and must not be used. Everything but the frame number is optional.
bool ReadEntry(const json& entry, const std::string& where, InputScriptFrame& out, std::string& error) {
    if (!entry.is_object()) {
        error = where + " must be an object";
        return false;
    }
    if (!CheckKeys(entry, {"frame", "keys_down", "keys_up", "axes", "mouse", "touches"}, where, error)) return false;
    if (!entry.contains("frame")) {
        error = where + ": missing \"frame\"";
        return false;
    }
    if (!ReadInt(entry.at("frame"), 1, std::numeric_limits<int>::max(), out.frame)) {
        error = where + ": \"frame\" must be a frame number from 1 (the first frame)";
        return false;
    }
    if (!ReadKeys(entry, "keys_down", where, out.keysDown, error)) return false;
    if (!ReadKeys(entry, "keys_up", where, out.keysUp, error)) return false;

    if (entry.contains("axes")) {
        const json& axes = entry.at("axes");
        if (!axes.is_object()) {
            error = where + ": \"axes\" must be an object of axis names and values";
            return false;
        }
        for (const auto& item : axes.items()) {
            float v = 0;
            if (!ReadFloat(item.value(), v)) {
                error = where + ": axis " + Quoted(item.key()) + " must be a number";
                return false;
            }
            out.axes.emplace_back(item.key(), v);
        }
    }

    if (entry.contains("mouse")) {
        const json& mouse = entry.at("mouse");
        const std::string at = where + ": mouse";
        if (!mouse.is_object()) {
            error = at + " must be an object";
            return false;
        }
        if (!CheckKeys(mouse, {"x", "y", "down", "up"}, at, error)) return false;
        // Giving one coordinate makes the other one required, since ReadPosition refuses a missing
        // key. The flag tells a mouse placed at (0, 0) from an entry that says nothing about the
        // position.
        if (mouse.contains("x") || mouse.contains("y")) {
            if (!ReadPosition(mouse, at, out.mousePosition, error)) return false;
            out.hasMousePosition = true;
        }
        if (!ReadButtons(mouse, "down", at, out.mouseDown, error)) return false;
        if (!ReadButtons(mouse, "up", at, out.mouseUp, error)) return false;
    }

    if (entry.contains("touches")) {
        const json& touches = entry.at("touches");
        if (!touches.is_array()) {
            error = where + ": \"touches\" must be an array";
            return false;
        }
        for (std::size_t i = 0; i < touches.size(); ++i) {
            const json& t = touches.at(i);
            const std::string at = where + ": touches[" + std::to_string(i) + "]";
            if (!t.is_object()) {
                error = at + " must be an object";
                return false;
            }
            if (!CheckKeys(t, {"id", "phase", "x", "y"}, at, error)) return false;
            InputScriptTouch touch;
            // The presence test has to come first: at() throws on a key that is not there.
            if (!t.contains("id") || !ReadInt(t.at("id"), 0, std::numeric_limits<int>::max(), touch.id)) {
                error = at + ": \"id\" must be a finger number from 0";
                return false;
            }
            if (!t.contains("phase") || !ReadPhase(t.at("phase"), touch.phase)) {
                error = at + ": \"phase\" must be one of Began, Moved, Stationary, Ended, Canceled";
                return false;
            }
            if (!ReadPosition(t, at, touch.position, error)) return false;
            // Covers this entry alone. Two entries with the same frame number may both name a
            // finger; the walk over all entries in Load then decides whether their phases fit
            // together.
            for (const InputScriptTouch& other : out.touches) {
                if (other.id == touch.id) {
                    error = at + ": finger " + std::to_string(touch.id) + " appears twice in one frame";
                    return false;
                }
            }
            out.touches.push_back(touch);
        }
    }
    return true;
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool InputScript::Load(const std::string& jsonText, std::string* error) {
    std::string message;
    // The caller may pass no error string, so the readers write to the local message and only this
    // step hands it on.
    const auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };

    const std::optional<json> parsed = scriptfile::ParseObject(jsonText, message);
    if (!parsed) return fail(message);
    const json& doc = *parsed;
    if (!CheckKeys(doc, {"frames"}, "script", message)) return fail(message);
    if (!doc.contains("frames")) return fail("missing \"frames\"");
    const json& list = doc.at("frames");
    if (!list.is_array()) return fail("\"frames\" must be an array");

    std::vector<InputScriptFrame> frames(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!ReadEntry(list.at(i), "frames[" + std::to_string(i) + "]", frames[i], message)) return fail(message);

    // Frame order, file order within a frame; then each finger must be down before it moves
    // or lifts, and up before it comes down again.
    std::vector<std::size_t> order(frames.size());
    // Indexes are sorted instead of the entries, so the messages below can still name an entry by
    // its place in the script. Entries for frames 5, 2, 5 give the order 1, 0, 2; the stable sort
    // keeps the two for frame 5 as written.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].frame < frames[b].frame; });
    // Carried across entries, so a finger may begin in one and lift many frames later. One that
    // lifts may begin again in a later entry of the same frame, which SetTouch handles by starting
    // the touch over. Fingers still down at the end are accepted.
    std::set<int> down;
    for (std::size_t index : order) {
        for (std::size_t t = 0; t < frames[index].touches.size(); ++t) {
            const InputScriptTouch& touch = frames[index].touches[t];
            const std::string at = "frames[" + std::to_string(index) + "]: touches[" + std::to_string(t) +
                                   "]: finger " + std::to_string(touch.id);
            const bool isDown = down.count(touch.id) > 0;
            if (touch.phase == TouchPhase::Began) {
                if (isDown) return fail(at + " is already down");
                down.insert(touch.id);
            } else {
                if (!isDown) return fail(at + " has not begun");
                if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) down.erase(touch.id);
            }
        }
    }

    std::vector<InputScriptFrame> sorted;
    sorted.reserve(frames.size());
    // Moving empties the entries in frames, so this waits until the checks no longer need them.
    for (std::size_t index : order) sorted.push_back(std::move(frames[index]));
    m_Frames = std::move(sorted);
    // A newly loaded script plays from its first entry, whatever the previous one had reached.
    m_Next = 0;
    return true;
}

// Load is passed as the callback for the text, so a script from a file goes through the same
// checks.
bool InputScript::LoadFile(const std::string& path, std::string* error) {
    return scriptfile::LoadFile(
        path, "input script", [this](const std::string& text, std::string* e) { return Load(text, e); }, error);
}

// With entries for frames 2, 2 and 5, a call with 3 applies the first two in order and a call with
// 5 the third. Entries for skipped frames are applied late rather than dropped, and a smaller
// number than before applies nothing. m_Next moves on before the entry is applied, so a handler
// that throws does not make it run twice.
void InputScript::ApplyUpTo(int frame) {
    while (m_Next < m_Frames.size() && m_Frames[m_Next].frame <= frame) ApplyInputFrame(m_Frames[m_Next++]);
}

// The whole entry goes into Input before the first pointer call, so a handler that reads input
// finds keys, axes, mouse and touches already up to date.
void ApplyInputFrame(const InputScriptFrame& entry) {
    // The position and the left button are read before anything changes; the pointer calls below
    // depend on the difference.
    const Vector3 before = Input::mousePosition();
    const bool leftWasHeld = Input::GetMouseButton(0);
    if (entry.hasMousePosition) Input::SetMousePosition(entry.mousePosition);
    for (const auto& [name, value] : entry.axes) Input::SetAxis(name, value);
    // Presses come before releases, so a key in both lists is down and up within one frame. The
    // other way round it would stay held.
    for (int code : entry.keysDown) Input::PressKey(code);
    for (int code : entry.keysUp) Input::ReleaseKey(code);
    for (int button : entry.mouseDown) Input::PressMouseButton(button);
    for (int button : entry.mouseUp) Input::ReleaseMouseButton(button);
    for (const InputScriptTouch& t : entry.touches) Input::SetTouch(t.id, t.phase, t.position);

    // The pointer side. A handler may take the event system away, so it is looked at before
    // every call.
    Ref<EventSystem> events(EventSystem::current());
    const Vector3 at = Input::mousePosition();
    const Vector2 mouse{at.x, at.y};
    // Listing a button that is already held sends no second PointerDown, just as PressKey ignores
    // it.
    const bool leftDown = !leftWasHeld && Contains(entry.mouseDown, 0);
    // Counts a press made by this same entry, so an entry with the left button in both lists sends
    // PointerDown and then PointerUp. A release with nothing held sends nothing.
    const bool leftUp = (leftWasHeld || leftDown) && Contains(entry.mouseUp, 0);
    if (leftDown) {
        // The press carries the new position itself, so no separate move is sent for it.
        if (events) events->PointerDown(mouse, kMousePointerId);
    } else if (entry.hasMousePosition && (at.x != before.x || at.y != before.y)) {
        // Reached only when the position really changed; an entry that repeats the old one sends
        // no move.
        if (events) events->PointerMove(mouse, kMousePointerId);
    }
    // Comes after the move, so a drag that ends in this entry first reaches the place where it is
    // released.
    if (leftUp && events) events->PointerUp(mouse, kMousePointerId);
    for (const InputScriptTouch& t : entry.touches) {
        if (!events) break;
        switch (t.phase) {
            case TouchPhase::Began:
                events->PointerDown(t.position, t.id);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger held still still learns what now lies under it.
                events->PointerMove(t.position, t.id);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // A cancelled touch ends its pointer the same way as a lifted one; the difference
                // shows only in the phase that Input reports.
                events->PointerUp(t.position, t.id);
                break;
        }
    }
}

}  // namespace engine
