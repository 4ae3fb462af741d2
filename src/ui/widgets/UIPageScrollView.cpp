/*
 * Pages a horizontal scroll view by turning drags and previous or next calls into a target
 * position and tweening to it. InitListPage runs at each enable and must have found items before a
 * drag end or step call does anything. Those calls move nowIndex and m_targetPos together, then
 * Snap drives the view there, with nowPointIndex trailing until the new indicator is lit.
 */
#include "ui/widgets/UIPageScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "ui/widgets/UIFastMask.h"
#include "ui/widgets/UIList.h"

void UIPageScrollView::Start() {
    m_ScrollRect = engine::Ref<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
    for (UIFastMask* mask : GetGameObject()->GetComponentsInChildren<UIFastMask>(true))
        if (mask->GetGameObject() != GetGameObject()) {
            m_FastMask = engine::Ref<UIFastMask>(mask);
            break;
        }
}

float UIPageScrollView::Position() const {
    const engine::ScrollRect* s = m_ScrollRect.Get();
    return s ? s->horizontalNormalizedPosition() : 0;
}

void UIPageScrollView::InitListPage() {
    engine::GameObject* listObject = uiList.Get(*this);
    UIList* list = listObject ? listObject->GetComponent<UIList>() : nullptr;
    if (!list) return;
    const int n = list->GetItemCount();
    // An empty list makes this -1, so the clamps elsewhere use max(0, pageMaxIndex) to keep their
    // upper bound from falling below the lower one.
    pageMaxIndex = n - 1;
    if (n <= 0) return;
    listPageValue.clear();
    // Five pages give 0, 0.25, 0.5, 0.75 and 1; a single page gets 0, which avoids dividing by
    // zero.
    for (int k = 0; k < n; ++k)
        listPageValue.push_back(pageMaxIndex == 0 ? 0.0f : static_cast<float>(k) / static_cast<float>(pageMaxIndex));
    if (UIList* points = pointList.Get(*this)) {
        listPointToggle.clear();
        for (int k = 0; k < n && k < points->GetItemCount(); ++k) {
            engine::GameObject* item = points->GetItemByIndex(k);
            if (!item) continue;
            if (auto* toggle = item->GetComponentInChildren<engine::Toggle>(true))
                listPointToggle.emplace_back(toggle);
        }
    }
    intervalLength = pageMaxIndex == 0 ? 0.0f : 1.0f / static_cast<float>(pageMaxIndex);
    SetPoint(nowIndex);
}

void UIPageScrollView::SetPoint(int pointIndex) {
    if (pointIndex < 0 || !pointList.Get(*this) || pointIndex > pageMaxIndex ||
        pointIndex >= static_cast<int>(listPointToggle.size()))
        return;
    engine::Toggle* toggle = listPointToggle[static_cast<std::size_t>(pointIndex)].Get();
    if (!toggle) return;
    toggle->SetIsOn(true);
    nowPointIndex = pointIndex;
}

void UIPageScrollView::OnBeginDrag(engine::PointerEventData&) {
    if (pageMaxIndex == 0) return;
    // A snap still running would keep writing the position against the drag.
    engine::TweenService::Instance().KillAll(this);
    beginDragPos = Position();
}

void UIPageScrollView::OnEndDrag(engine::PointerEventData&) {
    if (pageMaxIndex == 0 || listPageValue.empty()) return;
    const float p = Position();
    const float b = beginDragPos;
    endDragPos = p;
    if ((b > 1 && p > 1) || (b < 0 && p < 0)) return;
    // With five pages, page 1 at 0.25 and sensitivity 0.01, a drag to 0.27 picks page 2 and target
    // 0.5; a drag to 0.255 keeps the old target, so Snap goes back to it.
    if (std::fabs(p - b) >= sensitivity) {
        nowIndex = std::clamp(p > b ? nowIndex + 1 : nowIndex - 1, 0, std::max(0, pageMaxIndex));
        m_targetPos = listPageValue[static_cast<std::size_t>(std::min<int>(nowIndex, static_cast<int>(listPageValue.size()) - 1))];
    }
    Snap();
}

void UIPageScrollView::ScrollPre() {
    if (listPageValue.empty()) return;
    nowIndex = std::clamp(nowIndex - 1, 0, std::max(0, pageMaxIndex));
    m_targetPos = listPageValue[static_cast<std::size_t>(std::min<int>(nowIndex, static_cast<int>(listPageValue.size()) - 1))];
    Snap();
}

void UIPageScrollView::ScrollNext() {
    if (listPageValue.empty()) return;
    nowIndex = std::clamp(nowIndex + 1, 0, std::max(0, pageMaxIndex));
    m_targetPos = listPageValue[static_cast<std::size_t>(std::min<int>(nowIndex, static_cast<int>(listPageValue.size()) - 1))];
    Snap();
}

void UIPageScrollView::Snap() {
    auto& tweens = engine::TweenService::Instance();
    // Must come before the new tween, which has the same owner and would be killed too.
    tweens.KillAll(this);
    engine::Ref<UIPageScrollView> self(this);
    const engine::TweenId id =
        tweens.Value(this, Position(), m_targetPos, smoothTime, tweenType, [self](float value) {
            UIPageScrollView* v = self.Get();
            if (!v) return false;
            if (engine::ScrollRect* s = v->m_ScrollRect.Get()) s->SetHorizontalNormalizedPosition(value);
            // With an interval of 0.25, a move from 0.25 to 0.5 lights the new indicator at the
            // first step below 0.4375; after that the two indices match.
            if (v->nowIndex != v->nowPointIndex && std::fabs(value - v->m_targetPos) > v->intervalLength * 0.25f)
                v->SetPoint(v->nowIndex);
            return true;
        });
    tweens.OnComplete(id, [self] {
        UIPageScrollView* v = self.Get();
        if (!v) return;
        // Covers a snap that began within a quarter interval of its target, where no step lit the
        // indicator.
        v->SetPoint(v->nowIndex);
        if (UIFastMask* mask = v->m_FastMask.Get()) mask->SetNeedUpdate();
    });
}
