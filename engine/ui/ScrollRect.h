#pragma once
// A viewport onto a larger content rectangle that the pointer drags and the wheel scrolls,
// horizontally and/or vertically. Unrestricted content goes anywhere; clamped content stays
// inside the view; elastic content may be pulled beyond it while dragged and springs back
// (smoothly, over the elasticity's time) when let go. Without a drag, inertia carries the last
// drag's velocity on, decaying by the deceleration rate per second. Normalised positions run
// from 0 (left, bottom) to 1 (right, top); content no larger than the view counts as 0 (or 1
// when the view starts beyond it).
//
// Motion and notices happen in LateUpdate with the unscaled frame time: onValueChanged gets the
// normalised position in every LateUpdate in which the content's position or size, or the
// view's size, changed, and the scroll bars (when given) follow; moving a scroll bar moves the
// content.

#include "engine/core/Delegate.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollRect() = default;

    RectTransform* content() const { return m_Content.Get(*this); }
    void SetContent(RectTransform* rt) { m_Content.Set(rt); }
    void SetContentPath(std::string path) { m_Content.SetPath(std::move(path)); }
    // The viewport, else the scroll view's own rectangle.
    RectTransform* viewport() const { return m_Viewport.Get(*this); }
    void SetViewport(RectTransform* rt) { m_Viewport.Set(rt); }
    void SetViewportPath(std::string path) { m_Viewport.SetPath(std::move(path)); }
    RectTransform* viewRect() const;
    Scrollbar* horizontalScrollbar() const { return m_HBar.Get(*this); }
    void SetHorizontalScrollbar(Scrollbar* s);
    void SetHorizontalScrollbarPath(std::string path) { m_HBar.SetPath(std::move(path)); }
    Scrollbar* verticalScrollbar() const { return m_VBar.Get(*this); }
    void SetVerticalScrollbar(Scrollbar* s);
    void SetVerticalScrollbarPath(std::string path) { m_VBar.SetPath(std::move(path)); }
    nlohmann::json ContentJson() const { return m_Content.ToJson(*this); }
    nlohmann::json ViewportJson() const { return m_Viewport.ToJson(*this); }
    nlohmann::json HorizontalScrollbarJson() const { return m_HBar.ToJson(*this); }
    nlohmann::json VerticalScrollbarJson() const { return m_VBar.ToJson(*this); }

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;

    Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(const Vector2& v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }
    bool dragging() const { return m_Dragging; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(const Vector2& v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    MulticastDelegate<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // One LateUpdate step of dt seconds.
    void Step(float dt);

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds() const;
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    void UpdateScrollbars(const Vector2& offset);
    void HookBars();
    void UnhookBars();

    ObjectPathRef<RectTransform> m_Content;
    ObjectPathRef<RectTransform> m_Viewport;
    ObjectPathRef<Scrollbar> m_HBar;
    ObjectPathRef<Scrollbar> m_VBar;
    Ref<Scrollbar> m_HookedH, m_HookedV;
    Delegate<void(float)> m_HListener, m_VListener;

    mutable Bounds m_ContentBounds, m_ViewBounds;
    Bounds m_PrevContentBounds, m_PrevViewBounds;
    Vector2 m_PrevPosition;
    bool m_HasPrev = false;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    bool m_Scrolling = false;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
};

}  // namespace engine
