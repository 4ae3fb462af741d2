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
//
// ScrollRectBase is the one scroll core; ScrollRect is the standard view on it, and the widget
// library's views (the recycling view, the drag-only view) derive from the core and change it
// through its hooks: a bounds update that may add or remove content first (UpdateItems, after
// which the canvases are updated at once and the content is measured again), a clamp-adjust step
// in the bounds update (clamped content that shrank is pulled back inside the view), the tripled
// elastic smooth time in a frame with a wheel event, which pointers may drag and scroll, the
// rubber-band factor, the axes movement is allowed on, the normalised positions and the scroll
// bar sizes.

#include "engine/core/Delegate.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

class ScrollRectBase : public Behaviour,
                       public IInitializePotentialDragHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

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
    virtual void StopMovement() { m_Velocity = {}; }
    bool dragging() const { return m_Dragging; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(const Vector2& v);
    virtual float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    virtual float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    virtual void SetNormalizedPosition(float value, int axis);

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

protected:
    ScrollRectBase() = default;

    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };

    // ---- hooks
    // The axes the content may move along.
    virtual bool MovesHorizontally() const { return horizontal; }
    virtual bool MovesVertically() const { return vertical; }
    // Called by the bounds update with recycling; true when content was added or removed.
    virtual bool UpdateItems(const Bounds& viewBounds, const Bounds& contentBounds) {
        (void)viewBounds;
        (void)contentBounds;
        return false;
    }
    // Whether a pointer event is taken: begin is the begin of a drag, else a drag event.
    virtual bool AcceptsDrag(const PointerEventData& e, bool begin) const;
    virtual bool AcceptsEndDrag(const PointerEventData& e) const;
    virtual bool AcceptsScroll(const PointerEventData& e) const;
    virtual float RubberScale() const { return 1; }
    // A scroll bar's size along the axis for the view's elastic offset there.
    virtual float ScrollbarSize(int axis, float offset) const;
    virtual void SetContentAnchoredPosition(Vector2 position);

    // Pull clamped content that shrank back inside the view in the bounds update.
    bool m_ClampAdjust = false;
    // Triple the elastic smooth time in a frame in which the wheel turned.
    bool m_WheelElasticity = true;

    void UpdateBounds(bool updateItems = false) const;
    Vector2 CalculateOffset(const Vector2& delta) const;
    // Moves the content, the previous frame's position and the drag's start by delta (content
    // added or removed before what is shown keeps it in place).
    void ShiftContent(const Vector2& delta);

    mutable Bounds m_ContentBounds, m_ViewBounds;
    Bounds m_PrevContentBounds, m_PrevViewBounds;
    Vector2 m_PrevPosition;
    bool m_HasPrev = false;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    bool m_Scrolling = false;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;

private:
    void MeasureBounds() const;
    void UpdateScrollbars(const Vector2& offset);
    void HookBars();
    void UnhookBars();

    ObjectPathRef<RectTransform> m_Content;
    ObjectPathRef<RectTransform> m_Viewport;
    ObjectPathRef<Scrollbar> m_HBar;
    ObjectPathRef<Scrollbar> m_VBar;
    Ref<Scrollbar> m_HookedH, m_HookedV;
    Delegate<void(float)> m_HListener, m_VListener;
};

// The standard scroll view.
class ScrollRect final : public ScrollRectBase {
public:
    ScrollRect() = default;
};

}  // namespace engine
