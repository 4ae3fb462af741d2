/*
 * Measures the active listed rectangles in one step and places them in another.
 * CalculateLayoutInputVertical stores the width and height that Totals reports and resizes the
 * group; SetLayoutVertical walks the same entries and moves them. LayoutInputsChanged passes its
 * watch the layout fields and the length of the list, not the entries themselves.
 */
#include "ui/widgets/UIHeightGroup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"

void UIHeightGroup::CalculateLayoutInputVertical() {
    float w = 0, h = 0;
    for (auto& ref : dynamicRect) {
        engine::RectTransform* entry = ref.Get(*this);
        if (!entry || !entry->GetGameObject()->ActiveSelf()) continue;
        if (auto* fitter = entry->GetGameObject()->GetComponent<engine::ContentSizeFitter>())
            fitter->SetLayoutVertical();
        h += std::max(0.0f, entry->sizeDelta().y);
        w = std::max(w, entry->sizeDelta().x + entry->anchoredPosition().x);
    }
    m_W = w;
    m_H = h;
    if (engine::RectTransform* rt = rectTransform())
        rt->SetSizeDelta({w + absoluteDistanceX, h + absoluteDistanceY});
}

void UIHeightGroup::SetLayoutVertical() {
    if (dynamicRect.empty() || !autoSetDynamicRectChildPosY) return;
    float y = 0;
    for (auto& ref : dynamicRect) {
        engine::RectTransform* entry = ref.Get(*this);
        if (!entry || !entry->GetGameObject()->ActiveSelf()) continue;
        // Down is negative: heights 30 and 20 with a spacing of 5 land at 0 and -35.
        entry->SetAnchoredPosition({entry->anchoredPosition().x, -y});
        y += entry->sizeDelta().y + dynamicRectChildSpacing;
    }
}

bool UIHeightGroup::LayoutInputsChanged() {
    return m_Watch.Changed(absoluteDistanceX, absoluteDistanceY, autoSetDynamicRectChildPosY, dynamicRectChildSpacing,
                           dynamicRect.size());
}
