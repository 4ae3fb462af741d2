// The joystick dialog on a screen of its own: the stick it puts on the touch zone, a drag turned
// into the input manager's movement axes (the stick's unit direction, sent when it moved at least
// the configured radius), the drag and release notices, the release (by the finger or by hiding
// the dialog) and the script switch for hiding the stick when released.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/OVInputManager.h"
#include "core/OVInternalConfig.h"
#include "engine/assets/BundleWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/FirstScene.h"
#include "ui/OVUIJoystick.h"
#include "ui/OVUIManager.h"

namespace {

constexpr float kBackgroundWidth = 300;

engine::PrefabNode Widget(const std::string& name, nlohmann::json image = nlohmann::json::object()) {
    engine::PrefabNode node;
    node.name = name;
    node.layer = 5;
    node.components.push_back({"RectTransform", {{"sizeDelta", {100, 100}}}});
    node.components.push_back({"Image", std::move(image)});
    return node;
}

class JoystickTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        ovtest::WriteUIBaseBundles(dir);
        OVUIManager::Instance().Init();
        for (int i = 0; i < 20 && !OVUIManager::Instance().ResourcePrepared; ++i) Frame();
        ASSERT_TRUE(OVUIManager::Instance().ResourcePrepared);
        engine::PrefabNode zone;
        zone.name = "group_touchzone";
        zone.layer = 5;
        zone.components.push_back({"RectTransform", {{"sizeDelta", {600, 600}}}});
        zone.children = {Widget("image_background", {{"sprite", {{"$ref", "joy_bg"}}}}), Widget("image_joystick")};
        const ovtest::DialogScreen screen{.name = "uijoystick", .children = {zone}};
        // The screen's loader instantiates the bundle's first asset, so the prefab goes first.
        engine::BundleWriter writer(OVUIJoystick::ResFile);
        writer.AddPrefab("uijoystick", screen.Node());
        writer.AddTexture("joy_tex", static_cast<int>(kBackgroundWidth), 200);
        writer.AddSprite("joy_bg", "joy_tex", {0, 0, kBackgroundWidth, 200});
        WriteBundle(writer, OVUIJoystick::ResFile);
        StartScripts({"uijoystick"},
                     "function uijoystick.onPointerUp() CALLS[#CALLS + 1] = 'uijoystick.onPointerUp()' end\n"
                     "function uijoystick.onDrag() CALLS[#CALLS + 1] = 'uijoystick.onDrag()' end\n");
        OVInternalConfig::Instance().JoystickDragBaseRadius = 0;
        OVUIManager::Instance().InitAllUIDlgs();
        OVInputManager::Instance().SetJoystickAxis({0, 0});
    }

    void ShowJoystick() {
        Dlg().SetShow(true);
        for (int i = 0; i < 30 && !Dlg().IsShow(); ++i) Frame();
        ASSERT_TRUE(Dlg().IsShow()) << "the screen did not come up, state " << Dlg().GetState() << " " << ::testing::PrintToString(ErrorLines());
        ASSERT_NE(Stick(), nullptr) << "the root start put a stick on the touch zone";
    }
    static OVUIJoystick& Dlg() { return OVUIJoystick::Instance(); }
    static UIJoystick* Stick() { return Dlg().GetJoystick(); }
    static engine::Vector2 Axis() { return OVInputManager::Instance().GetJoystickAxis(); }
    static engine::Vector2 StickPosition() { return Stick()->Stick->rectTransform()->anchoredPosition(); }

    // A press at a screen point and a drag from it by an offset in the touch zone's units, as the
    // event system sends them: with the raycast of the canvas the press hit, whose camera maps the
    // screen onto the canvas, and the screen scaled to the canvas's reference resolution.
    static engine::PointerEventData Event(const engine::Vector2& at) {
        auto data = engine::PointerEventData::At(at);
        engine::GameObject* canvas = OVUIManager::Instance().GetCanvas(Dlg().GetCanvasType());
        data.pointerPressRaycast.gameObject = engine::Ref<engine::GameObject>(Stick()->GetGameObject());
        data.pointerPressRaycast.module = engine::Ref<engine::GraphicRaycaster>(canvas->GetComponent<engine::GraphicRaycaster>());
        return data;
    }
    static float ScaleFactor() {
        engine::GameObject* canvas = OVUIManager::Instance().GetCanvas(Dlg().GetCanvasType());
        return canvas->GetComponent<engine::Canvas>()->scaleFactor();
    }
    static void PressAndDrag(const engine::Vector2& at, const engine::Vector2& offset) {
        auto down = Event(at);
        Stick()->OnPointerDown(down);
        auto drag = Event(at + offset * ScaleFactor());
        drag.pressPosition = at;
        Stick()->OnDrag(drag);
    }
    int CallsOf(const char* what) const {
        const std::vector<std::string> calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }
    int PointerUpCalls() const { return CallsOf("uijoystick.onPointerUp()"); }
    int DragCalls() const { return CallsOf("uijoystick.onDrag()"); }
    // A further drag of the held stick to an offset from the press point.
    static void DragTo(const engine::Vector2& at, const engine::Vector2& offset) {
        auto drag = Event(at + offset * ScaleFactor());
        drag.pressPosition = at;
        Stick()->OnDrag(drag);
    }
};

TEST_F(JoystickTest, RootStartSetsUpTheStickOnTheTouchZone) {
    EXPECT_EQ(Dlg().GetLuaName(), "uijoystick");
    EXPECT_EQ(Dlg().GetResFileName(), "ui/uijoystick.ui");
    EXPECT_EQ(OVUIManager::GetUIDlgByLuaName("uijoystick").get(), &Dlg());
    EXPECT_EQ(Stick(), nullptr) << "no stick before the root starts";
    ShowJoystick();
    UIJoystick* stick = Stick();
    Monouijoystick* ui = Dlg().GetRoot();
    EXPECT_EQ(stick->GetGameObject(), ui->group_touchzone->GetGameObject());
    EXPECT_EQ(stick->JoystickBase.Get(), ui->image_background.Get());
    EXPECT_EQ(stick->Stick.Get(), ui->image_joystick.Get());
    EXPECT_EQ(stick->TouchZone.Get(), ui->group_touchzone.Get());
    EXPECT_FLOAT_EQ(stick->MovementRange, 150) << "half the background's width";
    EXPECT_FALSE(stick->HideOnRelease);
    EXPECT_FALSE(stick->MoveBase);
    EXPECT_TRUE(stick->SnapsToFinger);
}

// The axes carry the stick's direction, whatever its deflection; the stick follows the finger
// from the press point (where it snapped) within the range and stays on the rim beyond it.
TEST_F(JoystickTest, DragSendsTheStickDirectionAndReleaseZeroesTheAxes) {
    ShowJoystick();
    const engine::Vector2 rest = StickPosition();
    struct Case {
        const char* what;
        engine::Vector2 offset, axis, stickOffset;
    } cases[] = {
        {"slightly right", {15, 0}, {1, 0}, {15, 0}},
        {"to the rim right", {150, 0}, {1, 0}, {150, 0}},
        {"far right stays on the rim", {600, 0}, {1, 0}, {150, 0}},
        {"down a third", {0, -50}, {0, -1}, {0, -50}},
        {"diagonal inside", {90, 120}, {0.6f, 0.8f}, {90, 120}},
        {"far diagonal keeps its direction", {300, 400}, {0.6f, 0.8f}, {90, 120}},
        {"no move sends nothing", {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearCalls();
        PressAndDrag({400, 300}, c.offset);
        EXPECT_NEAR(Axis().x, c.axis.x, 1e-4);
        EXPECT_NEAR(Axis().y, c.axis.y, 1e-4);
        const engine::Vector2 moved = StickPosition() - Stick()->IntermediateStickPosition();
        EXPECT_NEAR(moved.x, c.stickOffset.x, 1e-2) << "the stick follows within the range";
        EXPECT_NEAR(moved.y, c.stickOffset.y, 1e-2);
        EXPECT_EQ(DragCalls(), 1) << "one notice per drag event";

        auto up = engine::PointerEventData::At(engine::Vector2{400, 300} + c.offset);
        Stick()->OnPointerUp(up);
        EXPECT_EQ(Axis(), (engine::Vector2{0, 0}));
        EXPECT_EQ(Stick()->LastSent(), (engine::Vector2{0, 0}));
        EXPECT_EQ(StickPosition(), rest) << "the stick is back at rest";
        EXPECT_EQ(PointerUpCalls(), 1);
    }
}

// With a radius of 0.2, direction changes smaller than that (between unit vectors) send nothing;
// every drag event still tells the scripts.
TEST_F(JoystickTest, SmallDirectionChangesWithinTheConfiguredRadiusSendNothing) {
    OVInternalConfig::Instance().JoystickDragBaseRadius = 0.2f;
    ShowJoystick();
    ClearCalls();
    PressAndDrag({400, 300}, {100, 0});
    ASSERT_NEAR(Axis().x, 1, 1e-4);
    // About 0.1 away from (1, 0): kept.
    DragTo({400, 300}, {100, 10});
    EXPECT_NEAR(Axis().x, 1, 1e-4);
    EXPECT_NEAR(Axis().y, 0, 1e-4);
    // 45 degrees up (0.77 away): sent.
    DragTo({400, 300}, {100, 100});
    EXPECT_NEAR(Axis().x, 0.7071f, 1e-3);
    EXPECT_NEAR(Axis().y, 0.7071f, 1e-3);
    EXPECT_EQ(DragCalls(), 3);
    auto up = engine::PointerEventData::At({500, 400});
    Stick()->OnPointerUp(up);
    EXPECT_EQ(Axis(), (engine::Vector2{0, 0}));
}

TEST_F(JoystickTest, HidingWhileHeldStopsTheMovementAndTellsTheScriptsOnce) {
    ShowJoystick();
    PressAndDrag({400, 300}, {150, 0});
    ASSERT_NEAR(Axis().x, 1, 1e-4);
    ClearCalls();
    Dlg().SetShow(false);
    EXPECT_EQ(Axis(), (engine::Vector2{0, 0}));
    EXPECT_EQ(PointerUpCalls(), 1);
}

TEST_F(JoystickTest, ScriptSwitchesHideOnReleaseOnceTheDialogHoldsAStick) {
    Run("CS_SetJoystickHideOnRelease(true)");  // no stick yet: nothing, no error
    ShowJoystick();
    Run("CS_SetJoystickHideOnRelease(true)");
    EXPECT_TRUE(Stick()->HideOnRelease);
    PressAndDrag({400, 300}, {10, 0});
    EXPECT_TRUE(Stick()->Stick->GetGameObject()->ActiveSelf()) << "shown while held";
    auto up = engine::PointerEventData::At({410, 300});
    Stick()->OnPointerUp(up);
    EXPECT_FALSE(Stick()->Stick->GetGameObject()->ActiveSelf()) << "hidden when released";
    EXPECT_FALSE(Stick()->JoystickBase->GetGameObject()->ActiveSelf());
    Run("CS_SetJoystickHideOnRelease(false)");
    EXPECT_FALSE(Stick()->HideOnRelease);
}

}  // namespace
