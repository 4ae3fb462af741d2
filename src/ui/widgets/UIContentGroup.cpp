/*
 * Measures the children and resizes the group in the vertical input step; Totals then answers for
 * both axes from the stored extent, without the added distances.
 */
#include "ui/widgets/UIContentGroup.h"

#include <algorithm>

void UIContentGroup::CalculateLayoutInputVertical() {
    float w = 0, h = 0;
    for (engine::RectTransform* child : rectChildren()) {
        const engine::Vector2 min = child->anchorMin(), max = child->anchorMax(), pivot = child->pivot();
        if (!(min == max) || !(pivot == min)) continue;
        const engine::Vector2 size = child->sizeDelta(), pos = child->anchoredPosition();
        // With y pointing up, a child 40 high at y = -100 reaches 140 down.
        h = std::max(h, size.y - pos.y);
        w = std::max(w, size.x + pos.x);
    }
    m_W = w;
    m_H = h;
    if (engine::RectTransform* rt = rectTransform())
        rt->SetSizeDelta({w + absoluteDistanceX, h + absoluteDistanceY});
}
