#pragma once
// The on-screen movement stick of the joystick dialog. A press puts base and stick under the
// finger (SnapsToFinger) and takes that point as the centre of the stick's travel; a drag moves
// the stick with the finger within MovementRange of that centre (a drag beyond it pulls the base
// along with MoveBase and SnapsToFinger, else the stick stays on the rim), writes the unit
// direction of the stick into the input manager's movement axes whenever it moved at least
// JoystickDragBaseRadius (internal configuration) from the direction last sent, and calls
// "uijoystick.onDrag" on every drag event. Lifting the finger puts base and stick back, zeroes the
// axes and calls "uijoystick.onPointerUp" once. With HideOnRelease base and stick show only while
// held. A drag of zero length sends no axes.
//
// Positions are anchored positions; touch points are projected onto the plane of the rectangle
// they move through the event's press camera (or the camera of the last event without one).
// Set the fields, then Init(). Main thread only.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

// The axes a stick may move along (bit 1 x, bit 2 y).
enum class ControlMovementDirection : std::int32_t { Horizontal = 1, Vertical = 2, Both = 3 };

namespace uistick {

// The common drag step of both sticks: the stick follows the touch point along the allowed axes
// within the range of the intermediate (centre) position; d is the stick's offset from it, m its
// length and u its direction (zero for no offset).
struct Follow {
    engine::Vector2 u;
    float m = 0;
};
// The screen point projected onto the plane of rect through the camera; the rectangle is moved
// there (its world position), so its anchored position can be read.
void MoveToTouch(engine::RectTransform* rect, const engine::Vector2& screen, engine::Camera* camera);
Follow StickFollow(engine::RectTransform* stick, engine::RectTransform* base, engine::Vector2& intermediate,
                   const engine::Vector2& screen, engine::Camera* camera, ControlMovementDirection axes,
                   float range, bool dragBase);

}  // namespace uistick

class UIJoystick : public engine::Behaviour,
                   public engine::IPointerDownHandler,
                   public engine::IDragHandler,
                   public engine::IPointerUpHandler {
public:
    static constexpr const char* OnDragFunction = "uijoystick.onDrag";
    static constexpr const char* OnPointerUpFunction = "uijoystick.onPointerUp";

    engine::Ref<engine::Camera> CurrentEventCamera;
    float MovementRange = 50;
    bool HideOnRelease = false;
    bool MoveBase = true;
    bool SnapsToFinger = true;
    ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
    engine::Ref<engine::Image> JoystickBase;
    engine::Ref<engine::Image> Stick;
    engine::Ref<engine::RectTransform> TouchZone;

    void Awake() override { Init(); }
    // Notes the rest positions of stick and base, hides with HideOnRelease and zeroes the axes.
    void Init();
    // Both last values 0 and the input manager's axes 0.
    void Reset();
    void Hide(bool isHidden);

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A release without a finger (the dialog going away): the same as lifting it.
    void OnPointerUp();

    const engine::Vector2& InitialStickPosition() const { return _initialStickPosition; }
    const engine::Vector2& IntermediateStickPosition() const { return _intermediateStickPosition; }
    engine::Vector2 LastSent() const { return {m_LastHorizontalValue, m_LastVerticalValue}; }

private:
    engine::Camera* EventCamera(const engine::PointerEventData& eventData);

    engine::Vector2 _initialStickPosition;
    engine::Vector2 _intermediateStickPosition;
    engine::Vector2 _initialBasePosition;
    engine::Ref<engine::RectTransform> _baseTransform;
    engine::Ref<engine::RectTransform> _stickTransform;
    float m_LastHorizontalValue = 0;
    float m_LastVerticalValue = 0;
};
