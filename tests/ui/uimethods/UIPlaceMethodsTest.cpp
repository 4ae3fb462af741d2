// Placing, sizing, ordering and hiding UI nodes from the scripts: design-size clamps, the pad
// correction, rotation, canvas-group visibility and which control answers for enabled.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"

namespace {

using ovtest::MethodNode;

// Drives UI nodes through script calls and checks the result on the engine components behind them.
// Run executes a script for its effects, Eval returns an expression as text, and Component and
// Object fetch the same node by path on the C++ side. Most tests share one small set of prefab
// nodes, each carrying just the components that select a certain branch of the node methods.
// Within a test the state carries over from one call to the next, so the order of steps and of
// table rows matters.
class UIPlaceMethods : public ovtest::UIMethodsTest {
protected:
    // The component mix decides what each test can show: "box" has no control and no canvas group,
    // "button" also has an image, and "scroll" has both kinds of scroll view while "loop" has one.
    // Adding a component to a node can change which branch its tests take.
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        return {
            MethodNode("box"),
            MethodNode("group", {{"CanvasGroup", empty}}),
            MethodNode("parent", {}, {MethodNode("c1"), MethodNode("c2"), MethodNode("c3")}),
            MethodNode("image", {{"Image", empty}}),
            MethodNode("button", {{"Image", empty}, {"Button", empty}}),
            MethodNode("toggle", {{"Toggle", empty}}),
            MethodNode("scroll", {{"ScrollRect", empty}, {"UILoopScrollRect", empty}}),
            MethodNode("loop", {{"UILoopScrollRect", empty}}),
        };
    }
    float X(const std::string& path) const { return Component<engine::RectTransform>(path)->anchoredPosition().x; }
    float Y(const std::string& path) const { return Component<engine::RectTransform>(path)->anchoredPosition().y; }
};

// The four numbers after x and y are margins for left, right, top and bottom. They shrink the
// range of -960 to 960 by -540 to 540: a left margin of 100 moves the lower x bound to -860, and a
// top margin of 40 moves the upper y bound to 500.
TEST_F(UIPlaceMethods, SetCanvasPosClampsToTheDesignSize) {
    struct Case {
        const char* args;
        float x, y;
    };
    // In the crossed rows the lower bound is 540 and the upper is -540. The lower one is tested
    // first: 0 is below 540 and becomes 540, while 700 passes that test, exceeds -540 and becomes
    // -540.
    const Case cases[] = {
        {"5000, 0, 0, 0, 0, 0", 960, 0},
        {"-5000, -5000, 0, 0, 0, 0", -960, -540},
        {"100, 5000, 0, 0, 40, 0", 100, 500},
        {"-900, -500, 100, 0, 0, 100", -860, -440},
        {"0, 0, 0, 0, 0, 0", 0, 0},
        // Crossed bounds: [1500 - 960, 960 - 1500] gives the upper bound unless below the lower.
        {"0, 0, 1500, 1500, 0, 0", 540, 0},
        {"700, 0, 1500, 1500, 0, 0", -540, 0},
    };
    for (const auto& c : cases) {
        Run(std::string("N('box'):SetCanvasPos(") + c.args + ")");
        EXPECT_FLOAT_EQ(X("box"), c.x) << c.args;
        EXPECT_FLOAT_EQ(Y("box"), c.y) << c.args;
    }
}

TEST_F(UIPlaceMethods, ResetPosForPadScalesXOnScreensNotWiderThanTheDesign) {
    struct Case {
        int width, height;
        float x;
    };
    // At 2048x1536 the height ratio 1.422 over the width ratio 1.067 gives 1.333, so 300 becomes
    // 400. The same formula would shrink x to about 246 at 2340x1080, but a wider screen is left
    // alone, and at the design size the factor is 1.
    const Case cases[] = {
        {2048, 1536, 300 * (1536.0f / 1080) / (2048.0f / 1920)},  // about 1.333
        {2340, 1080, 300},
        {1920, 1080, 300},
    };
    for (const auto& c : cases) {
        engine::Screen::SetResolution(c.width, c.height, false);
        // The position is set again in each round because the correction multiplies the current x;
        // without this the 400 of the first row would carry over into the second.
        Run("N('box'):SetPos(300, 50) N('box'):ResetPosForPad()");
        EXPECT_NEAR(X("box"), c.x, 1e-3) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(Y("box"), 50);
    }
    EXPECT_NEAR(300 * (1536.0f / 1080) / (2048.0f / 1920) / 300, 1.333, 1e-3);
}

TEST_F(UIPlaceMethods, PositionScaleRotationAndSize) {
    // The variable b is deliberately not local: it has to outlive this script so that the
    // expressions evaluated below can use it.
    Run("b = N('box') b:SetPos(12, -7) b:SetRectTransformScale(2, 3) b:SetWidth(40) b:SetHeight(30)");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The function wrappers let a row run a setter and still be a single expression. Angles read
    // back within one turn, so -90 gives 270 and 450 gives 90; adding 0.5 before the floor absorbs
    // small float errors in the angle.
    const Case cases[] = {
        {"b:GetPosX()", "12"},
        {"b:GetPosY()", "-7"},
        {"b:GetScale().x .. ',' .. b:GetScale().y .. ',' .. b:GetScale().z", "2,3,1"},
        {"b:GetWidth() .. ',' .. b:GetHeight()", "40,30"},
        {"b:GetRectWidth() .. ',' .. b:GetRectHeight()", "40,30"},
        {"(function() b:SetRotationZ(90) return math.floor(b:GetRotationZ() + 0.5) end)()", "90"},
        {"(function() b:SetRotationZ(-90) return math.floor(b:GetRotationZ() + 0.5) end)()", "270"},
        {"(function() b:SetRotationZ(0) return b:GetRotationZ() end)()", "0"},
        {"(function() b:SetRotationZ(450) return math.floor(b:GetRotationZ() + 0.5) end)()", "90"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(UIPlaceMethods, MoveToTweensTheLocalPositionWithGameTime) {
    Run("N('box'):SetPos(0, 0) N('box'):MoveTo(100, 40, 0.5)");
    Frame(0.25f);
    // Half of the 0.5 seconds has passed and x is half of 100, so the movement is linear.
    EXPECT_FLOAT_EQ(Object("box")->GetTransform()->localPosition().x, 50);
    Frame(0.25f);
    // This frame goes past the end of the tween, so the check below also covers that the node
    // stays on its target and does not overshoot.
    Frame(0.25f);
    EXPECT_EQ(Object("box")->GetTransform()->localPosition(), (engine::Vector3{100, 40, 0}));
}

TEST_F(UIPlaceMethods, OrderParentAndChildren) {
    Run("N('parent/c1'):BringToFront()");
    EXPECT_EQ(Object("parent/c1")->GetTransform()->GetSiblingIndex(), 2);
    Run("N('parent/c1'):BringToBack()");
    EXPECT_EQ(Object("parent/c1")->GetTransform()->GetSiblingIndex(), 0);
    Run("N('parent'):SetAllChildActive(false)");
    for (const char* c : {"parent/c1", "parent/c2", "parent/c3"}) EXPECT_FALSE(Object(c)->ActiveSelf()) << c;
    EXPECT_TRUE(Object("parent")->ActiveSelf());
    Run("N('parent'):SetAllChildActive(true)");
    EXPECT_TRUE(Object("parent/c2")->ActiveSelf());
    // The pointer is taken before the move, because afterwards the node sits below "parent" and
    // "box" is no longer its path. The script keeps the node in b for the same reason.
    engine::GameObject* box = Object("box");
    Run("b = N('box') b:SetParent(N('parent')) b:SetParent(nil)");
    // SetParent(nil) leaves the node where the first call put it; it does not detach it.
    EXPECT_EQ(box->GetTransform()->GetParent(), Object("parent")->GetTransform());
}

TEST_F(UIPlaceMethods, SetActiveOnlyOnAChange) {
    // A member function of a local struct cannot use the automatic variables of the test, so the
    // counter is static. It may then hold a value from an earlier run in the same process, which
    // is why the checks compare with afterAdd and not with fixed numbers.
    static int enables = 0;
    struct Probe : engine::Behaviour {
        void OnEnable() override { ++enables; }
    };
    Object("box")->AddComponent<Probe>();
    const int afterAdd = enables;
    Run("N('box'):SetActive(true)");
    EXPECT_EQ(enables, afterAdd);
    Run("N('box'):SetActive(false) N('box'):SetActive(true)");
    EXPECT_EQ(enables, afterAdd + 1);
    Run("N('parent'):SetActive(false)");
    // IsActive reports the node's own flag, which hiding the parent does not touch;
    // IsActiveInHierarchy takes the ancestors into account.
    EXPECT_EQ(Eval("N('parent/c1'):IsActive()"), "true");
    EXPECT_EQ(Eval("N('parent/c1'):IsActiveInHierarchy()"), "false");
}

TEST_F(UIPlaceMethods, VisibilityThroughACanvasGroupKeepsTheNodeActive) {
    auto* group = Component<engine::CanvasGroup>("group");
    Run("N('group'):SetVisible(false)");
    EXPECT_EQ(Eval("N('group'):IsVisible()"), "false");
    EXPECT_EQ(Eval("N('group'):IsActive()"), "true");
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(Object("group")->GetLayer(), 18);
    // Already hidden: a further hide changes nothing, even an alpha set meanwhile.
    Run("N('group'):SetCanvasAlpha(0.5) N('group'):SetVisible(false)");
    // Were the hidden state read from the alpha, 0.5 would count as visible and the second hide
    // would write 0 again. The hide has to return early for the 0.5 to survive.
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    Run("N('group'):SetVisible(true)");
    EXPECT_EQ(Eval("N('group'):IsVisible()"), "true");
    // Showing writes a full alpha of 1 and does not bring back the 0.5 set while hidden.
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_EQ(Object("group")->GetLayer(), 5);
    // Without a group the node is activated and deactivated.
    Run("N('box'):SetVisible(false)");
    EXPECT_FALSE(Object("box")->ActiveSelf());
    EXPECT_EQ(Eval("N('box'):IsVisible()"), "false");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // A node without a canvas group reports an alpha of 1. The value 0.25 is exact in binary, so
    // it comes back as the same text.
    const Case cases[] = {
        {"N('group'):IsCanvasGroup()", "true"},
        {"N('image'):IsCanvasGroup()", "false"},
        {"N('image'):GetCanvasAlpha()", "1"},
        {"(function() N('group'):SetCanvasAlpha(0.25) return N('group'):GetCanvasAlpha() end)()", "0.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(UIPlaceMethods, InteractableAndEnabledReachEachControlPresent) {
    Run("for _, n in ipairs({'image', 'button', 'toggle', 'scroll', 'loop'}) do N(n):SetInteractable(false) end");
    EXPECT_FALSE(Component<engine::Graphic>("image")->raycastTarget);
    EXPECT_FALSE(Component<engine::Button>("button")->interactable());
    // A button node has two switches to clear: the button's own flag and the raycast target of the
    // image beside it.
    EXPECT_FALSE(Component<engine::Graphic>("button")->raycastTarget);
    EXPECT_FALSE(Component<engine::Toggle>("toggle")->interactable());
    EXPECT_TRUE(Component<engine::ScrollRect>("scroll")->IsEnabled());  // not a control for that
    Run("for _, n in ipairs({'image', 'button', 'toggle', 'scroll', 'loop'}) do N(n):SetEnabled(false) end");
    // SetEnabled does not switch off a plain image, whereas on "scroll" it reaches both scroll
    // components, not just the first one found.
    EXPECT_TRUE(Component<engine::Graphic>("image")->IsEnabled());
    EXPECT_FALSE(Component<engine::ScrollRect>("scroll")->IsEnabled());
    EXPECT_FALSE(Component<UILoopScrollRect>("scroll")->IsEnabled());
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Nodes without a control, such as "image" and "box", answer true even after
    // SetEnabled(false).
    const Case cases[] = {
        {"N('image'):GetEnabled()", "true"},   {"N('box'):GetEnabled()", "true"},
        {"N('button'):GetEnabled()", "false"}, {"N('toggle'):GetEnabled()", "false"},
        {"N('scroll'):GetEnabled()", "false"}, {"N('loop'):GetEnabled()", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // The first control present answers: the scroll view before the loop scroll view.
    Component<engine::ScrollRect>("scroll")->SetEnabled(true);
    // The loop scroll view on this node is still disabled here, so true can come only from the
    // ScrollRect.
    EXPECT_EQ(Eval("N('scroll'):GetEnabled()"), "true");
    Run("N('button'):SetEnabled(true)");
    // For a button, SetEnabled works through the interactable flag, so it also undoes the earlier
    // SetInteractable(false).
    EXPECT_TRUE(Component<engine::Button>("button")->interactable());
}

}  // namespace
