#pragma once
// Sizes its rectangle to the extent of freely placed children: over the layout children whose
// anchors coincide and whose pivot sits on that anchor point, W = max(width + x) and
// H = max(height - y) (size delta and anchored position), so with top-left anchored children W
// and H reach from the group's top-left corner to the farthest right and bottom child edges. The
// group reports W and H as its minimum and preferred size and sets its own size to
// W + absoluteDistanceX by H + absoluteDistanceY in its vertical input calculation. Children are
// never moved; stretched children and children with a pivot off their anchor are not measured.

#include "engine/ui/FieldWatch.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"

class UIContentGroup : public engine::LayoutGroup, public engine::ILayoutInputCalculator {
public:
    static constexpr const char* TypeName = "UIContentGroup";

    float absoluteDistanceX = 0;
    float absoluteDistanceY = 0;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
    bool LayoutInputsChanged() override { return m_Watch.Changed(absoluteDistanceX, absoluteDistanceY); }

protected:
    AxisTotals Totals(int axis) const override {
        const float v = axis == 0 ? m_W : m_H;
        return {v, v, 0};
    }

private:
    float m_W = 0, m_H = 0;
    engine::FieldWatch<float, float> m_Watch;
};
