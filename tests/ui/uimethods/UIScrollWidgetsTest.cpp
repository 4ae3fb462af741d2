// The page view, the throttled mask, the parallax follower, the drag-only scroll view and the
// viewport layer switch, in a dialog from a bundle, stepped frame by frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIAutoActiveInViewport.h"
#include "ui/widgets/UIFastMask.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UIMoveScrollRect.h"
#include "ui/widgets/UIPageScrollView.h"
#include "ui/widgets/UIScrollFollower.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// Anchors a prefab node and its pivot to the top left corner of its parent, so that x 0 means the
// left edges meet and scrolling on makes x negative. It works on a copy and writes into the first
// component, which therefore has to be the one holding the anchor fields.
engine::PrefabNode TopLeft(engine::PrefabNode node) {
    auto& f = node.components[0].fields;
    f["anchorMin"] = {0, 1};
    f["anchorMax"] = {0, 1};
    f["pivot"] = {0, 1};
    return node;
}

// Builds the scroll widgets from prefab data and steps them with Frame and Frames, since their
// work is spread over updates. Tests move the content or send pointer events straight to a node,
// advance some frames, then read positions, counters or layers. The page view needs MakePages
// first, because its lists start with just their templates.
class UIScrollWidgets : public ovtest::UIMethodsTest {
protected:
    // Names in the fields are paths relative to the node that holds them: "pages" is a child of
    // the pager, "../points" a sibling. Inertia is off on the pager and the drag view, so the
    // content does not coast on after a drag. "hidden" leaves its viewport unset on purpose.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            // Five 100-wide pages side by side in a 100-wide view, and a row of indicator toggles.
            SizedNode("pager", {100, 100},
                      {{"ScrollRect", {{"content", "pages"}, {"vertical", false}, {"inertia", false}}},
                       {"UIPageScrollView", {{"uiList", "pages"}, {"pointList", "../points"}, {"smoothTime", 1}}}},
                      {TopLeft(SizedNode("pages", {0, 100},
                                         {{"UIList", {{"arrangement", 1}, {"maxPerLine", 1}, {"cellWidth", 100},
                                                      {"cellHeight", 100}, {"TemplateItem", "page"}}}},
                                         {TopLeft(SizedNode("page", {100, 100}))})),
                       SizedNode("mask", {100, 100}, {{"UIFastMask", empty}})}),
            TopLeft(SizedNode("points", {0, 0},
                              {{"UIList", {{"arrangement", 1}, {"maxPerLine", 1}, {"cellWidth", 10}, {"cellHeight", 10},
                                           {"TemplateItem", "point"}}}},
                              {TopLeft(SizedNode("point", {10, 10}, {{"Toggle", {{"isOn", false}}}}))})),
            SizedNode("clip", {100, 100}, {{"UIFastMask", empty}}, {SizedNode("image", {50, 50}, {{"Image", empty}})}),
            SizedNode("scroller", {100, 100}, {{"ScrollRect", {{"content", "content"}, {"vertical", false}}}},
                      {TopLeft(SizedNode("content", {1000, 100})),
                       SizedNode("follower", {3000, 100}, {{"UIScrollFollower", {{"followTarget", "../content"}}}})}),
            SizedNode("drag", {100, 100}, {{"UIMoveScrollRect", {{"content", "content"}, {"inertia", false}}}},
                      {SizedNode("content", {400, 400})}),
            SizedNode("viewport", {200, 200}, {}, {}),
            SizedNode("shown", {10, 10}, {{"UIAutoActiveInViewport", {{"viewPort", "../viewport"}}}}),
            SizedNode("hidden", {10, 10}, {{"UIAutoActiveInViewport", empty}}),
        };
    }
    // The widgets report to this script function, so the test supplies one that does nothing. The
    // definition adds a field to UIManager, which must already exist as a table when the script
    // runs.
    std::string ExtraScript() const override { return "function UIManager.onUIObjectEvent() end\n"; }

    // Adds one indicator for each page, so a page and its toggle share an index. InitPage runs
    // last, once both lists are filled and laid out.
    void MakePages(int n) {
        Run("p = N('pager/pages') q = N('points') for i = 1, " + std::to_string(n) +
            " do p:AddListItem() q:AddListItem() end p:SetListReposition(true) q:SetListReposition(true) "
            "N('pager'):InitPage()");
    }
    // Page numbers start at 0. A missing indicator counts as unlit, so a false result alone does
    // not prove that the toggle exists.
    bool Lit(int page) const {
        engine::GameObject* item = Component<UIList>("points")->GetItemByIndex(page);
        return item && item->GetComponent<engine::Toggle>()->isOn();
    }
    UIPageScrollView* Pager() const { return Component<UIPageScrollView>("pager"); }
};

TEST_F(UIScrollWidgets, PagesSnapWithTheirIndicator) {
    MakePages(5);
    auto* pager = Pager();
    EXPECT_EQ(pager->pageMaxIndex, 4);
    ASSERT_EQ(pager->listPageValue.size(), 5u);
    // Five 100-wide pages in a 100-wide view leave 400 to scroll, so page 1 starts at 100 / 400 =
    // 0.25, the same as one interval, 1 / (5 - 1).
    EXPECT_FLOAT_EQ(pager->listPageValue[1], 0.25f);
    EXPECT_FLOAT_EQ(pager->intervalLength, 0.25f);
    EXPECT_TRUE(Lit(0));  // the current page's indicator
    // A swipe of 0.05 from page 0: page 1, whose indicator lights on the first tween update.
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::BeginDrag, {0, 0});
    // The position changes between the two events because the page view compares where the drag
    // began with where it ended. A move of 0.05 is less than half an interval, so snapping to the
    // nearest page would return to 0; the direction of the swipe decides instead.
    pager->scrollRect()->SetHorizontalNormalizedPosition(0.05f);
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::EndDrag, {0, 0});
    EXPECT_EQ(pager->nowIndex, 1);
    // The index changes as soon as the drag ends, but the indicator waits for the tween, so it is
    // still dark before the next frame.
    EXPECT_FALSE(Lit(1));
    Frame(0.05f);
    EXPECT_TRUE(Lit(1));
    Frames(12);
    EXPECT_NEAR(pager->scrollRect()->horizontalNormalizedPosition(), 0.25f, 1e-3);
    // A swipe below the sensitivity snaps back to the page.
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::BeginDrag, {0, 0});
    // This move is 0.005, too small to turn the page, whereas the 0.05 above was enough.
    pager->scrollRect()->SetHorizontalNormalizedPosition(0.255f);
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::EndDrag, {0, 0});
    EXPECT_EQ(pager->nowIndex, 1);
    Frames(12);
    EXPECT_NEAR(pager->scrollRect()->horizontalNormalizedPosition(), 0.25f, 1e-3);
    // ScrollNext on the last page tweens to the last page again; ScrollPre steps back.
    for (int i = 0; i < 5; ++i) Run("N('pager'):ScrollNext()");
    // Starting on page 1, three of the five calls reach page 4 and the other two stay there.
    EXPECT_EQ(pager->nowIndex, 4);
    Frames(12);
    EXPECT_NEAR(pager->scrollRect()->horizontalNormalizedPosition(), 1.0f, 1e-3);
    Run("N('pager'):ScrollPre()");
    EXPECT_EQ(pager->nowIndex, 3);
}

TEST_F(UIScrollWidgets, ASwipeBeyondTheSameEndStartsNoTween) {
    MakePages(3);
    auto* pager = Pager();
    auto* scroll = pager->scrollRect();
    auto* content = Component<engine::RectTransform>("pager/pages");
    // The list is anchored at the left, so a positive x pulls the first page away from the edge of
    // the view and the normalized position falls below 0.
    content->SetAnchoredPosition({40, 0});  // beyond the start
    EXPECT_LT(scroll->horizontalNormalizedPosition(), 0);
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::BeginDrag, {0, 0});
    // Both ends of the swipe lie before the first page, at 40 and then at 30. There is no page to
    // turn to, so the index stays 0.
    content->SetAnchoredPosition({30, 0});
    engine::ExecuteEvents::Send(Object("pager"), engine::EventTriggerType::EndDrag, {0, 0});
    EXPECT_EQ(pager->nowIndex, 0);
    // KillAll returns how many tweens it stopped for this target, so 0 shows that none had been
    // started.
    EXPECT_EQ(engine::TweenService::Instance().KillAll(pager), 0u);
    // Without pages the page view does nothing.
    Run("N('pager/pages'):RemoveAllListItem() N('pager/pages'):SetListReposition(true) N('pager'):InitPage() "
        "N('pager'):ScrollNext()");
    // The highest index is the page count minus one, so an empty list gives -1. The ScrollNext
    // before this line ran in that state.
    EXPECT_EQ(pager->pageMaxIndex, -1);
}

TEST_F(UIScrollWidgets, AMaskClipsThreePassesAfterAChangeThenAtItsRate) {
    auto* mask = Component<UIFastMask>("clip");
    // Ten frames use up the passes due after creation. Switching the mask off and on then starts a
    // new count of three at a known moment.
    Frames(10, 0.025f);
    mask->SetEnabled(false);
    mask->SetEnabled(true);
    int before = mask->clippingPasses();
    std::string pattern;
    for (int i = 0; i < 9; ++i) {
        Frame(0.025f);
        // The counter is compared with its value from the frame before, so each character stands
        // for one frame: 'c' when a pass ran, '-' when it was skipped.
        pattern += mask->clippingPasses() > before ? 'c' : '-';
        before = mask->clippingPasses();
    }
    // Three passes, then one whenever more than 0.04 s of skipped passes have added up.
    EXPECT_EQ(pattern, "ccc--c--c");
    // A size change of its rectangle counts as a change.
    Component<engine::RectTransform>("clip")->SetSizeDelta({80, 80});
    pattern.clear();
    for (int i = 0; i < 4; ++i) {
        Frame(0.025f);
        pattern += mask->clippingPasses() > before ? 'c' : '-';
        before = mask->clippingPasses();
    }
    EXPECT_EQ(pattern, "ccc-");
    // The image inside stays unculled; moved out, the next performed pass culls it.
    auto* image = Component<engine::Graphic>("clip/image");
    EXPECT_FALSE(mask->IsCulled(image));
    Component<engine::RectTransform>("clip/image")->SetAnchoredPosition({500, 0});
    // At this step at most two frames in a row are skipped, so four frames are sure to contain a
    // pass wherever the rate currently stands.
    Frames(4, 0.025f);
    EXPECT_TRUE(mask->IsCulled(image));
}

TEST_F(UIScrollWidgets, AFollowerMovesInParallaxAndAddsUpSmallChanges) {
    Frame();
    auto* content = Component<engine::RectTransform>("scroller/content");
    auto* follower = Component<engine::RectTransform>("scroller/follower");
    const float startX = follower->anchoredPosition().x;
    // The left limit is the design width less the follower's own 3000, which is -1080.
    EXPECT_FLOAT_EQ(Component<UIScrollFollower>("scroller/follower")->minPosX, 1920 - 3000);
    content->SetAnchoredPosition(content->anchoredPosition() + engine::Vector2{-0.4f, 0});
    Frame();
    EXPECT_FLOAT_EQ(follower->anchoredPosition().x, startX);  // 0.4 is below 0.5
    content->SetAnchoredPosition(content->anchoredPosition() + engine::Vector2{-0.4f, 0});
    Frame();
    // The first 0.4 was not lost: the remembered target position stays until a step is taken, so
    // the second frame sees 0.8 and moves the follower by 0.8 x 0.8 = 0.64.
    EXPECT_NEAR(follower->anchoredPosition().x, startX - 0.64f, 1e-4);  // 0.8 x 0.8
    // Never past 0 to the right.
    content->SetAnchoredPosition(content->anchoredPosition() + engine::Vector2{50, 0});
    Frame();
    // The 50 to the right would carry the follower about 40 along, so the clamp at 0 has to stop
    // it.
    EXPECT_FLOAT_EQ(follower->anchoredPosition().x, 0);
    // Enabling again puts both back at 0.
    auto* f = Component<UIScrollFollower>("scroller/follower");
    // It is switched off first because the reset belongs to the change from disabled to enabled.
    f->SetEnabled(false);
    f->SetEnabled(true);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    // The remembered position is reset together with the content; otherwise the next frame would
    // take the jump back to 0 for a scroll.
    EXPECT_FLOAT_EQ(f->lastFollowTargetPosX, 0);
}

TEST_F(UIScrollWidgets, OnlyTheFirstPointerDragsTheDragOnlyView) {
    auto* content = Component<engine::RectTransform>("drag/content");
    const engine::Vector2 start = content->anchoredPosition();
    // Each call builds a fresh event and sends it straight to the node, so the pointer id and the
    // dragging flag have to be set by hand.
    auto drag = [&](int pointer, engine::EventTriggerType type, engine::Vector2 at) {
        engine::PointerEventData d = engine::PointerEventData::At(at);
        d.pointerId = pointer;
        d.dragging = true;
        engine::ExecuteEvents::Execute(Object("drag"), d, type);
    };
    const engine::Vector2 centre{960, 540};
    drag(1, engine::EventTriggerType::BeginDrag, centre);
    drag(1, engine::EventTriggerType::Drag, centre + engine::Vector2{30, 0});
    // Pointer 1 is ignored even though no other drag is running, so the view goes by the id 0 and
    // not by who touches first.
    EXPECT_EQ(content->anchoredPosition(), start);
    drag(0, engine::EventTriggerType::BeginDrag, centre);
    drag(1, engine::EventTriggerType::Drag, centre + engine::Vector2{30, 0});  // a second finger
    EXPECT_EQ(content->anchoredPosition(), start);
    drag(0, engine::EventTriggerType::Drag, centre + engine::Vector2{30, 0});
    // Pointer 0 still drags after the stray event from pointer 1, which neither took over nor
    // ended its drag.
    EXPECT_GT(content->anchoredPosition().x, start.x);
    drag(0, engine::EventTriggerType::EndDrag, centre + engine::Vector2{30, 0});
}

TEST_F(UIScrollWidgets, ObjectsOutsideTheirViewportMoveToTheHiddenLayer) {
    Frame();
    EXPECT_EQ(Object("shown")->GetLayer(), UIAutoActiveInViewport::ShownLayer);
    // A node without a viewport counts as outside and goes to the hidden layer.
    EXPECT_EQ(Object("hidden")->GetLayer(), UIAutoActiveInViewport::HiddenLayer);
    // The viewport is 200 wide, so an offset of 800 puts the 10-wide node well outside it. The
    // layer follows in the next frame.
    Component<engine::RectTransform>("shown")->SetAnchoredPosition({800, 0});
    Frame();
    EXPECT_EQ(Object("shown")->GetLayer(), UIAutoActiveInViewport::HiddenLayer);
}

}  // namespace
