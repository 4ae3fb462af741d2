/*
 * Turns pointer events on a skill button into script calls with a skill index, a ground direction
 * and a strength. Init records the rest layout, and SetInitialStickPos or SetPosInitialed has to
 * follow it before input is taken. OnPointerDown opens a gesture, OnDrag updates the stored
 * direction and strength, and OnPointerUp reports those last values and puts the layout back.
 * _bPointerDown marks the open gesture, m_PosInited gates the pointer handlers, and m_LastUpTime
 * holds presses back for ClickCD seconds.
 */
#include "ui/widgets/UISkillstick.h"

#include <cmath>
#include <numbers>

#include "camera/OVCameraManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/RectTransformUtility.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIManager.h"

namespace {

engine::Vector2 SizeOf(const engine::RectTransform* rt) {
    const engine::Rect r = rt->rect();
    return {r.width, r.height};
}

void SetSize(engine::RectTransform* rt, const engine::Vector2& size) {
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
}

// Degrees between two directions (0 to 180), 0 when either has no length.
double UnsignedAngle(const engine::Vector2& from, const engine::Vector2& to) {
    const double denom = std::sqrt((static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y) *
                                   (static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y));
    if (denom < 1e-15) return 0;
    double c = (static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y) / denom;
    // Rounding can push the cosine slightly past 1, where acos gives NaN.
    c = c < -1 ? -1 : (c > 1 ? 1 : c);
    return std::acos(c) * 180.0 / std::numbers::pi;
}

}  // namespace

// Measures v's angle from screen up, counter-clockwise, and turns the camera's flattened forward
// by it. For v (1, 0) and a camera looking along +z the angle is 270, so cos is 0, sin is -1 and
// the result is (1, 0): right on the screen is +x on the ground. A zero v has angle 0 and gives
// the forward itself.
engine::Vector2 UISkillstick::CameraRelativeDir(const engine::Vector2& v, const engine::Vector3& forward) {
    double a = UnsignedAngle({0, 1}, v);
    // UnsignedAngle cannot tell left from right; the right half becomes 180 to 360.
    if (v.x > 0) a = 360.0 - a;
    float fx = forward.x, fz = forward.z;
    const float fm = std::sqrt(fx * fx + fz * fz);
    // A camera looking straight down has no forward on the ground.
    if (!(fm > 1e-5f)) return {0, 0};
    fx /= fm;
    fz /= fm;
    const double theta = a * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::cos(theta));
    const auto s = static_cast<float>(std::sin(theta));
    const engine::Vector2 d{fx * c - fz * s, fz * c + fx * s};
    const float m = d.magnitude();
    return m > 1e-5f ? d / m : engine::Vector2{0, 0};
}

// Takes the current base position and touch zone size as the rest state, so it has to run while
// the layout is as authored: after a release the zone is shrunk to the stick, and a second call
// would record that size as the full one.
void UISkillstick::Init() {
    if (engine::Image* stick = Stick.Get(*this)) {
        _stickTransform = engine::Ref<engine::RectTransform>(stick->rectTransform());
        _intermediateStickPosition = _initialStickPosition;
    }
    if (engine::Image* base = JoystickBase.Get(*this)) {
        _baseTransform = engine::Ref<engine::RectTransform>(base->rectTransform());
        if (engine::RectTransform* rt = _baseTransform.Get()) _initialBasePosition = rt->anchoredPosition();
    }
    if (engine::RectTransform* zone = TouchZone.Get(*this)) _initialTouchZoneRect = SizeOf(zone);
    if (engine::Image* cancel = CancelImage.Get(*this))
        _cancelTransform = engine::Ref<engine::RectTransform>(cancel->rectTransform());
    m_LastUpTime = 0;
    if (HideOnRelease) Hide(true);
    // Closes the input until a rest position is given, so one set before Init does not open it.
    m_PosInited = false;
}

// Stores the rest position without moving the stick; the next release or Reset puts it there.
void UISkillstick::SetInitialStickPos(float x, float y) {
    _initialStickPosition = {x, y};
    m_PosInited = true;
}

void UISkillstick::Hide(bool isHidden) {
    if (engine::Image* base = JoystickBase.Get(*this)) base->GetGameObject()->SetActive(!isHidden);
    if (engine::Image* cancel = CancelImage.Get(*this))
        cancel->GetGameObject()->SetActive(!isHidden && !OVUIManager::Instance().HideMainUI);
}

// Tests with the camera last kept by EventCamera, which is why OnDrag calls that first. Without a
// cancel image the answer is false, so a release goes to the up function.
bool UISkillstick::IsInCancelArea(const engine::PointerEventData& eventData) const {
    engine::RectTransform* cancel = _cancelTransform.Get();
    if (!cancel) return false;
    return engine::RectTransformUtility::RectangleContainsScreenPoint(cancel, eventData.position,
                                                                      CurrentEventCamera.Get());
}

engine::Camera* UISkillstick::EventCamera(const engine::PointerEventData& eventData) {
    if (engine::Camera* c = eventData.pressEventCamera()) CurrentEventCamera = engine::Ref<engine::Camera>(c);
    return CurrentEventCamera.Get();
}

engine::Vector2 UISkillstick::Direction(const engine::Vector2& v) const {
    engine::Camera* camera = OVCameraManager::Instance().mainCamera();
    if (!camera) return {0, 0};
    return CameraRelativeDir(v, camera->GetTransform()->forward());
}

void UISkillstick::Call(const std::string& fn, const engine::Vector2& dir, float strength) const {
    if (fn.empty()) return;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded(fn, _skillIndex, dir.x, dir.y, strength);
}

void UISkillstick::BackToRest() {
    if (engine::RectTransform* base = _baseTransform.Get()) base->SetAnchoredPosition(_initialBasePosition);
    if (engine::RectTransform* stick = _stickTransform.Get()) stick->SetAnchoredPosition(_initialStickPosition);
    _intermediateStickPosition = _initialStickPosition;
}

// OnPointerDown gives the zone back the size Init recorded.
void UISkillstick::ShrinkTouchZone() {
    engine::RectTransform* zone = TouchZone.Get(*this);
    engine::RectTransform* stick = _stickTransform.Get();
    if (zone && stick) SetSize(zone, SizeOf(stick));
}

void UISkillstick::OnPointerDown(engine::PointerEventData& eventData) {
    // Init sets m_LastUpTime to 0, so presses in the first 0.3 seconds of game time are refused as
    // well.
    if (engine::Time::time() - m_LastUpTime < ClickCD || !_stickTransform.Get() || !m_PosInited) return;
    // Has to be set before OnDrag is called below for a stick that does not snap, as OnDrag
    // returns at once without it.
    _bPointerDown = true;
    _isInCancelAreaLastTime = false;
    _intermediateStickPosition = _initialStickPosition;
    if (engine::RectTransform* base = _baseTransform.Get()) base->SetAnchoredPosition(_initialBasePosition);
    if (engine::RectTransform* zone = TouchZone.Get(*this)) SetSize(zone, _initialTouchZoneRect);
    _dragValue = {0, 0};
    _dragMagnitude = 0;
    Call(LuaPointerDownFunc, Direction({0, 0}), 0);
    if (SnapsToFinger) {
        engine::Camera* camera = EventCamera(eventData);
        uistick::MoveToTouch(_baseTransform.Get(), eventData.position, camera);
        uistick::MoveToTouch(_stickTransform.Get(), eventData.position, camera);
        // The snapped spot, not the rest position, is what the following drags hand to
        // StickFollow.
        if (engine::RectTransform* stick = _stickTransform.Get()) _intermediateStickPosition = stick->anchoredPosition();
    } else {
        OnDrag(eventData);
    }
    if (HideOnRelease) Hide(false);
}

void UISkillstick::OnDrag(engine::PointerEventData& eventData) {
    if (!_stickTransform.Get() || !_bPointerDown || !m_PosInited) return;
    engine::Camera* camera = EventCamera(eventData);
    uistick::Follow f =
        uistick::StickFollow(_stickTransform.Get(), _baseTransform.Get(), _intermediateStickPosition, eventData.position,
                             camera, JoystickMoveAxis, MovementRange, MoveBase && SnapsToFinger);
    // With range 120 a pull of 180 is cut to 120 and reports strength 1; a pull of 60 reports 0.5.
    if (f.m > MovementRange) f.m = MovementRange;
    // A range that is not positive has no deflection to measure.
    _dragMagnitude = MovementRange > 0 ? f.m / MovementRange : 0.0f;
    _dragValue = f.u;
    const engine::Vector2 dir = Direction(_dragValue);
    const bool inCancel = IsInCancelArea(eventData);
    // Compared with the previous drag's answer, so staying on one side calls nothing. A press
    // starts it at false, so a first drag already inside the area counts as a crossing.
    if (inCancel != _isInCancelAreaLastTime) {
        _isInCancelAreaLastTime = inCancel;
        if (!LuaPointerDragChangeArea.empty())
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded(LuaPointerDragChangeArea, _skillIndex, inCancel,
                                                                   dir.x, dir.y, _dragMagnitude);
    }
    Call(LuaPointerDragFunc, dir, _dragMagnitude);
}

void UISkillstick::OnPointerUp(engine::PointerEventData& eventData) {
    if (!_stickTransform.Get() || !m_PosInited) return;
    // Also set when no press was accepted, so releasing a refused press starts the ClickCD wait
    // anew.
    m_LastUpTime = engine::Time::time();
    // Puts back positions only; _dragValue and _dragMagnitude survive, and the call below reports
    // the last aim from them.
    BackToRest();
    ShrinkTouchZone();
    if (_bPointerDown) {
        const engine::Vector2 dir = Direction(_dragValue);
        Call(IsInCancelArea(eventData) ? LuaPointerUpCancelFunc : LuaPointerUpFunc, dir, _dragMagnitude);
    }
    if (HideOnRelease) Hide(true);
    _bPointerDown = false;
}

// Sends a down and up pair with the camera's forward. It does not test ClickCD itself, but starts
// the wait for the next press.
void UISkillstick::OnPointerClick(engine::PointerEventData&) {
    if (!m_PosInited) return;
    m_LastUpTime = engine::Time::time();
    _dragValue = {0, 0};
    _dragMagnitude = 0;
    const engine::Vector2 dir = Direction({0, 0});
    Call(LuaPointerDownFunc, dir, 0);
    Call(LuaPointerUpFunc, dir, 0);
}

// Ends a gesture without telling the script: the layout goes back as on a release, and with
// _bPointerDown cleared further drags are ignored and a later pointer up calls no function.
void UISkillstick::Reset() {
    if (!_stickTransform.Get()) return;
    m_LastUpTime = engine::Time::time();
    BackToRest();
    ShrinkTouchZone();
    if (HideOnRelease) Hide(true);
    _bPointerDown = false;
}

void RegisterSkillstickType() {
    using engine::fieldjson::FieldTable;
    // Builds the setter and getter of an image path from its member pointer. TouchZone refers to a
    // RectTransform, so it does not fit this type and has its own pair below.
    auto path = [](engine::ObjectPathRef<engine::Image> UISkillstick::*member) {
        return std::make_pair([member](UISkillstick& s, std::string p) { (s.*member).SetPath(std::move(p)); },
                              [member](const UISkillstick& s) { return (s.*member).ToJson(s); });
    };
    auto [setBase, getBase] = path(&UISkillstick::JoystickBase);
    auto [setStick, getStick] = path(&UISkillstick::Stick);
    auto [setCancel, getCancel] = path(&UISkillstick::CancelImage);
    FieldTable<UISkillstick>()
        .Enabled()
        .Member("MovementRange", &UISkillstick::MovementRange)
        .Member("HideOnRelease", &UISkillstick::HideOnRelease)
        .Member("MoveBase", &UISkillstick::MoveBase)
        .Member("SnapsToFinger", &UISkillstick::SnapsToFinger)
        .Member("JoystickMoveAxis", &UISkillstick::JoystickMoveAxis)
        .Path("JoystickBase", setBase, getBase)
        .Path("Stick", setStick, getStick)
        .Path(
            "TouchZone", [](UISkillstick& s, std::string p) { s.TouchZone.SetPath(std::move(p)); },
            [](const UISkillstick& s) { return s.TouchZone.ToJson(s); })
        .Path("CancelImage", setCancel, getCancel)
        .Member("LuaPointerDownFunc", &UISkillstick::LuaPointerDownFunc)
        .Member("LuaPointerDragFunc", &UISkillstick::LuaPointerDragFunc)
        .Member("LuaPointerUpFunc", &UISkillstick::LuaPointerUpFunc)
        .Member("LuaPointerUpCancelFunc", &UISkillstick::LuaPointerUpCancelFunc)
        .Member("LuaPointerDragChangeArea", &UISkillstick::LuaPointerDragChangeArea)
        .Register(UISkillstick::TypeName);
}
