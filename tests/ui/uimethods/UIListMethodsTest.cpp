// Lists and loop lists from the scripts: items from templates handed out as nodes, the idle pool
// and reuse passes, and a loop list recycling a window of items over many data entries.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/RectTransform.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// A node whose rectangle hangs from the top left of its parent's.
engine::PrefabNode TopLeft(engine::PrefabNode node) {
    auto& f = node.components[0].fields;
    f["anchorMin"] = {0, 1};
    f["anchorMax"] = {0, 1};
    f["pivot"] = {0, 1};
    return node;
}

class UIListMethods : public ovtest::UIMethodsTest {
protected:
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            MethodNode("list", {{"UIList", {{"cellWidth", 100}, {"cellHeight", 40}}}},
                       {TopLeft(MethodNode("row")), TopLeft(MethodNode("big"))}),
            // A masked view of 200 x 500 over a loop list of 50-high cells: ten live items.
            SizedNode("loop", {200, 500}, {{"UILoopScrollRect", empty}, {"RectMask2D", empty}},
                      {TopLeft(SizedNode("content", {200, 0},
                                         {{"UIList", {{"IsLoopMode", true}, {"cellWidth", 200}, {"cellHeight", 50}}}},
                                         {TopLeft(SizedNode("cell", {200, 50}))}))}),
            // A short list in a tall masked view.
            SizedNode("short", {200, 500}, {{"RectMask2D", empty}, {"ScrollRect", empty}},
                      {TopLeft(SizedNode("content", {200, 0}, {{"UIList", {{"cellWidth", 200}, {"cellHeight", 40}}}},
                                         {TopLeft(SizedNode("cell", {200, 40}))}))}),
            MethodNode("plain"),
        };
    }
    std::string ExtraScript() const override {
        return R"lua(
function UIManager.onUIObjectEvent() end
FILLS = {}
SEEN = {}
function Fill(list, item, index)
    FILLS[#FILLS + 1] = index
    SEEN[item] = true
    item:SetUserDataNumber(index)
end
function Distinct() local n = 0 for _ in pairs(SEEN) do n = n + 1 end return n end
)lua";
    }
    engine::Vector2 ContentPos(const std::string& path) const {
        return Component<engine::RectTransform>(path)->anchoredPosition();
    }
};

TEST_F(UIListMethods, ItemsComeFromTemplatesAsNodes) {
    Run("l = N('list') a = l:AddListItem() b = l:AddListItem() c = l:AddMultiItem('big') f = l:AddListItemFront()");
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"a:GetName() .. ' ' .. b:GetName() .. ' ' .. c:GetName() .. ' ' .. f:GetName()",
         "row1001 row1002 big1003 row1004"},
        {"l:GetListItemCount()", "4"},
        {"rawequal(l:GetListItemByIndex(0), f) and rawequal(l:GetListItemByIndex(1), a)", "true"},
        {"l:GetListItemByIndex(4)", "nil"},
        {"l:GetListItemByIndex(-1)", "nil"},
        {"l:AddMultiItem('none')", "nil"},
        {"l:AddMultiItemFront('big'):GetName()", "big1005"},
        {"N('plain'):AddListItem()", "nil"},
        {"N('plain'):GetListItemCount()", "0"},
        {"l:GetListCellWidth() .. ',' .. l:GetListCellHeight()", "100,40"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(Object("list/row")->ActiveSelf());  // the template stays hidden
    Run("l:SetListReposition(true)");
    EXPECT_EQ(Component<engine::RectTransform>("list/row1001")->anchoredPosition(), (engine::Vector2{0, -80}));
    EXPECT_FLOAT_EQ(Size("list").y, 200);
}

TEST_F(UIListMethods, IdleItemsComeBackWithTheirHandleAndData) {
    Run("l = N('list') a = l:AddListItem() a:SetUserData('mine') l:IdleListItemByIndex(0)");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "0");
    EXPECT_EQ(Eval("a:IsActive()"), "false");
    Run("again = l:AddListItem()");
    EXPECT_EQ(Eval("rawequal(again, a) and again:GetUserData()"), "mine");
    // A reuse pass keeps matching items in place and removes the rest at its end.
    Run("l:AddListItem() l:AddListItem() first = l:TryAddListItem() second = l:TryAddListItem() l:EndTryAddListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "2");
    EXPECT_EQ(Eval("rawequal(first, a)"), "true");
    Run("l:TryAddMultiItem('big') l:EndTryAddListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount() .. ' ' .. l:GetListItemByIndex(0):GetName()"), "1 big1004");
    Run("l:IdleAllListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "0");
    Run("l:AddListItem() l:RemoveListItemByIndex(0) x = l:AddListItem() l:RemoveListItem(x) l:AddListItem() "
        "l:RemoveAllListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "0");
}

TEST_F(UIListMethods, LoopListFillsOnlyTheLiveItems) {
    Run("content = N('loop/content') content:RegListener(27, Fill) content:SetListLoopModeCount(100)");
    EXPECT_EQ(Eval("#FILLS .. ' ' .. FILLS[1] .. ' ' .. FILLS[10]"), "10 0 9");
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"content:GetListItemCount()", "10"},
        {"content:IsListLoopMode()", "true"},
        {"content:GetListLoopModeCount()", "100"},
        {"content:GetListLoopStartIndex() .. ',' .. content:GetListLoopEndIndex()", "0,10"},
        {"content:IsListLoopAtEnd()", "false"},  // the list's node has no loop scroll view
        {"N('loop'):IsListLoopAtEnd()", "false"},
        {"N('list'):GetListLoopStartIndex()", "0"},  // not in loop mode
        {"content:GetListItemByIndex(3):GetUserDataNumber()", "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // Centring entry 57 refills the window around it and scrolls it to the top of the view.
    Run("FILLS = {}");
    EXPECT_EQ(Eval("content:SetListItemInMaskCenter(57)"), "0");
    EXPECT_FLOAT_EQ(ContentPos("loop/content").y, 57 * 50);
    EXPECT_EQ(Eval("content:GetListLoopStartIndex() .. ',' .. content:GetListLoopEndIndex()"), "57,67");
    EXPECT_EQ(Eval("content:GetListItemByIndex(0):GetUserDataNumber()"), "57");
    // Near the end the content stops at its end and the entry's index in the window comes back.
    EXPECT_EQ(Eval("content:SetListItemInMaskCenter(95)"), "5");
    EXPECT_FLOAT_EQ(ContentPos("loop/content").y, 100 * 50 - 500);
    EXPECT_EQ(Eval("N('loop'):IsListLoopAtEnd()"), "true");
    // An index past the count is clamped to the last entry.
    EXPECT_EQ(Eval("content:SetListItemInMaskCenter(1000)"), "9");
    // Ten items were made once and are recycled.
    EXPECT_EQ(Eval("Distinct()"), "10");
    EXPECT_GE(Component<UILoopScrollRect>("loop")->stopCount(), 1);
}

TEST_F(UIListMethods, LoopCountsAddRemoveAndBadArguments) {
    Run("content = N('loop/content') content:RegListener(27, Fill) content:SetListLoopModeCount(8)");
    EXPECT_EQ(Eval("#FILLS"), "8");
    Run("FILLS = {} content:AddListLoopMode(5)");
    EXPECT_EQ(Eval("content:GetListLoopModeCount() .. ' ' .. #FILLS .. ' ' .. content:GetListItemCount()"), "13 0 8");
    // Forced: the two new live items are filled as they come, then all ten again.
    Run("content:SetListLoopModeCount(13, true)");
    EXPECT_EQ(Eval("content:GetListItemCount() .. ' ' .. #FILLS"), "10 12");
    // A negative count counts as none.
    Run("content:SetListLoopModeCount(-5)");
    EXPECT_EQ(Eval("content:GetListItemCount() .. ' ' .. content:GetListLoopEndIndex()"), "0 0");
    for (const char* call : {"content:SetListLoopModeCount()", "content:SetListLoopModeCount(1, true, 3)"}) {
        Run(std::string("ok, err = pcall(function() ") + call + " end)");
        EXPECT_EQ(Eval("ok"), "false") << call;
        EXPECT_NE(Eval("err").find("invalid arguments to method: Orvane.UI.OVUIObject.SetListLoopModeCount"),
                  std::string::npos)
            << call;
    }
    Run("content:SetListLoopModeCount(20) content:RemoveListLoopMode()");
    EXPECT_EQ(Eval("content:GetListLoopModeCount() .. ' ' .. content:GetListItemCount() .. ' ' .. "
                   "content:GetListLoopStartIndex() .. ',' .. content:GetListLoopEndIndex()"),
              "0 0 0,0");
}

TEST_F(UIListMethods, CentringAShortListAndScrollMotions) {
    Run("s = N('short/content') for i = 1, 3 do s:AddListItem() end s:SetListReposition(true)");
    Component<engine::RectTransform>("short/content")->SetAnchoredPosition({0, 30});
    EXPECT_EQ(Eval("s:SetListItemInMaskCenter(2)"), "2");
    EXPECT_FLOAT_EQ(ContentPos("short/content").y, 0);
    EXPECT_EQ(Eval("s:SetListItemInMaskCenter(7)"), "7");  // no such item
    EXPECT_EQ(Eval("N('plain'):SetListItemInMaskCenter(4)"), "4");
    Run("s:ScrollListToNextItem(0)");
    EXPECT_EQ(Eval("s:isAutoScrolling()"), "false");
    Run("s:ScrollListToNextItem(1)");
    EXPECT_EQ(Eval("s:isAutoScrolling()"), "true");
    Frames(3);
    EXPECT_EQ(Eval("s:isAutoScrolling()"), "false");
    Run("s:PlayFlyIn()");
    EXPECT_TRUE(Component<UIList>("short/content")->flyingIn());
    Run("s:StopFlyIn() s:MoveThenRemoveAll(0, 0, 0.15)");
    EXPECT_FALSE(Component<UIList>("short/content")->flyingIn());
    EXPECT_EQ(Eval("s:GetListItemCount()"), "3");
    Frames(2);
    EXPECT_EQ(Eval("s:GetListItemCount()"), "0");
}

}  // namespace
