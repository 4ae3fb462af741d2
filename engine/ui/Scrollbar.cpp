/*
 * Turns a stored number into a snapped scroll position, lays out the handle for it and turns
 * pointer positions back into values. The raw number is kept as given, and clamping and snapping
 * happen on each read through value(). Presses and drags go through DragTo to the same setter as
 * code does, so they share its change test, layout and notice.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

float Scrollbar::value() const {
    float v = std::clamp(m_Value, 0.0f, 1.0f);
    // With 5 steps, 0.3 becomes round(1.2) / 4 = 0.25. One step counts as none, which also avoids
    // dividing by zero.
    if (m_Steps > 1) v = std::round(v * static_cast<float>(m_Steps - 1)) / static_cast<float>(m_Steps - 1);
    return v;
}

void Scrollbar::Set(float v, bool notify) {
    const float before = value();
    m_Value = v;
    const float now = value();
    // Compares effective values, so a move within one step (0.3 to 0.35 with 5 steps) raises
    // nothing.
    if (now == before) return;
    UpdateVisuals();
    if (notify) Engine::RaiseGuarded("Scrollbar.onValueChanged", onValueChanged, now);
}

void Scrollbar::SetSize(float s) {
    m_Size = std::clamp(s, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    // The raw value survives, so going from 0 to 5 steps can turn 0.3 into 0.25, and going back
    // restores 0.3.
    const float before = value();
    m_Steps = std::max(0, steps);
    if (value() != before) {
        UpdateVisuals();
        Engine::RaiseGuarded("Scrollbar.onValueChanged", onValueChanged, value());
    }
}

void Scrollbar::SetDirection(Direction d) {
    m_Direction = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rt) {
    m_Handle.Set(rt);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect();
    if (!handle) return;
    const int axis = (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    // The handle travels only the part it doesn't fill: value 0.25 and size 0.2 give 0.2, so
    // anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed. The other axis keeps its anchors.
    const float movement = value() * (1 - m_Size);
    Vector2 amin = handle->anchorMin(), amax = handle->anchorMax();
    if (reverse) {
        amin[axis] = 1 - movement - m_Size;
        amax[axis] = 1 - movement;
    } else {
        amin[axis] = movement;
        amax[axis] = movement + m_Size;
    }
    handle->SetAnchors(amin, amax);
}

void Scrollbar::DragTo(const PointerEventData& e) {
    RectTransform* area = handleRect() ? handleRect()->parentRect() : nullptr;
    if (!area) area = rectTransform();
    if (!area) return;
    const int axis = (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera(), local))
        return;
    const Rect r = area->rect();
    const float length = axis == 0 ? r.width : r.height;
    const float remaining = length * (1 - m_Size);
    // A handle filling the bar has nowhere to go, and the division below needs a positive length.
    if (remaining <= 0) return;
    // The pointer holds the handle's centre.
    const float corner = local[axis] - r.min()[axis] - length * m_Size / 2;
    // With length 100 and size 0.2, a pointer 50 from the edge gives 40 / 80 = 0.5.
    const float n = std::clamp(corner / remaining, 0.0f, 1.0f);
    SetValue(reverse ? 1 - n : n);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    DragTo(e);
}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    DragTo(e);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::OnEnable() {
    // A handle set by path isn't laid out at that moment, so enabling does it.
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine
