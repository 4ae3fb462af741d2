#pragma once
// The kinds of UI event, numbered as the engine numbers them.

namespace engine {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

inline constexpr int kEventTriggerTypeCount = 17;

// "PointerEnter" ... "Cancel"; "" for a value out of range.
const char* EventTriggerTypeName(EventTriggerType type);

}  // namespace engine
