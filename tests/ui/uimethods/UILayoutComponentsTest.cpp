// The layout components in a dialog from a bundle, laid out by the canvas update of each frame:
// content resize, content group, height group (also inside an auto-size list), device offsets.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIContentGroup.h"
#include "ui/widgets/UIDeviceOffset.h"
#include "ui/widgets/UIHeightGroup.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;
using ovtest::TextOf;

// Builds one dialog of nodes that carry layout components and checks the resulting sizes and
// positions against hand-worked numbers. The small helpers take a node by value, edit the fields
// of its first component, which must be the rectangle, and return it, so calls can be nested. The
// tests change text or active state, run a frame and only then read the layout. Device offsets are
// read without a frame, so the device model and the notch preference have to be set before the
// object is created.
engine::PrefabNode TopLeft(engine::PrefabNode node) {
    auto& f = node.components[0].fields;
    f["anchorMin"] = {0, 1};
    f["anchorMax"] = {0, 1};
    f["pivot"] = {0, 1};
    return node;
}

// Sets the offset from the anchors, so its meaning depends on them: under TopLeft, {30, -40} is 30
// to the right of and 40 below the parent's top left corner.
engine::PrefabNode At(engine::PrefabNode node, engine::Vector2 at) {
    node.components[0].fields["anchoredPosition"] = {at.x, at.y};
    return node;
}

// With the anchors on opposite corners, the rectangle follows its parent's size, and its sizeDelta
// is added to that size instead of being the size itself.
engine::PrefabNode Stretched(engine::PrefabNode node) {
    auto& f = node.components[0].fields;
    f["anchorMin"] = {0, 0};
    f["anchorMax"] = {1, 1};
    return node;
}

// One offset record for a 50 by 50 rectangle on centred anchors. The edges lie 25 either side of
// the position: {100, 0} gives left 75, right 125, top 25, bottom -25.
nlohmann::json Offset(std::vector<std::string> models, bool notch, engine::Vector2 position) {
    return {{"deviceModelName", models},
            {"position", {position.x, position.y, 0}},
            {"sizeDelta", {50, 50}},
            {"anchorMin", {0.5, 0.5}},
            {"anchorMax", {0.5, 0.5}},
            {"left", position.x - 25},
            {"right", position.x + 25},
            {"top", position.y + 25},
            {"bottom", position.y - 25},
            {"isNotchWork", notch}};
}

class UILayoutComponents : public ovtest::UIMethodsTest {
protected:
    void SetUp() override {
        // Set before the base set-up, because the offset test expects the node to be in place
        // already when its body starts.
        engine::SystemInfo::SetDeviceModel("Phone X1");
        ovtest::UIMethodsTest::SetUp();
    }
    void TearDown() override {
        ovtest::UIMethodsTest::TearDown();
        engine::SystemInfo::ClearDeviceModel();
    }
    // The numbers are chosen so that a wrong rule shows: the stretched child is far larger than
    // its sibling, "missing" names no child of the stack, and the first two offset records differ
    // from the matching one in model or position.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        // 52 letters and spaces, 10 wide each: 520 on one line.
        std::string spaced;
        // Each pass adds four characters; the spaces give the text places to wrap once its width
        // is capped.
        for (int i = 0; i < 13; ++i) spaced += i ? " abc" : "abcd";
        return {
            MethodNode("resize", {TextOf("Text", spaced.c_str(), 1, 0),
                                  {"UIContentResize", {{"m_minTextWidth", 100}, {"m_maxTextWidth", 400}}}}),
            MethodNode("group", {{"UIContentGroup", {{"absoluteDistanceX", 10}, {"absoluteDistanceY", 20}}}},
                       {At(TopLeft(SizedNode("child", {100, 60})), {30, -40}),
                        Stretched(SizedNode("stretched", {500, 500}))}),
            MethodNode("stack",
                       {{"UIHeightGroup",
                         {{"dynamicRect", {"a", "b", "c", "missing"}},
                          {"autoSetDynamicRectChildPosY", true},
                          {"dynamicRectChildSpacing", 5}}}},
                       {TopLeft(SizedNode("a", {70, 50})), TopLeft(SizedNode("b", {90, 40})),
                        TopLeft(SizedNode("c", {80, 30}))}),
            MethodNode("offset",
                       {{"UIDeviceOffset",
                         {{"OffsetConfigs",
                           {Offset({"Other"}, false, {1, 1}), Offset({"phone x1", "Phone X1"}, false, {100, 0}),
                            Offset({}, true, {0, 200})}}}}}),
        };
    }
    std::string ExtraScript() const override { return "function UIManager.onUIObjectEvent() end\n"; }
};

TEST_F(UILayoutComponents, ContentResizeCapsTheWidthThenMeasuresTheHeight) {
    Frame();
    // Preferred width 520 capped at 400; at that width the text takes two lines of 20.
    EXPECT_FLOAT_EQ(Size("resize").x, 400);
    EXPECT_FLOAT_EQ(Size("resize").y, 40);
    // Two characters are 20 wide, well below the minimum of 100, and fit on one line.
    Run("N('resize'):SetText('ab')");
    Frame();
    EXPECT_FLOAT_EQ(Size("resize").x, 100);  // the minimum
    EXPECT_FLOAT_EQ(Size("resize").y, 20);
}

TEST_F(UILayoutComponents, AContentGroupMeasuresItsAnchoredChildrenOnly) {
    Object("stack/b")->SetActive(false);
    Frame();
    auto* group = Component<UIContentGroup>("group");
    EXPECT_FLOAT_EQ(group->preferredWidth(), 130);
    EXPECT_FLOAT_EQ(group->preferredHeight(), 100);
    // The child reaches 30 + 100 = 130 across and 40 + 60 = 100 down; the absolute distances 10
    // and 20 are added to the size but not to the preferred values.
    EXPECT_EQ(Size("group"), (engine::Vector2{140, 120}));
    // The children are never moved.
    EXPECT_EQ(Component<engine::RectTransform>("group/child")->anchoredPosition(), (engine::Vector2{30, -40}));
}

TEST_F(UILayoutComponents, AHeightGroupStacksItsActiveEntries) {
    Object("stack/b")->SetActive(false);
    Frame();
    auto* stack = Component<UIHeightGroup>("stack");
    EXPECT_FLOAT_EQ(stack->preferredHeight(), 80);  // 50 + 30, without the spacing
    // The widest active entry, c; the inactive b would give 90.
    EXPECT_FLOAT_EQ(stack->preferredWidth(), 80);
    EXPECT_FLOAT_EQ(Component<engine::RectTransform>("stack/a")->anchoredPosition().y, 0);
    // Below a and one spacing: 50 + 5. The inactive b leaves no gap.
    EXPECT_FLOAT_EQ(Component<engine::RectTransform>("stack/c")->anchoredPosition().y, -55);
    Object("stack/b")->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(stack->preferredHeight(), 120);
    // Two entries and two spacings above it: 50 + 5 + 40 + 5.
    EXPECT_FLOAT_EQ(Component<engine::RectTransform>("stack/c")->anchoredPosition().y, -100);
}

TEST_F(UILayoutComponents, DeviceOffsetsApplyByExactModelAndNotchPreference) {
    // The exact model name matched (not the lower-case one); the notch record needs "true".
    auto* rt = Component<engine::RectTransform>("offset");
    EXPECT_EQ(rt->anchoredPosition(), (engine::Vector2{100, 0}));
    EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{50, 50}));
    struct Case {
        const char* pref;
        engine::Vector2 expected;
    };
    // The notch record wins over the model match for "true" only; the comparison is
    // case-sensitive, so "True" falls back to the model's {100, 0}.
    const Case cases[] = {{"true", {0, 200}}, {"True", {100, 0}}, {"", {100, 0}}};
    for (const Case& c : cases) {
        engine::PlayerPrefs::SetString(UIDeviceOffset::NotchKey, c.pref);
        // A fresh copy per case, since the original was placed under the earlier preference; the
        // same parent keeps the anchors' reference rectangle.
        auto* copy = static_cast<engine::GameObject*>(engine::Instantiate(Object("offset"), Object("offset")->GetTransform()->parent()));
        EXPECT_EQ(engine::RectTransform::Of(copy)->anchoredPosition(), c.expected) << c.pref;
    }
    // Without a model match only the notch record can apply.
    engine::SystemInfo::SetDeviceModel("Tablet");
    engine::PlayerPrefs::SetString(UIDeviceOffset::NotchKey, "true");
    auto* copy = static_cast<engine::GameObject*>(engine::Instantiate(Object("offset"), Object("offset")->GetTransform()->parent()));
    EXPECT_EQ(engine::RectTransform::Of(copy)->anchoredPosition(), (engine::Vector2{0, 200}));
}

}  // namespace
