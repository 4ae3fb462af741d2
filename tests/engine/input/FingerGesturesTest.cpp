// The gesture module over the frame's input: fingers from touches and the mouse, the order of
// its events, the tap thresholds, pinches and the over-the-GUI answers.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/FingerGestures.h"
#include "engine/input/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class Gestures : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Input::ResetForTests();
        G().ResetForTests();
        G().onFingerDown += Delegate<void(const Finger&)>([this](const Finger& f) { Note("down", f); });
        G().onFingerUp += Delegate<void(const Finger&)>([this](const Finger& f) { Note("up", f); });
        G().onFingerTap += Delegate<void(const Finger&)>([this](const Finger& f) { Note("tap", f); });
        G().onPinch += Delegate<void(float)>([this](float s) {
            pinches.push_back(s);
            events.push_back("pinch");
        });
    }
    void TearDown() override {
        G().ResetForTests();
        Input::ResetForTests();
        UiFixture::TearDown();
    }
    static FingerGestures& G() { return FingerGestures::Instance(); }
    void Note(const char* what, const Finger& f) {
        events.push_back(std::string(what) + " " + std::to_string(f.index));
        last = f;
    }
    // One frame: the gesture step runs in it, as the input manager runs it.
    void Frame(float dt = 0.0625f) {
        Step(dt);
        G().Update();
    }

    std::vector<std::string> events;
    std::vector<float> pinches;
    Finger last;
};

TEST_F(Gestures, TheLeftButtonIsFingerZeroWhileNoTouchIsActive) {
    Input::SetMousePosition({300, 200});
    Input::PressMouseButton(0);
    Frame();
    ASSERT_EQ(G().fingers().size(), 1u);
    EXPECT_EQ(G().fingers()[0].index, 0);
    Input::SetMousePosition({304, 203});
    Frame();
    EXPECT_EQ(G().fingers()[0].deltaPosition, (Vector2{4, 3}));
    EXPECT_EQ(G().OneFingerDragDelta(), (Vector2{4, 3}));
    Input::ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down 0", "up 0", "tap 0"}));
    EXPECT_TRUE(G().fingers().empty());
    EXPECT_EQ(last.startScreenPosition, (Vector2{300, 200}));
    EXPECT_EQ(last.screenPosition, (Vector2{304, 203}));

    // A touch takes over: the held mouse is no finger while it lasts.
    events.clear();
    Input::PressMouseButton(0);
    Input::SetTouch(7, TouchPhase::Began, {10, 10});
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down 7"}));
    Input::SetTouch(7, TouchPhase::Ended, {10, 10});
    Frame();
    Frame();  // the mouse, still held, is finger 0 again
    EXPECT_EQ(events, (std::vector<std::string>{"down 7", "up 7", "tap 7", "down 0"}));

    G().simulateWithMouse = false;
    Frame();
    EXPECT_TRUE(G().fingers().empty());
}

// Downs, then ups, then taps within a frame, whatever order the fingers changed in.
TEST_F(Gestures, EventsComeDownUpTapPinchInThatOrder) {
    Input::SetTouch(1, TouchPhase::Began, {100, 100});
    Input::SetTouch(2, TouchPhase::Began, {200, 100});
    Input::SetTouch(3, TouchPhase::Began, {400, 400});
    Frame();
    events.clear();
    Input::SetTouch(3, TouchPhase::Ended, {400, 400});
    Input::SetTouch(1, TouchPhase::Moved, {50, 100});
    Input::SetTouch(2, TouchPhase::Moved, {250, 100});
    Input::SetTouch(4, TouchPhase::Began, {600, 100});
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down 4", "up 3", "tap 3", "pinch"}));
    // Fingers 1 and 2 spread from 100 to 200 apart; the new finger 4 does not count yet.
    ASSERT_EQ(pinches.size(), 1u);
    EXPECT_NEAR(pinches[0], 2.0f, 1e-5f);
    // Held still: no pinch.
    Frame();
    EXPECT_EQ(pinches.size(), 1u);
}

TEST_F(Gestures, ATapIsAQuickLiftNearItsStart) {
    struct Case {
        const char* name;
        int heldFrames;  // of 1/16 s
        Vector2 lift;    // from (500, 300)
        TouchPhase end;
        bool tap;
    };
    const Case cases[] = {
        {"same frame", 0, {500, 300}, TouchPhase::Ended, true},
        {"0.1875 s", 3, {500, 300}, TouchPhase::Ended, true},
        {"0.25 s", 4, {500, 300}, TouchPhase::Ended, false},
        {"10 px away", 1, {506, 308}, TouchPhase::Ended, true},
        {"11 px away", 1, {511, 300}, TouchPhase::Ended, false},
        {"cancelled", 1, {500, 300}, TouchPhase::Canceled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Input::SetTouch(0, TouchPhase::Began, {500, 300});
        for (int i = 0; i < c.heldFrames; ++i) Frame();
        Input::SetTouch(0, c.end, c.lift);
        Frame();
        const bool tapped = !events.empty() && events.back() == "tap 0";
        EXPECT_EQ(tapped, c.tap);
        EXPECT_EQ(events.front(), "down 0");
        EXPECT_TRUE(G().fingers().empty());
    }
}

TEST_F(Gestures, OverTheGuiAsksTheEventSystemsRaycast) {
    GameObject* canvas = MakeCanvas();
    MakeImage(canvas, "panel", 0, 0, 100, 40);  // screen x 590..690, y 340..380
    Input::SetTouch(0, TouchPhase::Began, {640, 360});
    Input::SetTouch(1, TouchPhase::Began, {100, 100});
    Frame();
    ASSERT_EQ(G().fingers().size(), 2u);
    EXPECT_TRUE(G().fingers()[0].startedOverGui);
    EXPECT_TRUE(G().fingers()[0].isOverGui);
    EXPECT_FALSE(G().fingers()[1].startedOverGui);
    Input::SetTouch(0, TouchPhase::Moved, {900, 100});
    Input::SetTouch(1, TouchPhase::Moved, {640, 350});
    Frame();
    EXPECT_TRUE(G().fingers()[0].startedOverGui);
    EXPECT_FALSE(G().fingers()[0].isOverGui);
    EXPECT_FALSE(G().fingers()[1].startedOverGui);
    EXPECT_TRUE(G().fingers()[1].isOverGui);
    // Without an event system nothing is over the GUI.
    Object::DestroyImmediate(EventSystem::current()->GetGameObject());
    EXPECT_FALSE(FingerGestures::IsOverGui({640, 360}));
}

// A reader that looks at the fingers before the gesture step does not swallow the frame's
// events, and a handler that throws leaves the fingers right for the next frame.
TEST_F(Gestures, ReadersAndThrowingHandlersLoseNoState) {
    Input::SetTouch(0, TouchPhase::Began, {10, 10});
    Step();
    EXPECT_EQ(G().fingers().size(), 1u);
    G().Update();
    G().Update();  // once a frame
    EXPECT_EQ(events, (std::vector<std::string>{"down 0"}));

    G().onFingerUp += Delegate<void(const Finger&)>([](const Finger&) { throw std::runtime_error("handler"); });
    Input::SetTouch(0, TouchPhase::Ended, {10, 10});
    Step();
    EXPECT_THROW(G().Update(), std::runtime_error);
    EXPECT_TRUE(G().fingers().empty());
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down 0", "up 0"}));
}

// A touch that vanishes without an end (the state reset under it) is lifted, never a tap.
TEST_F(Gestures, AFingerNoLongerReportedIsLiftedWithoutATap) {
    Input::SetTouch(3, TouchPhase::Began, {10, 10});
    Frame();
    Input::ResetForTests();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down 3", "up 3"}));
    EXPECT_TRUE(G().fingers().empty());
}

}  // namespace
