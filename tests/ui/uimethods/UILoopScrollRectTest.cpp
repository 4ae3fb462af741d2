// Loop lists from the scripts: the recycling view fills the window as the frames run, rebinds it
// when the count changes, jumps to a record, and keeps its lock, threshold and positions.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

engine::PrefabNode TopLeft(engine::PrefabNode node) {
    auto& f = node.components[0].fields;
    f["anchorMin"] = {0, 1};
    f["anchorMax"] = {0, 1};
    f["pivot"] = {0, 1};
    return node;
}

// A view of the given size over a loop list of 200-wide cells of the given height.
engine::PrefabNode LoopView(const std::string& name, engine::Vector2 view, nlohmann::json listFields,
                            nlohmann::json viewFields = nlohmann::json::object()) {
    listFields["IsLoopMode"] = true;
    listFields["TemplateItem"] = "cell";
    if (!listFields.contains("maxPerLine")) listFields["maxPerLine"] = 1;
    if (!listFields.contains("cellWidth")) listFields["cellWidth"] = 200;
    const float cellHeight = listFields.value("cellHeight", 50.0f);
    listFields["cellHeight"] = cellHeight;
    return SizedNode(name, view, {{"UILoopScrollRect", viewFields}, {"RectMask2D", nlohmann::json::object()}},
                     {TopLeft(SizedNode("content", {200, 0}, {{"UIList", listFields}},
                                        {TopLeft(SizedNode("cell", {200, cellHeight}))}))});
}

class UILoopScrollRectTest : public ovtest::UIMethodsTest {
protected:
    std::vector<engine::PrefabNode> Nodes() const override {
        return {
            LoopView("loop", {200, 250}, nlohmann::json::object()),
            LoopView("pairs", {200, 200}, {{"maxPerLine", 2}, {"cellWidth", 100}}),
            LoopView("tall", {200, 250}, {{"cellHeight", 150}}),
            LoopView("reversed", {200, 250}, nlohmann::json::object(), {{"reverseDirection", true}}),
            LoopView("unbounded", {200, 250}, {{"maxPerLine", 0}}),
        };
    }
    std::string ExtraScript() const override {
        return R"lua(
function UIManager.onUIObjectEvent() end
FILLS = {}
function Fill(list, item, index)
    FILLS[#FILLS + 1] = index
    item:SetUserDataNumber(index)
end
function Filled() return table.concat(FILLS, ",") end
)lua";
    }
    UILoopScrollRect* View(const std::string& name) const { return Component<UILoopScrollRect>(name); }
    std::string Window(const std::string& name) const {
        return Eval("N('" + name + "/content'):GetListLoopStartIndex() .. '-' .. N('" + name +
                    "/content'):GetListLoopEndIndex()");
    }
    void Start(const std::string& name, int count) {
        Run("c = N('" + name + "/content') c:RegListener(27, Fill) c:SetListLoopModeCount(" + std::to_string(count) +
            ")");
    }
};

TEST_F(UILoopScrollRectTest, TheWindowFillsLineByLineAsTheFramesRun) {
    Start("loop", 100);
    EXPECT_EQ(Eval("Filled()"), "");  // no live item yet: nothing to rebind
    Frames(10);
    // Five lines in view and one more, each index bound once.
    EXPECT_EQ(Eval("Filled()"), "0,1,2,3,4,5");
    EXPECT_EQ(Window("loop"), "0-6");
    EXPECT_EQ(Eval("c:GetListItemCount() .. ' ' .. c:GetListItemByIndex(3):GetUserDataNumber()"), "6 3");
    EXPECT_EQ(Eval("tostring(c:IsListLoopMode()) .. ' ' .. tostring(N('loop'):IsListLoopAtEnd())"), "true false");
    // Scrolling down a line at a time: the top lines go to the pool once the view is more than
    // the threshold (100) inside the content, and lines are added below.
    Run("FILLS = {}");
    for (int i = 0; i < 6; ++i) {
        auto* content = Component<engine::RectTransform>("loop/content");
        content->SetAnchoredPosition(content->anchoredPosition() + engine::Vector2{0, 50});
        Frame();
    }
    EXPECT_EQ(Eval("Filled()"), "6,7,8,9,10,11");
    EXPECT_EQ(Window("loop"), "4-12");
    EXPECT_EQ(Eval("c:GetListItemCount()"), "8");
}

TEST_F(UILoopScrollRectTest, RefreshCellsRebindsAndCompletesTheLastLine) {
    Start("pairs", 7);
    Frames(10);
    EXPECT_EQ(Window("pairs"), "0-7");
    Run("FILLS = {} c:SetListLoopModeCount(100)");
    EXPECT_EQ(Eval("Filled()"), "0,1,2,3,4,5,6,7");
    EXPECT_EQ(Eval("c:GetListItemCount()"), "8");
    // Fewer records than live items: the surplus goes to the pool.
    Run("FILLS = {} c:SetListLoopModeCount(3)");
    EXPECT_EQ(Eval("Filled() .. ' ' .. c:GetListItemCount()"), "0,1,2 3");
    EXPECT_EQ(Window("pairs"), "0-3");
    EXPECT_EQ(Component<UIList>("pairs/content")->IdleCount(), 5);
    // Removing the loop mode idles everything and empties the window.
    Run("c:RemoveListLoopMode()");
    EXPECT_EQ(Eval("c:GetListItemCount() .. ' ' .. c:GetListLoopModeCount()"), "0 0");
    EXPECT_EQ(Window("pairs"), "0-0");
}

TEST_F(UILoopScrollRectTest, RefillJumpsToTheLineOfTheRecord) {
    Start("loop", 100);
    Frames(3);
    struct Case {
        int index;
        int answer;
        const char* window;
    };
    // Never so late that the last screen would be incomplete; past the end clamps to the last.
    const Case cases[] = {{95, 0, "95-100"}, {98, 3, "95-100"}, {500, 4, "95-100"}, {40, 0, "40-45"}};
    for (const Case& c : cases) {
        Run("FILLS = {}");
        EXPECT_EQ(Eval("c:SetListItemInMaskCenter(" + std::to_string(c.index) + ")"), std::to_string(c.answer))
            << c.index;
        EXPECT_EQ(Window("loop"), c.window) << c.index;
        EXPECT_EQ(Eval("c:GetListItemByIndex(0):GetUserDataNumber()"), std::string(c.window).substr(0, 2));
    }
    EXPECT_EQ(Eval("Filled()"), "40,41,42,43,44");
    EXPECT_GE(View("loop")->stopCount(), 4);
    // Reversed: record 10 counts from the end.
    Start("reversed", 100);
    EXPECT_EQ(Eval("c:SetListItemInMaskCenter(10)"), "-80");
    EXPECT_EQ(Window("reversed"), "90-95");
}

TEST_F(UILoopScrollRectTest, ThresholdGrowsWithTheLargestLine) {
    Start("tall", 100);
    EXPECT_FLOAT_EQ(View("tall")->threshold, 100);
    Frames(5);
    EXPECT_FLOAT_EQ(View("tall")->threshold, 165);
}

TEST_F(UILoopScrollRectTest, ALockedViewIgnoresTheWheelButRecycles) {
    Start("loop", 100);
    Frames(10);
    auto* view = View("loop");
    auto* content = Component<engine::RectTransform>("loop/content");
    Run("N('loop'):UnlockScrollrect(false)");
    EXPECT_FALSE(view->scrollUnlocked());
    const engine::Vector2 before = content->anchoredPosition();
    engine::ExecuteEvents::Send(Object("loop"), engine::EventTriggerType::Scroll, {960, 540}, {0, -120});
    EXPECT_EQ(content->anchoredPosition(), before);
    engine::ExecuteEvents::Send(Object("loop"), engine::EventTriggerType::BeginDrag, {960, 540});
    engine::ExecuteEvents::Send(Object("loop"), engine::EventTriggerType::Drag, {960, 640});
    EXPECT_FALSE(view->dragging());
    EXPECT_EQ(content->anchoredPosition(), before);
    // The script can still move the content; the window follows.
    content->SetAnchoredPosition({0, 500});
    Frames(10);
    EXPECT_NE(Window("loop"), "0-6");
    Run("N('loop'):UnlockScrollrect(true)");
    EXPECT_TRUE(view->scrollUnlocked());
    engine::ExecuteEvents::Send(Object("loop"), engine::EventTriggerType::BeginDrag, {960, 540});
    EXPECT_TRUE(view->dragging());
}

TEST_F(UILoopScrollRectTest, PositionsAreEstimatedFromTheWindow) {
    auto* view = View("loop");
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.5f);  // empty
    Start("loop", 100);
    Frames(10);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-3);
    // Two lines' worth down the data (0.02 of 100 lines less the view): the content moves by
    // 95, one line is added below, and the position reads back from the window.
    view->SetVerticalNormalizedPosition(0.02f);
    Frames(5);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.02f, 1e-3);
    EXPECT_EQ(Window("loop"), "0-7");
    // A set along the other axis is ignored: this view scrolls vertically only.
    const engine::Vector2 at = Component<engine::RectTransform>("loop/content")->anchoredPosition();
    view->SetHorizontalNormalizedPosition(1);
    EXPECT_EQ(Component<engine::RectTransform>("loop/content")->anchoredPosition(), at);
}

TEST_F(UILoopScrollRectTest, ALineOfNoItemsAddsNothing) {
    Start("unbounded", 10);
    Frames(5);
    EXPECT_EQ(Eval("c:GetListItemCount()"), "0");
    EXPECT_EQ(Eval("c:SetListItemInMaskCenter(3)"), "0");
}

}  // namespace
