/*
 * Turns press, drag and release events into the position of the stick and into the movement axes
 * of the input manager. Init notes the rest positions and must run before the first event. A press
 * may set a new centre, a drag goes through StickFollow, which moves the rectangles and returns
 * the offset's length and direction, and a release restores what Init noted. The centre is shared
 * state: StickFollow shifts it when it pulls the base along.
 */
#include "ui/widgets/UIJoystick.h"

#include "camera/OVInputManager.h"
#include "core/OVInternalConfig.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransformUtility.h"
#include "script/OVLuaScripteManager.h"

namespace uistick {

// When the projection fails the rectangle stays where it was.
void MoveToTouch(engine::RectTransform* rect, const engine::Vector2& screen, engine::Camera* camera) {
    if (!rect) return;
    engine::Vector3 world;
    if (engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screen, camera, world))
        rect->GetTransform()->SetPosition(world);
}

// With the centre at (0, 0), a range of 50 and a touch at (80, 0), m is 80 and u is (1, 0).
// Dragging the base shifts base and centre by 30, otherwise the stick returns to (50, 0). The
// returned m stays 80 in both cases.
Follow StickFollow(engine::RectTransform* stick, engine::RectTransform* base, engine::Vector2& intermediate,
                   const engine::Vector2& screen, engine::Camera* camera, ControlMovementDirection axes,
                   float range, bool dragBase) {
    Follow f;
    if (!stick) return f;
    MoveToTouch(stick, screen, camera);
    engine::Vector2 p = stick->anchoredPosition();
    const auto bits = static_cast<std::int32_t>(axes);
    // A locked axis takes the centre's coordinate, so it adds nothing to the offset or its
    // direction.
    if ((bits & static_cast<std::int32_t>(ControlMovementDirection::Horizontal)) == 0) p.x = intermediate.x;
    if ((bits & static_cast<std::int32_t>(ControlMovementDirection::Vertical)) == 0) p.y = intermediate.y;
    stick->SetAnchoredPosition(p);
    const engine::Vector2 d = p - intermediate;
    f.m = d.magnitude();
    // No offset has no direction: it stays zero rather than NaN.
    f.u = f.m > 0 ? d / f.m : engine::Vector2{0, 0};
    if (f.m > range) {
        if (dragBase) {
            const engine::Vector2 o = f.u * (f.m - range);
            if (base) base->SetAnchoredPosition(base->anchoredPosition() + o);
            // The centre moves by the same amount as the base; otherwise the next drag would
            // measure this excess again.
            intermediate = intermediate + o;
        } else {
            stick->SetAnchoredPosition(intermediate + f.u * range);
        }
    }
    return f;
}

}  // namespace uistick

namespace {

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
    return image ? image->rectTransform() : nullptr;
}

}  // namespace

void UIJoystick::Init() {
    if (engine::RectTransform* rt = RectOf(Stick)) {
        _stickTransform = engine::Ref<engine::RectTransform>(rt);
        _initialStickPosition = rt->anchoredPosition();
        _intermediateStickPosition = _initialStickPosition;
    }
    if (engine::RectTransform* rt = RectOf(JoystickBase)) {
        _baseTransform = engine::Ref<engine::RectTransform>(rt);
        _initialBasePosition = rt->anchoredPosition();
    }
    if (HideOnRelease) Hide(true);
    Reset();
}

// With the last values at zero, the next direction (length 1) differs from them by 1, so any
// configured radius up to 1 lets it through at once.
void UIJoystick::Reset() {
    m_LastHorizontalValue = 0;
    m_LastVerticalValue = 0;
    OVInputManager::Instance().ResetJoystickAxis();
}

void UIJoystick::Hide(bool isHidden) {
    if (JoystickBase) JoystickBase->GetGameObject()->SetActive(!isHidden);
    if (Stick) Stick->GetGameObject()->SetActive(!isHidden);
}

engine::Camera* UIJoystick::EventCamera(const engine::PointerEventData& eventData) {
    if (engine::Camera* c = eventData.pressEventCamera()) CurrentEventCamera = engine::Ref<engine::Camera>(c);
    return CurrentEventCamera.Get();
}

void UIJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    // A snapping press only places the stick: axes and script wait for the first drag. Without
    // snapping the press counts as a drag from the current centre.
    if (SnapsToFinger) {
        engine::Camera* camera = EventCamera(eventData);
        uistick::MoveToTouch(_baseTransform.Get(), eventData.position, camera);
        uistick::MoveToTouch(_stickTransform.Get(), eventData.position, camera);
        // Read back after the move, because only then is the touch point known as an anchored
        // position.
        if (engine::RectTransform* stick = _stickTransform.Get()) _intermediateStickPosition = stick->anchoredPosition();
    } else {
        OnDrag(eventData);
    }
    if (HideOnRelease) Hide(false);
}

void UIJoystick::OnDrag(engine::PointerEventData& eventData) {
    engine::Camera* camera = EventCamera(eventData);
    const uistick::Follow f =
        uistick::StickFollow(_stickTransform.Get(), _baseTransform.Get(), _intermediateStickPosition, eventData.position,
                             camera, JoystickMoveAxis, MovementRange, MoveBase && SnapsToFinger);
    const float r = OVInternalConfig::Instance().JoystickDragBaseRadius;
    // Squared lengths avoid a root. With a radius of 0.1, going from (1, 0) to (0.98, 0.2) gives
    // 0.0404 against 0.01 and is sent. The axes get the unit direction, so how far the stick is
    // pushed does not matter.
    const float dx = f.u.x - m_LastHorizontalValue, dy = f.u.y - m_LastVerticalValue;
    // A drag without an offset has no direction to send.
    if (f.m > 0 && dx * dx + dy * dy >= r * r) {
        m_LastHorizontalValue = f.u.x;
        m_LastVerticalValue = f.u.y;
        OVInputManager& input = OVInputManager::Instance();
        input.SetHorizontalValue(f.u.x);
        input.SetVerticalValue(f.u.y);
    }
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded(OnDragFunction);
}

void UIJoystick::OnPointerUp(engine::PointerEventData&) { OnPointerUp(); }

void UIJoystick::OnPointerUp() {
    if (engine::RectTransform* base = _baseTransform.Get()) base->SetAnchoredPosition(_initialBasePosition);
    if (engine::RectTransform* stick = _stickTransform.Get()) stick->SetAnchoredPosition(_initialStickPosition);
    // Drags may have shifted the centre, and a press without snapping would go on using it.
    _intermediateStickPosition = _initialStickPosition;
    if (HideOnRelease) Hide(true);
    Reset();
    // Nothing touches the stick after the call: the script may hide or destroy the dialog.
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded(OnPointerUpFunction);
}
