/*
 * Carries engine UI events to the node on the same object. AddOVUIEventHandler turns a numeric
 * event id into a handler component, Awake ties that component to its node, and the handler's
 * engine callback then goes through Send to the node's Execute. The node is held by an engine
 * reference that is looked up again for each event.
 */
#include "ui/OVUIInteractionObject.h"

#include "engine/scene/GameObject.h"

// A reference set beforehand is kept; otherwise the node is looked for on the component's own
// object. With no node there is nobody to pass events to, so the component removes itself.
void OVUIInteractionObject::Awake() {
    if (!uiobject) uiobject = engine::Ref<OVUIObject>(GetComponent<OVUIObject>());
    if (!uiobject) engine::Object::Destroy(this);
}

void OVUIInteractionObject::Send(OVUIEventTriggerType id, const engine::BaseEventData& eventData) {
    OVUIObject* node = uiobject.Get();
    // The node may be gone by the time an event arrives; the event is then dropped.
    if (!node) return;
    OVUIEventArgs args;
    // The cast gives null for event data that is not pointer data, so receivers must check it. The
    // pointer refers to the caller's event data and is meant for use during Execute, not for
    // keeping.
    args.pointer = dynamic_cast<const engine::PointerEventData*>(&eventData);
    // Set even when the pointer is null, so an event without pointer data still counts as one that
    // passed a value.
    args.given = true;
    node->Execute(static_cast<int>(id), args);
}

// The switch is needed because AddComponent takes its type at compile time while the id is known
// only at run time. It does not look for an existing handler, so a second call with the same id
// calls AddComponent again. A new event needs a case here and a handler class in the header.
OVUIInteractionObject* AddOVUIEventHandler(engine::GameObject* go, int id) {
    if (!go) return nullptr;
    switch (static_cast<OVUIEventTriggerType>(id)) {
        case OVUIEventTriggerType::PointerEnter:
            return go->AddComponent<OVUIPointerEnterHandler>();
        case OVUIEventTriggerType::PointerExit:
            return go->AddComponent<OVUIPointerExitHandler>();
        case OVUIEventTriggerType::PointerDown:
            return go->AddComponent<OVUIPointerDownHandler>();
        case OVUIEventTriggerType::PointerUp:
            return go->AddComponent<OVUIPointerUpHandler>();
        case OVUIEventTriggerType::PointerClick:
            return go->AddComponent<OVUIPointerClickHandler>();
        case OVUIEventTriggerType::Drag:
            return go->AddComponent<OVUIDragHandler>();
        case OVUIEventTriggerType::Drop:
            return go->AddComponent<OVUIDropHandler>();
        case OVUIEventTriggerType::Scroll:
            return go->AddComponent<OVUIScrollHandler>();
        case OVUIEventTriggerType::UpdateSelected:
            return go->AddComponent<OVUIUpdateSelectedHandler>();
        case OVUIEventTriggerType::Select:
            return go->AddComponent<OVUISelectHandler>();
        case OVUIEventTriggerType::Deselect:
            return go->AddComponent<OVUIDeselectHandler>();
        case OVUIEventTriggerType::Move:
            return go->AddComponent<OVUIMoveHandler>();
        case OVUIEventTriggerType::InitializePotentialDrag:
            return go->AddComponent<OVUIInitializePotentialDragHandler>();
        case OVUIEventTriggerType::BeginDrag:
            return go->AddComponent<OVUIBeginDragHandler>();
        case OVUIEventTriggerType::EndDrag:
            return go->AddComponent<OVUIEndDragHandler>();
        case OVUIEventTriggerType::Submit:
            return go->AddComponent<OVUISubmitHandler>();
        case OVUIEventTriggerType::Cancel:
            return go->AddComponent<OVUICancelHandler>();
        default:
            return nullptr;
    }
}
