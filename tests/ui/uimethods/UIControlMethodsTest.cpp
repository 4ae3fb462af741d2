// Toggles, sliders, scroll views and pages from the scripts: which setters reach the node's
// registered functions, locking the scroll view around a node, centring a child, and paging.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// Works on its own copy of the node and returns it. The node must already have components, the
// first being the one that takes anchoredPosition.
engine::PrefabNode At(engine::PrefabNode node, float x, float y) {
    node.components[0].fields["anchoredPosition"] = {x, y};
    return node;
}

// A 200x200 view over content 1000 tall (or, for "flat", exactly the view's size), the items
// at content heights 0 and 200.
engine::PrefabNode ScrollView(const char* name, engine::Vector2 contentSize) {
    const auto empty = nlohmann::json::object();
    // The room to scroll is content height less view height: 1000 - 200 = 800 for the tall content
    // and 200 - 200 = 0 for the flat one. The centring test divides by that 800. Across, content
    // and view are both 200 wide, so there is no room on that axis.
    return SizedNode(
        name, {200, 200}, {{"ScrollRect", {{"content", "view/content"}, {"viewport", "view"}, {"horizontal", false}}}},
        {SizedNode(
            "view", {200, 200}, {},
            {SizedNode("content", contentSize, {}, {At(MethodNode("mid"), 0, 0), At(MethodNode("high"), 0, 200)})})});
}

// The tests call the control methods from scripts and check two things: the state of the widget
// behind the node, and which registered functions were called. For the second, Rec from
// ExtraScript writes each call to CALLS and Recorded() reads and empties that list, so each check
// sees only what happened since the one before.
class UIControlMethods : public ovtest::UIMethodsTest {
protected:
    // loop carries a plain ScrollRect beside its loop scroll view to show which one is chosen.
    // plain has no control at all and serves for the fallback values. The pages list has one row
    // of cells 100 wide in content 300 wide, enough for three pages.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            MethodNode("toggle", {{"Toggle", empty}}),
            MethodNode("grouped",
                       {{"ToggleGroup", {{"allowSwitchOff", true}}}, {"Toggle", {{"group", ""}, {"isOn", true}}}}),
            MethodNode("slider", {{"Slider", {{"minValue", 0}, {"maxValue", 10}, {"wholeNumbers", true}}}}),
            MethodNode("plain"),
            ScrollView("sv", {200, 1000}),
            ScrollView("flat", {200, 200}),
            MethodNode("loop", {{"UILoopScrollRect", empty}, {"ScrollRect", empty}},
                       {MethodNode("row", {}, {MethodNode("cell")})}),
            MethodNode("pages",
                       {{"ScrollRect", {{"content", "content"}, {"vertical", false}}},
                        {"UIPageScrollView", {{"uiList", "content"}, {"smoothTime", 0}}}},
                       {SizedNode("content", {300, 100},
                                  {{"UIList",
                                    {{"arrangement", 1}, {"maxPerLine", 1}, {"cellWidth", 100}, {"TemplateItem", "p"}}}},
                                  {MethodNode("p")})}),
        };
    }
    // Rec(tag) gives a function that leaves out the node it is called with and records the
    // remaining arguments, so a call with the node alone appears as toggled(). Counting with
    // select keeps nil arguments in the record.
    std::string ExtraScript() const override {
        return R"lua(
function UIManager.onUIObjectEvent() end
function Rec(tag)
    return function(node, ...)
        local parts = {}
        for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        CALLS[#CALLS + 1] = tag .. "(" .. table.concat(parts, ",") .. ")"
    end
end
)lua";
    }
    std::vector<std::string> Recorded() {
        std::vector<std::string> out;
        // A prefix test that includes the opening bracket, so only entries made by the two
        // recorders used here are kept; other calls are dropped.
        for (auto& c : Calls())
            if (c.rfind("toggled(", 0) == 0 || c.rfind("slid(", 0) == 0) out.push_back(c);
        ClearCalls();
        return out;
    }
    using Strings = std::vector<std::string>;
};

TEST_F(UIControlMethods, ToggleSettersAndWhatTheyNotify) {
    Run("N('toggle'):RegListener(21, Rec('toggled'))");
    // Drops anything recorded so far, so that the first check sees the setter alone.
    ClearCalls();
    Run("N('toggle'):SetToggleOnWithoutNotify(true)");
    EXPECT_EQ(Recorded(), Strings{});
    EXPECT_EQ(Eval("N('toggle'):GetToggleOn()"), "true");
    // The silent setter above turned the toggle on, and this call delivers the notice separately.
    // The next SetToggleOn(true) then finds it already on.
    Run("N('toggle'):NotifyValueChanged()");
    EXPECT_EQ(Recorded(), Strings{"toggled()"});
    Run("N('toggle'):SetToggleOn(true)");  // no change: no call
    EXPECT_EQ(Recorded(), Strings{});
    Run("N('toggle'):SetToggleOn(false)");
    EXPECT_EQ(Recorded(), Strings{"toggled()"});
    EXPECT_EQ(Eval("N('toggle'):GetToggleOn()"), "false");
    Run("N('toggle'):SetToggleInteractable(false)");
    EXPECT_FALSE(Component<engine::Toggle>("toggle")->interactable());
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"N('toggle'):GetToggleGroupAnyOn()", "false"},  // outside any group
        {"N('grouped'):GetToggleGroupAnyOn()", "true"},
        {"N('plain'):GetToggleOn()", "false"},
        {"N('plain'):GetToggleGroupAnyOn()", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // With no Toggle on this node there is nothing to set or notify; the calls are only made.
    Run("N('plain'):SetToggleOn(true) N('plain'):NotifyValueChanged()");
}

// Rounding comes before the comparison with the old value: 3.6 is stored as 4 and notifies once,
// and setting 4 afterwards is no change and stays silent.
TEST_F(UIControlMethods, SliderValueGoesThroughTheSlidersSetter) {
    Run("N('slider'):RegListener(23, Rec('slid'))");
    ClearCalls();
    Run("N('slider'):SetSliderValue(3.6)");
    EXPECT_EQ(Recorded(), Strings{"slid()"});
    EXPECT_EQ(Eval("N('slider'):GetSliderValue()"), "4");  // whole numbers
    Run("N('slider'):SetSliderValue(4)");
    EXPECT_EQ(Recorded(), Strings{});
    // The new minimum of 2 leaves the value 4 alone; the new maximum of 3 then pulls it down to 3.
    Run("N('slider'):SetSliderMin(2) N('slider'):SetSliderMax(3)");
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"N('slider'):GetSliderValue()", "3"}, {"N('slider'):GetSliderMin()", "2"},
        {"N('slider'):GetSliderMax()", "3"},   {"N('slider'):IsSliderWholeNumber()", "true"},
        {"N('plain'):GetSliderValue()", "0"},  {"N('plain'):GetSliderMin()", "0"},
        {"N('plain'):GetSliderMax()", "0"},    {"N('plain'):IsSliderWholeNumber()", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(UIControlMethods, UnlockTheNearestScrollViewAroundANode) {
    auto* loop = Component<UILoopScrollRect>("loop");
    auto* scroll = Component<engine::ScrollRect>("sv");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The order counts: both views are locked by the first two cases, so the later HasScroll cases
    // also show that a locked view is still found.
    const Case cases[] = {
        // The loop scroll view comes first, even with a scroll view on the same node.
        {"N('loop/row/cell'):UnlockScrollrect(false)", "true"},
        {"N('sv/view/content/mid'):UnlockScrollrect(false)", "true"},
        {"N('plain'):UnlockScrollrect(false)", "false"},
        {"N('plain'):HasScroll()", "false"},
        {"N('loop/row/cell'):HasScroll()", "true"},
        {"N('sv'):HasScroll()", "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(loop->scrollUnlocked());
    // Only the loop scroll view was locked; the ScrollRect beside it is left enabled.
    EXPECT_TRUE(Component<engine::ScrollRect>("loop")->IsEnabled());
    EXPECT_FALSE(scroll->IsEnabled());
    // Inactive parents count too, but not for HasScroll.
    engine::GameObject* mid = Object("sv/view/content/mid");
    // Fetched into a script variable while its parents are active, so the later calls need no
    // lookup under an inactive parent.
    Run("mid = N('sv/view/content/mid')");
    Object("sv")->SetActive(false);
    ASSERT_FALSE(mid->ActiveInHierarchy());
    EXPECT_EQ(Eval("mid:UnlockScrollrect(true)"), "true");
    EXPECT_TRUE(scroll->IsEnabled());
    EXPECT_EQ(Eval("mid:HasScroll()"), "false");
}

TEST_F(UIControlMethods, ScrollAChildToTheCentre) {
    auto* scroll = Component<engine::ScrollRect>("sv");
    // Read instead of assumed, so the expected positions below are relative to wherever the view
    // begins.
    const float start = scroll->verticalNormalizedPosition();
    Run("N('sv'):ScrollrectToCenter('mid', 1)");  // already at the centre
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), start);
    Run("N('sv'):ScrollrectToCenter('high', 1)");
    const float centred = scroll->verticalNormalizedPosition();
    // high lies 200 above the centre and the content can travel 1000 - 200 = 800, so the
    // normalized position grows by 200 / 800 = 0.25.
    EXPECT_NEAR(centred, start + 200.0f / 800, 1e-4);
    // A repeat must not add another 0.25: the step is measured from where the child is now.
    Run("N('sv'):ScrollrectToCenter('high', 1)");  // now at the centre
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), centred, 1e-4);
    // Content as large as the view, a missing child, the other axis with no room: unchanged.
    auto* flat = Component<engine::ScrollRect>("flat");
    const float flatStart = flat->verticalNormalizedPosition();
    // The flat view has 0 to travel, which cannot serve as a divisor, and the last call goes to a
    // node with no scroll view.
    Run("N('flat'):ScrollrectToCenter('high', 1) N('sv'):ScrollrectToCenter('none', 1) "
        "N('sv'):ScrollrectToCenter('high', 0) N('plain'):ScrollrectToCenter('high', 1)");
    EXPECT_FLOAT_EQ(flat->verticalNormalizedPosition(), flatStart);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), centred, 1e-4);
}

TEST_F(UIControlMethods, PagesStepAndStopAtTheEnds) {
    auto* pages = Component<UIPageScrollView>("pages");
    Run("N('plain'):InitPage() N('plain'):ScrollNext() N('plain'):ScrollPre()");
    Run("N('pages'):ScrollNext()");  // before InitPage: no pages
    EXPECT_EQ(pages->nowIndex, 0);
    // The items are added and laid out before InitPage, which takes its page count from them.
    // Three items give 2, because pageMaxIndex is the last index and not the count.
    Run("c = N('pages/content') for i = 1, 3 do c:AddListItem() end c:SetListReposition(true) N('pages'):InitPage()");
    EXPECT_EQ(pages->pageMaxIndex, 2);
    // From page 0 the steps go to 1 and 2, and the third is held at the last page.
    const int expected[] = {1, 2, 2};
    for (int e : expected) {
        Run("N('pages'):ScrollNext()");
        EXPECT_EQ(pages->nowIndex, e);
    }
    // One frame is enough for the view to reach the page because the node sets smoothTime to 0.
    Frame();
    EXPECT_NEAR(pages->scrollRect()->horizontalNormalizedPosition(), 1.0f, 1e-3);
    // Starting at 2, three steps back give 1, 0 and 0 again.
    Run("N('pages'):ScrollPre() N('pages'):ScrollPre() N('pages'):ScrollPre()");
    EXPECT_EQ(pages->nowIndex, 0);
}

}  // namespace
