/*
 * Sizes and places children in equal cells. Totals reports the space the grid wants on each axis,
 * SetLayoutHorizontal gives the children their anchors and cell size, and SetLayoutVertical works
 * out columns and rows and sets the positions on both axes. With the flexible constraint the row
 * count comes from the group's current width, so the width must be settled before the vertical
 * totals are asked for.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

LayoutGroup::AxisTotals GridLayoutGroup::Totals(int axis) const {
    const int n = static_cast<int>(rectChildren().size());
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = Count();
        } else if (constraint == Constraint::FixedRowCount) {
            // Rounds up so that a partly filled column counts. The small subtraction stops float
            // error from adding a column to an exact division: 6 children in 3 rows give 1.999, so
            // 2, while 7 give 2.332, so 3.
            minColumns = preferredColumns = static_cast<int>(std::ceil(static_cast<float>(n) / Count() - 0.001f));
        } else {
            minColumns = 1;
            // Prefers a roughly square grid, for example 4 columns for 10 children, but can shrink
            // to a single column.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        const float pad = static_cast<float>(padding.horizontal());
        // Each column brings one spacing and the last one's is taken off: 3 columns of 100 with
        // spacing 10 and padding 20 need 20 + 330 - 10 = 340. The -1 means no opinion on flexible
        // size.
        return {pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1};
    }
    int minRows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(static_cast<float>(n) / Count() - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = Count();
    } else {
        const float width = rectTransform()->rect().width;
        // One spacing is added because the last column has none after it, and 0.001 keeps an exact
        // fit from rounding down: width 340 with padding 20, cells of 100 and spacing 10 gives
        // 330.001 / 110, so 3 columns. At least one column is used, however narrow the group.
        const int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(static_cast<float>(n) / cellCountX));
    }
    const float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    return {space, space, -1};
}

// Sets sizes on both axes but no positions, since those need the column and row counts that
// SetLayoutVertical computes.
void GridLayoutGroup::SetLayoutHorizontal() {
    for (RectTransform* child : rectChildren()) {
        child->SetAnchors({0, 1}, {0, 1});
        child->SetSizeDelta(cellSize);
    }
}

void GridLayoutGroup::SetLayoutVertical() {
    const auto children = rectChildren();
    const int n = static_cast<int>(children.size());
    const Rect r = rectTransform()->rect();
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = Count();
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = Count();
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX =
            cellSize.x + spacing.x <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor((r.width - padding.horizontal() + spacing.x + 0.001f) /
                                                          (cellSize.x + spacing.x))));
        cellCountY =
            cellSize.y + spacing.y <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor((r.height - padding.vertical() + spacing.y + 0.001f) /
                                                          (cellSize.y + spacing.y))));
    }
    // Must come before the clamps below: with n at 0 their upper bound would be under their lower
    // bound of 1, which std::clamp does not allow.
    if (n == 0) return;
    // Relies on the numeric values of Corner: the remainder by 2 picks the right side, the
    // quotient picks the lower side. LowerLeft is 2, giving 0 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis = 1, actualX = 1, actualY = 1;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Limits the block to cells in use, so alignment ignores empty ones: 2 children in a row
        // with room for 5 are aligned as 2 columns.
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(static_cast<float>(n) / cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(static_cast<float>(n) / cellsPerMainAxis)));
    }
    const Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                           actualY * cellSize.y + (actualY - 1) * spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int posX = 0, posY = 0;
        if (startAxis == Axis::Horizontal) {
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrors the index for a right-hand start: with 3 columns in use, column 0 becomes 2.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * posX, cellSize.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * posY, cellSize.y);
    }
}

}  // namespace engine
