#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

float Slider::Clamp(float v) const {
    float c = std::clamp(v, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    if (m_WholeNumbers) c = std::round(c);
    return c;
}

float Slider::value() const { return m_WholeNumbers ? std::round(m_Value) : m_Value; }

void Slider::Set(float v, bool notify) {
    const float c = Clamp(v);
    if (c == m_Value) return;
    m_Value = c;
    UpdateVisuals();
    if (notify) Engine::RaiseGuarded("Slider.onValueChanged", onValueChanged, c);
}

void Slider::SetMinValue(float v) {
    if (v == m_Min) return;
    m_Min = v;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (v == m_Max) return;
    m_Max = v;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    if (on == m_WholeNumbers) return;
    m_WholeNumbers = on;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    m_Direction = d;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (m_Min == m_Max) return 0;
    return std::clamp((value() - m_Min) / (m_Max - m_Min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(m_Min + (m_Max - m_Min) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::SetFillRect(RectTransform* rt) {
    m_Fill.Set(rt);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rt) {
    m_Handle.Set(rt);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect()) {
        Vector2 amin = fill->anchorMin(), amax = fill->anchorMax();
        amin[axis] = reverse ? 1 - n : 0;
        amax[axis] = reverse ? 1 : n;
        fill->SetAnchors(amin, amax);
    }
    if (RectTransform* handle = handleRect()) {
        Vector2 amin = handle->anchorMin(), amax = handle->anchorMax();
        amin[axis] = amax[axis] = reverse ? 1 - n : n;
        handle->SetAnchors(amin, amax);
    }
}

void Slider::DragTo(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect()) area = f->parentRect();
    if (!area) area = rectTransform();
    if (!area) return;
    const int axis = (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera(), local))
        return;
    const Rect r = area->rect();
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    float n = std::clamp((local[axis] - r.min()[axis]) / size, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    DragTo(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    DragTo(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    m_Value = Clamp(m_Value);
    UpdateVisuals();
}

}  // namespace engine
