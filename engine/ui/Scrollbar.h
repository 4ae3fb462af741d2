#pragma once
// A position from 0 to 1 along a bar, with a handle whose size (0 to 1) is the visible part;
// with a number of steps above 1 the value snaps to them. Set by code or by pressing and dragging
// on the bar. onValueChanged gets the new value whenever it changes, except through
// SetValueWithoutNotify. The handle rectangle follows value and size through its anchors.

#include "engine/core/Delegate.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Scrollbar() = default;

    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float size() const { return m_Size; }
    void SetSize(float s);  // clamped to 0..1
    int numberOfSteps() const { return m_Steps; }
    void SetNumberOfSteps(int steps);
    Direction direction() const { return m_Direction; }
    void SetDirection(Direction d);

    RectTransform* handleRect() const { return m_Handle.Get(*this); }
    void SetHandleRect(RectTransform* rt);
    void SetHandleRectPath(std::string path) { m_Handle.SetPath(std::move(path)); }
    nlohmann::json HandleJson() const { return m_Handle.ToJson(*this); }

    MulticastDelegate<float> onValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;

    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void DragTo(const PointerEventData& e);

    float m_Value = 0;
    float m_Size = 0.2f;
    int m_Steps = 0;
    Direction m_Direction = Direction::LeftToRight;
    ObjectPathRef<RectTransform> m_Handle;
};

}  // namespace engine
