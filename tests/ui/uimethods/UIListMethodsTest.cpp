// Lists from the scripts: items from templates handed out as nodes, names, the idle pool and
// reuse passes, the arrangements and their sizes, fly-in, motions and the one-cell carousel step.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIList.h"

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

engine::PrefabNode ListNode(const std::string& name, nlohmann::json fields, std::vector<engine::PrefabNode> templates) {
    if (!fields.contains("TemplateItem") && !templates.empty()) fields["TemplateItem"] = templates[0].name;
    return TopLeft(MethodNode(name, {{"UIList", fields}}, std::move(templates)));
}

class UIListMethods : public ovtest::UIMethodsTest {
protected:
    std::vector<engine::PrefabNode> Nodes() const override {
        return {
            ListNode("grid",
                     {{"maxPerLine", 3},
                      {"cellWidth", 100},
                      {"cellHeight", 50},
                      {"SpaceWidth", 10},
                      {"SpaceHeight", 5},
                      {"MultiTemplateItem", {"gift"}}},
                     {TopLeft(SizedNode("row", {100, 50})), TopLeft(SizedNode("gift", {100, 50}))}),
            ListNode("centre", {{"arrangement", 3}, {"maxPerLine", 3}, {"cellWidth", 90}, {"SpaceWidth", 10}},
                     {SizedNode("c", {90, 90})}),
            ListNode("line", {{"cellWidth", 100}, {"cellHeight", 40}}, {TopLeft(SizedNode("cell", {100, 40}))}),
            ListNode("snap", {{"arrangement", 2}}, {TopLeft(SizedNode("s", {10, 10}))}),
            ListNode("rev", {{"maxPerLine", 2}, {"cellWidth", 100}, {"cellHeight", 50}, {"PerLineReverse", true}},
                     {TopLeft(SizedNode("r", {100, 50}))}),
            ListNode("auto", {{"arrangement", 5}, {"maxPerLine", 2}, {"SpaceWidth", 4}, {"SpaceHeight", 6}},
                     {TopLeft(SizedNode("a", {30, 20}))}),
            ListNode("fly", {{"maxPerLine", 1}, {"FlyInCD", 0.5}, {"FlyInEffectObj", "glow"}},
                     {TopLeft(SizedNode("f", {100, 20}, {}, {MethodNode("glow")}))}),
            ListNode("carousel", {{"arrangement", 1}, {"maxPerLine", 1}, {"cellWidth", 200}},
                     {TopLeft(SizedNode("page", {200, 100}))}),
            SizedNode("view", {200, 100}, {{"ScrollRect", {{"content", "tall"}}}},
                      {ListNode("tall", {{"maxPerLine", 1}, {"cellWidth", 100}, {"cellHeight", 40}},
                                {TopLeft(SizedNode("t", {100, 40}))})}),
            TopLeft(MethodNode("all",
                               {{"UIList",
                                 {{"RepositionAllChildren", true}, {"sorting", 1}, {"maxPerLine", 1}, {"cellHeight", 10}}}},
                               {TopLeft(SizedNode("b", {10, 10})), TopLeft(SizedNode("C", {10, 10})),
                                TopLeft(SizedNode("a", {10, 10}))})),
            ListNode("selfish", {{"TemplateItem", ""}, {"maxPerLine", 1}}, {}),
            MethodNode("plain"),
        };
    }
    std::string ExtraScript() const override { return "function UIManager.onUIObjectEvent() end\n"; }
    UIList* List(const std::string& path) const { return Component<UIList>(path); }
};

TEST_F(UIListMethods, ItemsComeFromTemplatesAsNodes) {
    Run("l = N('grid') a = l:AddListItem() b = l:AddListItem() c = l:AddMultiItem('gift') f = l:AddListItemFront()");
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"a:GetName() .. ' ' .. b:GetName() .. ' ' .. c:GetName() .. ' ' .. f:GetName()",
         "row1001 row1002 gift1003 row1004"},
        {"l:GetListItemCount()", "4"},
        {"rawequal(l:GetListItemByIndex(0), f) and rawequal(l:GetListItemByIndex(1), a)", "true"},
        {"l:GetListItemByIndex(4)", "nil"},
        {"l:GetListItemByIndex(-1)", "nil"},
        {"l:AddMultiItem('none')", "nil"},
        {"l:AddMultiItemFront('gift'):GetName()", "gift1005"},
        {"N('plain'):AddListItem()", "nil"},
        {"N('plain'):GetListItemCount()", "0"},
        {"l:GetListCellWidth() .. ',' .. l:GetListCellHeight()", "100,50"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(Object("grid/row")->ActiveSelf());  // the templates stay hidden
    EXPECT_FALSE(Object("grid/gift")->ActiveSelf());
    // A missing template changes nothing, not even the serial.
    EXPECT_EQ(List("grid")->uid, 5);
    // A template that holds the list itself is refused (it would copy the list into itself).
    EXPECT_EQ(Eval("N('selfish'):AddListItem()"), "nil");
    EXPECT_EQ(Eval("N('selfish'):TryAddListItem()"), "nil");
    EXPECT_TRUE(Object("selfish")->ActiveSelf());
    EXPECT_EQ(List("selfish")->uid, 0);
    EXPECT_TRUE(Logged("the template selfish holds the list itself"));
}

TEST_F(UIListMethods, PooledItemsAreRenamedAndTakenFirstInFirstOut) {
    Run("l = N('grid') a = l:AddListItem() a:SetUserData('mine') g = l:AddMultiItem('gift') l:IdleAllListItem()");
    // Idled items stay active until the list's next step.
    EXPECT_EQ(Eval("l:GetListItemCount() .. ' ' .. tostring(a:IsActive())"), "0 true");
    Frame();
    EXPECT_EQ(Eval("a:IsActive()"), "false");
    // The single template takes the first pooled object whatever its template; a multi template
    // only one whose name holds its template's name.
    Run("again = l:AddListItem() gift = l:AddMultiItem('gift')");
    EXPECT_EQ(Eval("rawequal(again, a) and again:GetUserData()"), "mine");
    EXPECT_EQ(Eval("again:GetName() .. ' ' .. tostring(rawequal(gift, g)) .. ' ' .. gift:GetName()"),
              "row1003 true gift1004");
    Run("l:IdleListItemByIndex(0)");  // at once
    EXPECT_EQ(Eval("tostring(again:IsActive()) .. ' ' .. l:GetListItemCount()"), "false 1");
    Run("l:IdleAllListItem() x = l:AddMultiItem('gift')");  // the pool holds row1003 and gift1004
    EXPECT_EQ(Eval("x:GetName() .. ' ' .. tostring(rawequal(x, g))"), "gift1005 true");
}

TEST_F(UIListMethods, ReusePassesKeepMatchingItemsAndCloneBeforeOthers) {
    Run("l = N('grid') for i = 1, 3 do l:AddListItem() end l:SetListReposition(true)");
    auto* list = List("grid");
    EXPECT_FALSE(list->mReposition);
    Run("first = l:TryAddListItem() second = l:TryAddListItem()");
    EXPECT_EQ(Eval("first:GetName() .. ' ' .. second:GetName()"), "row1001 row1002");
    EXPECT_FALSE(list->mReposition);  // nothing cloned: no layout scheduled
    Run("l:EndTryAddListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "2");
    EXPECT_EQ(Object("grid/row1003"), nullptr);  // destroyed at once
    // A gift item is never reused for the row template: each step meeting it inserts a clone
    // before it, and the end of the pass destroys it.
    Run("l:RemoveAllListItem() l:AddMultiItem('gift') t1 = l:TryAddListItem() t2 = l:TryAddListItem() "
        "l:EndTryAddListItem()");
    EXPECT_EQ(Eval("l:GetListItemCount() .. ' ' .. t1:GetName() .. ' ' .. t2:GetName()"), "2 row1005 row1006");
    EXPECT_EQ(Eval("l:GetListItemByIndex(0):GetName() .. l:GetListItemByIndex(1):GetName()"), "row1005row1006");
    Run("x = l:AddListItem() l:RemoveListItem(x) l:RemoveListItemByIndex(0) l:RemoveListItemByIndex(9)");
    EXPECT_EQ(Eval("l:GetListItemCount()"), "1");
}

TEST_F(UIListMethods, FixedCellsFillLinesAndSizeTheList) {
    Run("l = N('grid') items = {} for i = 1, 5 do items[i] = l:AddListItem() end l:SetListReposition(true)");
    const char* expected[] = {"0,0", "110,0", "220,0", "0,-55", "110,-55"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Eval("items[" + std::to_string(i + 1) + "]:GetPosX() .. ',' .. items[" + std::to_string(i + 1) +
                       "]:GetPosY()"),
                  expected[i]);
    EXPECT_EQ(Size("grid"), (engine::Vector2{320, 105}));
    EXPECT_FLOAT_EQ(List("grid")->preferredWidth(), 320);
    // Centred lines fill from the centre outward; a line of two sits either side of it.
    Run("c = N('centre') cs = {} for i = 1, 5 do cs[i] = c:AddListItem() end c:SetListReposition(true)");
    std::string xs;
    for (int i = 1; i <= 5; ++i) xs += Eval("cs[" + std::to_string(i) + "]:GetPosX()") + " ";
    EXPECT_EQ(xs, "0 100 -100 -50 50 ");
    // maxPerLine 0: one line spanning every item; an empty list is 0 x 0.
    Run("n = N('line') for i = 1, 4 do n:AddListItem() end n:SetListReposition(true)");
    EXPECT_EQ(Size("line"), (engine::Vector2{400, 40}));
    Run("n:RemoveAllListItem() n:SetListReposition(true)");
    EXPECT_EQ(Size("line"), (engine::Vector2{0, 0}));
}

TEST_F(UIListMethods, SnapReversalsAndAutoSizes) {
    Run("s = N('snap') a = s:AddListItem() a:SetPos(7, -3) s:SetListReposition(true)");
    EXPECT_EQ(Eval("a:GetPosX() .. ',' .. a:GetPosY()"), "7,-3");
    EXPECT_EQ(Size("snap"), (engine::Vector2{100, 100}));
    EXPECT_FALSE(List("snap")->mReposition);
    // Two rows mirrored: the first row ends up at the bottom.
    Run("r = N('rev') rs = {} for i = 1, 4 do rs[i] = r:AddListItem() end r:SetListReposition(true)");
    EXPECT_EQ(Eval("rs[1]:GetPosY() .. ',' .. rs[3]:GetPosY()"), "-50,0");
    // Own sizes, two to a line: the line is as tall as its tallest item.
    Run("u = N('auto') us = {} for i = 1, 3 do us[i] = u:AddListItem() end us[2]:SetWidth(50) us[2]:SetHeight(40) "
        "u:SetListReposition(true)");
    EXPECT_EQ(Eval("us[2]:GetPosX() .. ',' .. us[3]:GetPosX() .. ',' .. us[3]:GetPosY()"), "34,0,-46");
    EXPECT_EQ(Size("auto"), (engine::Vector2{84, 66}));
}

TEST_F(UIListMethods, AllChildrenAreLaidOutInSortedOrder) {
    // Every active child, sorted by name without regard to case: a, b, C from the top.
    Object("all/b")->SetActive(true);
    Run("N('all'):SetListReposition(true)");
    EXPECT_EQ(Eval("N('all/a'):GetPosY() .. ',' .. N('all/b'):GetPosY() .. ',' .. N('all/C'):GetPosY()"), "0,-10,-20");
    // An inactive child is left out while hideInactive is set.
    Object("all/a")->SetActive(false);
    Run("N('all'):SetListReposition(true)");
    EXPECT_EQ(Eval("N('all/b'):GetPosY() .. ',' .. N('all/C'):GetPosY()"), "0,-10");
    EXPECT_FLOAT_EQ(Size("all").y, 20);
}

TEST_F(UIListMethods, FlyInRevealsItemsOneCooldownApart) {
    Run("l = N('fly') for i = 1, 4 do l:AddListItem() end l:SetListReposition(true)");
    Frame(0.25f);
    Run("l:PlayFlyIn()");
    auto active = [&] {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += List("fly")->GetItemByIndex(i)->ActiveSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(active(), 0);
    // Item a shows once more than 0.5 * a seconds have passed: after 0, 0.5, 1 and 1.5 s.
    const int expected[] = {1, 1, 2, 2, 3, 3, 4};
    for (int shown : expected) {
        Frame(0.25f);
        EXPECT_EQ(active(), shown) << "at " << engine::Time::time();
    }
    auto* list = List("fly");
    EXPECT_GT(list->m_fStarTime, 0);  // kept after the end
    Frame(0.25f);
    EXPECT_FALSE(list->IsEnabled());
    // A change stops the finished fly-in: the effect children are hidden again.
    Object("fly/f1001/glow")->SetActive(true);
    Run("l:AddListItem()");
    EXPECT_EQ(list->m_fStarTime, 0);
    EXPECT_FALSE(Object("fly/f1001/glow")->ActiveSelf());
    // Adding during a fly-in shows every item at once.
    Run("l:PlayFlyIn()");
    Frame(0.25f);
    Run("l:AddListItem()");
    EXPECT_EQ(active(), 4);
}

TEST_F(UIListMethods, MoveThenRemoveAllTweensToThePointThenRemoves) {
    Run("l = N('line') a = l:AddListItem() b = l:AddListItem() l:SetListReposition(true)");
    auto local = [&](const char* path) { return Object(path)->GetTransform()->localPosition(); };
    const engine::Vector3 startA = local("line/cell1001"), startB = local("line/cell1002");
    Run("l:MoveThenRemoveAll(100, 200, 1)");
    Frames(5, 0.1f);
    // Half-way at 0.5 s: both items are midway to one point, so 2 * now - start agrees.
    const engine::Vector3 pa = local("line/cell1001") * 2.0f - startA;
    const engine::Vector3 pb = local("line/cell1002") * 2.0f - startB;
    EXPECT_NEAR(pa.x, pb.x, 0.01f);
    EXPECT_NEAR(pa.y, pb.y, 0.01f);
    EXPECT_NE(pa.x, startA.x);
    EXPECT_EQ(Eval("l:GetListItemCount()"), "2");
    Frames(5, 0.1f);
    EXPECT_EQ(Eval("l:GetListItemCount()"), "0");
    EXPECT_EQ(Object("line/cell1001"), nullptr);
}

TEST_F(UIListMethods, CarouselStepsTenUnitsAFrameToTheNextCell) {
    Run("k = N('carousel') k:AddListItem() k:SetPos(-250, 0)");
    Run("k:ScrollListToNextItem(0)");
    EXPECT_EQ(Eval("k:isAutoScrolling()"), "false");
    Run("k:ScrollListToNextItem(-1)");
    int frames = 0;
    while (Eval("k:isAutoScrolling()") == "true" && frames < 100) {
        Run("k:ScrollListToNextItem(-1)");  // ignored while one runs
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(Eval("k:GetPosX()"), "-400");
    // From a cell boundary (or within the tolerance of one) a full cell.
    for (auto [from, to] : {std::pair{-200, -400}, std::pair{-205, -405}}) {
        Run("k:SetPos(" + std::to_string(from) + ", 0) k:ScrollListToNextItem(-1)");
        Frames(20);
        EXPECT_EQ(Eval("k:GetPosX()"), std::to_string(to)) << from;
    }
}

TEST_F(UIListMethods, ScrollToBottomTweensTheListsLocalY) {
    Run("t = N('view/tall') for i = 1, 5 do t:AddListItem() end t:SetListReposition(true)");
    EXPECT_FLOAT_EQ(Size("view/tall").y, 200);
    Run("t:ScrollUIListToBottom(1)");
    Frames(5, 0.1f);
    const float half = Object("view/tall")->GetTransform()->localPosition().y;
    Frames(6, 0.1f);
    // To the list's height less the view's (200 - 100), over the second.
    EXPECT_FLOAT_EQ(Object("view/tall")->GetTransform()->localPosition().y, 100);
    EXPECT_LT(half, 100);
    // A list no taller than its view stays.
    Run("t:RemoveAllListItem() t:AddListItem() t:SetListReposition(true) t:SetPos(0, 0)");
    const float before = Object("view/tall")->GetTransform()->localPosition().y;
    Run("t:ScrollUIListToBottom(1)");
    Frames(11, 0.1f);
    EXPECT_FLOAT_EQ(Object("view/tall")->GetTransform()->localPosition().y, before);
}

TEST_F(UIListMethods, AScrollingListCostsNothingWhenIdle) {
    Run("l = N('grid') l:AddListItem()");
    auto* list = List("grid");
    EXPECT_TRUE(list->IsEnabled());
    Frame();
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_FALSE(list->mReposition);
    // The script's reposition always schedules one; only `true` lays out at once.
    Run("l:SetListReposition(false)");
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_TRUE(list->mReposition);
    Frame();
    EXPECT_FALSE(list->mReposition);
    EXPECT_FALSE(list->IsEnabled());
}

}  // namespace
