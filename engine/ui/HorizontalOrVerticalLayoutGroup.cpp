/*
 * Measures and places children in a single row or column. GetChildSizes gives one child's minimum,
 * preferred and flexible size; Totals combines these for the group, and SetChildrenAlongAxis uses
 * both to turn the group's actual size into child positions and, when it controls them, sizes.
 * Both axes go through the same code: sizes are summed along the group's direction and the largest
 * is taken across it.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/LayoutUtility.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform* child, int axis, bool control,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    if (!control) {
        min = child->sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their size stays, but they get a larger slot to be
    // aligned in.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

LayoutGroup::AxisTotals HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    AxisTotals t{combinedPadding, combinedPadding, 0};
    // True when axis runs across the group's direction: axis 0 for a vertical group, axis 1 for a
    // horizontal one.
    const bool alongOtherAxis = m_Vertical != (axis == 1);
    const auto children = rectChildren();
    for (const RectTransform* child : children) {
        float min = 0, pref = 0, flex = 0;
        GetChildSizes(child, axis, control, forceExpand, min, pref, flex);
        if (alongOtherAxis) {
            t.min = std::max(min + combinedPadding, t.min);
            t.preferred = std::max(pref + combinedPadding, t.preferred);
            t.flexible = std::max(flex, t.flexible);
        } else {
            t.min += min + spacing;
            t.preferred += pref + spacing;
            t.flexible += flex;
        }
    }
    // The loop added a spacing after each child, so the last one is removed; an empty group added
    // none and must stay at its padding.
    if (!alongOtherAxis && !children.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    RectTransform* self = rectTransform();
    if (!self) return;
    const Rect r = self->rect();
    const float size = axis == 0 ? r.width : r.height;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = m_Vertical != (axis == 1);
    auto children = rectChildren();
    // Reverses a local copy, so the group's own child order is left alone.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    if (alongOtherAxis) {
        const float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min = 0, pref = 0, flex = 0;
            GetChildSizes(child, axis, control, forceExpand, min, pref, flex);
            // With size 200, padding 20, minimum 50 and preferred 100, a child gets 100, or the
            // full inner 180 when flexible. A minimum above the inner size wins, and the child
            // overflows.
            const float required = std::clamp(inner, min, flex > 0 ? size : pref);
            const float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // Aligns the unchanged child inside its slot: a 100 wide child in a slot of 180
                // with alignment 0.5 is moved by 40.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    const AxisTotals t = Totals(axis);
    const float surplus = size - t.preferred;
    if (surplus > 0) {
        // With nobody to take the surplus, the children are aligned as one block; its size is
        // passed without padding. Otherwise the surplus is shared by flexible weight: 300 left
        // over with weights 1 and 3 gives 75 per unit, so 75 and 225 extra.
        if (t.flexible == 0)
            pos = GetStartOffset(
                axis, t.preferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            itemFlexibleMultiplier = surplus / t.flexible;
    }
    float minMaxLerp = 0;
    // How far the children grow from minimum to preferred: totals of 100 and 200 in a size of 150
    // give 0.5. Below the total minimum it stays 0, so children keep their minimum and overflow.
    // The test avoids dividing by zero when both totals are equal.
    if (t.min != t.preferred) minMaxLerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min = 0, pref = 0, flex = 0;
        GetChildSizes(child, axis, control, forceExpand, min, pref, flex);
        float childSize = min + (pref - min) * minMaxLerp;
        childSize += flex * itemFlexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the slot size, not the child's own, so uncontrolled children in enlarged
        // slots stay evenly placed.
        pos += childSize + spacing;
    }
}

}  // namespace engine
