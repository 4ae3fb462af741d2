// Scroll views: normalised positions, clamped and elastic dragging, inertia, the wheel, and the
// notices of LateUpdate.

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ExpectNear;

namespace {

class ScrollRects : public uitest::UiFixture {
protected:
    // A 200 x 100 view at the screen centre (x 540..740, y 310..410) over a 200 x 500 content
    // anchored at its top.
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* canvas = MakeCanvas();
        Image* view = MakeImage(canvas, "view", 0, 0, 200, 100);
        scroll = view->GetGameObject()->AddComponent<ScrollRect>();
        content = RectTransform::Of(GameObject::Create("content", view->GetGameObject()));
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 500});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->horizontal = false;
        scroll->GetGameObject()->GetComponent<ScrollRect>()->inertia = false;
        Step();
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRects, NormalisedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    scroll->SetVerticalNormalizedPosition(0);
    ExpectNear(content->anchoredPosition(), {0, 400});
    scroll->SetVerticalNormalizedPosition(0.25f);
    ExpectNear(content->anchoredPosition(), {0, 300});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5f);
    // Content no wider than the view counts as 0.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollRects, ClampedDragStopsAtTheEnds) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    EventSystem* es = EventSystem::current();
    es->PointerDown({640, 320});
    es->PointerMove({640, 340});  // the drag begins here
    es->PointerMove({640, 490});  // pointer up by 150: the content goes 150 up
    ExpectNear(content->anchoredPosition(), {0, 150});
    es->PointerMove({640, 1200});  // far up: held at the bottom end (400)
    ExpectNear(content->anchoredPosition(), {0, 400});
    es->PointerMove({640, 0});  // far down: held at the top
    ExpectNear(content->anchoredPosition(), {0, 0});
    es->PointerUp({640, 0});
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollRects, ElasticOverscrollSpringsBackAfterRelease) {
    EventSystem* es = EventSystem::current();
    es->PointerDown({640, 400});
    es->PointerMove({640, 380});
    es->PointerMove({640, 280});  // pulled down 100 beyond the top: rubber-banded, less than 100
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100);
    // 100 over a 100 high view: (1 - 1 / (0.55 + 1)) × 100.
    EXPECT_NEAR(pulled, -(1 - 1 / 1.55f) * 100, 1e-3f);
    es->PointerUp({640, 280});
    std::vector<Vector2> notices;
    scroll->onValueChanged += Delegate<void(Vector2)>([&](Vector2 v) { notices.push_back(v); });
    for (int i = 0; i < 180; ++i) Step(1.0f / 60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
    EXPECT_FALSE(notices.empty());
    EXPECT_NEAR(notices.back().y, 1, 1e-3f);
    // At rest nothing more is told.
    const std::size_t count = notices.size();
    Step(1.0f / 60);
    EXPECT_EQ(notices.size(), count);
}

TEST_F(ScrollRects, InertiaCarriesOnAndDecays) {
    scroll->inertia = true;
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->SetVelocity({0, 100});
    Step(0.5f);
    // 100 × 0.135^0.5 per second for half a second.
    EXPECT_NEAR(content->anchoredPosition().y, 0.5f * 100 * std::sqrt(0.135f), 1e-3f);
    scroll->StopMovement();
    const float y = content->anchoredPosition().y;
    Step(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, y);
}

TEST_F(ScrollRects, WheelScrollsAndScrollbarFollows) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Image* barImage = MakeImage(scroll->GetGameObject(), "bar", 110, 0, 20, 100);
    auto* bar = barImage->GetGameObject()->AddComponent<Scrollbar>();
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->SetVerticalScrollbar(bar);
    // Wheel deltas count up as positive: up moves the content down (towards its top), held at the top.
    EventSystem::current()->Scroll({640, 360}, {0, 40});
    ExpectNear(content->anchoredPosition(), {0, 0});
    EventSystem::current()->Scroll({640, 360}, {0, -40});
    ExpectNear(content->anchoredPosition(), {0, 40});
    Step();
    EXPECT_NEAR(bar->value(), 0.9f, 1e-4f);  // (400 - 40) / 400
    EXPECT_NEAR(bar->size(), 0.2f, 1e-4f);
    // Moving the bar moves the content.
    bar->SetValue(0);
    ExpectNear(content->anchoredPosition(), {0, 400});
}

}  // namespace
