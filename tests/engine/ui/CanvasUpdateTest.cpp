// The canvas update at the end of each frame leaves trees in which nothing changed alone: after
// idle frames, every kind of change (a deep child, a parent, the screen, a re-parent, plain
// settings fields written directly, activity, components) must still give the tree a full update
// of every rectangle and layout would give.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Canvas (1280 x 720, a constant-pixel-size scaler)
//   panel: stretched, 20 in from each edge
//     column: a vertical group with a fitter, at the panel's upper left, 300 wide
//       row0: a text        row1: a layout element, 30 high, above a chain a/b/c (each stretched,
//       row2: a long text         5 in) whose leaf sits at c's upper-right corner
//     side: a horizontal group controlling widths, at the panel's upper right
//       s0: an image of a 40 x 20 sprite      s1: a plain 50 x 50 rectangle
//     holder: a plain object (no rectangle)
//       inner: a rectangle at its parent's upper-right corner
struct Tree {
    GameObject* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    RectTransform *panel = nullptr, *column = nullptr, *side = nullptr;
    RectTransform *row0 = nullptr, *row1 = nullptr, *row2 = nullptr;
    RectTransform *c = nullptr, *leaf = nullptr, *s0 = nullptr, *s1 = nullptr, *inner = nullptr;
    VerticalLayoutGroup* group = nullptr;
    HorizontalLayoutGroup* sideGroup = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* element = nullptr;
    Text *text0 = nullptr, *text2 = nullptr;
    Image* image = nullptr;
    std::shared_ptr<Sprite> sprite;
    // Values seen after the idle frames, before the change.
    float columnHeight = 0, columnWidth = 0, s0Width = 0, row2Height = 0;
    Vector3 leafLocal;
};

RectTransform* Child(GameObject* parent, const std::string& name) {
    return RectTransform::Of(GameObject::Create(name, parent));
}

void Stretch(RectTransform* rt, float inset) {
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({-2 * inset, -2 * inset});
    rt->SetAnchoredPosition({0, 0});
}

Tree Build(GameObject* canvas) {
    Tree t;
    t.canvas = canvas;
    t.scaler = canvas->AddComponent<CanvasScaler>();
    t.panel = Child(canvas, "panel");
    Stretch(t.panel, 20);

    t.column = Child(t.panel->GetGameObject(), "column");
    t.column->SetAnchors({0, 1}, {0, 1});
    t.column->SetPivot({0, 1});
    t.column->SetSizeDelta({300, 10});
    t.column->SetAnchoredPosition({0, 0});
    t.group = t.column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    t.group->padding = {10, 10, 10, 10};
    t.group->spacing = 4;
    t.group->childControlWidth = true;
    t.group->childControlHeight = true;
    t.group->childForceExpandHeight = false;
    t.fitter = t.column->GetGameObject()->AddComponent<ContentSizeFitter>();
    t.fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    t.row0 = Child(t.column->GetGameObject(), "row0");
    t.text0 = t.row0->GetGameObject()->AddComponent<Text>();
    t.text0->SetFontSize(10);
    t.text0->SetText("one");
    t.row1 = Child(t.column->GetGameObject(), "row1");
    t.element = t.row1->GetGameObject()->AddComponent<LayoutElement>();
    t.element->preferredHeightValue = 30;
    RectTransform* a = Child(t.row1->GetGameObject(), "a");
    Stretch(a, 5);
    RectTransform* b = Child(a->GetGameObject(), "b");
    Stretch(b, 5);
    t.c = Child(b->GetGameObject(), "c");
    Stretch(t.c, 5);
    t.leaf = Child(t.c->GetGameObject(), "leaf");
    t.leaf->SetAnchors({1, 1}, {1, 1});
    t.leaf->SetSizeDelta({4, 4});
    t.leaf->SetAnchoredPosition({-2, -2});
    t.row2 = Child(t.column->GetGameObject(), "row2");
    t.text2 = t.row2->GetGameObject()->AddComponent<Text>();
    t.text2->SetFontSize(10);
    t.text2->SetText("a text long enough to wrap onto more than one line in the column");

    t.side = Child(t.panel->GetGameObject(), "side");
    t.side->SetAnchors({1, 1}, {1, 1});
    t.side->SetPivot({1, 1});
    t.side->SetSizeDelta({400, 60});
    t.side->SetAnchoredPosition({0, 0});
    t.sideGroup = t.side->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    t.sideGroup->childControlWidth = true;
    t.sideGroup->childForceExpandWidth = false;
    t.sideGroup->childForceExpandHeight = false;
    t.s0 = Child(t.side->GetGameObject(), "s0");
    t.image = t.s0->GetGameObject()->AddComponent<Image>();
    t.sprite = AssetStore::Create<Sprite>("bar");
    t.sprite->rect = {0, 0, 40, 20};
    t.image->SetSprite(t.sprite);
    t.s1 = Child(t.side->GetGameObject(), "s1");
    t.s1->SetSizeDelta({50, 50});

    // A rectangle below a plain object (no rectangle of its own yet).
    GameObject* holder = GameObject::Create("holder", t.panel->GetGameObject());
    t.inner = Child(holder, "inner");
    t.inner->SetAnchors({1, 1}, {1, 1});
    t.inner->SetSizeDelta({10, 10});
    t.inner->SetAnchoredPosition({-5, -5});
    return t;
}

std::string Format(const char* what, const std::string& name, float x, float y) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %s %.5f %.5f", name.c_str(), what, x, y);
    return buf;
}

void Collect(Transform* t, std::vector<Transform*>& out) {
    out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}

// Every object of the tree: first the Transforms' local positions as the frame left them (reading
// a rectangle would bring it in line first), then each rectangle's anchors, pivot, position and size.
std::vector<std::string> Snapshot(GameObject* root) {
    std::vector<Transform*> all;
    Collect(root->GetTransform(), all);
    std::vector<std::string> out;
    for (Transform* t : all) {
        const Vector3 p = t->localPosition();
        out.push_back(Format("at", t->GetGameObject()->GetName(), p.x, p.y));
    }
    for (Transform* t : all) {
        RectTransform* rt = t->GetGameObject()->GetComponent<RectTransform>();
        if (!rt) continue;
        const std::string& n = t->GetGameObject()->GetName();
        out.push_back(Format("anchorMin", n, rt->anchorMin().x, rt->anchorMin().y));
        out.push_back(Format("anchorMax", n, rt->anchorMax().x, rt->anchorMax().y));
        out.push_back(Format("pivot", n, rt->pivot().x, rt->pivot().y));
        out.push_back(Format("anchoredPosition", n, rt->anchoredPosition().x, rt->anchoredPosition().y));
        out.push_back(Format("size", n, rt->rect().width, rt->rect().height));
    }
    return out;
}

// What the canvas update did for every tree before it learnt to skip unchanged ones.
void FullUpdate(GameObject* canvas) {
    RectTransform* rt = canvas->GetComponent<RectTransform>();
    rt->ForceUpdateRectTransforms();
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

float TopOf(RectTransform* rt) { return rt->GetWorldCorners()[1].y; }
float BottomOf(RectTransform* rt) { return rt->GetWorldCorners()[0].y; }

struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    std::function<void(Tree&)> check = nullptr;  // after the frames, before the full update
    int frames = 1;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"DeepChildResized",
         [](Tree& t) {
             t.leaf->SetSizeDelta({8, 8});
         },
         [](Tree& t) {
             // Its centre stays 2 in from c's upper-right corner.
             EXPECT_NEAR(t.leaf->GetWorldCorners()[2].x, t.c->GetWorldCorners()[2].x + 2, 1e-3f);
             EXPECT_FLOAT_EQ(t.leaf->rect().width, 8);
         }},
        {"DeepChildTextLonger",
         [](Tree& t) { t.text0->SetText("one, and now long enough to need a second line in the column"); },
         [](Tree& t) { EXPECT_GT(t.column->rect().height, t.columnHeight); }},
        {"ParentFieldWrittenDirectly", [](Tree& t) { t.group->spacing = 12; },
         [](Tree& t) { EXPECT_NEAR(BottomOf(t.row0) - TopOf(t.row1), 12, 1e-3f); }},
        {"ParentResized",
         [](Tree& t) {
             t.panel->SetSizeDelta({-100, -100});
         },
         [](Tree& t) { EXPECT_NEAR(t.side->GetWorldCorners()[2].x, 1280 - 50, 1e-3f); }},
        // Only its size changes, nothing moves: the rows follow the new width.
        {"GroupWidenedBySetter",
         [](Tree& t) {
             t.column->SetSizeDelta({400, t.column->sizeDelta().y});
         },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.row0->rect().width, 380); }},
        {"ParentPaddingWrittenDirectly",
         [](Tree& t) {
             t.group->padding = {10, 10, 30, 10};
         },
         [](Tree& t) { EXPECT_NEAR(t.column->rect().height, t.columnHeight + 20, 1e-3f); }},
        {"ScreenResized", [](Tree&) { Screen::SetResolution(1920, 1080, false); },
         [](Tree& t) {
             EXPECT_FLOAT_EQ(t.panel->rect().width, 1880);
             EXPECT_NEAR(t.side->GetWorldCorners()[2].x, 1900, 1e-3f);
         }},
        {"ScalerFieldWrittenDirectly", [](Tree& t) { t.scaler->scaleFactor = 2; },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.panel->rect().width, 600); }},
        {"Reparented", [](Tree& t) { t.row2->GetTransform()->SetParent(t.side->GetTransform(), false); },
         [](Tree& t) {
             EXPECT_LT(t.column->rect().height, t.columnHeight);
             EXPECT_EQ(t.side->GetTransform()->childCount(), 3);
         }},
        {"ReparentedFromOutsideTheCanvas",
         [](Tree& t) {
             RectTransform* badge = RectTransform::Of(GameObject::Create("badge"));
             badge->SetAnchors({1, 0}, {1, 0});
             badge->SetSizeDelta({10, 10});
             badge->SetAnchoredPosition({-5, 5});
             t.leafLocal = badge->GetTransform()->localPosition();
             badge->GetTransform()->SetParent(t.panel->GetTransform(), false);
         },
         [](Tree& t) {
             // At the panel's lower-right corner (the panel is 1240 x 680 about its centre).
             Transform* badge = t.panel->GetTransform()->Find("badge");
             ASSERT_NE(badge, nullptr);
             EXPECT_NEAR(badge->localPosition().x, 620 - 5, 1e-3f);
             EXPECT_NEAR(badge->localPosition().y, -340 + 5, 1e-3f);
         }},
        {"RectangleAddedAboveARectangle", [](Tree& t) { RectTransform::Of(t.panel->GetTransform()->Find("holder")); },
         [](Tree& t) {
             // Now inside the holder's 100 x 100 rectangle, 5 in from its corner.
             EXPECT_NEAR(t.inner->GetTransform()->localPosition().x, 45, 1e-3f);
             EXPECT_NEAR(t.inner->GetTransform()->localPosition().y, 45, 1e-3f);
         }},
        {"ReparentedKeepingItsPlace", [](Tree& t) { t.s1->GetTransform()->SetParent(t.column->GetTransform(), true); },
         [](Tree& t) { EXPECT_GT(t.column->rect().height, t.columnHeight); }},
        {"SiblingOrderChanged", [](Tree& t) { t.row2->GetTransform()->SetAsFirstSibling(); },
         [](Tree& t) { EXPECT_NEAR(TopOf(t.row2), TopOf(t.column) - 10, 1e-3f); }},
        {"ChildDeactivated", [](Tree& t) { t.row0->GetGameObject()->SetActive(false); },
         [](Tree& t) { EXPECT_LT(t.column->rect().height, t.columnHeight); }},
        {"LayoutElementFieldWrittenDirectly", [](Tree& t) { t.element->preferredHeightValue = 50; },
         [](Tree& t) {
             EXPECT_FLOAT_EQ(t.row1->rect().height, 50);
             EXPECT_NEAR(t.column->rect().height, t.columnHeight + 20, 1e-3f);
         }},
        {"LayoutElementDisabled", [](Tree& t) { t.element->SetEnabled(false); },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.row1->rect().height, 0); }},
        {"LayoutElementAdded",
         [](Tree& t) { t.row0->GetGameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 25; },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.row0->rect().height, 25); }},
        {"TextFieldWrittenDirectly", [](Tree& t) { t.text2->lineSpacing = 2; },
         [](Tree& t) { EXPECT_GT(t.row2->rect().height, t.row2Height); }},
        {"FitterFieldWrittenDirectly", [](Tree& t) { t.fitter->horizontalFit = ContentSizeFitter::FitMode::MinSize; },
         [](Tree& t) { EXPECT_LT(t.column->rect().width, t.columnWidth); }},
        {"ImageFieldWrittenDirectly", [](Tree& t) { t.image->type = Image::Type::Sliced; },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.s0->rect().width, 0); }},
        {"SpriteResized", [](Tree& t) { t.sprite->rect.width = 80; },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.s0->rect().width, 80); }},
        {"CanvasPixelsPerUnitWrittenDirectly",
         [](Tree& t) { t.canvas->GetComponent<Canvas>()->referencePixelsPerUnit = 200; },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.s0->rect().width, 80); }},
        {"ChildDestroyedAtOnce", [](Tree& t) { Object::DestroyImmediate(t.row0->GetGameObject()); },
         [](Tree& t) { EXPECT_LT(t.column->rect().height, t.columnHeight); }},
        // Destroyed after that frame's canvas update: the next one lays the column out again.
        {"ChildDestroyedAtTheFrameEnd", [](Tree& t) { Object::Destroy(t.row0->GetGameObject()); },
         [](Tree& t) { EXPECT_LT(t.column->rect().height, t.columnHeight); }, 2},
    };
    return cases;
}

class CanvasUpdate : public uitest::UiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(CanvasUpdate, AChangeAfterIdleFramesGivesWhatAFullUpdateGives) {
    Tree t = Build(MakeCanvas());
    for (int i = 0; i < 3; ++i) Step();
    const std::vector<std::string> idle = Snapshot(t.canvas);
    Step();
    ASSERT_EQ(Snapshot(t.canvas), idle) << "an idle frame changed the tree";
    t.columnHeight = t.column->rect().height;
    t.columnWidth = t.column->rect().width;
    t.s0Width = t.s0->rect().width;
    t.row2Height = t.row2->rect().height;
    ASSERT_FLOAT_EQ(t.s0Width, 40);

    GetParam().change(t);
    for (int i = 0; i < GetParam().frames; ++i) Step();
    const std::vector<std::string> seen = Snapshot(t.canvas);
    FullUpdate(t.canvas);
    EXPECT_EQ(seen, Snapshot(t.canvas));
    if (GetParam().check) GetParam().check(t);
}

INSTANTIATE_TEST_SUITE_P(Changes, CanvasUpdate, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A Transform moved directly takes its new anchored position at the frame's end, even deep in an
// otherwise idle tree: its parent growing afterwards carries it along.
TEST_F(CanvasUpdate, ADirectMoveDeepInAnIdleTreeIsTakenAtTheFrameEnd) {
    Tree t = Build(MakeCanvas());
    for (int i = 0; i < 3; ++i) Step();
    Transform* leaf = t.leaf->GetTransform();
    const Vector3 p = leaf->localPosition();
    leaf->SetLocalPosition({p.x + 2, p.y + 3, p.z});
    Step();
    // Nothing read the leaf's rectangle since the move.
    t.c->SetSizeDelta({t.c->sizeDelta().x + 20, t.c->sizeDelta().y});
    EXPECT_NEAR(leaf->localPosition().x, p.x + 2 + 10, 1e-3f);
    uitest::ExpectNear(t.leaf->anchoredPosition(), {0, 1});
}

// A note across the screen's middle that fits its height to its wrapped text: a wider canvas
// (a wider screen, a smaller scale) moves nothing in it, yet the text needs fewer lines.
void ExpectRefit(GameObject* canvas, const std::function<void()>& widen, float width) {
    RectTransform* note = RectTransform::Of(GameObject::Create("note", canvas));
    note->SetAnchors({0, 0.5f}, {1, 0.5f});
    note->SetSizeDelta({-1000, 10});
    auto* text = note->GetGameObject()->AddComponent<Text>();
    text->SetFontSize(10);
    text->SetText("a note with enough words in it to need several lines when the screen is narrow");
    note->GetGameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) engine::Engine::Instance().Step(0.02f);
    const float narrow = note->rect().height;
    widen();
    engine::Engine::Instance().Step(0.02f);
    const std::vector<std::string> seen = Snapshot(canvas);
    FullUpdate(canvas);
    EXPECT_EQ(seen, Snapshot(canvas));
    EXPECT_FLOAT_EQ(note->rect().width, width);
    EXPECT_LT(note->rect().height, narrow);
}

TEST_F(CanvasUpdate, AWiderScreenRefitsATreeInWhichNothingMoves) {
    ExpectRefit(
        MakeCanvas(), [] { Screen::SetResolution(1920, 1080, false); }, 920);
}

TEST_F(CanvasUpdate, ASmallerScaleRefitsATreeInWhichNothingMoves) {
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    ExpectRefit(
        canvas, [scaler] { scaler->scaleFactor = 0.5f; }, 1560);
}

class CanvasGraphics : public uitest::UiFixture {};

// Only marked graphics are rebuilt; one marked while disabled keeps its mark for when it returns.
TEST_F(CanvasGraphics, MarksMadeWhileDisabledAreRebuiltOnceEnabledAgain) {
    GameObject* canvas = MakeCanvas();
    Image* shown = MakeImage(canvas, "shown", 0, 0, 10, 10);
    Image* hidden = MakeImage(canvas, "hidden", 0, 0, 10, 10);
    Step();
    EXPECT_EQ(shown->rebuildCount(), 1);
    EXPECT_EQ(hidden->rebuildCount(), 1);
    hidden->SetEnabled(false);
    hidden->SetColor({0, 1, 0, 1});
    Step();
    Step();
    EXPECT_TRUE(hidden->isVerticesDirty());
    EXPECT_EQ(hidden->rebuildCount(), 1);
    EXPECT_EQ(shown->rebuildCount(), 1);
    hidden->SetEnabled(true);
    Step();
    EXPECT_FALSE(hidden->isVerticesDirty());
    EXPECT_EQ(hidden->rebuildCount(), 2);
    // Marked, then destroyed before the update.
    shown->SetColor({0, 0, 1, 1});
    Object::DestroyImmediate(shown);
    Step();
    EXPECT_EQ(hidden->rebuildCount(), 2);
}

}  // namespace
