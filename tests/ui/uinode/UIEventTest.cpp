// UI events from the engine's event system and the node's widgets to the scripts: the hook and
// the registered function in order with their extras, the handler components registration
// adds, the click filters (repeat and long press) in game time, and failing scripts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/uinode/UINodeFixture.h"
#include "ui/OVUIInteractionObject.h"
#include "ui/OVUILongPressHandler.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives pointer events and widget notifications into the demo dialog's nodes and compares what
// the Lua side recorded. SetUp shows the dialog, leaves the button in the Lua global `button` and
// then empties CALLS. A test registers functions from Lua, raises events through the event system
// or directly on an object, and checks the entries in order, the hook's before the function's.
// Filters that depend on time are tested by stepping frames of a chosen length. This point is half
// of 1920x1080, so the scripts see it as UI position 0, 0.
const engine::Vector2 kCentre{960, 540};

class UIEventTest : public ovtest::UINodeTest {
protected:
    void SetUp() override {
        UINodeTest::SetUp();
        // The long-press test holds for 0.5 + 0.5 seconds to land exactly on this limit; another
        // value here breaks its timeline.
        OVInternalConfig::Instance().LongPressCD = 1.0f;
        ShowDemo();
        Run("button = CS_GetUIObjectByPath('uidemo/button')");
        ClearCalls();
    }
    static engine::EventSystem& Events() { return *engine::EventSystem::current(); }
    void Click() { ASSERT_TRUE(Events().Click(kCentre)); }
    // Steps one frame so that game time reaches the next whole second.
    void FrameToWholeSecond() {
        // At 3.25 this steps 3 + 1 - 3.25 = 0.75; on an exact 3.0 it steps a full second, so the
        // step is not zero.
        const double now = engine::Time::timeAsDouble();
        Frame(static_cast<float>(std::floor(now) + 1 - now));
    }
};

TEST_F(UIEventTest, ANodeWithoutRegistrationsSendsNothing) {
    Click();
    Run("button:SetUserData(1)");  // a data record alone registers nothing
    // The result is not asserted, unlike in EachEventBringsItsExtras, where a Drag registration
    // exists to take the event.
    engine::ExecuteEvents::Send(Object("button"), engine::EventTriggerType::Drag, kCentre, {5, 5});
    Click();
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(UIEventTest, AClickCallsTheHookThenTheFunctionWithTheUIPosition) {
    // The second registration for the same id replaces the first function, so 'first' must not
    // appear among the calls.
    Run("button:RegListener(4, Rec('first')) button:RegListener(4, Rec('f'))");
    // A second handler component on the button would deliver each click twice.
    EXPECT_EQ(Object("button")->GetComponents<OVUIPointerClickHandler>().size(), 1u);
    Click();
    EXPECT_THAT(Calls(), ElementsAre("hook(uidemo/button, 4)", "f(button, 0, 0)"));
}

TEST_F(UIEventTest, EachEventBringsItsExtras) {
    Run(R"(
        button:RegListener(5, Rec('drag'))
        button:RegListener(2, Rec('down'))
        CS_GetUIObjectByPath('uidemo/rich'):RegListener(26, Rec('link'))
        CS_GetUIObjectByPath('uidemo/list'):RegListener(27, Rec('data'))
    )");
    // The drag's delta arrives as the extras 12, -7, while the pointer-down below brings the node
    // alone.
    ASSERT_TRUE(engine::ExecuteEvents::Send(Object("button"), engine::EventTriggerType::Drag, kCentre, {12, -7}));
    ASSERT_TRUE(engine::ExecuteEvents::Send(Object("button"), engine::EventTriggerType::PointerDown, kCentre));
    // OnPointerClick is called directly on the widget, without the event system, so its event data
    // is built by hand. The position gives the 0, 0 after the empty link.
    engine::PointerEventData at = engine::PointerEventData::At(kCentre);
    // A click beside every link (the demo's rich text holds none) gives an empty link.
    Object("rich")->GetComponent<UIRichText>()->OnPointerClick(at);
    // The item reaches the function as a node value, which the recorder prints by name, followed
    // by the number 3.
    Object("list")->GetComponent<UIList>()->SetLoopData(Object("list/item"), 3);
    EXPECT_THAT(Calls(), ElementsAre("hook(uidemo/button, 5)", "drag(button, 12, -7)", "hook(uidemo/button, 2)",
                                     "down(button)", "hook(uidemo/rich, 26)", "link(rich, , 0, 0)",
                                     "hook(uidemo/list, 27)", "data(list, item, 3)"));
    EXPECT_EQ(Eval("rawequal(CS_GetUIObjectByPath('uidemo/list/item'), "
                   "CS_GetUIObjectByPath('uidemo/list'):FindChildEX('item'))"),
              "true");
}

TEST_F(UIEventTest, SourcesAreAttachedAtTheFirstRegistrationOnly) {
    // The title has no Toggle when 21 is registered, and 99 is an id without a source; neither may
    // add a call to the record.
    Run(R"(
        scroll = CS_GetUIObjectByPath('uidemo/scroll')
        scroll:RegListener(25, Rec('moved'))
        title = CS_GetUIObjectByPath('uidemo/title')
        title:RegListener(21, Rec('toggled'))
        title:RegListener(99, Rec('unknown'))
    )");
    // Both scroll views report to the one registration.
    Object("scroll")->GetComponent<UILoopScrollRect>()->NotifyValueChanged({0, 1});
    Object("scroll")->GetComponent<engine::ScrollRect>()->onValueChanged(engine::Vector2{0, 0.5f});
    // A toggle added after the registration stays unheard.
    auto* toggle = Object("title")->AddComponent<engine::Toggle>();
    // Inverting the current state guarantees a real change; setting the same value could stay
    // silent for the wrong reason.
    toggle->SetIsOn(!toggle->isOn());
    EXPECT_THAT(Calls(),
                ElementsAre("hook(uidemo/scroll, 25)", "moved(scroll)", "hook(uidemo/scroll, 25)", "moved(scroll)"));
}

TEST_F(UIEventTest, NilRegisteredCallsTheHookOnly) {
    // Registering nil drops the function but keeps the registration, so the click still reaches
    // the hook. A node that was never registered sends nothing at all.
    Run("button:RegListener(4, Rec('f')) button:RegListener(4, nil)");
    Click();
    EXPECT_THAT(Calls(), ElementsAre("hook(uidemo/button, 4)"));
}

TEST_F(UIEventTest, WithoutAHookPrintTakesItsCall) {
    Run("UIManager.onUIObjectEvent = nil button:RegListener(4, Rec('f'))");
    Click();
    EXPECT_THAT(Calls(), ElementsAre("f(button, 0, 0)"));
    // The tab is print's separator between its two arguments, the path and the event id.
    EXPECT_TRUE(Logged("LUA: uidemo/button\t4"));
}

TEST_F(UIEventTest, FailingScriptsAreLoggedAndTheNextClickArrives) {
    // Each flag is cleared before error() is raised, so each script fails exactly once. `record`
    // keeps the fixture's hook, letting the replacement still write to CALLS once it stops
    // failing.
    Run(R"(
        local hookFails, fFails = true, true
        local record = UIManager.onUIObjectEvent
        UIManager.onUIObjectEvent = function(path, id)
            if hookFails then hookFails = false error('hook broke {0}') end
            record(path, id)
        end
        local f = Rec('f')
        button:RegListener(4, function(...)
            f(...)
            if fFails then fFails = false error('f broke {0}') end
        end)
    )");
    Click();  // the hook fails (the engine's handler guard logs it): the function is not called
    EXPECT_THAT(Calls(), IsEmpty());
    Click();  // the function fails after recording
    Click();
    EXPECT_THAT(Calls(),
                ElementsAre("hook(uidemo/button, 4)", "f(button, 0, 0)", "hook(uidemo/button, 4)", "f(button, 0, 0)"));
    EXPECT_TRUE(Logged("f broke {0}"));  // unchanged: not taken as a format
}

TEST_F(UIEventTest, RepeatedButtonClicksWithinTheRepeatTimeAreIgnored) {
    struct Case {
        bool avoid;
        float gap;
        int calls;
    };
    // With the filter on, a gap of 0.2 is dropped and 0.35 passes, so the repeat time lies between
    // them. With it off, even 0.05 passes.
    const Case cases[] = {{true, 0.2f, 1}, {true, 0.35f, 2}, {false, 0.2f, 2}, {false, 0.05f, 2}};
    // The hook is removed because the check below counts entries: with it, each delivered click
    // would add two.
    Run("button:RegListener(24, function() CALLS[#CALLS + 1] = 'click' end) UIManager.onUIObjectEvent = nil");
    for (const Case& c : cases) {
        // One second between cases keeps the previous case's last click from suppressing this
        // one's first.
        Frame(1.0f);
        ClearCalls();
        Node("button")->EventRepeatAvoid = c.avoid;
        Click();
        Frame(c.gap);
        Click();
        EXPECT_EQ(Calls().size(), static_cast<std::size_t>(c.calls)) << c.avoid << " " << c.gap;
    }
}

TEST_F(UIEventTest, ALongPressFiresOnceAndSwallowsTheClickOfItsRelease) {
    Run(R"(
        UIManager.onUIObjectEvent = nil
        button:RegListener(28, function() CALLS[#CALLS + 1] = 'long' end)
        button:RegListener(24, function() CALLS[#CALLS + 1] = 'click' end)
        button:SetEventRepeatAvoid(false)
    )");
    // Fetched after the script ran, because registering the long press is what adds this
    // component.
    auto* press = Node("button")->longPressHandler();
    ASSERT_NE(press, nullptr);

    // A press that does not fire leaves the click alone.
    FrameToWholeSecond();
    // Held for 0.5 of the required 1.0 second: the release gives an ordinary click and the press
    // time is back at zero.
    ASSERT_TRUE(Events().PointerDown(kCentre));
    Frame(0.5f);
    ASSERT_TRUE(Events().PointerUp(kCentre));
    EXPECT_EQ(press->m_PressEndTime, 0.0f);
    EXPECT_THAT(Calls(), ElementsAre("click"));
    ClearCalls();

    // Timeline from the press: 0.5 and 1.0 stay silent, since the hold must exceed the limit; 1.05
    // fires, and 1.55 does not fire again.
    FrameToWholeSecond();
    ASSERT_TRUE(Events().PointerDown(kCentre));
    Frame(0.5f);
    Frame(0.5f);  // held exactly the long-press time
    EXPECT_THAT(Calls(), IsEmpty());
    Frame(0.05f);
    Frame(0.5f);
    EXPECT_THAT(Calls(), ElementsAre("long"));
    ASSERT_TRUE(Events().PointerUp(kCentre));  // the release's click comes at once
    // The trigger mark outlives the release, and the click that comes with it is dropped. The
    // repeat filter is off, so it cannot be the cause.
    EXPECT_TRUE(press->IsTriggered());
    EXPECT_THAT(Calls(), ElementsAre("long"));
    // Later clicks that do not press the detector again (a new press resets it).
    Frame(0.05f);
    // 0.05 seconds after the release a click is still dropped; the one sent at 0.1 seconds gets
    // through.
    engine::ExecuteEvents::Send(Object("button"), engine::EventTriggerType::PointerClick, kCentre);
    EXPECT_THAT(Calls(), ElementsAre("long"));
    Frame(0.05f);
    engine::ExecuteEvents::Send(Object("button"), engine::EventTriggerType::PointerClick, kCentre);
    EXPECT_THAT(Calls(), ElementsAre("long", "click"));
}

TEST_F(UIEventTest, AFunctionThatDestroysItsNodeEndsTheEvent) {
    // Compared as a count, so that error lines logged before the event do not matter.
    const std::size_t errorsBefore = ErrorLines().size();
    // The first function unloads the dialog in the middle of the click. Whether the second still
    // runs is left open, hence Contains below, and tostring() lets it record a nil name.
    Run(R"(
        button:RegListener(24, function(n) CALLS[#CALLS + 1] = 'closing' dlg:Unload() end)
        button:RegListener(4, function(n) CALLS[#CALLS + 1] = 'gone ' .. tostring(n:GetName()) end)
    )");
    Click();
    EXPECT_FALSE(Dialog()->IsLoaded());
    Frame();
    EXPECT_THAT(Calls(), Contains("closing"));
    EXPECT_EQ(Eval("button:GetName()"), "nil");
    EXPECT_EQ(ErrorLines().size(), errorsBefore);
}

TEST_F(UIEventTest, AHandlerComponentWithoutANodeRemovesItself) {
    engine::GameObject* plain = engine::GameObject::Create("plain", Object("panel"));
    plain->AddComponent<OVUIPointerClickHandler>();
    // The removal is checked only after a frame; the handler must also not have created a node for
    // the object.
    Frame();
    EXPECT_TRUE(plain->GetComponents<OVUIPointerClickHandler>().empty());
    EXPECT_EQ(plain->GetComponent<OVUIObject>(), nullptr);
}

}  // namespace
