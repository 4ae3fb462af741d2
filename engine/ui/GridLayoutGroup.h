#pragma once
// Children in a grid of equal cells, filled row by row or column by column from a corner, with
// as many columns as fit (or a fixed number of columns or rows). Every child gets the cell size.

#include "engine/render/Vector2.h"
#include "engine/ui/FieldWatch.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    bool LayoutInputsChanged() override {
        return m_Watch.Changed(padding, childAlignment, startCorner, startAxis, cellSize, spacing, constraint,
                               constraintCount);
    }

protected:
    AxisTotals Totals(int axis) const override;

private:
    int Count() const { return constraintCount < 1 ? 1 : constraintCount; }
    FieldWatch<RectOffset, TextAnchor, Corner, Axis, Vector2, Vector2, Constraint, int> m_Watch;
};

}  // namespace engine
