// Rectangle geometry: anchors, pivot, anchored position and size against the Transform, and the
// screen frame that root canvases give it.

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ExpectNear;

namespace {

class RectTransforms : public uitest::UiFixture {};

// A 400 x 200 parent with its pivot at its centre (a plain root object).
RectTransform* Parent() {
    GameObject* go = GameObject::Create("parent");
    RectTransform* rt = RectTransform::Of(go);
    rt->SetSizeDelta({400, 200});
    return rt;
}

TEST_F(RectTransforms, AnchoredPositionIsThePivotRelativeToTheAnchorReference) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Of(GameObject::Create("child", parent->GetGameObject()));
    // Anchored at the parent's upper-right corner, pivot at its own upper right.
    child->SetAnchors({1, 1}, {1, 1});
    child->SetPivot({1, 1});
    child->SetSizeDelta({50, 20});
    child->SetAnchoredPosition({-10, -5});
    ExpectNear(Vector2{child->GetTransform()->localPosition().x, child->GetTransform()->localPosition().y}, {190, 95});
    const Rect r = child->rect();
    EXPECT_EQ(r, (Rect{-50, -20, 50, 20}));
    const auto corners = child->GetWorldCorners();
    ExpectNear(corners[0], {140, 75, 0});  // bottom left
    ExpectNear(corners[2], {190, 95, 0});  // top right
}

TEST_F(RectTransforms, ChildrenPlacedBeforeTheirParentHadARectangleMeasureFromItOnceItHasOne) {
    // A node of only an Image gets its rectangle from the Image, after its child was placed
    // against no rectangle at all (as a bundle's tree comes in).
    RectTransform* parent = Parent();
    GameObject* title = GameObject::Create("title", parent->GetGameObject());
    RectTransform* label = RectTransform::Of(GameObject::Create("label", title));
    label->SetAnchors({0.5f, 0.5f}, {1, 1});
    label->SetSizeDelta({0, 0});
    title->AddComponent<Image>();
    // Title's default 100 x 100 rectangle, pivot centred: the anchors' reference is (25, 25).
    const Vector3 local = label->GetTransform()->localPosition();
    ExpectNear(Vector2{local.x, local.y}, {25, 25});
    ExpectNear(label->anchoredPosition(), {0, 0});
}

TEST_F(RectTransforms, StretchedChildFollowsItsParentsSize) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Of(GameObject::Create("child", parent->GetGameObject()));
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-20, -40});  // 10 and 20 inset on each side
    EXPECT_FLOAT_EQ(child->rect().width, 380);
    EXPECT_FLOAT_EQ(child->rect().height, 160);
    ExpectNear(child->offsetMin(), {10, 20});
    ExpectNear(child->offsetMax(), {-10, -20});

    // A corner-anchored grandchild moves with the parent's growth while keeping its anchored position.
    RectTransform* corner = RectTransform::Of(GameObject::Create("corner", child->GetGameObject()));
    corner->SetAnchors({1, 0}, {1, 0});
    corner->SetAnchoredPosition({-5, 5});
    parent->SetSizeDelta({600, 200});
    EXPECT_FLOAT_EQ(child->rect().width, 580);
    ExpectNear(corner->anchoredPosition(), {-5, 5});
    EXPECT_NEAR(corner->GetTransform()->localPosition().x, 285, 1e-3f);  // 580 / 2 - 5
    EXPECT_NEAR(corner->GetTransform()->position().x, 285, 1e-3f);       // already moved: read through Transform
}

TEST_F(RectTransforms, SetSizeWithCurrentAnchorsAndInsetFromEdge) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Of(GameObject::Create("child", parent->GetGameObject()));
    child->SetAnchors({0, 0}, {0.5f, 1});
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(child->rect().width, 150);
    EXPECT_FLOAT_EQ(child->rect().height, 50);
    ExpectNear(child->sizeDelta(), {-50, -150});

    child->SetPivot({0.5f, 0.5f});
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
    EXPECT_FLOAT_EQ(child->rect().height, 30);
    // Its top edge sits 10 below the parent's top (y = 100).
    EXPECT_NEAR(child->GetWorldCorners()[1].y, 90, 1e-3f);
}

TEST_F(RectTransforms, DirectTransformMovesWinOverTheStoredAnchoredPosition) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Of(GameObject::Create("child", parent->GetGameObject()));
    child->SetAnchors({0, 0}, {0, 0});
    child->SetAnchoredPosition({30, 40});
    ExpectNear(Vector2{child->GetTransform()->localPosition().x, child->GetTransform()->localPosition().y},
               {-170, -60});
    child->GetTransform()->SetLocalPosition({0, 0, 7});
    ExpectNear(child->anchoredPosition(), {200, 100});
    EXPECT_FLOAT_EQ(child->GetTransform()->localPosition().z, 7);  // z is never touched

    // Re-parenting with the world position kept: the anchored position follows the move.
    RectTransform* other = RectTransform::Of(GameObject::Create("other"));
    other->SetSizeDelta({100, 100});
    other->GetTransform()->SetLocalPosition({50, 0, 0});
    child->GetTransform()->SetParent(other->GetTransform(), true);
    // World (0, 0) is local (-50, 0) under `other`; its lower-left anchor reference is (-50, -50).
    ExpectNear(child->anchoredPosition(), {0, 50});
}

TEST_F(RectTransforms, AddedToAnObjectKeepsItsPlace) {
    GameObject* go = GameObject::Create("plain");
    go->GetTransform()->SetLocalPosition({12, 34, 0});
    RectTransform* rt = RectTransform::Of(go);
    EXPECT_EQ(RectTransform::Of(go), rt);  // one per object
    ExpectNear(rt->anchoredPosition(), {12, 34});
    EXPECT_EQ(rt->rect(), (Rect{-50, -50, 100, 100}));
    EXPECT_EQ(RectTransform::Of(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(RectTransforms, OverlayCanvasCoversTheScreenInPixels) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = canvas->GetComponent<RectTransform>();
    EXPECT_EQ(rt->rect(), (Rect{-640, -360, 1280, 720}));
    ExpectNear(rt->GetWorldCorners()[0], {0, 0, 0});
    ExpectNear(rt->GetWorldCorners()[2], {1280, 720, 0});

    RectTransform* child = MakeRect(canvas, "child", 100, 50, 20, 20);
    ExpectNear(child->GetTransform()->position(), {740, 410, 0});

    // The screen grows: the canvas follows, and so does a child anchored at its top-right.
    child->SetAnchors({1, 1}, {1, 1});
    child->SetAnchoredPosition({-10, -10});
    Screen::SetResolution(1920, 1080, false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rt->rect(), (Rect{-960, -540, 1920, 1080}));
    ExpectNear(child->GetTransform()->position(), {1910, 1070, 0});
}

TEST_F(RectTransforms, CanvasScalerMatchesTheReferenceResolution) {
    Screen::SetResolution(2560, 1080, false);
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 1;  // match height: 1080 UI units high
    Canvas::ForceUpdateCanvases();
    RectTransform* rt = canvas->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->rect().height, 1080, 1e-3f);
    EXPECT_NEAR(rt->rect().width, 2560, 1e-3f);
    scaler->matchWidthOrHeight = 0;  // match width: 1920 wide, 810 high
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rt->rect().width, 1920, 1e-2f);
    EXPECT_NEAR(rt->rect().height, 810, 1e-2f);
    EXPECT_NEAR(scaler->ComputeScaleFactor({1920, 1080}), 1.0f, 1e-6f);
    // Halfway in log space between 2560/1920 and 1080/1080.
    scaler->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(scaler->ComputeScaleFactor({2560, 1080}), std::sqrt(2560.0f / 1920.0f), 1e-5f);
}

TEST_F(RectTransforms, CameraCanvasFillsTheCamerasViewAndScreenPointsMapBack) {
    GameObject* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->GetTransform()->SetPosition({0, 0, -10});
    GameObject* canvasGo = MakeCanvas();
    auto* canvas = canvasGo->GetComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->SetWorldCamera(cam);
    canvas->planeDistance = 100;
    RectTransform* rt = canvasGo->GetComponent<RectTransform>();
    EXPECT_EQ(rt->rect(), (Rect{-640, -360, 1280, 720}));
    // The canvas's corners project onto the screen's corners.
    const auto corners = rt->GetWorldCorners();
    const Vector3 bl = cam->WorldToScreenPoint(corners[0]);
    const Vector3 tr = cam->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(bl.x, 0, 1e-2f);
    EXPECT_NEAR(bl.y, 0, 1e-2f);
    EXPECT_NEAR(tr.x, 1280, 1e-2f);
    EXPECT_NEAR(tr.y, 720, 1e-2f);
    EXPECT_NEAR(bl.z, 100, 1e-3f);

    // A screen point lands in canvas units; outside the child's rectangle is outside.
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960, 540}, cam, local));
    ExpectNear(local, {320, 180}, 1e-2f);
    RectTransform* child = MakeRect(canvasGo, "button", 320, 180, 100, 50);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(child, {960, 540}, cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(child, {960, 580}, cam));
    EXPECT_EQ(canvas->eventCamera(), cam);
}

// A camera canvas follows every change of its camera, the screen and its own settings from one
// frame to the next, also after frames in which nothing changed: after each change, cumulative,
// it stands exactly where a canvas made just then with the same settings stands.
TEST_F(RectTransforms, CameraCanvasFollowsEachChangeAfterIdleFrames) {
    GameObject* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->GetTransform()->SetPosition({0, 0, -10});
    auto makeCameraCanvas = [&](const char* name) {
        GameObject* go = MakeCanvas(name);
        auto* c = go->GetComponent<Canvas>();
        c->renderMode = RenderMode::ScreenSpaceCamera;
        c->SetWorldCamera(cam);
        go->AddComponent<CanvasScaler>();
        return c;
    };
    Canvas* canvas = makeCameraCanvas("Canvas");
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"camera moves", [&] { camGo->GetTransform()->SetPosition({3, -2, -12}); }},
        {"camera turns", [&] { camGo->GetTransform()->SetRotation(Quaternion::Euler(10, 20, 5)); }},
        {"field of view", [&] { cam->fieldOfView = 45; }},
        {"plane distance", [&] { canvas->planeDistance = 40; }},
        {"camera rectangle", [&] { cam->rect = {0.25f, 0, 0.5f, 1}; }},
        {"aspect set", [&] { cam->SetAspect(2.5f); }},
        {"aspect reset", [&] { cam->ResetAspect(); }},
        {"screen size", [&] { Screen::SetResolution(1024, 768, false); }},
        {"scale with the screen",
         [&] {
             scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
             scaler->referenceResolution = {800, 600};
         }},
        {"match height", [&] { scaler->matchWidthOrHeight = 1; }},
        {"orthographic", [&] {
             cam->orthographic = true;
             cam->orthographicSize = 3;
         }},
        {"orthographic size", [&] { cam->orthographicSize = 7; }},
    };
    for (const Change& c : changes) {
        Step();
        Step();  // an idle frame in between
        c.apply();
        Step();
        Canvas* fresh = makeCameraCanvas("fresh");
        fresh->planeDistance = canvas->planeDistance;
        auto* freshScaler = fresh->GetComponent<CanvasScaler>();
        freshScaler->uiScaleMode = scaler->uiScaleMode;
        freshScaler->referenceResolution = scaler->referenceResolution;
        freshScaler->matchWidthOrHeight = scaler->matchWidthOrHeight;
        Canvas::ForceUpdateCanvases();
        const Transform* t = canvas->GetTransform();
        const Transform* f = fresh->GetTransform();
        EXPECT_EQ(t->position(), f->position()) << c.what;
        EXPECT_EQ(t->rotation(), f->rotation()) << c.what;
        EXPECT_EQ(t->localScale(), f->localScale()) << c.what;
        EXPECT_EQ(canvas->GetComponent<RectTransform>()->rect(), fresh->GetComponent<RectTransform>()->rect())
            << c.what;
        EXPECT_EQ(canvas->scaleFactor(), fresh->scaleFactor()) << c.what;
        Object::DestroyImmediate(fresh->GetGameObject());
    }
}

TEST_F(RectTransforms, NestedCanvasesSortByTheirRootUnlessTheyOverride) {
    GameObject* root = MakeCanvas();
    root->GetComponent<Canvas>()->sortingOrder = 3;
    GameObject* nested = GameObject::Create("nested", root);
    auto* inner = nested->AddComponent<Canvas>();
    inner->sortingOrder = 9;
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), root->GetComponent<Canvas>());
    EXPECT_EQ(inner->renderSortingOrder(), 3);
    inner->overrideSorting = true;
    EXPECT_EQ(inner->renderSortingOrder(), 9);
    // A nested canvas is laid out like any rectangle, not driven by the screen.
    RectTransform::Of(nested)->SetSizeDelta({10, 10});
    EXPECT_FLOAT_EQ(RectTransform::Of(nested)->rect().width, 10);
}

TEST_F(RectTransforms, CanvasUpdateRunsAfterEveryFrameAndClearsRebuildMarks) {
    GameObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, "img", 0, 0, 10, 10);
    EXPECT_TRUE(image->isVerticesDirty());
    int raised = 0;
    Delegate<void()> counter([&] { ++raised; });
    Canvas::willRenderCanvases() += counter;
    Step();
    Canvas::willRenderCanvases() -= counter;
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(image->isVerticesDirty());
    EXPECT_EQ(image->rebuildCount(), 1);
    image->SetColor({1, 0, 0, 1});
    EXPECT_TRUE(image->isVerticesDirty());
    image->SetColor({1, 0, 0, 1});  // no change, no new mark needed
    Step();
    EXPECT_EQ(image->rebuildCount(), 2);
}

}  // namespace
