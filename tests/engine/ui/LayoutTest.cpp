// Layout groups and content size fitters, rebuilt at the canvas update or on demand.

#include <gtest/gtest.h>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ExpectNear;

namespace {

// Checks where layout groups put their children and what sizes they report. Each test builds a
// small tree under the canvas, sets up a group, triggers a rebuild and compares edges and sizes.
// Most rebuild on demand with ForceRebuildLayoutImmediate, which has to follow every change of
// settings; the vertical test instead relies on the frame step. Positions are read through
// TopLeft, relative to the parent's pivot with y pointing up.
class Layouts : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
    }
    // The rectangle's left and top edges in its parent's space.
    static Vector2 TopLeft(RectTransform* rt) {
        // Corner 1 is the top left one. Corners come in world space, so the parent's inverse
        // transform is needed to compare with local numbers.
        const auto c = rt->GetWorldCorners();
        const Vector3 p = rt->GetTransform()->parent()->InverseTransformPoint(c[1]);
        return {p.x, p.y};
    }
    GameObject* canvas = nullptr;
};

TEST_F(Layouts, HorizontalGroupPlacesChildrenWithPaddingAndSpacing) {
    RectTransform* row = MakeRect(canvas, "row", 0, 0, 300, 50);  // local x -150..150, y -25..25
    auto* group = row->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom.
    group->padding = {10, 10, 5, 5};
    group->spacing = 4;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    RectTransform* a = MakeRect(row->GetGameObject(), "a", 0, 0, 40, 20);
    RectTransform* b = MakeRect(row->GetGameObject(), "b", 0, 0, 60, 30);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // -150 + 10 padding gives x -140, and 25 - 5 gives y 20. The next child starts at -140 + 40 +
    // 4 = -96.
    ExpectNear(TopLeft(a), {-140, 20});
    ExpectNear(TopLeft(b), {-96, 20});
    EXPECT_FLOAT_EQ(a->rect().width, 40);
    EXPECT_FLOAT_EQ(group->preferredWidth(), 10 + 40 + 4 + 60 + 10);
    EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 30 + 5);

    // Centred: the 104 wide content sits in the middle of the 280 inner width.
    group->childAlignment = TextAnchor::MiddleCenter;
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // 280 - 104 leaves 176, half of it on each side: -140 + 88 = -52. Vertically each child is
    // centred by itself, so the 20 high one has its top at 10.
    ExpectNear(TopLeft(a), {-52, 10});

    // Controlling widths with force-expand shares the room by flexibility.
    group->childAlignment = TextAnchor::UpperLeft;
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    // The other child has no flexibility of its own; force-expand counts it as 1, which makes the
    // shares 276 / 4 = 69 and 3 * 69 = 207.
    b->GetGameObject()->AddComponent<LayoutElement>()->flexibleWidthValue = 3;
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // No preferred sizes (0): 276 of room shared 1 : 3.
    EXPECT_NEAR(a->rect().width, 69, 1e-3f);
    EXPECT_NEAR(b->rect().width, 207, 1e-3f);
    // An inactive child, or one that ignores layout, takes no place.
    a->GetGameObject()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // The spacing goes along with the hidden child, so the full inner width of 280 is left.
    EXPECT_NEAR(b->rect().width, 280, 1e-3f);
}

TEST_F(Layouts, VerticalGroupWithFitterGrowsToItsTextsAtTheFrameEnd) {
    RectTransform* column = MakeRect(canvas, "column", 0, 0, 100, 10);
    auto* group = column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    // With control on, the group sizes the texts by their preferred heights instead of the 10 x 10
    // they are created with.
    group->childControlHeight = true;
    group->childControlWidth = true;
    group->childForceExpandHeight = false;
    group->spacing = 2;
    auto* fitter = column->GetGameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (const char* s : {"one", "two lines of text here"}) {
        auto* t = MakeRect(column->GetGameObject(), s, 0, 0, 10, 10)->GetGameObject()->AddComponent<Text>();
        t->SetFontSize(10);
        t->SetText(s);
    }
    // No rebuild is forced here: the layout has to come from the canvas update of the frame.
    Step();
    // "one" is one line (10); the second wraps at 100 into two lines (20): 10 + 2 + 20.
    EXPECT_FLOAT_EQ(column->rect().height, 32);
    RectTransform* second = column->GetTransform()->GetChild(1)->GetGameObject()->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(second->rect().width, 100);
    // The second text starts below the first line and the spacing: 10 + 2 = 12 under the column's
    // top.
    EXPECT_NEAR(TopLeft(second).y, column->rect().yMax() - 12, 1e-3f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(column), 32);
}

TEST_F(Layouts, GridFillsRowsFromTheChosenCorner) {
    // Two cells need 100 + 10 + 100 = 210 of the 230; a third would need 320 and so wraps to the
    // next row.
    RectTransform* grid = MakeRect(canvas, "grid", 0, 0, 230, 200);  // room for two 100 cells with 10 spacing
    auto* g = grid->GetGameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    RectTransform* cells[3];
    for (int i = 0; i < 3; ++i) cells[i] = MakeRect(grid->GetGameObject(), "c" + std::to_string(i), 0, 0, 1, 1);
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    ExpectNear(TopLeft(cells[0]), {-115, 100});
    ExpectNear(TopLeft(cells[1]), {-5, 100});
    // One row down is 50 + 5 = 55, so the top is 100 - 55 = 45.
    ExpectNear(TopLeft(cells[2]), {-115, 45});
    EXPECT_FLOAT_EQ(cells[2]->rect().width, 100);
    EXPECT_FLOAT_EQ(g->preferredHeight(), 105);

    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Sets the column count to one although two would fit, so the three cells need three rows.
    g->constraintCount = 1;
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    // 100 - 2 * 55 = -10. With a single column, starting from the right does not move the cells,
    // which stay at the left edge.
    ExpectNear(TopLeft(cells[2]), {-115, -10});  // third row of one column
    // Three cells and two gaps: 3 * 50 + 2 * 5.
    EXPECT_FLOAT_EQ(g->preferredHeight(), 160);
    EXPECT_FLOAT_EQ(g->minWidth(), 100);
}

}  // namespace
