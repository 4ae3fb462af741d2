// The input manager in the first scene, its per-frame step run inside the frames as the main
// loop runs it: the movement keys and both key layouts, the key capture, the joystick, taps
// routed to the world and the UI, world clicks on ground, actors and farmland, finger notices,
// pinches and drags. Every script callback is recorded by the start script.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "camera/OVInputManager.h"
#include "core/OVDefine.h"
#include "core/OVInternalConfig.h"
#include "core/OVKeyCodeConfig.h"
#include "engine/core/Screen.h"
#include "engine/input/FingerGestures.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "platform/PlatformWindowsRelease.h"
#include "scene/OVSceneManager.h"
#include "tests/support/FirstScene.h"
#include "tests/support/FolderBridge.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelEdit.h"

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// Every callback the input manager makes, recorded as "name(arg, ...)" with numbers rounded to
// four decimals and written in %.4g (Num does the same in C++).
constexpr const char* kCallbacks = R"lua(
local function def(path)
    local t, k = path:match("^(.-)%.([^.]+)$")
    _G[t] = _G[t] or {}
    _G[t][k] = function(...)
        local a = {}
        for i = 1, select("#", ...) do
            local v = select(i, ...)
            if type(v) == "number" then
                local r = math.floor(v * 10000 + 0.5) / 10000
                if r == 0 then r = 0 end
                a[i] = string.format("%.4g", r)
            else
                a[i] = tostring(v)
            end
        end
        CALLS[#CALLS + 1] = path .. "(" .. table.concat(a, ", ") .. ")"
    end
end
for _, name in ipairs({
    "OVGameManager.onKeyboardMove", "OVGameManager.onKeyboardStop", "OVGameManager.onKeyEvent",
    "OVGameManager.onGameWorldClick", "OVManor.onClickFarmland", "UIManager.onClickEmpty",
    "UIManager.onScreenClick", "UIManager.onUITouchEvent", "UIManager.onTouchUp", "UIManager.onPinch",
    "UIManager.closeDialogByBack", "UIManager.setForShot", "uiperformance.show",
    "uibattle.onbutton_skillbykeyboard", "uibattle.onbutton_skilldownbykeyboard",
    "uibattle.onbutton_skillupbykeyboard", "uibattle.onbutton_skill1downbykeyboard",
    "uibattle.onbutton_skill1upbykeyboard", "uichat.onbutton_autocombatupbykeyboard",
    "uitaskarea.onbutton_follow", "uisettingkeyboard.setKeyCodeSetting",
}) do def(name) end
)lua";

OVInputManager& IM() { return OVInputManager::Instance(); }

// Rounds half up to four decimals, then prints at most four significant digits, step for step like
// the recorder in the start script, so expected strings can be built from computed floats.
// -1.23456 becomes -12345.1 after scaling and the added half, floors to -12346, and prints as
// "-1.235". Change one side and the other must follow, or the string comparisons drift apart.
std::string Num(double v) {
    double r = std::floor(v * 10000 + 0.5) / 10000;
    if (r == 0) r = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", r);
    return text;
}
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

// Gives the manager's step a place inside the engine's frame. Input set by a test before Frame()
// is therefore seen by the Update of that same frame, and the calls it causes are recorded by the
// time Frame() returns.
class InputDriver : public engine::Behaviour {
public:
    void Update() override { OVInputManager::Instance().Update(); }
};

// The manager, the camera manager, the key bindings, the input state and the physics world are
// shared singletons, so the fixture resets them both before and after each test. The helpers below
// set input, run one frame for each change and hand back the recorded calls.
class InputManagerTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        // The tests' pixel numbers rest on this size: (640, 360) is the exact centre, so its ray
        // runs along the camera's forward axis, and x = 640 divides the left half from the right.
        engine::Screen::SetResolution(1280, 720, false);
        Input::ResetForTests();
        engine::FingerGestures::Instance().ResetForTests();
        engine::Physics::ResetForTests();
        IM().ResetForTests();
        // Bindings left by another test would make a key stand for a different one; cleared, each
        // key has its default meaning.
        OVKeyCodeConfig::Instance().ClearallKeyCodeSetting();
        Cam().ResetForTests();
        Cam().Init();
        PlaceCamera();
        // The recording functions have to exist before the first frame, because the manager sends
        // its move notice in every frame. The driver is added only after Init for the same reason:
        // its first Update must find a manager that is set up.
        StartScripts({}, kCallbacks);
        IM().Init();
        engine::GameObject::Create("InputDriver")->AddComponent<InputDriver>();
        // One frame runs with no input, and its calls are thrown away, so a test starts with an
        // empty record.
        Frame();
        ClearCalls();
    }
    void TearDown() override {
        OVActorManager::Instance().RemoveAll();
        OVActorLightManager::Instance().RemoveAll();
        IM().ResetForTests();
        Cam().ResetForTests();
        OVKeyCodeConfig::Instance().ClearallKeyCodeSetting();
        // The config values that tests change are put back to 0 here, so a test may set them
        // without restoring them itself. The edit, pub and scene state flags are not covered;
        // tests that set those restore them at their end.
        OVInternalConfig::Instance().PinScaleFactor = 0;
        OVInternalConfig::Instance().CameraMinPitch = 0;
        OVInternalConfig::Instance().CameraMaxPitch = 0;
        engine::FingerGestures::Instance().ResetForTests();
        engine::Physics::ResetForTests();
        Input::ResetForTests();
        FirstSceneTest::TearDown();
    }

    // The main camera at the origin looking along +z.
    static void PlaceCamera() {
        // With the camera at the origin and unrotated, a click at the screen's centre hits a box
        // at (0, 0, z of its near face), which keeps the expected hit points easy to work out by
        // hand.
        engine::Transform* t = Cam().mainCamera()->GetTransform();
        t->SetPosition({0, 0, 0});
        t->SetRotation(engine::Quaternion::Identity());
    }
    // Switches the platform helper to the Windows release one, rooted in the test's own folder,
    // and with it the manager to the release key layout. There is no way back within a test, so
    // checks of the fixed layout must come before this call.
    void UseReleaseBridge() {
        const std::string root = dir.Path();
        // The lambda holds its own copy of the path, as the factory is kept after this function
        // has returned.
        PlatformHelper::SetFactory(
            [root] { return std::make_unique<ovtest::FolderRooted<PlatformWindowsRelease>>(root); });
        PlatformHelper::InitPlatformHelper();
    }

    // The calls of the frames since the last look, the every-frame move notice left out.
    std::vector<std::string> Take() {
        // Filters and empties the record in one go, so two calls in a row never report the same
        // event twice. Tests that are about the move notice itself read Calls() instead and clear
        // by hand.
        std::vector<std::string> out;
        // rfind with start 0 can match only at the beginning, so this is a prefix test.
        // onKeyboardStop does not match and stays in the result.
        for (const std::string& c : Calls())
            if (c.rfind("OVGameManager.onKeyboardMove(", 0) != 0) out.push_back(c);
        ClearCalls();
        return out;
    }
    // Leaves the key held; the frames that follow still see it down until Release.
    void Press(KeyCode k) {
        Input::PressKey(k);
        Frame();
    }
    void Release(KeyCode k) {
        Input::ReleaseKey(k);
        Frame();
    }
    // Press and release fall in different frames, so a handler for the key going down and one for
    // it coming up each get their own frame, and their calls are recorded in that order.
    void Tap(KeyCode k) {
        Press(k);
        Release(k);
    }
    // A finger put down and lifted a frame later at the same point.
    void TapAt(float x, float y, int id = 0) {
        Input::SetTouch(id, TouchPhase::Began, {x, y});
        Frame();
        Input::SetTouch(id, TouchPhase::Ended, {x, y});
        Frame();
    }
    // The collider is centred on the given point, so the face towards the camera lies half the
    // depth nearer: a box at z = 10 with depth 1 is hit at z = 9.5.
    static engine::GameObject* Box(const char* name, int layer, const Vector3& at, const Vector3& size) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(layer);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }
    // An overlay canvas "Canvas_input" with a 200 x 100 panel at the screen's centre holding a
    // button image ("panel/button", x 590..690, y 340..380).
    engine::Button* MakeButton() {
        engine::GameObject* canvas = engine::GameObject::Create("Canvas_input");
        canvas->AddComponent<engine::Canvas>()->sortingOrder = 100;
        // The raycaster and the button's Image work together: the canvas is hit through its
        // graphics, and the panel has none, so only the button's rectangle catches a finger.
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine::GameObject* panel = engine::GameObject::Create("panel", canvas);
        engine::RectTransform::Of(panel)->SetSizeDelta({200, 100});
        engine::GameObject* go = engine::GameObject::Create("button", panel);
        engine::RectTransform* rt = engine::RectTransform::Of(go);
        rt->SetSizeDelta({100, 40});
        go->AddComponent<engine::Image>();
        return go->AddComponent<engine::Button>();
    }
};

TEST_F(InputManagerTest, WAndAHeldMoveUpLeftRelativeToTheCamera) {
    Input::PressKey(KeyCode::W);
    Input::PressKey(KeyCode::A);
    Frame();
    Frame();
    // The axes keep the raw key values, -1 and 1, while the stick direction is brought to length
    // 1: each part is 1 / sqrt(2) = 0.7071. Moving diagonally is thus no faster than moving
    // straight.
    EXPECT_EQ(IM().HorizontalValue(), -1);
    EXPECT_EQ(IM().VerticalValue(), 1);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"OVGameManager.onKeyboardMove(true)", "OVGameManager.onKeyboardMove(true)"}));
    EXPECT_TRUE(IM().IsJoystickWork());
    EXPECT_NEAR(IM().JoystickDir().x, -0.70710678f, 1e-6f);
    EXPECT_NEAR(IM().JoystickDir().y, 0.70710678f, 1e-6f);
    // The stick's y becomes the world's z and the height stays 0; with the unrotated camera the
    // numbers carry over unchanged.
    const Vector3 dir = IM().GetJoystickMoveDir();
    EXPECT_NEAR(dir.x, -0.70710678f, 1e-6f);
    EXPECT_EQ(dir.y, 0);
    EXPECT_NEAR(dir.z, 0.70710678f, 1e-6f);
    // The script function returns two values, x and z, without the height, so they are stored in
    // globals first and compared as one string.
    Run("__x, __z = CS_GetJoystickMoveDir()");
    EXPECT_EQ(Eval("string.format('%.4f %.4f', __x, __z)"), "-0.7071 0.7071");
    EXPECT_EQ(Eval("CS_IsJoystickWork()"), "true");

    // Both released in one frame: one stop, after A's release leaves both axes at 0.
    ClearCalls();
    Input::ReleaseKey(KeyCode::W);
    Input::ReleaseKey(KeyCode::A);
    Frame();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"OVGameManager.onKeyboardStop()", "OVGameManager.onKeyboardMove(false)"}));
    EXPECT_EQ(IM().GetJoystickMoveDir(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Eval("CS_IsJoystickWork()"), "false");
    Frame();
    EXPECT_FALSE(IM().IsJoystickWork());
}

TEST_F(InputManagerTest, SWinsOverWAndWsReleaseDoesNotStop) {
    Press(KeyCode::W);
    Press(KeyCode::S);
    // W is still held here, yet the later S has taken the axis from 1 to -1.
    EXPECT_EQ(IM().VerticalValue(), -1);
    Release(KeyCode::W);
    EXPECT_EQ(IM().VerticalValue(), -1);
    // Covers the frames of both presses and of W's release: as the axis is still -1 after W is let
    // go, no stop may have been sent.
    EXPECT_TRUE(Take().empty());
    Release(KeyCode::S);
    EXPECT_EQ(IM().VerticalValue(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"OVGameManager.onKeyboardStop()"}));
}

// The camera turned: the stick's up is the camera's flat forward; a camera looking straight
// down has none, and the direction is zero rather than NaN.
TEST_F(InputManagerTest, TheStickDirectionFollowsTheCamerasFlatForward) {
    struct Case {
        const char* name;
        // Pitch, yaw and roll in degrees. The cases with pitch 30 also check the length: the
        // camera's forward would shrink to cos 30 = 0.866 when flattened, but the expected
        // direction has length 1, so it must be normalised after the flattening.
        Vector3 euler;  // of the main camera
        Vector2 axis;
        Vector3 want;
    };
    const Case cases[] = {
        {"up", {0, 0, 0}, {0, 1}, {0, 0, 1}},
        {"right", {0, 0, 0}, {1, 0}, {1, 0, 0}},
        {"left", {0, 0, 0}, {-1, 0}, {-1, 0, 0}},
        {"up, camera turned 90", {30, 90, 0}, {0, 1}, {1, 0, 0}},
        {"right, camera turned 90", {30, 90, 0}, {1, 0}, {0, 0, -1}},
        {"looking straight down", {90, 0, 0}, {0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cam().mainCamera()->GetTransform()->SetRotation(engine::Quaternion::Euler(c.euler));
        // No frame is run between setting the axis and reading the direction, so the result has to
        // come from the current axis and camera, not from a value stored by Update.
        IM().SetJoystickAxis(c.axis);
        const Vector3 d = IM().GetJoystickMoveDir();
        EXPECT_FALSE(std::isnan(d.x) || std::isnan(d.z));
        EXPECT_NEAR(d.x, c.want.x, 1e-5f);
        EXPECT_EQ(d.y, 0);
        EXPECT_NEAR(d.z, c.want.z, 1e-5f);
    }
}

TEST_F(InputManagerTest, AStickReleasedWhileItMayNotMoveKeepsItsWorkFlag) {
    IM().SetJoystickAxis({1, 0});
    Frame();
    EXPECT_TRUE(IM().IsJoystickWork());
    Run("CS_SetCanMoveByJoystick(false)");
    EXPECT_EQ(Eval("CS_CanMoveByJoystick()"), "false");
    IM().SetJoystickAxis({0, 0});
    Frame();
    // Two frames pass with the stick at zero, so the kept flag and direction are a lasting state
    // and not just a delay of one frame.
    Frame();
    EXPECT_TRUE(IM().IsJoystickWork());
    EXPECT_EQ(IM().JoystickDir(), (Vector2{1, 0}));
    Run("CS_SetCanMoveByJoystick(true)");
    // Once movement is allowed again, a single frame is enough to carry out the release that was
    // held back, although the axis is not set again.
    Frame();
    EXPECT_FALSE(IM().IsJoystickWork());
    EXPECT_EQ(IM().JoystickDir(), (Vector2{0, 0}));
}

// Each layout's handling of the same keys, in order.
TEST_F(InputManagerTest, BothKeyLayouts) {
    // The calls expected from one Tap of the key under each layout, press before release. An empty
    // list means that the layout makes no callback for the key, as for G in the fixed one.
    struct Step {
        KeyCode key;
        std::vector<std::string> fixed;
        std::vector<std::string> release;
    };
    const std::vector<Step> steps = {
        {KeyCode::Space, {"OVGameManager.onKeyEvent(32, true)"}, {"uibattle.onbutton_skilldownbykeyboard(15)"}},
        {KeyCode::F8, {"uiperformance.show()"}, {}},
        {KeyCode::Keypad3, {"uibattle.onbutton_skillbykeyboard(3)"}, {}},
        {KeyCode::Keypad8, {"UIManager.setForShot()"}, {}},
        {KeyCode::G, {}, {"uibattle.onbutton_skill1downbykeyboard()", "uibattle.onbutton_skill1upbykeyboard()"}},
        {KeyCode::O, {}, {"uibattle.onbutton_skilldownbykeyboard(14)", "uibattle.onbutton_skillupbykeyboard(14)"}},
        {KeyCode::Equals, {}, {"uichat.onbutton_autocombatupbykeyboard()"}},
        {KeyCode::Minus, {}, {"uitaskarea.onbutton_follow()"}},
        {KeyCode::Escape, {"UIManager.closeDialogByBack()"}, {"UIManager.closeDialogByBack()"}},
    };
    // The fixed pass has to run first, since the switch to the release bridge holds for the rest
    // of the test.
    for (bool release : {false, true}) {
        if (release) UseReleaseBridge();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(release ? "release " : "fixed ") + std::to_string(static_cast<int>(s.key)));
            Tap(s.key);
            EXPECT_EQ(Take(), release ? s.release : s.fixed);
        }
    }
    // Keypad 7 toggles the camera's edit mode in the fixed layout only.
    Tap(KeyCode::Keypad7);
    // The release bridge is still in place from the loop's last pass, so this tap goes through the
    // release layout and must leave the mode off.
    EXPECT_FALSE(Cam().IsEditMode());
}

TEST_F(InputManagerTest, TheFixedLayoutStopsAfterF8WhileATextFieldHasTheFocus) {
    engine::GameObject* go = engine::GameObject::Create("name", OVUIManager::Instance().GetCanvas(0));
    auto* field = go->AddComponent<engine::InputField>();
    OVUIManager::Instance().listInputField.emplace_back(field);
    // The focus is taken a frame before the keys go down, so the field is already active when the
    // manager handles them.
    field->ActivateInputField();
    Frame();
    ClearCalls();
    // All three keys go down in the same frame. F8 is handled, while W and Space get no further
    // because of the focused field: no key event for Space, and the vertical axis stays 0.
    Input::PressKey(KeyCode::F8);
    Input::PressKey(KeyCode::W);
    Input::PressKey(KeyCode::Space);
    Frame();
    // The move notice still goes out every frame.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"uiperformance.show()", "OVGameManager.onKeyboardMove(false)"}));
    EXPECT_EQ(IM().VerticalValue(), 0);
}

TEST_F(InputManagerTest, TheReleaseLayoutTakesThePlayersBindings) {
    UseReleaseBridge();
    // The first argument is the default key that names the action, the second the key that now
    // triggers it. W itself then does nothing, and Keypad5 moves forward in its place.
    OVKeyCodeConfig::Instance().SetKeyCodeConfig(static_cast<int>(KeyCode::W), static_cast<int>(KeyCode::Keypad5));
    Press(KeyCode::W);
    EXPECT_EQ(IM().VerticalValue(), 0);
    Press(KeyCode::Keypad5);
    EXPECT_EQ(IM().VerticalValue(), 1);
    Release(KeyCode::Keypad5);
    // The record reaches back to the start of the test, so it also shows that neither press made
    // another callback, only the stop when the axis returned to 0.
    EXPECT_EQ(Take(), (std::vector<std::string>{"OVGameManager.onKeyboardStop()"}));
    // Without the ban, Escape closes a dialog in this layout, so an empty record shows that the
    // ban is what silences it.
    Run("CS_SetBanKeyEvent(true)");
    Tap(KeyCode::Escape);
    EXPECT_TRUE(Take().empty());
}

// A held key and mouse buttons capture nothing; the first keyboard key released is captured,
// and nothing else of the keyboard runs in that frame.
TEST_F(InputManagerTest, TheCaptureTakesTheFirstKeyboardKeyReleased) {
    UseReleaseBridge();
    Run("CS_SetInKeyCodeSetting(true)");
    EXPECT_EQ(Eval("CS_GetInKeyCodeSetting()"), "true");
    // K stays down across the mouse clicks. In the release layout this press would normally start
    // a skill; during a capture it makes no call.
    Press(KeyCode::K);
    Frame();
    Input::PressMouseButton(1);
    Input::PressMouseButton(2);
    Frame();
    Input::ReleaseMouseButton(1);
    Input::ReleaseMouseButton(2);
    Frame();
    EXPECT_EQ(Take(), std::vector<std::string>{});
    EXPECT_TRUE(IM().InKeyCodeSetting);
    // K's release and a whole press and release of Escape land in one frame. Only one key can be
    // captured, and the other is dropped: no skill call for K's release follows.
    Input::ReleaseKey(KeyCode::K);
    Input::PressKey(KeyCode::Escape);
    Input::ReleaseKey(KeyCode::Escape);
    Frame();
    // Escape (27) comes before K (107) in code order.
    EXPECT_EQ(Take(), (std::vector<std::string>{"uisettingkeyboard.setKeyCodeSetting(27)"}));
    EXPECT_FALSE(IM().InKeyCodeSetting);
    EXPECT_EQ(Eval("CS_GetInKeyCodeSetting()"), "false");
    // The capture has switched itself off after one key, so K works as a skill key again, without
    // any script turning the mode off.
    Tap(KeyCode::K);
    EXPECT_EQ(Take(), (std::vector<std::string>{"uibattle.onbutton_skilldownbykeyboard(4)",
                                                "uibattle.onbutton_skillupbykeyboard(4)"}));
}

TEST_F(InputManagerTest, AGroundTapClicksTheWorldThenTheScreen) {
    Box("ground", OVDefine::LayerVoxelStatic, {0, 0, 10}, {40, 40, 1});
    TapAt(640, 360);
    // The UI position is computed through the UI manager rather than written out, so the
    // expectation follows the canvas scaling, and Num gives it the recorder's format.
    const Vector2 ui = OVUIManager::Instance().GetUIPosByScreenPos(640, 360);
    const std::string screen = "UIManager.onScreenClick(" + Num(ui.x) + ", " + Num(ui.y) + ")";
    // The arguments are the actor id, the hit point and the screen position. The ground belongs to
    // no actor, so the id is 0 and the empty notice follows. The ray meets the near face at 10 -
    // 0.5 = 9.5.
    EXPECT_EQ(Take(), (std::vector<std::string>{"OVGameManager.onGameWorldClick(0, 0, 0, 9.5, 640, 360)",
                                                "UIManager.onClickEmpty()", screen}));
}

TEST_F(InputManagerTest, AClickOnAnActorGivesItsIdAndIsNotEmpty) {
    // The box's near face is at 5 - 0.5 = 4.5, in front of the ground's 9.5, so the ray reaches
    // the monster first.
    engine::GameObject* model = Box("monster", OVDefine::LayerMonster, {0, 0, 5}, {1, 1, 1});
    Box("ground", OVDefine::LayerVoxelStatic, {0, 0, 10}, {40, 40, 1});
    OVActor* monster = OVActorManager::Instance().AddActor(42, EActorType::Monster, OVActor::EActorState::Normal);
    monster->ActorObject = model;
    // Called directly and not through a tap, so there is no screen notice; the missing empty
    // notice is then due to the actor alone.
    IM().OnScreenClick(640, 360);
    EXPECT_EQ(Take(), (std::vector<std::string>{"OVGameManager.onGameWorldClick(42, 0, 0, 4.5, 640, 360)"}));
    // A light actor's placeholder on the same object: its id wins.
    OVActorLightManager::Instance().AddActor(77)->ActorObject = model;
    IM().OnScreenClick(640, 360);
    EXPECT_EQ(Take(), (std::vector<std::string>{"OVGameManager.onGameWorldClick(77, 0, 0, 4.5, 640, 360)"}));
}

TEST_F(InputManagerTest, FarmlandEndsTheClickOnlyWhenItsNumberParses) {
    struct Case {
        const char* name;
        std::vector<std::string> calls;
    };
    // The number is the part between the first underscore and the next one or the end:
    // "farmland_12_b" gives 12. A part that is missing, not numeric or too large for a 32-bit int
    // (99999999999 is above 2147483647) counts as no farmland, and the click ends as an empty one.
    const Case cases[] = {
        {"farmland_7", {"OVManor.onClickFarmland(7)"}}, {"farmland_12_b", {"OVManor.onClickFarmland(12)"}},
        {"farmland_x", {"UIManager.onClickEmpty()"}},   {"farmland_99999999999", {"UIManager.onClickEmpty()"}},
        {"farmland", {"UIManager.onClickEmpty()"}},     {"garden_3", {"UIManager.onClickEmpty()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* farm = Box(c.name, OVDefine::LayerVoxelClick, {0, 0, 8}, {2, 2, 1});
        IM().OnScreenClick(640, 360);
        EXPECT_EQ(Take(), c.calls);
        // Destroyed at once, because the next case puts its box in the same place and the old one
        // would still be there to be hit.
        engine::Object::DestroyImmediate(farm);
    }
}

TEST_F(InputManagerTest, ATapInCameraEditModeOrWithoutACameraStillReachesTheScreen) {
    Box("ground", OVDefine::LayerVoxelStatic, {0, 0, 10}, {40, 40, 1});
    Cam().SetIsEditMode(true);
    TapAt(640, 360);
    std::vector<std::string> calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("UIManager.onScreenClick(", 0), 0u);
    // Edit mode is turned off again so that the second half tests the missing camera on its own.
    Cam().SetIsEditMode(false);

    // The camera manager must notice that its camera is gone and return null. This comes last, as
    // the test has no camera from here on.
    engine::Object::DestroyImmediate(Cam().mainCamera()->GetGameObject());
    ASSERT_EQ(Cam().mainCamera(), nullptr);
    TapAt(640, 360);
    calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("UIManager.onScreenClick(", 0), 0u);
}

TEST_F(InputManagerTest, ATapOnAButtonGivesOnlyTheFingerNotices) {
    // The ground lies behind the button on the same ray, so a tap that fell through the UI would
    // show up as a world click.
    Box("ground", OVDefine::LayerVoxelStatic, {0, 0, 10}, {40, 40, 1});
    engine::Button* button = MakeButton();
    // (650, 370) is inside the button but off its centre, so the position in the notice is that of
    // the finger and not of the button.
    const Vector2 ui = OVUIManager::Instance().GetUIPosByScreenPos(650, 370);
    const std::string at = Num(ui.x) + ", " + Num(ui.y);
    std::string down = "UIManager.onUITouchEvent(panel/button, " + at + ", true)";
    TapAt(650, 370);
    EXPECT_EQ(Take(), (std::vector<std::string>{down, "UIManager.onTouchUp(panel/button)"}));
    // Not interactable: the nearest selectable decides.
    button->SetInteractable(false);
    TapAt(650, 370);
    down = "UIManager.onUITouchEvent(panel/button, " + at + ", false)";
    EXPECT_EQ(Take(), (std::vector<std::string>{down, "UIManager.onTouchUp(panel/button)"}));
    // Without the UI's event system the notices stay away, and the tap stays off the world.
    OVUIManager::Instance().eventSystem = nullptr;
    TapAt(650, 370);
    EXPECT_TRUE(Take().empty());
}

// The up notice names what lies under the finger where it is lifted, wherever it went down.
TEST_F(InputManagerTest, AFingerLiftedOverTheUIIsToldWhereverItStarted) {
    MakeButton();
    Input::SetTouch(0, TouchPhase::Began, {100, 100});
    Frame();
    Input::SetTouch(0, TouchPhase::Moved, {640, 360});
    Frame();
    // Drops whatever the press and the move recorded, so that only the lift is judged.
    Take();
    Input::SetTouch(0, TouchPhase::Ended, {640, 360});
    Frame();
    // Lifted over the UI: no tap either.
    EXPECT_EQ(Take(), (std::vector<std::string>{"UIManager.onTouchUp(panel/button)"}));
}

// The arrows turn and zoom the camera in every frame they are held.
TEST_F(InputManagerTest, CameraKeysActWhileHeld) {
    OVInternalConfig::Instance().CameraMinPitch = 0;
    OVInternalConfig::Instance().CameraMaxPitch = 90;
    const float pitch = Cam().Pitch;
    const float zoom = Cam().Zoom;
    Input::PressKey(KeyCode::UpArrow);
    Input::PressKey(KeyCode::LeftArrow);
    Frame();
    Frame();
    Frame();
    Input::ReleaseKey(KeyCode::UpArrow);
    Input::ReleaseKey(KeyCode::LeftArrow);
    Frame();
    // Each held frame adds 0.1: three frames give 0.3, and the frame after the release adds
    // nothing. One frame of the opposite keys then takes 0.1 off both values again.
    EXPECT_NEAR(Cam().Pitch, pitch + 0.3f, 1e-4f);
    EXPECT_NEAR(Cam().Zoom, zoom + 0.3f, 1e-4f);
    Input::PressKey(KeyCode::DownArrow);
    Input::PressKey(KeyCode::RightArrow);
    Frame();
    EXPECT_NEAR(Cam().Pitch, pitch + 0.2f, 1e-4f);
    EXPECT_NEAR(Cam().Zoom, zoom + 0.2f, 1e-4f);
}

TEST_F(InputManagerTest, APinchWithAFingerOnTheUITellsTheScriptsAndLeavesTheCamera) {
    MakeButton();
    // Both pinches below double the distance between the fingers, from 200 to 400 pixels, and with
    // this factor both yield 2: first as the script's argument, then as the fall in Zoom.
    OVInternalConfig::Instance().PinScaleFactor = 2;
    const float zoom = Cam().Zoom;
    Input::SetTouch(0, TouchPhase::Began, {640, 360});  // on the button
    Input::SetTouch(1, TouchPhase::Began, {840, 360});
    Frame();
    Take();
    Input::SetTouch(1, TouchPhase::Moved, {1040, 360});  // spread 100 -> 200
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"UIManager.onPinch(2)"}));
    EXPECT_EQ(Cam().Zoom, zoom);

    // Off the UI the camera moves in by the scaled pinch.
    Input::SetTouch(0, TouchPhase::Ended, {640, 360});
    Input::SetTouch(1, TouchPhase::Ended, {1040, 360});
    Frame();
    Take();
    Input::SetTouch(2, TouchPhase::Began, {100, 100});
    Input::SetTouch(3, TouchPhase::Began, {300, 100});
    Frame();
    Input::SetTouch(3, TouchPhase::Moved, {500, 100});
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_FLOAT_EQ(Cam().Zoom, zoom - 2);
}

// A drag turns the camera only from the screen's right half; the left half is no camera drag.
TEST_F(InputManagerTest, ADragOnTheRightHalfTurnsTheCamera) {
    Cam().Use3DCamera = true;
    // The limits leave room for the pitch to move; TearDown sets them back to 0.
    OVInternalConfig::Instance().CameraMinPitch = 0;
    OVInternalConfig::Instance().CameraMaxPitch = 90;
    const float yaw = Cam().Yaw;
    const float pitch = Cam().Pitch;
    Input::SetTouch(0, TouchPhase::Began, {300, 300});
    Frame();
    Input::SetTouch(0, TouchPhase::Moved, {320, 310});
    Frame();
    EXPECT_EQ(Cam().Yaw, yaw);
    EXPECT_EQ(Cam().Pitch, pitch);
    Input::SetTouch(0, TouchPhase::Ended, {320, 310});
    Input::SetTouch(1, TouchPhase::Began, {900, 300});
    Frame();
    Input::SetTouch(1, TouchPhase::Moved, {920, 310});
    Frame();
    // Each pixel turns the camera by 0.15 degrees: 20 pixels right add 3 to the yaw, 10 pixels up
    // take 1.5 off the pitch. The left-half drag had the same length, so only its starting side
    // kept it from turning the camera.
    EXPECT_FLOAT_EQ(Cam().Yaw, yaw + 20 * 0.15f);
    EXPECT_FLOAT_EQ(Cam().Pitch, pitch - 10 * 0.15f);
}

TEST_F(InputManagerTest, TheWheelZoomsAndTheRightButtonTurnsTheEditCamera) {
    OVInternalConfig::Instance().PinScaleFactor = 2;
    const float zoom = Cam().Zoom;
    Input::SetAxis("Mouse ScrollWheel", 0.5f);
    Frame();
    // The wheel's value is multiplied by the pinch factor: 0.5 * 2 = 1, and a positive turn lowers
    // Zoom.
    EXPECT_FLOAT_EQ(Cam().Zoom, zoom - 1);
    Frame();  // the wheel's turn lasts its frame
    EXPECT_FLOAT_EQ(Cam().Zoom, zoom - 1);

    Cam().SetIsEditMode(true);
    // Back at the origin, the camera's travel in edit mode can be read straight from its z.
    PlaceCamera();
    const float editYaw = Cam().EditYaw;
    const float editPitch = Cam().EditPitch;
    Input::SetAxis("Mouse ScrollWheel", 2);
    Frame();
    const Vector3 at = Cam().mainCamera()->GetTransform()->position();
    // In edit mode the wheel moves the camera itself along its view, one unit per unit of wheel.
    // The pinch factor of 2 plays no part, or z would be 4.
    EXPECT_NEAR(at.z, 2, 1e-5f);
    Input::PressMouseButton(1);
    Input::SetAxis("Mouse X", 10);
    Input::SetAxis("Mouse Y", 4);
    Frame();
    EXPECT_FLOAT_EQ(Cam().EditYaw, editYaw + 10);
    EXPECT_FLOAT_EQ(Cam().EditPitch, editPitch - 4);
}

// The home editor comes before the pub, the pub before the world; the screen notice goes out
// in every case.
TEST_F(InputManagerTest, TapsGoToTheHomeEditorThePubOrTheWorld) {
    Box("ground", OVDefine::LayerVoxelStatic, {0, 0, 10}, {40, 40, 1});
    struct Case {
        const char* name;
        bool editing, inPub;
        bool worldClick, pubLine;
    };
    const Case cases[] = {
        {"world", false, false, true, false},
        {"pub", false, true, false, true},
        {"home editor", true, false, false, false},
        {"home editor in the pub", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVVoxelEdit::Instance().EditMode = c.editing;
        OVPub::Instance().InPub = c.inPub;
        // Read before the tap because a logged line stays logged: after the pub case the answer
        // remains true, and later cases must accept that.
        const bool logged = Logged("InputManager.OnFingerTap");
        TapAt(640, 360);
        const std::vector<std::string> calls = Take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().rfind("UIManager.onScreenClick(", 0), 0u);
        EXPECT_EQ(calls.front().rfind("OVGameManager.onGameWorldClick(0, ", 0) == 0, c.worldClick);
        // A world tap on bare ground makes three calls: world click, empty notice and screen
        // notice. The pub and the home editor leave only the screen notice.
        EXPECT_EQ(calls.size(), c.worldClick ? 3u : 1u);
        // Only the pub's tap logs its line.
        EXPECT_EQ(Logged("InputManager.OnFingerTap"), c.pubLine || logged);
    }
    // TearDown does not reset these two flags, so they are cleared here for the tests that follow.
    OVVoxelEdit::Instance().EditMode = false;
    OVPub::Instance().InPub = false;
}

// In character selection a drag off the UI turns the local player about the vertical axis by
// the drag's x times the swipe factor, and turns no camera.
TEST_F(InputManagerTest, ADragInCharacterSelectionTurnsThePlayer) {
    OVSceneManager::Instance().CurSceneState = OVSceneManager::ESceneState::Create;
    OVInternalConfig::Instance().ChooseRoleSwipeFactor = 2;
    Cam().Use3DCamera = true;
    OVActorMain& main = OVActorMain::Instance();
    main.SetDir({0, 0, 1});
    const float yaw = Cam().Yaw;
    // The drag starts in the right half with the 3D camera on, where it would otherwise turn the
    // camera; the unchanged yaw at the end therefore means something.
    Input::SetTouch(0, TouchPhase::Began, {900, 300});
    Frame();
    Input::SetTouch(0, TouchPhase::Moved, {945, 300});  // 45 pixels: -90 degrees
    Frame();
    // Scene state and swipe factor are restored before the checks, since TearDown leaves both
    // alone.
    OVSceneManager::Instance().CurSceneState = OVSceneManager::ESceneState::None;
    OVInternalConfig::Instance().ChooseRoleSwipeFactor = 0;
    // 45 pixels times the factor 2 make 90 degrees, and a drag to the right turns the player the
    // negative way, from +z to -x.
    EXPECT_NEAR(main.Dir().x, -1, 1e-5f);
    EXPECT_NEAR(main.Dir().z, 0, 1e-5f);
    EXPECT_EQ(Cam().Yaw, yaw);
}

TEST_F(InputManagerTest, InitSubscribesOnceAndReleaseUnsubscribes) {
    // SetUp has already called Init. If this call subscribed again, the tap would be handled twice
    // and record four calls instead of two.
    IM().Init();  // a second Init
    TapAt(100, 100);
    // Nothing is hit: the empty notice and the screen notice, once each.
    EXPECT_EQ(Take().size(), 2u);
    IM().Release();
    TapAt(100, 100);
    // The driver goes on calling Update after Release, so frames still run; what must be gone is
    // the handling of the tap.
    EXPECT_TRUE(Take().empty());
}

}  // namespace
