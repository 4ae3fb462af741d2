/*
 * Delivers UI events to components and finds which object in a hierarchy can take them. Execute
 * checks the target and the payload type, collects the handlers and calls each through
 * Engine::Guard. ExecuteHierarchy first climbs through GetEventHandler to the nearest object able
 * to handle the event, and Send builds a payload for callers that have none. Handles and Call run
 * parallel switches over the event types, one testing for an interface and the other invoking it,
 * so they have to change together.
 */
#include "engine/ui/ExecuteEvents.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine {

const char* EventTriggerTypeName(EventTriggerType type) {
    // Indexed by the enum's value, so the order must follow EventTriggerType: 5 gives "Drag",
    // while -1 and 17 fall outside and give "".
    static const char* const kNames[] = {"PointerEnter",
                                         "PointerExit",
                                         "PointerDown",
                                         "PointerUp",
                                         "PointerClick",
                                         "Drag",
                                         "Drop",
                                         "Scroll",
                                         "UpdateSelected",
                                         "Select",
                                         "Deselect",
                                         "Move",
                                         "InitializePotentialDrag",
                                         "BeginDrag",
                                         "EndDrag",
                                         "Submit",
                                         "Cancel"};
    const int i = static_cast<int>(type);
    return i >= 0 && i < kEventTriggerTypeCount ? kNames[i] : "";
}

PointerEventData PointerEventData::At(const Vector2& position, const Vector2& delta) {
    PointerEventData d;
    d.position = position;
    // Press and current position start equal, so the event shows no travel since the press.
    d.pressPosition = position;
    d.delta = delta;
    return d;
}

// Null when the raycast result holds no raycaster.
Camera* PointerEventData::enterEventCamera() const {
    GraphicRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

// Uses the raycast stored at press time, so it can differ from the enter camera once the pointer
// has moved to another canvas.
Camera* PointerEventData::pressEventCamera() const {
    GraphicRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

namespace {

bool IsPointerKind(EventTriggerType t) {
    switch (t) {
        case EventTriggerType::UpdateSelected:
        case EventTriggerType::Select:
        case EventTriggerType::Deselect:
        case EventTriggerType::Move:
        case EventTriggerType::Submit:
        case EventTriggerType::Cancel:
            return false;
        // A kind not listed above counts as a pointer event, and Execute then insists on
        // PointerEventData for it.
        default:
            return true;
    }
}

// Calls the handler when the component has it; false when it does not.
bool Call(Component* c, BaseEventData& data, EventTriggerType t) {
    // Null for other payloads. The dereferences below rely on Execute having matched the payload
    // to the event type first.
    auto* p = dynamic_cast<PointerEventData*>(&data);
    switch (t) {
        case EventTriggerType::PointerEnter:
            // The comma expression calls the void handler and then yields true; the cases below
            // use the same form.
            if (auto* h = dynamic_cast<IPointerEnterHandler*>(c)) return h->OnPointerEnter(*p), true;
            return false;
        case EventTriggerType::PointerExit:
            if (auto* h = dynamic_cast<IPointerExitHandler*>(c)) return h->OnPointerExit(*p), true;
            return false;
        case EventTriggerType::PointerDown:
            if (auto* h = dynamic_cast<IPointerDownHandler*>(c)) return h->OnPointerDown(*p), true;
            return false;
        case EventTriggerType::PointerUp:
            if (auto* h = dynamic_cast<IPointerUpHandler*>(c)) return h->OnPointerUp(*p), true;
            return false;
        case EventTriggerType::PointerClick:
            if (auto* h = dynamic_cast<IPointerClickHandler*>(c)) return h->OnPointerClick(*p), true;
            return false;
        case EventTriggerType::Drag:
            if (auto* h = dynamic_cast<IDragHandler*>(c)) return h->OnDrag(*p), true;
            return false;
        case EventTriggerType::Drop:
            if (auto* h = dynamic_cast<IDropHandler*>(c)) return h->OnDrop(*p), true;
            return false;
        case EventTriggerType::Scroll:
            if (auto* h = dynamic_cast<IScrollHandler*>(c)) return h->OnScroll(*p), true;
            return false;
        case EventTriggerType::UpdateSelected:
            if (auto* h = dynamic_cast<IUpdateSelectedHandler*>(c)) return h->OnUpdateSelected(data), true;
            return false;
        case EventTriggerType::Select:
            if (auto* h = dynamic_cast<ISelectHandler*>(c)) return h->OnSelect(data), true;
            return false;
        case EventTriggerType::Deselect:
            if (auto* h = dynamic_cast<IDeselectHandler*>(c)) return h->OnDeselect(data), true;
            return false;
        case EventTriggerType::Move:
            // Execute refuses a Move without axis data, so this cast succeeds.
            if (auto* h = dynamic_cast<IMoveHandler*>(c)) return h->OnMove(*dynamic_cast<AxisEventData*>(&data)), true;
            return false;
        case EventTriggerType::InitializePotentialDrag:
            if (auto* h = dynamic_cast<IInitializePotentialDragHandler*>(c))
                return h->OnInitializePotentialDrag(*p), true;
            return false;
        case EventTriggerType::BeginDrag:
            if (auto* h = dynamic_cast<IBeginDragHandler*>(c)) return h->OnBeginDrag(*p), true;
            return false;
        case EventTriggerType::EndDrag:
            if (auto* h = dynamic_cast<IEndDragHandler*>(c)) return h->OnEndDrag(*p), true;
            return false;
        case EventTriggerType::Submit:
            if (auto* h = dynamic_cast<ISubmitHandler*>(c)) return h->OnSubmit(data), true;
            return false;
        case EventTriggerType::Cancel:
            if (auto* h = dynamic_cast<ICancelHandler*>(c)) return h->OnCancel(data), true;
            return false;
    }
    return false;
}

// A component that is not a Behaviour gets no events, even when it implements a handler interface.
bool ShouldSendTo(const Component* c) {
    auto* b = dynamic_cast<const Behaviour*>(c);
    return b && b->IsAlive() && b->IsActiveAndEnabled();
}

}  // namespace

// A null component fails each cast and gives false, as does a value outside the enum.
bool ExecuteEvents::Handles(const Component* c, EventTriggerType t) {
    switch (t) {
        case EventTriggerType::PointerEnter:
            return dynamic_cast<const IPointerEnterHandler*>(c);
        case EventTriggerType::PointerExit:
            return dynamic_cast<const IPointerExitHandler*>(c);
        case EventTriggerType::PointerDown:
            return dynamic_cast<const IPointerDownHandler*>(c);
        case EventTriggerType::PointerUp:
            return dynamic_cast<const IPointerUpHandler*>(c);
        case EventTriggerType::PointerClick:
            return dynamic_cast<const IPointerClickHandler*>(c);
        case EventTriggerType::Drag:
            return dynamic_cast<const IDragHandler*>(c);
        case EventTriggerType::Drop:
            return dynamic_cast<const IDropHandler*>(c);
        case EventTriggerType::Scroll:
            return dynamic_cast<const IScrollHandler*>(c);
        case EventTriggerType::UpdateSelected:
            return dynamic_cast<const IUpdateSelectedHandler*>(c);
        case EventTriggerType::Select:
            return dynamic_cast<const ISelectHandler*>(c);
        case EventTriggerType::Deselect:
            return dynamic_cast<const IDeselectHandler*>(c);
        case EventTriggerType::Move:
            return dynamic_cast<const IMoveHandler*>(c);
        case EventTriggerType::InitializePotentialDrag:
            return dynamic_cast<const IInitializePotentialDragHandler*>(c);
        case EventTriggerType::BeginDrag:
            return dynamic_cast<const IBeginDragHandler*>(c);
        case EventTriggerType::EndDrag:
            return dynamic_cast<const IEndDragHandler*>(c);
        case EventTriggerType::Submit:
            return dynamic_cast<const ISubmitHandler*>(c);
        case EventTriggerType::Cancel:
            return dynamic_cast<const ICancelHandler*>(c);
    }
    return false;
}

bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EventTriggerType type) {
    if (!target || !target->IsAlive()) return false;
    // Checked before any handler runs, so a mismatched payload is logged once and reaches none of
    // them.
    if (IsPointerKind(type) && !dynamic_cast<PointerEventData*>(&data)) {
        Engine::LogError(std::string("ExecuteEvents: ") + EventTriggerTypeName(type) + " needs pointer event data");
        return false;
    }
    if (type == EventTriggerType::Move && !dynamic_cast<AxisEventData*>(&data)) {
        Engine::LogError("ExecuteEvents: Move needs axis event data");
        return false;
    }
    // Collected before the first call, because a handler may add or remove components and so
    // disturb a walk over the object's own list.
    std::vector<Ref<Component>> handlers;
    for (Component* c : target->GetAllComponents())
        if (ShouldSendTo(c) && Handles(c, type)) handlers.emplace_back(c);
    bool any = false;
    for (auto& h : handlers) {
        Component* c = h.Get();
        // Tested again because an earlier handler in this loop may have destroyed or disabled this
        // component.
        if (!c || !ShouldSendTo(c)) continue;
        // Records that a live handler was reached; what Call returns is not used.
        any = true;
        Engine::Guard(std::string(EventTriggerTypeName(type)) + " handler", c, [&] { Call(c, data, type); });
    }
    return any;
}

// Applies the same filter as Execute, so an object whose only handler is disabled does not stop
// the climb in GetEventHandler.
bool ExecuteEvents::CanHandleEvent(GameObject* go, EventTriggerType type) {
    if (!go || !go->IsAlive()) return false;
    for (Component* c : go->GetAllComponents())
        if (ShouldSendTo(c) && Handles(c, type)) return true;
    return false;
}

// The search includes root itself. Starting from a label without a click handler inside a button
// that has one, it returns the button.
GameObject* ExecuteEvents::GetEventHandler(GameObject* root, EventTriggerType type) {
    for (Transform* t = root && root->IsAlive() ? root->GetTransform() : nullptr; t; t = t->parent())
        if (CanHandleEvent(t->GetGameObject(), type)) return t->GetGameObject();
    return nullptr;
}

// Only the nearest handling object gets the event, and ancestors above it are not told. The return
// value is that object, not the outcome of Execute.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType type) {
    GameObject* target = GetEventHandler(root, type);
    if (!target) return nullptr;
    Execute(target, data, type);
    return target;
}

// The arguments change meaning with the type: delta is the direction of a Move, the amount of a
// Scroll and the movement of other pointer events. Move ignores position, and the remaining
// non-pointer kinds ignore both.
bool ExecuteEvents::Send(GameObject* target, EventTriggerType type, const Vector2& position, const Vector2& delta) {
    if (type == EventTriggerType::Move) {
        AxisEventData d;
        d.moveVector = delta;
        // The larger component picks the direction and a tie goes to the vertical: (3, 1) gives
        // Right, (3, -3) gives Down. A zero vector leaves moveDir at its default.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            d.moveDir = delta.x > 0 ? MoveDirection::Right : MoveDirection::Left;
        else if (delta.y != 0)
            d.moveDir = delta.y > 0 ? MoveDirection::Up : MoveDirection::Down;
        return Execute(target, d, type);
    }
    if (!IsPointerKind(type)) {
        BaseEventData d;
        return Execute(target, d, type);
    }
    PointerEventData d = PointerEventData::At(position, delta);
    d.pointerId = -1;
    // Marks the target as both pressed and hovered, so handlers that read these fields find the
    // object the event was sent to.
    d.pointerPress = Ref<GameObject>(target);
    d.rawPointerPress = Ref<GameObject>(target);
    d.pointerEnter = Ref<GameObject>(target);
    d.eligibleForClick = true;
    if (type == EventTriggerType::Scroll) d.scrollDelta = delta;
    if (type == EventTriggerType::Drag || type == EventTriggerType::BeginDrag) d.dragging = true;
    return Execute(target, d, type);
}

}  // namespace engine
