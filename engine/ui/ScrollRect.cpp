#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

float RubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport()) return v;
    return RectTransform::Of(GetGameObject());
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content();
    const Rect vr = view ? view->rect() : Rect{};
    m_ViewBounds = {vr.min(), vr.max()};
    if (!c || !view) {
        m_ContentBounds = {};
        return;
    }
    Transform* vt = view->GetTransform();
    Vector2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const Vector3& w : c->GetWorldCorners()) {
        const Vector3 l = vt->InverseTransformPoint(w);
        min = {std::min(min.x, l.x), std::min(min.y, l.y)};
        max = {std::max(max.x, l.x), std::max(max.y, l.y)};
    }
    // Content smaller than the view grows to it around its pivot.
    Vector2 size = max - min;
    Vector2 centre = (min + max) * 0.5f;
    const Vector2 pivot = c->pivot();
    const Vector2 excess = m_ViewBounds.size() - size;
    if (excess.x > 0) {
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.size().x;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.size().y;
    }
    m_ContentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = m_ContentBounds.min, max = m_ContentBounds.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = m_ViewBounds.max.x - max.x;
        const float minOffset = m_ViewBounds.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        const float maxOffset = m_ViewBounds.max.y - max.y;
        const float minOffset = m_ViewBounds.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (!(position == current)) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    const float cs = m_ContentBounds.size().x, vs = m_ViewBounds.size().x;
    if (cs <= vs || Approximately(cs, vs)) return m_ViewBounds.min.x > m_ContentBounds.min.x ? 1.0f : 0.0f;
    return (m_ViewBounds.min.x - m_ContentBounds.min.x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    const float cs = m_ContentBounds.size().y, vs = m_ViewBounds.size().y;
    if (cs <= vs || Approximately(cs, vs)) return m_ViewBounds.min.y > m_ContentBounds.min.y ? 1.0f : 0.0f;
    return (m_ViewBounds.min.y - m_ContentBounds.min.y) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(const Vector2& v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds();
    const float hidden = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
    const float contentMin = m_ViewBounds.min[axis] - value * hidden;
    const float move = contentMin - m_ContentBounds.min[axis];
    if (std::fabs(move) > 0.01f) {
        Vector2 p = c->anchoredPosition();
        p[axis] += move;
        c->SetAnchoredPosition(p);
        m_Velocity[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !content()) return;
    UpdateBounds();
    m_PointerStartLocalCursor = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(),
                                                             m_PointerStartLocalCursor);
    m_ContentStartPosition = content()->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_Dragging || e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !content()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_Dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content()) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // The wheel turned up (positive) shows what is above: the content moves down.
    delta.y *= -1;
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content()->anchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
    SetContentAnchoredPosition(position);
    m_Scrolling = true;
}

void ScrollRect::UpdateScrollbars(const Vector2& offset) {
    if (Scrollbar* h = horizontalScrollbar()) {
        const float cs = m_ContentBounds.size().x;
        h->SetSize(cs > 0 ? std::clamp((m_ViewBounds.size().x - std::fabs(offset.x)) / cs, 0.0f, 1.0f) : 1.0f);
        h->SetValue(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalScrollbar()) {
        const float cs = m_ContentBounds.size().y;
        v->SetSize(cs > 0 ? std::clamp((m_ViewBounds.size().y - std::fabs(offset.y)) / cs, 0.0f, 1.0f) : 1.0f);
        v->SetValue(verticalNormalizedPosition());
    }
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
    UnhookBars();
    m_HBar.Set(s);
    if (IsActiveAndEnabled()) HookBars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
    UnhookBars();
    m_VBar.Set(s);
    if (IsActiveAndEnabled()) HookBars();
}

void ScrollRect::HookBars() {
    Ref<ScrollRect> self(this);
    if (Scrollbar* h = horizontalScrollbar()) {
        m_HListener = Delegate<void(float)>([self](float v) {
            if (self) self->SetNormalizedPosition(v, 0);
        });
        h->onValueChanged += m_HListener;
        m_HookedH = Ref<Scrollbar>(h);
    }
    if (Scrollbar* v = verticalScrollbar()) {
        m_VListener = Delegate<void(float)>([self](float value) {
            if (self) self->SetNormalizedPosition(value, 1);
        });
        v->onValueChanged += m_VListener;
        m_HookedV = Ref<Scrollbar>(v);
    }
}

void ScrollRect::UnhookBars() {
    if (Scrollbar* h = m_HookedH.Get()) h->onValueChanged -= m_HListener;
    if (Scrollbar* v = m_HookedV.Get()) v->onValueChanged -= m_VListener;
    m_HookedH = nullptr;
    m_HookedV = nullptr;
}

void ScrollRect::OnEnable() { HookBars(); }

void ScrollRect::OnDisable() {
    UnhookBars();
    m_Dragging = false;
    m_Scrolling = false;
    m_Velocity = {};
}

void ScrollRect::LateUpdate() { Step(Time::unscaledDeltaTime()); }

void ScrollRect::Step(float dt) {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds();
    Vector2 offset = CalculateOffset({});
    if (!m_Dragging && (!(offset == Vector2{}) || !(m_Velocity == Vector2{}))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = m_Velocity[axis];
                float smoothTime = elasticity;
                if (m_Scrolling) smoothTime *= 3.0f;
                position[axis] = Mathf::SmoothDamp(c->anchoredPosition()[axis],
                                                   c->anchoredPosition()[axis] + offset[axis], speed, smoothTime, dt);
                if (std::fabs(speed) < 1) speed = 0;
                m_Velocity[axis] = speed;
            } else if (inertia) {
                m_Velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(m_Velocity[axis]) < 1) m_Velocity[axis] = 0;
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - m_PrevPosition) / dt;
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, std::min(1.0f, dt * 10));
    }
    UpdateBounds();
    const Vector2 now = c->anchoredPosition();
    if (!m_HasPrev || !(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        !(now == m_PrevPosition)) {
        const bool first = !m_HasPrev;
        m_PrevViewBounds = m_ViewBounds;
        m_PrevContentBounds = m_ContentBounds;
        m_PrevPosition = now;
        m_HasPrev = true;
        UpdateScrollbars(offset);
        if (!first) Engine::RaiseGuarded("ScrollRect.onValueChanged", onValueChanged, normalizedPosition());
    }
    m_Scrolling = false;
}

}  // namespace engine
