#pragma once
// The on-screen movement stick. A press on its touch zone takes hold of the stick; dragging moves
// the stick away from its rest position by at most MovementRange and writes the offset over the
// range (clamped to the unit circle) into the input manager's movement axes; lifting the finger
// puts stick and base back, zeroes the axes and calls the script function
// "uijoystick.onPointerUp". With HideOnRelease the stick and base show only while held; with
// MoveBase the base (and stick) jump to the press point.
//
// Set the fields, then Init() to note the rest positions. Main thread only.

#include "engine/core/Ref.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class UIJoystick : public engine::Behaviour,
                   public engine::IPointerDownHandler,
                   public engine::IDragHandler,
                   public engine::IPointerUpHandler {
public:
    static constexpr const char* OnPointerUpFunction = "uijoystick.onPointerUp";

    bool HideOnRelease = false;
    engine::Ref<engine::Image> JoystickBase;
    engine::Ref<engine::Image> Stick;
    engine::Ref<engine::RectTransform> TouchZone;
    float MovementRange = 0;
    bool MoveBase = false;

    // Notes the rest positions of stick and base, releases the hold and zeroes the axes.
    void Init();

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A release without a finger (the dialog going away): the same as lifting it.
    void OnPointerUp();

    bool IsHeld() const { return m_held; }
    // The axes as last written, offset over range within the unit circle.
    const engine::Vector2& Axis() const { return m_axis; }

private:
    // The screen point in the touch zone's local units; false without a touch zone.
    bool ToLocal(const engine::Vector2& screen, const engine::PointerEventData& eventData, engine::Vector2& out) const;
    void SetAxis(const engine::Vector2& axis);
    void SetVisible(bool on);

    engine::Vector2 m_stickRest;
    engine::Vector2 m_baseRest;
    engine::Vector2 m_pressLocal;
    engine::Vector2 m_axis;
    bool m_held = false;
};
