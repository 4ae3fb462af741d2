/*
 * Moves a content rectangle within a view by drag, wheel, scrollbars and a step in LateUpdate.
 * UpdateBounds measures both in the view's local space, and CalculateOffset reads those cached
 * bounds to tell how far a move would leave a gap, so measuring has to come first. Drag and wheel
 * input set the position directly. Step then springs or glides the content, tracks drag velocity,
 * and refreshes the scrollbars and raises the change event when something differs from the last
 * recorded state. Scrollbar listeners come back in through SetNormalizedPosition.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// Resistance grows with the pull, and the result stays below the view's size. For a view of 100, a
// stretch of 100 gives (1 - 1 / 1.55) * 100, about 35.5. The sign follows the stretch.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// The tolerance scales with the larger value, with a small fixed floor for values near zero.
bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace

RectTransform* ScrollRectBase::viewRect() const {
    if (RectTransform* v = viewport()) return v;
    // Without a viewport the object's own rectangle is the view, and Of adds one if it is missing.
    return RectTransform::Of(GetGameObject());
}

void ScrollRectBase::MeasureBounds() const {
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
    // All four corners are taken because the content may be rotated or scaled relative to the
    // view; the bounds are the upright box around them.
    for (const Vector3& w : c->GetWorldCorners()) {
        const Vector3 l = vt->InverseTransformPoint(w);
        min = {std::min(min.x, l.x), std::min(min.y, l.y)};
        max = {std::max(max.x, l.x), std::max(max.y, l.y)};
    }
    m_ContentBounds = {min, max};
}

namespace {
// A forced canvas update inside a bounds update must not start another one.
bool g_InItemsUpdate = false;
}  // namespace

void ScrollRectBase::UpdateBounds(bool updateItems) const {
    MeasureBounds();
    RectTransform* c = content();
    if (!c) return;
    // The flag is shared by all scroll rects, so a nested update of another one skips its items
    // too.
    if (updateItems && !g_InItemsUpdate) {
        g_InItemsUpdate = true;
        bool changed = false;
        Engine::Guard("ScrollRect.UpdateItems",
                      [&] { changed = const_cast<ScrollRectBase*>(this)->UpdateItems(m_ViewBounds, m_ContentBounds); });
        // Changed items may alter the content's size, which shows after the canvases are laid out,
        // hence the second measurement.
        if (changed) {
            Canvas::ForceUpdateCanvases();
            MeasureBounds();
        }
        g_InItemsUpdate = false;
        // The item update or the layout may have replaced or removed the content.
        c = content();
        if (!c) return;
    }
    // Content smaller than the view grows to it around its pivot.
    Vector2 size = m_ContentBounds.size();
    Vector2 centre = m_ContentBounds.center();
    const Vector2 pivot = c->pivot();
    // With a view from 0 to 300, content from 200 to 300 and pivot y 1, the excess is 200. The
    // centre moves from 250 to 150 and the bounds become 0 to 300, with the top edge kept.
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
    if (m_ClampAdjust && movementType == MovementType::Clamped) {
        // Content that shrank while clamped comes back inside the view.
        Vector2 delta;
        // With a view from 0 to 100 and content from -80 to 70, the upper edge falls 30 short. The
        // smaller of 80 and 30 is taken, and the content ends at -50 to 100.
        for (int axis = 0; axis < 2; ++axis) {
            if (m_ViewBounds.max[axis] > m_ContentBounds.max[axis])
                delta[axis] = std::min(m_ViewBounds.min[axis] - m_ContentBounds.min[axis],
                                       m_ViewBounds.max[axis] - m_ContentBounds.max[axis]);
            else if (m_ViewBounds.min[axis] < m_ContentBounds.min[axis])
                delta[axis] = std::max(m_ViewBounds.min[axis] - m_ContentBounds.min[axis],
                                       m_ViewBounds.max[axis] - m_ContentBounds.max[axis]);
        }
        if (delta.x * delta.x + delta.y * delta.y > std::numeric_limits<float>::epsilon()) {
            Vector2 p = c->anchoredPosition() + delta;
            // An axis that does not scroll keeps its position, so the shift really made may be
            // smaller than delta.
            if (!MovesHorizontally()) p.x = c->anchoredPosition().x;
            if (!MovesVertically()) p.y = c->anchoredPosition().y;
            const Vector2 moved = p - c->anchoredPosition();
            c->SetAnchoredPosition(p);
            // The cached bounds are shifted along instead of being measured again.
            m_ContentBounds = {m_ContentBounds.min + moved, m_ContentBounds.max + moved};
        }
    }
}

// Moves the content without it counting as motion. The recorded position and the drag's start
// shift by the same amount, so the velocity sees no jump and a running drag does not pull the
// content back.
void ScrollRectBase::ShiftContent(const Vector2& delta) {
    RectTransform* c = content();
    if (!c) return;
    c->SetAnchoredPosition(c->anchoredPosition() + delta);
    m_PrevPosition += delta;
    m_ContentStartPosition += delta;
}

// The flag is true when a drag begins and false while it goes on; this version treats both alike.
bool ScrollRectBase::AcceptsDrag(const PointerEventData& e, bool) const {
    return e.button == PointerEventData::InputButton::Left && IsActiveAndEnabled();
}

bool ScrollRectBase::AcceptsEndDrag(const PointerEventData& e) const {
    return e.button == PointerEventData::InputButton::Left;
}

bool ScrollRectBase::AcceptsScroll(const PointerEventData&) const { return IsActiveAndEnabled(); }

float ScrollRectBase::ScrollbarSize(int axis, float offset) const {
    const float cs = m_ContentBounds.size()[axis];
    // Stretching past an edge shrinks the handle: view 200, content 800 and offset 40 give 160 /
    // 800 = 0.2. Empty content fills the bar.
    return cs > 0 ? std::clamp((m_ViewBounds.size()[axis] - std::fabs(offset)) / cs, 0.0f, 1.0f) : 1.0f;
}

// The correction that closes the gap left once the content has moved by delta, zero when there is
// none. With a view from 0 to 100 and content from -20 to 280, a move of 30 puts the lower edge at
// 10, so the answer is -10.
Vector2 ScrollRectBase::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = m_ContentBounds.min, max = m_ContentBounds.max;
    if (MovesHorizontally()) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = m_ViewBounds.max.x - max.x;
        const float minOffset = m_ViewBounds.min.x - min.x;
        // If both edges fell short, the left one would win here and the top one in the vertical
        // case.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (MovesVertically()) {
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

void ScrollRectBase::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!MovesHorizontally()) position.x = current.x;
    if (!MovesVertically()) position.y = current.y;
    // An unchanged position skips the new measurement and the item update that comes with it.
    if (!(position == current)) {
        c->SetAnchoredPosition(position);
        UpdateBounds(true);
    }
}

float ScrollRectBase::horizontalNormalizedPosition() const {
    UpdateBounds();
    const float cs = m_ContentBounds.size().x, vs = m_ViewBounds.size().x;
    // Content that fits has no hidden length to divide by, so the answer is one end or the other.
    if (cs <= vs || Approximately(cs, vs)) return m_ViewBounds.min.x > m_ContentBounds.min.x ? 1.0f : 0.0f;
    // With a view from 0 to 100 and content from -75 to 225, this is 75 / 200 = 0.375.
    return (m_ViewBounds.min.x - m_ContentBounds.min.x) / (cs - vs);
}

float ScrollRectBase::verticalNormalizedPosition() const {
    UpdateBounds();
    const float cs = m_ContentBounds.size().y, vs = m_ViewBounds.size().y;
    if (cs <= vs || Approximately(cs, vs)) return m_ViewBounds.min.y > m_ContentBounds.min.y ? 1.0f : 0.0f;
    // 0 shows the bottom of the content and 1 the top.
    return (m_ViewBounds.min.y - m_ContentBounds.min.y) / (cs - vs);
}

void ScrollRectBase::SetNormalizedPosition(const Vector2& v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRectBase::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds(true);
    const float hidden = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
    // With 200 hidden, a view starting at 0 and value 0.25, the content's lower edge belongs at
    // -50; if it is at -75 now, the move is 25.
    const float contentMin = m_ViewBounds.min[axis] - value * hidden;
    const float move = contentMin - m_ContentBounds.min[axis];
    // A value that matches the present position, as when a scrollbar hands it back, neither moves
    // the content nor stops its glide.
    if (std::fabs(move) > 0.01f) {
        Vector2 p = c->anchoredPosition();
        p[axis] += move;
        c->SetAnchoredPosition(p);
        m_Velocity[axis] = 0;
        UpdateBounds(true);
    }
}

void ScrollRectBase::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Pressing stops a glide even if no drag follows.
    m_Velocity = {};
}

void ScrollRectBase::OnBeginDrag(PointerEventData& e) {
    if (!AcceptsDrag(e, true) || !content()) return;
    UpdateBounds(true);
    m_PointerStartLocalCursor = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(),
                                                             m_PointerStartLocalCursor);
    // OnDrag works from this position and the start cursor, not from step to step, so rounding
    // does not build up.
    m_ContentStartPosition = content()->anchoredPosition();
    m_Dragging = true;
}

void ScrollRectBase::OnDrag(PointerEventData& e) {
    if (!m_Dragging || !AcceptsDrag(e, false) || !content()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local))
        return;
    UpdateBounds(true);
    Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // Puts the content exactly at the edge; the elastic case below then gives part of the pull
    // back. Pulled 50 past the edge of a view of 100, with a RubberScale of 1, the content ends
    // about 21.6 past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberScale() * RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0) position.y -= RubberScale() * RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRectBase::OnEndDrag(PointerEventData& e) {
    if (!AcceptsEndDrag(e)) return;
    // The velocity is kept, so Step can let the content glide on.
    m_Dragging = false;
}

void ScrollRectBase::OnScroll(PointerEventData& e) {
    if (!AcceptsScroll(e) || !content()) return;
    UpdateBounds(true);
    Vector2 delta = e.scrollDelta;
    // The wheel turned up (positive) shows what is above: the content moves down.
    delta.y *= -1;
    const bool horizontal = MovesHorizontally(), vertical = MovesVertically();
    // With one scrolling axis, the stronger wheel direction drives it: a delta of (5, -1) on a
    // vertical list scrolls by 5.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content()->anchoredPosition() + delta * scrollSensitivity;
    // Other movement types may pass the edge here; for elastic ones Step brings the content back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds(true);
    // Tells the next Step that the wheel moved the content; Step clears it at its end.
    m_Scrolling = true;
}

void ScrollRectBase::UpdateScrollbars(const Vector2& offset) {
    if (Scrollbar* h = horizontalScrollbar()) {
        h->SetSize(ScrollbarSize(0, offset.x));
        h->SetValue(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalScrollbar()) {
        v->SetSize(ScrollbarSize(1, offset.y));
        v->SetValue(verticalNormalizedPosition());
    }
}

void ScrollRectBase::SetHorizontalScrollbar(Scrollbar* s) {
    // Both bars are unhooked, because HookBars subscribes both and the other one would otherwise
    // be subscribed twice.
    UnhookBars();
    m_HBar.Set(s);
    if (IsActiveAndEnabled()) HookBars();
}

void ScrollRectBase::SetVerticalScrollbar(Scrollbar* s) {
    UnhookBars();
    m_VBar.Set(s);
    if (IsActiveAndEnabled()) HookBars();
}

void ScrollRectBase::HookBars() {
    // The listeners hold a reference that they test, so a bar that outlives this object calls
    // nothing.
    Ref<ScrollRectBase> self(this);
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

void ScrollRectBase::UnhookBars() {
    // Uses the bars recorded when hooking, since the current ones may differ by now.
    if (Scrollbar* h = m_HookedH.Get()) h->onValueChanged -= m_HListener;
    if (Scrollbar* v = m_HookedV.Get()) v->onValueChanged -= m_VListener;
    m_HookedH = nullptr;
    m_HookedV = nullptr;
}

void ScrollRectBase::OnEnable() { HookBars(); }

void ScrollRectBase::OnDisable() {
    UnhookBars();
    m_Dragging = false;
    m_Scrolling = false;
    m_Velocity = {};
}

void ScrollRectBase::LateUpdate() { Step(Time::unscaledDeltaTime()); }

void ScrollRectBase::Step(float dt) {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds(true);
    c = content();
    if (!c) return;
    Vector2 offset = CalculateOffset({});
    // While dragging, the pointer decides the position; otherwise there is work when the content
    // is out of place or still moving.
    if (!m_Dragging && (!(offset == Vector2{}) || !(m_Velocity == Vector2{}))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = m_Velocity[axis];
                float smoothTime = elasticity;
                if (m_Scrolling && m_WheelElasticity) smoothTime *= 3.0f;
                // The target is the edge itself, the present position plus the offset. SmoothDamp
                // carries the velocity on between steps.
                position[axis] = Mathf::SmoothDamp(c->anchoredPosition()[axis],
                                                   c->anchoredPosition()[axis] + offset[axis], speed, smoothTime, dt);
                if (std::fabs(speed) < 1) speed = 0;
                m_Velocity[axis] = speed;
            } else if (inertia) {
                // The power makes the slowdown independent of the frame rate: at a rate of 0.25,
                // half a second leaves half the velocity, in one step or many.
                m_Velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(m_Velocity[axis]) < 1) m_Velocity[axis] = 0;
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Keeps a glide from carrying clamped content past the edge.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Needs a positive dt because it divides by it. The velocity follows the drag smoothly: at dt
    // 0.02 a fifth of the difference is taken, and from 0.1 on the whole of it.
    if (m_Dragging && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - m_PrevPosition) / dt;
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, std::min(1.0f, dt * 10));
    }
    UpdateBounds();
    const Vector2 now = c->anchoredPosition();
    if (!m_HasPrev || !(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        !(now == m_PrevPosition)) {
        // The first step records the state and sets the scrollbars but raises no event.
        const bool first = !m_HasPrev;
        m_PrevViewBounds = m_ViewBounds;
        m_PrevContentBounds = m_ContentBounds;
        // Recorded before the bars and handlers run, so content they move counts as a change at
        // the next step.
        m_PrevPosition = now;
        m_HasPrev = true;
        UpdateScrollbars(offset);
        if (!first) Engine::RaiseGuarded("ScrollRect.onValueChanged", onValueChanged, normalizedPosition());
    }
    m_Scrolling = false;
}

}  // namespace engine
