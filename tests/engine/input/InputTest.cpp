// Keys, mouse buttons, axes and touches as a frame reads them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

class Input_ : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Input::ResetForTests();
    }
    void TearDown() override {
        Input::ResetForTests();
        EngineFixture::TearDown();
    }
};

// D down, H held, U up.
std::string KeyState(KeyCode k) {
    return std::string(Input::GetKeyDown(k) ? "D" : "-") + (Input::GetKey(k) ? "H" : "-") +
           (Input::GetKeyUp(k) ? "U" : "-");
}

// Down and up last exactly the frame they belong to, whether they were set between frames or
// from inside the frame, and a press and release within one frame reads both in that frame.
TEST_F(Input_, KeysGoDownAndUpForExactlyOneFrame) {
    enum Action { None, Press, Release, PressRelease };
    struct Case {
        const char* name;
        bool insideFrame;  // set from the frame start instead of before the frame
        std::vector<Action> actions;
        std::string expected;  // W as Update saw it, frame by frame
    };
    // One group per frame.
    const std::vector<Case> cases = {
        {"between frames", false, {Press, None, None, Release, None}, "DH- -H- -H- --U --- "},
        {"at frame start", true, {Press, None, Release, None}, "DH- -H- --U --- "},
        {"tap in one frame", false, {PressRelease, None}, "D-U --- "},
        {"press while held, release while up", false, {Press, Press, Release, Release, None}, "DH- -H- --U --- --- "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::ResetForTests();
        engine::Engine::Instance().Reset();
        std::string seen;
        Action pending = None;
        const auto act = [&] {
            if (pending == Press || pending == PressRelease) Input::PressKey(KeyCode::W);
            if (pending == Release || pending == PressRelease) Input::ReleaseKey(KeyCode::W);
        };
        Delegate<void()> hook([&] {
            if (c.insideFrame) act();
        });
        engine::Engine::Instance().onFrameStart() += hook;
        auto* r = GameObject::Create("reader")->AddComponent<enginetest::Recorder>();
        r->onUpdate = [&](enginetest::Recorder&) { seen += KeyState(KeyCode::W) + " "; };
        for (Action a : c.actions) {
            pending = a;
            if (!c.insideFrame) act();
            Step();
        }
        engine::Engine::Instance().onFrameStart() -= hook;
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(Input_, KeyCodesAreTheEnginesNumbers) {
    struct Case {
        const char* name;
        KeyCode code;
        int value;
    };
    const Case cases[] = {
        {"Return", KeyCode::Return, 13},
        {"Escape", KeyCode::Escape, 27},
        {"Space", KeyCode::Space, 32},
        {"Minus", KeyCode::Minus, 45},
        {"Equals", KeyCode::Equals, 61},
        {"A", KeyCode::A, 97},
        {"W", KeyCode::W, 119},
        {"Delete", KeyCode::Delete, 127},
        {"Keypad0", KeyCode::Keypad0, 256},
        {"Keypad9", KeyCode::Keypad9, 265},
        {"UpArrow", KeyCode::UpArrow, 273},
        {"DownArrow", KeyCode::DownArrow, 274},
        {"RightArrow", KeyCode::RightArrow, 275},
        {"LeftArrow", KeyCode::LeftArrow, 276},
        {"F8", KeyCode::F8, 289},
        {"Menu", KeyCode::Menu, LastKeyboardKey},
        {"Mouse0", KeyCode::Mouse0, 323},
        {"Mouse6", KeyCode::Mouse6, 329},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.code), c.value);
        EXPECT_EQ(KeyCodeFromName(c.name), c.value);
    }
    EXPECT_EQ(KeyCodeFromName("w"), std::nullopt);
    EXPECT_EQ(KeyCodeFromName(""), std::nullopt);
    EXPECT_EQ(KeyCodeFromName("None"), std::nullopt);
}

// Every code a caller may walk, and codes beyond, read safely; out-of-range sets change nothing.
TEST_F(Input_, CodesOutsideTheTrackedRangeReadUp) {
    for (int code : {-1, LastKeyCode + 1, 1000}) {
        Input::PressKey(code);
        Step();
        EXPECT_FALSE(Input::GetKey(code)) << code;
        EXPECT_FALSE(Input::GetKeyDown(code)) << code;
    }
    Input::PressKey(LastKeyCode);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(LastKeyCode));
}

TEST_F(Input_, MouseButtonsAreTheirKeyCodes) {
    Input::PressMouseButton(1);
    Input::SetMousePosition({12.5f, 700});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{12.5f, 700, 0}));
    Input::ReleaseKey(KeyCode::Mouse1);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // Buttons past 6 are no buttons (and no other key).
    Input::PressMouseButton(MouseButtonCount);
    Input::PressMouseButton(-1);
    Step();
    for (int code = 0; code <= LastKeyCode; ++code) EXPECT_FALSE(Input::GetKey(code)) << code;
    EXPECT_FALSE(Input::GetMouseButton(MouseButtonCount));
}

// Stick axes keep their value; the mouse's movement axes are movement within their frame.
TEST_F(Input_, AxesHoldExceptMouseMovement) {
    Input::SetAxis("Horizontal", -1);
    Input::SetAxis("Mouse X", 3);
    Input::SetAxis("Mouse ScrollWheel", 0.5f);
    Step();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 3);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.5f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    Step();
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    Input::SetAxis("Mouse Y", -2);
    Input::SetAxis("Horizontal", 0);
    Step();
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -2);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

std::string Describe(const Touch& t) {
    static const char* phases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    auto num = [](float v) { return std::to_string(static_cast<int>(v)); };
    return std::to_string(t.fingerId) + ":" + phases[static_cast<int>(t.phase)] + "@" + num(t.position.x) + "," +
           num(t.position.y) + "d" + num(t.deltaPosition.x) + "," + num(t.deltaPosition.y);
}

std::vector<std::string> Touches() {
    std::vector<std::string> out;
    for (int i = 0; i < Input::touchCount(); ++i) out.push_back(Describe(Input::GetTouch(i)));
    return out;
}

using Strings = std::vector<std::string>;

// A finger's life across frames: it stands still when not updated, moves by the sum of its
// moves within a frame, is listed in its ending frame and gone in the next; fingers keep the
// order they came down in.
TEST_F(Input_, TouchesLiveFromBeganToEnded) {
    Input::SetTouch(3, TouchPhase::Began, {100, 200});
    Step();
    EXPECT_EQ(Touches(), Strings{"3:Began@100,200d0,0"});

    Input::SetTouch(1, TouchPhase::Began, {10, 10});
    Step();
    EXPECT_EQ(Touches(), (Strings{"3:Stationary@100,200d0,0", "1:Began@10,10d0,0"}));

    Input::SetTouch(3, TouchPhase::Moved, {110, 200});
    Input::SetTouch(3, TouchPhase::Moved, {120, 195});
    Input::SetTouch(1, TouchPhase::Moved, {10, 10});  // no movement: it stood still
    Step();
    EXPECT_EQ(Touches(), (Strings{"3:Moved@120,195d20,-5", "1:Stationary@10,10d0,0"}));

    Input::SetTouch(3, TouchPhase::Ended, {125, 195});
    Input::SetTouch(7, TouchPhase::Moved, {1, 1});  // never down: ignored
    Input::SetTouch(7, TouchPhase::Ended, {1, 1});
    Step();
    EXPECT_EQ(Touches(), (Strings{"3:Ended@125,195d5,0", "1:Stationary@10,10d0,0"}));

    Input::SetTouch(3, TouchPhase::Moved, {0, 0});  // ended: ignored
    Input::SetTouch(1, TouchPhase::Canceled, {10, 10});
    Step();
    EXPECT_EQ(Touches(), Strings{"1:Canceled@10,10d0,0"});
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
    EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
}

// A finger lifted and put down again within one frame is a new touch; a second Began while down
// moves the finger.
TEST_F(Input_, TouchBeganAgain) {
    Input::SetTouch(0, TouchPhase::Began, {5, 5});
    Step();
    Input::SetTouch(0, TouchPhase::Began, {8, 5});
    Step();
    EXPECT_EQ(Touches(), Strings{"0:Moved@8,5d3,0"});
    Input::SetTouch(0, TouchPhase::Ended, {8, 5});
    Input::SetTouch(0, TouchPhase::Began, {50, 60});
    Step();
    EXPECT_EQ(Touches(), Strings{"0:Began@50,60d0,0"});
}

}  // namespace
