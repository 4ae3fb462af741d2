#pragma once
// Sends a UI event to an object: every active and enabled behaviour on it that implements the
// event's handler receives it, in component order. This is how the event system delivers events,
// and how tests and the player dispatch one to an object directly.
//
// Pointer kinds need a PointerEventData, Move an AxisEventData; the others take any event data.
// An event data of the wrong kind is logged and nothing is sent.

#include "engine/scene/GameObject.h"
#include "engine/ui/EventTriggerType.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Component;

class ExecuteEvents {
public:
    // Whether any handler on the object received it.
    static bool Execute(GameObject* target, BaseEventData& eventData, EventTriggerType type);
    // The first object at or above root with a handler gets it; that object, or null.
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& eventData, EventTriggerType type);
    // The first object at or above root with a handler, or null.
    static GameObject* GetEventHandler(GameObject* root, EventTriggerType type);
    static bool CanHandleEvent(GameObject* go, EventTriggerType type);
    // Whether the component implements the handler of that kind.
    static bool Handles(const Component* component, EventTriggerType type);

    // A direct dispatch with fresh event data of the right kind (a pointer at position with
    // delta; a move along delta); answers as Execute.
    static bool Send(GameObject* target, EventTriggerType type, const Vector2& position = {},
                     const Vector2& delta = {});

private:
    ExecuteEvents() = delete;
};

}  // namespace engine
