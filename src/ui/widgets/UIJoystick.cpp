#include "ui/widgets/UIJoystick.h"

#include "camera/OVInputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransformUtility.h"
#include "script/OVLuaScripteManager.h"

namespace {

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
    return image ? image->rectTransform() : nullptr;
}

void Place(const engine::Ref<engine::Image>& image, const engine::Vector2& position) {
    if (engine::RectTransform* rt = RectOf(image)) rt->SetAnchoredPosition(position);
}

}  // namespace

void UIJoystick::Init() {
    if (engine::RectTransform* rt = RectOf(Stick)) m_stickRest = rt->anchoredPosition();
    if (engine::RectTransform* rt = RectOf(JoystickBase)) m_baseRest = rt->anchoredPosition();
    m_held = false;
    SetAxis({0, 0});
    if (HideOnRelease) SetVisible(false);
}

bool UIJoystick::ToLocal(const engine::Vector2& screen, const engine::PointerEventData& eventData,
                         engine::Vector2& out) const {
    engine::RectTransform* zone = TouchZone.Get();
    if (!zone) return false;
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(zone, screen, eventData.pressEventCamera(),
                                                                            out);
}

void UIJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (!ToLocal(eventData.position, eventData, m_pressLocal)) return;
    m_held = true;
    if (MoveBase) {
        // The stick's rest follows the base so that a new press starts centred under the finger.
        m_stickRest = m_stickRest - m_baseRest + m_pressLocal;
        m_baseRest = m_pressLocal;
        Place(JoystickBase, m_baseRest);
        Place(Stick, m_stickRest);
    }
    SetVisible(true);
}

void UIJoystick::OnDrag(engine::PointerEventData& eventData) {
    if (!m_held) return;
    engine::Vector2 local;
    if (!ToLocal(eventData.position, eventData, local)) return;
    // A range that is not positive (a background without a sprite) cannot scale an offset.
    if (MovementRange <= 0) return;
    engine::Vector2 axis = (local - m_pressLocal) / MovementRange;
    const float length = axis.magnitude();
    if (length > 1) axis = axis / length;
    Place(Stick, m_stickRest + axis * MovementRange);
    SetAxis(axis);
}

void UIJoystick::OnPointerUp(engine::PointerEventData&) { OnPointerUp(); }

void UIJoystick::OnPointerUp() {
    m_held = false;
    Place(Stick, m_stickRest);
    Place(JoystickBase, m_baseRest);
    SetAxis({0, 0});
    if (HideOnRelease) SetVisible(false);
    // Nothing touches the stick after the call: the script may hide or destroy the dialog.
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded(OnPointerUpFunction);
}

void UIJoystick::SetAxis(const engine::Vector2& axis) {
    m_axis = axis;
    OVInputManager::Instance().SetJoystickAxis(axis);
}

void UIJoystick::SetVisible(bool on) {
    if (JoystickBase) JoystickBase->GetGameObject()->SetActive(on);
    if (Stick) Stick->GetGameObject()->SetActive(on);
}
