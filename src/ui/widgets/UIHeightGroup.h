#pragma once
// Stacks a designer-chosen list of rectangles (dynamicRect) vertically and sizes itself to their
// total height. Vertical input: over the active entries in order, an entry with a content size
// fitter first runs that fitter's vertical step; then H += max(0, entry height) and
// W = max(W, entry width + entry x). The group reports W and H as its minimum and preferred size
// and sets its own size to W + absoluteDistanceX by H + absoluteDistanceY; the spacing is not
// part of H. With autoSetDynamicRectChildPosY its vertical layout step also places the active
// entries from y = 0 down, each dynamicRectChildSpacing below the previous one. Missing entries
// are skipped. UIList runs the vertical input of each item's height group before measuring it.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/FieldWatch.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ObjectPath.h"

class UIHeightGroup : public engine::LayoutGroup, public engine::ILayoutInputCalculator {
public:
    static constexpr const char* TypeName = "UIHeightGroup";

    float absoluteDistanceX = 0;
    float absoluteDistanceY = 0;
    std::vector<engine::ObjectPathRef<engine::RectTransform>> dynamicRect;
    bool autoSetDynamicRectChildPosY = false;
    float dynamicRectChildSpacing = 0;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override;
    bool LayoutInputsChanged() override;

protected:
    AxisTotals Totals(int axis) const override {
        const float v = axis == 0 ? m_W : m_H;
        return {v, v, 0};
    }

private:
    float m_W = 0, m_H = 0;
    engine::FieldWatch<float, float, bool, float, std::size_t> m_Watch;
};
