/*
 * Boils the layout elements on one object down to a single number per size property. The size
 * queries pick a getter by axis and hand it to GetLayoutProperty with a fallback of 0; among
 * values that are not negative the highest priority wins, and equal priorities give the largest.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, float (ILayoutElement::*property)() const,
                                       float fallback) {
    if (!rect || !rect->GetGameObject()) return fallback;
    float best = fallback;
    int bestPriority = -1 << 30;
    bool any = false;
    for (Component* c : rect->GetGameObject()->GetAllComponents()) {
        auto* element = c->As<ILayoutElement>();
        auto* b = element ? c->As<Behaviour>() : nullptr;
        if (!element || !b || !b->IsActiveAndEnabled()) continue;
        const float v = (element->*property)();
        // Skipped before its priority counts, so an element of priority 1 answering -1 does not
        // hide one of priority 0 answering 80.
        if (v < 0) continue;
        const int p = element->layoutPriority();
        if (!any || p > bestPriority) {
            best = v;
            bestPriority = p;
            any = true;
        } else if (p == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float min = GetMinSize(rect, axis);
    const float pref =
        GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // The two may come from different elements: a minimum of 120 and a preferred size of 80 give
    // 120.
    return std::max(min, pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

}  // namespace engine
