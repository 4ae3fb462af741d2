/*
 * Exercises the event queue: PostEvent keeps an event until DoEventUpdate hands it to the onEvent
 * listeners, while SendEvent reaches them within the call itself. The fixture's tests share one
 * queue and one list in which recording listeners note what they see, so expectations compare that
 * list with the order of the posts. Exceptions thrown by listeners are checked through the log
 * manager's on-screen sink, which is installed before a test and released after it. The numbers in
 * the expected strings are the integer values of GameEventType.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventHandler.h"
#include "core/OVEventManager.h"
#include "core/OVLogManager.h"
#include "engine/core/Object.h"
#include "ui/OVUILog.h"

namespace {

// A bare engine object to pass as an event parameter. The test's unique_ptr owns it; the queue's
// handle does not keep it alive.
class TestObject : public engine::Object {
public:
    TestObject() : engine::Object("event param") {}
};

using Listener = engine::Delegate<void(const EventData&)>;

// A queue with recording listeners; the on-screen sink catches the log lines.
class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override { OVLogManager::Instance().InitUILog(); }
    void TearDown() override {
        // Listeners added in a test body may capture its locals by reference. Those locals are
        // gone once TearDown runs, so the listeners are dropped here before anything can call
        // them.
        m_Queue.onEvent.Clear();
        OVLogManager::Instance().Release();
    }

    // A listener that notes "name:type" for every event it sees.
    Listener Recorder(const std::string& name) {
        // Captures the fixture and a copy of the name, so the listener must not outlive the
        // fixture. Recorder("a") notes "a:4" for Scene_LoadStart.
        return Listener([this, name](const EventData& e) {
            m_Seen.push_back(name + ":" + std::to_string(static_cast<int>(e.gameEventType)));
        });
    }
    // Returns a copy, so a line count taken before a delivery can be compared with one taken after
    // it.
    static std::vector<std::string> LogLines() { return OVLogManager::Instance().GetUILog()->GetLines(); }

    EventHandler m_Queue;
    std::vector<std::string> m_Seen;
};

TEST_F(EventQueueTest, PostsWaitForTheNextDeliveryInPostingOrder) {
    m_Queue.onEvent += Recorder("a");
    // Posted during the boot, before the first main-loop frame.
    m_Queue.PostEvent(GameEventType::Scene_LoadStart);
    m_Queue.PostEvent(GameEventType::Voice, std::any(std::string("v")));
    m_Queue.PostEvent(GameEventType::Scene_LoadFinish);
    EXPECT_TRUE(m_Seen.empty());

    m_Queue.DoEventUpdate();
    // 7 stands between 4 and 5: the order is that of posting, not of the type's value.
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"a:4", "a:7", "a:5"}));
    EXPECT_EQ(m_Queue.PendingCount(), 0u);
    m_Queue.DoEventUpdate();
    EXPECT_EQ(m_Seen.size(), 3u);  // delivered once only
}

TEST_F(EventQueueTest, VoiceEventsKeepTheirOwnText) {
    std::vector<std::string> texts;
    // Both events are posted before one delivery; a single text kept per type would show "left"
    // twice. The any_cast needs the payload to be exactly a std::string, which is why the posts
    // wrap one explicitly instead of passing a literal.
    m_Queue.onEvent += Listener([&](const EventData& e) {
        if (e.gameEventType != GameEventType::Voice) return;
        EXPECT_FALSE(e.paramHostObj);
        texts.push_back(std::any_cast<std::string>(e.paramPlainObj));
    });
    m_Queue.PostEvent(GameEventType::Voice, std::any(std::string("onVoiceEvent|1|joined")));
    m_Queue.PostEvent(GameEventType::Voice, std::any(std::string("onVoiceEvent|2|left")));
    m_Queue.DoEventUpdate();
    EXPECT_EQ(texts, (std::vector<std::string>{"onVoiceEvent|1|joined", "onVoiceEvent|2|left"}));
}

TEST_F(EventQueueTest, HostObjectParameterIsAWeakHandle) {
    auto live = std::make_unique<TestObject>();
    auto gone = std::make_unique<TestObject>();
    std::vector<engine::Object*> seen;
    // Get() gives null both for an object destroyed after posting and for an event posted without
    // one, so a listener can't tell these two cases apart.
    m_Queue.onEvent += Listener([&](const EventData& e) {
        EXPECT_FALSE(e.paramPlainObj.has_value());
        seen.push_back(e.paramHostObj.Get());
    });
    m_Queue.PostEvent(GameEventType::Game_Init, live.get());
    m_Queue.PostEvent(GameEventType::Game_Init, gone.get());
    m_Queue.PostEvent(GameEventType::Game_Init);
    gone.reset();  // destroyed before the delivery
    m_Queue.DoEventUpdate();
    EXPECT_EQ(seen, (std::vector<engine::Object*>{live.get(), nullptr, nullptr}));
}

TEST_F(EventQueueTest, EventPostedByAListenerWaitsForTheNextFrame) {
    // The new event is posted while 6 is being delivered and 12 still waits. It joins neither
    // place in the running pass: 10 arrives with the second update. Only Floor_LoadFinish triggers
    // a post, so that second pass adds nothing more.
    m_Queue.onEvent += Listener([&](const EventData& e) {
        m_Seen.push_back(std::to_string(static_cast<int>(e.gameEventType)));
        if (e.gameEventType == GameEventType::Floor_LoadFinish) {
            m_Queue.PostEvent(GameEventType::Voxel_FloorDynamicFlag);
        }
    });
    m_Queue.PostEvent(GameEventType::Floor_LoadFinish);
    m_Queue.PostEvent(GameEventType::WeatherChange);
    m_Queue.DoEventUpdate();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"6", "12"}));
    EXPECT_EQ(m_Queue.PendingCount(), 1u);
    m_Queue.DoEventUpdate();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"6", "12", "10"}));
}

TEST_F(EventQueueTest, WithoutListenersPendingEventsAreDropped) {
    m_Queue.PostEvent(GameEventType::Scene_LoadStart);
    // An update empties the queue even when nobody listens, so the listener added afterwards finds
    // nothing to receive.
    m_Queue.DoEventUpdate();
    m_Queue.onEvent += Recorder("late");
    m_Queue.DoEventUpdate();
    EXPECT_TRUE(m_Seen.empty());
    EXPECT_EQ(m_Queue.PendingCount(), 0u);
}

TEST_F(EventQueueTest, SendEventDeliversAtOnceAndQueuesNothing) {
    m_Queue.SendEvent(GameEventType::Game_Quit);  // no listener: nothing at all
    EXPECT_EQ(m_Queue.PendingCount(), 0u);
    m_Queue.onEvent += Recorder("a");
    // Had the earlier SendEvent been stored, this update would hand it to the new recorder.
    m_Queue.DoEventUpdate();
    EXPECT_TRUE(m_Seen.empty());

    m_Queue.SendEvent(GameEventType::Game_Login);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"a:1"}));
    EXPECT_EQ(m_Queue.PendingCount(), 0u);
}

TEST_F(EventQueueTest, ListenerSetIsFixedPerEvent) {
    const Listener late = Recorder("late");
    const Listener early = Recorder("early");
    bool changed = false;
    // Trace: event 0 reaches this listener, which swaps the two recorders, and then still reaches
    // early, giving "early:0". Event 1 uses the changed set and gives "late:1". The flag limits
    // the swap to the first event.
    m_Queue.onEvent += Listener([&](const EventData&) {
        if (changed) return;
        changed = true;
        m_Queue.onEvent += late;   // joins from the next event
        m_Queue.onEvent -= early;  // still gets this event, not the next
    });
    m_Queue.onEvent += early;
    m_Queue.PostEvent(GameEventType::Game_Init);
    m_Queue.PostEvent(GameEventType::Game_Login);
    m_Queue.DoEventUpdate();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"early:0", "late:1"}));
}

TEST_F(EventQueueTest, ThrowingListenerLosesNothingForTheOthers) {
    // raise throws from inside a listener; logged is the end of the line expected in the log,
    // after its time stamp.
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* logged;
    };
    const Case cases[] = {
        {"std exception", [] { throw std::runtime_error("boom"); },
         "ERROR: OVEventManager.DoEventUpdate listener exception: boom"},
        {"other exception", [] { throw 42; },
         "ERROR: OVEventManager.DoEventUpdate listener exception: unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue for each case, so the throwing listener of the case before is not called
        // again.
        EventHandler queue;
        std::vector<std::string> seen;
        queue.onEvent += Listener(
            [&](const EventData& e) { seen.push_back("first:" + std::to_string(static_cast<int>(e.gameEventType))); });
        // Throws for the first of two events only and sits between two recorders. This shows both
        // that the later listener still gets the same event and that the next event is still
        // delivered.
        queue.onEvent += Listener([&](const EventData& e) {
            if (e.gameEventType == GameEventType::Scene_LoadStart) c.raise();
        });
        queue.onEvent += Listener(
            [&](const EventData& e) { seen.push_back("last:" + std::to_string(static_cast<int>(e.gameEventType))); });
        // The sink is shared by the cases and keeps earlier lines, so the check is for exactly one
        // line more than before.
        const std::size_t linesBefore = LogLines().size();

        queue.PostEvent(GameEventType::Scene_LoadStart);
        queue.PostEvent(GameEventType::Scene_LoadFinish);
        ASSERT_NO_THROW(queue.DoEventUpdate());
        EXPECT_EQ(seen, (std::vector<std::string>{"first:4", "last:4", "first:5", "last:5"}));

        const auto lines = LogLines();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_TRUE(lines.back().ends_with(c.logged)) << lines.back();

        queue.DoEventUpdate();  // nothing is delivered twice
        EXPECT_EQ(seen.size(), 4u);
    }
}

TEST_F(EventQueueTest, ThrowingListenerUnderSendEventSparesTheOthers) {
    // Added before the recorder, so "b:11" proves that the call went on past the exception. The
    // logged text names SendEvent, not DoEventUpdate.
    m_Queue.onEvent += Listener([](const EventData&) { throw std::runtime_error("send"); });
    m_Queue.onEvent += Recorder("b");
    ASSERT_NO_THROW(m_Queue.SendEvent(GameEventType::Game_ScreenSizeChanged));
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"b:11"}));
    EXPECT_TRUE(LogLines().back().ends_with("ERROR: OVEventManager.SendEvent listener exception: send"));
}

TEST_F(EventQueueTest, DeliveryFromInsideAListenerIsIgnored) {
    // Each of the two events posts one Voice event and then asks for a nested update, which
    // returns without delivering. The outer pass still finishes its own two events, and the two
    // Voice events stay pending.
    m_Queue.onEvent += Listener([&](const EventData& e) {
        m_Seen.push_back(std::to_string(static_cast<int>(e.gameEventType)));
        m_Queue.PostEvent(GameEventType::Voice, std::any(std::string("nested")));
        m_Queue.DoEventUpdate();
    });
    m_Queue.PostEvent(GameEventType::Game_Init);
    m_Queue.PostEvent(GameEventType::Game_Login);
    m_Queue.DoEventUpdate();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(m_Queue.PendingCount(), 2u);
}

TEST(OVEventManagerTest, SingletonIsAQueue) {
    OVEventManager& events = OVEventManager::Instance();
    EXPECT_EQ(&events, &OVEventManager::Instance());
    int seen = 0;
    const Listener listener([&](const EventData& e) {
        if (e.gameEventType == GameEventType::Game_ScreenSizeChanged) ++seen;
    });
    // The instance outlives this test while the listener refers to a local, so it has to be
    // removed before the test ends. Its type check keeps other events in the shared queue out of
    // the count.
    events.onEvent += listener;
    events.PostEvent(GameEventType::Game_ScreenSizeChanged);
    events.DoEventUpdate();
    events.onEvent -= listener;
    EXPECT_EQ(seen, 1);
}

}  // namespace
