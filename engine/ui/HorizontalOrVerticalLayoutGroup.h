#pragma once
// Children in a row or a column with spacing between them. Along the group's axis each child
// gets its minimum size, grows towards its preferred size as room allows, and shares what is
// left by its flexible size (force-expand makes every child at least 1 flexible); across the
// axis it takes the room there is, within its minimum and (unless flexible) preferred size.
// Without control of the children's sizes their current sizes are kept and only their positions
// are set.

#include "engine/ui/FieldWatch.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool reverseArrangement = false;

    bool LayoutInputsChanged() override {
        return m_Watch.Changed(padding, childAlignment, spacing, childForceExpandWidth, childForceExpandHeight,
                               childControlWidth, childControlHeight, reverseArrangement);
    }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_Vertical(vertical) {}

    AxisTotals Totals(int axis) const override;
    void SetChildrenAlongAxis(int axis);

private:
    void GetChildSizes(const RectTransform* child, int axis, bool control, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
    bool m_Vertical;
    FieldWatch<RectOffset, TextAnchor, float, bool, bool, bool, bool, bool> m_Watch;
};

}  // namespace engine
