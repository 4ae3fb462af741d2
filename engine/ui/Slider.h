#pragma once
// A value between a minimum and a maximum (whole numbers when asked), set by code or by pressing
// and dragging along the slider's rectangle (its handle's or fill's parent rectangle when it has
// one) in its direction. onValueChanged gets the new value whenever it changes, except through
// SetValueWithoutNotify; changing the bounds clamps the value (and notifies when that changes
// it). The fill and handle rectangles follow the value through their anchors.

#include "engine/core/Delegate.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;

    float minValue() const { return m_Min; }
    void SetMinValue(float v);
    float maxValue() const { return m_Max; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool on);
    Direction direction() const { return m_Direction; }
    void SetDirection(Direction d);

    float value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    RectTransform* fillRect() const { return m_Fill.Get(*this); }
    void SetFillRect(RectTransform* rt);
    void SetFillRectPath(std::string path) { m_Fill.SetPath(std::move(path)); }
    RectTransform* handleRect() const { return m_Handle.Get(*this); }
    void SetHandleRect(RectTransform* rt);
    void SetHandleRectPath(std::string path) { m_Handle.SetPath(std::move(path)); }
    nlohmann::json FillJson() const { return m_Fill.ToJson(*this); }
    nlohmann::json HandleJson() const { return m_Handle.ToJson(*this); }

    MulticastDelegate<float> onValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;

    // The fill and handle anchors for the current value.
    void UpdateVisuals();

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void DragTo(const PointerEventData& e);

    float m_Min = 0;
    float m_Max = 1;
    bool m_WholeNumbers = false;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 0;
    ObjectPathRef<RectTransform> m_Fill;
    ObjectPathRef<RectTransform> m_Handle;
};

}  // namespace engine
