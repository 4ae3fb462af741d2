/*
 * Drives the one shared timer manager by hand: a test starts or adds timers, passes chosen frame
 * times to DoUpdate or DoFixedUpdate, then checks which callbacks ran, in what order, and what is
 * left in a channel. Callbacks append a name to m_Fired through Note or bump a local counter, so
 * no real clock is needed. StartTimer builds a timer and returns its id, while AddTimer takes a
 * ready-made object whose id was drawn beforehand with GetTimerUID. The manager outlives a test,
 * so the fixture calls Init on both sides of it to keep ids and timers from carrying over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "core/OVTimer.h"
#include "core/OVTimerManager.h"
#include "ui/OVUILog.h"

namespace {

using Channel = OVTimerManager::ETimerChannel;

// A dialog-style timer: runs while its owner says it is loaded, answers false otherwise.
class OwnedTimer : public OVTimer {
public:
    OwnedTimer(std::int32_t uid, float duration, std::function<void()> cb, bool once, const bool& loaded)
        : OVTimer(uid, duration, std::move(cb), once), m_Loaded(loaded) {}
    // While the flag is false the base class is not called, so the countdown stands still and the
    // callback cannot run. The false answer is what makes the manager drop the timer.
    bool Update(float timeDelta) override { return m_Loaded ? OVTimer::Update(timeDelta) : false; }

private:
    // A reference, so a test can flip its own bool after handing the timer over. That bool must
    // live as long as the timer can still be updated.
    const bool& m_Loaded;
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        m_Timers.Init();
    }
    // The test body's locals are gone by now and the fixture goes next, yet callbacks held by the
    // manager may refer to both. Init drops those timers first.
    void TearDown() override {
        m_Timers.Init();
        OVLogManager::Instance().Release();
    }
    std::function<void()> Note(const std::string& name) {
        // Captures the fixture by pointer and the name by copy: a temporary string may be passed,
        // but the callback must not run once the fixture is destroyed.
        return [this, name] { m_Fired.push_back(name); };
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& f : m_Fired) n += f == name;
        return n;
    }
    // Returned by value, so a list taken earlier does not grow when more lines are logged.
    static std::vector<std::string> LogLines() { return OVLogManager::Instance().GetUILog()->GetLines(); }

    OVTimerManager& m_Timers = OVTimerManager::Instance();
    std::vector<std::string> m_Fired;
};

TEST_F(TimerTest, IdsComeFromOneCounterAndNeverRepeat) {
    EXPECT_EQ(m_Timers.StartTimer(Channel::GameLogic, 1.0f, Note("a"), true), 1);
    bool loaded = true;
    // Draws a number without adding a timer. The calls in this test take 1, 2, 3, 4 and 5 in turn
    // whatever the channel, and stopping 3 does not free that number. Starting at 1 depends on the
    // Init in SetUp.
    const std::int32_t dialogId = m_Timers.GetTimerUID();
    EXPECT_EQ(dialogId, 2);
    m_Timers.AddTimer(Channel::UI, std::make_unique<OwnedTimer>(dialogId, 0.05f, Note("dlg"), false, loaded));
    EXPECT_EQ(m_Timers.StartTimer(Channel::User, 1.0f, Note("b"), false), 3);
    m_Timers.StopTimer(3);
    EXPECT_EQ(m_Timers.GetTimerUID(), 4);
    EXPECT_EQ(m_Timers.StartTimer(Channel::FixUpdate, 1.0f, Note("c"), true), 5);
}

TEST_F(TimerTest, StopTimerRemovesOnlyTheTimerWithThatId) {
    bool loaded = true;
    const std::int32_t logic = m_Timers.StartTimer(Channel::GameLogic, 0.1f, Note("logic"), false);
    const std::int32_t dialog = m_Timers.GetTimerUID();
    m_Timers.AddTimer(Channel::UI, std::make_unique<OwnedTimer>(dialog, 0.1f, Note("dlg"), false, loaded));

    // StopTimer is given no channel, so the id alone must pick the timer out of UI and leave
    // GameLogic as it was. The second half checks the same the other way round.
    m_Timers.StopTimer(dialog);
    EXPECT_EQ(m_Timers.TimerCount(Channel::UI), 0u);
    EXPECT_EQ(m_Timers.TimerCount(Channel::GameLogic), 1u);
    m_Timers.StopTimer(dialog);  // an old id does nothing
    m_Timers.StopTimer(0);
    EXPECT_EQ(m_Timers.TimerCount(Channel::GameLogic), 1u);

    const std::int32_t dialog2 = m_Timers.GetTimerUID();
    m_Timers.AddTimer(Channel::UI, std::make_unique<OwnedTimer>(dialog2, 0.1f, Note("dlg"), false, loaded));
    m_Timers.StopTimer(logic);
    EXPECT_EQ(m_Timers.TimerCount(Channel::GameLogic), 0u);
    EXPECT_EQ(m_Timers.TimerCount(Channel::UI), 1u);
}

TEST_F(TimerTest, ZeroDelayOneShotFiresAtTheNextPassThenIsGone) {
    const std::int32_t id = m_Timers.StartTimer(Channel::GameLogic, 0.0f, Note("now"), true);
    const std::int32_t other = m_Timers.StartTimer(Channel::GameLogic, 10.0f, Note("later"), true);
    EXPECT_TRUE(m_Fired.empty());
    // Even a pass of zero seconds fires a timer with no delay left; StartTimer itself does not run
    // the callback.
    m_Timers.DoUpdate(0.0f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"now"}));
    EXPECT_EQ(m_Timers.FindTimer(id), nullptr);
    m_Timers.StopTimer(id);  // stops nothing
    EXPECT_NE(m_Timers.FindTimer(other), nullptr);
    m_Timers.DoUpdate(1.0f);
    EXPECT_EQ(Count("now"), 1);
}

TEST_F(TimerTest, LateRepeatingTimerCatchesUpAndKeepsTheRemainder) {
    struct Case {
        float period;
        float frame;
        int fires;
        float left;
    };
    // With period 1.0 and frame 2.5 the timer is due at 1.0 and 2.0, and half of the third period
    // is left. With 0.25 and 1.0 the fourth firing falls exactly on the frame's end, so a whole
    // period remains. These values are exact in binary, so rounding cannot move that boundary.
    const Case cases[] = {
        {0.25f, 1.0f, 4, 0.25f},  // the last firing at exactly zero left
        {1.0f, 2.5f, 2, 0.5f},
        {1.0f, 0.5f, 0, 0.5f},
        {0.5f, 0.5f, 1, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " frame " << c.frame);
        int fires = 0;
        const std::int32_t id = m_Timers.StartTimer(
            Channel::UI, c.period, [&] { ++fires; }, false);
        m_Timers.DoUpdate(c.frame);
        EXPECT_EQ(fires, c.fires);
        ASSERT_NE(m_Timers.FindTimer(id), nullptr);
        EXPECT_FLOAT_EQ(m_Timers.FindTimer(id)->GetLeftTime(), c.left);
        // The callback refers to this iteration's counter, so the timer has to go before the next
        // case advances the same channel.
        m_Timers.StopTimer(id);
    }
}

TEST_F(TimerTest, ChannelsAdvanceInOrderAndChannelZeroOnlyByTheFixedPass) {
    // Started in another order than the expected one, so the result shows the order of the
    // channels and not that of the calls.
    m_Timers.StartTimer(Channel::User, 0.0f, Note("user"), true);
    m_Timers.StartTimer(Channel::FixUpdate, 0.0f, Note("fixed"), true);
    m_Timers.StartTimer(Channel::UI, 0.0f, Note("ui"), true);
    m_Timers.StartTimer(Channel::GameLogic, 0.0f, Note("logic"), true);
    for (int frame = 0; frame < 3; ++frame) m_Timers.DoUpdate(1.0f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"logic", "ui", "user"}));
    EXPECT_EQ(m_Timers.TimerCount(Channel::FixUpdate), 1u);
    m_Timers.DoFixedUpdate(0.02f);
    EXPECT_EQ(Count("fixed"), 1);
}

// A pass must leave alone what is added while it runs. Otherwise "inner", due at once, would fire
// in the same pass, and a callback that restarts itself with no delay would never let the pass
// end.
TEST_F(TimerTest, TimerStartedByACallbackWaitsForTheNextPass) {
    m_Timers.StartTimer(
        Channel::GameLogic, 0.0f,
        [this] {
            m_Fired.push_back("outer");
            m_Timers.StartTimer(Channel::GameLogic, 0.0f, Note("inner"), true);
        },
        true);
    m_Timers.DoUpdate(0.1f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"outer"}));
    m_Timers.DoUpdate(0.1f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TimerTest, CallbackStoppingTheNextTimerSkipsOnlyThatOne) {
    // Captured by reference because the stopper must be started before its victim to run ahead of
    // it, and the victim's id is not known until later.
    std::int32_t victim = 0;
    m_Timers.StartTimer(Channel::UI, 0.1f, Note("first"), false);
    m_Timers.StartTimer(
        Channel::UI, 0.1f,
        [&] {
            m_Fired.push_back("stopper");
            m_Timers.StopTimer(victim);
        },
        true);
    victim = m_Timers.StartTimer(Channel::UI, 0.1f, Note("victim"), false);
    m_Timers.StartTimer(Channel::UI, 0.1f, Note("after"), false);

    m_Timers.DoUpdate(0.1f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"first", "stopper", "after"}));
    EXPECT_EQ(m_Timers.TimerCount(Channel::UI), 2u);  // "first" and "after"
    m_Timers.DoUpdate(0.1f);
    EXPECT_EQ(Count("first"), 2);
    EXPECT_EQ(Count("after"), 2);
    EXPECT_EQ(Count("victim"), 0);
}

TEST_F(TimerTest, RepeatingTimerStoppedByItsOwnCallbackStopsCatchingUp) {
    std::int32_t self = 0;
    self = m_Timers.StartTimer(
        Channel::GameLogic, 0.1f,
        [&] {
            m_Fired.push_back("self");
            m_Timers.StopTimer(self);
        },
        false);
    m_Timers.StartTimer(Channel::GameLogic, 0.1f, Note("neighbour"), true);
    // Ten periods of 0.1 fit in this frame, so without the stop the callback would run again and
    // again. The manager must notice, between two firings, that the timer was removed from inside
    // its own callback.
    m_Timers.DoUpdate(1.0f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"self", "neighbour"}));
    EXPECT_EQ(m_Timers.TimerCount(Channel::GameLogic), 0u);
}

TEST_F(TimerTest, ThrowingCallbackIsLoggedAndStarvesNoOne) {
    struct Case {
        const char* name;
        bool once;
        std::function<void()> raise;
        const char* logged;
    };
    const Case cases[] = {
        {"one-shot, std exception", true, [] { throw std::runtime_error("bad"); }, ": bad"},
        {"repeating, std exception", false, [] { throw std::runtime_error("bad"); }, ": bad"},
        {"one-shot, other exception", true, [] { throw 7; }, ": unknown exception"},
        {"repeating, other exception", false, [] { throw 7; }, ": unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's repeating timers, which would add names to m_Fired and whose
        // callbacks refer to a counter that no longer exists.
        m_Timers.Init();
        m_Fired.clear();
        int thrown = 0;
        const std::int32_t bad = m_Timers.StartTimer(
            Channel::GameLogic, 0.5f,
            [&] {
                ++thrown;
                c.raise();
            },
            c.once);
        m_Timers.StartTimer(Channel::GameLogic, 0.5f, Note("logic"), false);
        m_Timers.StartTimer(Channel::UI, 0.5f, Note("ui"), false);
        // Counted after the timers are started, so the one extra line expected below can only come
        // from the pass.
        const std::size_t linesBefore = LogLines().size();

        ASSERT_NO_THROW(m_Timers.DoUpdate(0.5f));
        EXPECT_EQ(thrown, 1);
        EXPECT_EQ(m_Fired, (std::vector<std::string>{"logic", "ui"}));
        const auto lines = LogLines();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_NE(lines.back().find("ERROR: OVTimer callback exception, timer " + std::to_string(bad)),
                  std::string::npos)
            << lines.back();
        EXPECT_TRUE(lines.back().ends_with(c.logged)) << lines.back();

        // Not thrown again at once: a one-shot is gone, a repeating timer waits its period.
        m_Timers.DoUpdate(0.25f);
        EXPECT_EQ(thrown, 1);
        EXPECT_EQ(m_Timers.FindTimer(bad) == nullptr, c.once);
        // The two quarter-second frames complete a second period of 0.5, so the repeating timer
        // throws again while the one-shot stays at 1.
        m_Timers.DoUpdate(0.25f);
        EXPECT_EQ(thrown, c.once ? 1 : 2);
        EXPECT_EQ(Count("logic"), 2);
    }
}

// With a period of 0 or less, catching up by adding periods would never bring the time left above
// zero. One firing for each pass, whatever the frame length, keeps the loop finite.
TEST_F(TimerTest, RepeatingTimerWithoutPositivePeriodFiresOncePerPass) {
    const float periods[] = {0.0f, -1.0f};
    const float frames[] = {0.0f, 0.016f, 5.0f};
    for (float period : periods) {
        int fires = 0;
        const std::int32_t id = m_Timers.StartTimer(
            Channel::GameLogic, period, [&] { ++fires; }, false);
        int passes = 0;
        for (float frame : frames) {
            m_Timers.DoUpdate(frame);
            ++passes;
            EXPECT_EQ(fires, passes) << "period " << period << " frame " << frame;
        }
        m_Timers.StopTimer(id);
    }
}

// The same rule for a timer built outside StartTimer, so a check of the period made there alone
// would not be enough.
TEST_F(TimerTest, AddedTimerWithoutPositivePeriodFiresOncePerPass) {
    bool loaded = true;
    int fires = 0;
    m_Timers.AddTimer(Channel::UI, std::make_unique<OwnedTimer>(
                                       m_Timers.GetTimerUID(), 0.0f, [&] { ++fires; }, false, loaded));
    m_Timers.DoUpdate(0.05f);
    m_Timers.DoUpdate(0.05f);
    EXPECT_EQ(fires, 2);
}

TEST_F(TimerTest, TimerAnsweringFalseIsDroppedWithoutFiring) {
    bool loaded = true;
    const std::int32_t id = m_Timers.GetTimerUID();
    m_Timers.AddTimer(Channel::UI, std::make_unique<OwnedTimer>(id, 0.05f, Note("dlg"), false, loaded));
    m_Timers.StartTimer(Channel::UI, 0.05f, Note("plain"), false);
    m_Timers.DoUpdate(0.05f);
    EXPECT_EQ(m_Fired, (std::vector<std::string>{"dlg", "plain"}));
    // The timer still sits in the channel and learns of the change in the next pass, where it is
    // removed while "plain" behind it gets its turn.
    loaded = false;
    m_Timers.DoUpdate(0.05f);
    EXPECT_EQ(Count("dlg"), 1);
    EXPECT_EQ(Count("plain"), 2);
    EXPECT_EQ(m_Timers.FindTimer(id), nullptr);
}

// Taking 0.05 from infinity leaves infinity, so a plain catch-up loop would not end. The timer is
// expected to fire once and start a fresh full period.
TEST_F(TimerTest, EndlessFrameTimeDoesNotHang) {
    int fires = 0;
    const std::int32_t id = m_Timers.StartTimer(
        Channel::GameLogic, 0.05f, [&] { ++fires; }, false);
    m_Timers.DoUpdate(std::numeric_limits<float>::infinity());
    EXPECT_EQ(fires, 1);
    ASSERT_NE(m_Timers.FindTimer(id), nullptr);
    EXPECT_FLOAT_EQ(m_Timers.FindTimer(id)->GetLeftTime(), 0.05f);
}

}  // namespace
