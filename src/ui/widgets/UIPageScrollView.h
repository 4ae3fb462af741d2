#pragma once
// Turns a horizontal scroll view (the standard one on the same object) into a pager: the pages
// are the live items of the UIList on `uiList`, page k sits at the horizontal normalised position
// k / (pages - 1), and an optional `pointList` holds one indicator toggle per page. A drag that
// moved the position by at least `sensitivity` goes one page on in its direction (clamped at the
// ends; a drag that starts and ends beyond the same end is left to the scroll view's own elastic
// return); then, as for ScrollPre and ScrollNext, a tween (ease `tweenType`, a cubic ease-out
// unless set) moves the position to the page over `smoothTime` seconds. The new page's indicator
// lights while the distance left is more than a quarter of the page interval, and again at the
// end, when the first throttled mask below the page view is told to clip again.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

class UIList;
class UIFastMask;

class UIPageScrollView : public engine::Behaviour, public engine::IBeginDragHandler, public engine::IEndDragHandler {
public:
    static constexpr const char* TypeName = "UIPageScrollView";

    engine::ObjectPathRef<engine::GameObject> uiList;
    engine::ObjectPathRef<UIList> pointList;
    float smoothTime = 2;
    float sensitivity = 0.01f;
    engine::TweenService::Ease tweenType = engine::TweenService::Ease::OutCubic;

    int pageMaxIndex = 0;
    std::vector<float> listPageValue;
    std::vector<engine::Ref<engine::Toggle>> listPointToggle;
    float m_targetPos = 0;
    int nowIndex = 0;
    int nowPointIndex = 0;
    float beginDragPos = 0;
    float endDragPos = 0;
    float intervalLength = 0;

    void InitListPage();
    void ScrollPre();
    void ScrollNext();
    void SetPoint(int pointIndex);

    engine::ScrollRect* scrollRect() const { return m_ScrollRect.Get(); }

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    void OnEnable() override { InitListPage(); }
    void Start() override;

private:
    void Snap();
    float Position() const;

    engine::Ref<engine::ScrollRect> m_ScrollRect;
    engine::Ref<UIFastMask> m_FastMask;
};
