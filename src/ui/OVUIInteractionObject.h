#pragma once
// The components through which the engine's UI events reach a node: registering an event id
// from 0 to 16 adds the handler component of that id to the node's object; each implements the
// engine's handler of its event and passes the event data to the node's Execute. A handler
// component on an object without a node destroys itself.

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "ui/OVUIObject.h"

class OVUIInteractionObject : public engine::Behaviour {
public:
    engine::Ref<OVUIObject> uiobject;

    void Awake() override;

protected:
    // Execute of the node with the event's data as its one value.
    void Send(OVUIEventTriggerType id, const engine::BaseEventData& eventData);
};

// Adds the handler component of an id from 0 to 16; null for any other id.
OVUIInteractionObject* AddOVUIEventHandler(engine::GameObject* go, int id);

#define OV_UI_HANDLER(Name, Interface, Method, Data, Id)                                             \
    class Name final : public OVUIInteractionObject, public engine::Interface {                      \
    public:                                                                                          \
        void Method(engine::Data& eventData) override { Send(OVUIEventTriggerType::Id, eventData); } \
    };

OV_UI_HANDLER(OVUIPointerEnterHandler, IPointerEnterHandler, OnPointerEnter, PointerEventData, PointerEnter)
OV_UI_HANDLER(OVUIPointerExitHandler, IPointerExitHandler, OnPointerExit, PointerEventData, PointerExit)
OV_UI_HANDLER(OVUIPointerDownHandler, IPointerDownHandler, OnPointerDown, PointerEventData, PointerDown)
OV_UI_HANDLER(OVUIPointerUpHandler, IPointerUpHandler, OnPointerUp, PointerEventData, PointerUp)
OV_UI_HANDLER(OVUIPointerClickHandler, IPointerClickHandler, OnPointerClick, PointerEventData, PointerClick)
OV_UI_HANDLER(OVUIDragHandler, IDragHandler, OnDrag, PointerEventData, Drag)
OV_UI_HANDLER(OVUIDropHandler, IDropHandler, OnDrop, PointerEventData, Drop)
OV_UI_HANDLER(OVUIScrollHandler, IScrollHandler, OnScroll, PointerEventData, Scroll)
OV_UI_HANDLER(OVUIUpdateSelectedHandler, IUpdateSelectedHandler, OnUpdateSelected, BaseEventData, UpdateSelected)
OV_UI_HANDLER(OVUISelectHandler, ISelectHandler, OnSelect, BaseEventData, Select)
OV_UI_HANDLER(OVUIDeselectHandler, IDeselectHandler, OnDeselect, BaseEventData, Deselect)
OV_UI_HANDLER(OVUIMoveHandler, IMoveHandler, OnMove, AxisEventData, Move)
OV_UI_HANDLER(OVUIInitializePotentialDragHandler, IInitializePotentialDragHandler, OnInitializePotentialDrag,
              PointerEventData, InitializePotentialDrag)
OV_UI_HANDLER(OVUIBeginDragHandler, IBeginDragHandler, OnBeginDrag, PointerEventData, BeginDrag)
OV_UI_HANDLER(OVUIEndDragHandler, IEndDragHandler, OnEndDrag, PointerEventData, EndDrag)
OV_UI_HANDLER(OVUISubmitHandler, ISubmitHandler, OnSubmit, BaseEventData, Submit)
OV_UI_HANDLER(OVUICancelHandler, ICancelHandler, OnCancel, BaseEventData, Cancel)

#undef OV_UI_HANDLER
