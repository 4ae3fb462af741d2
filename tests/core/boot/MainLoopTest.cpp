// The main loop's order of steps, the guards around the engine steps and the
// frame-rate counter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "core/OVTimerManager.h"
#include "engine/core/Time.h"
#include "tests/support/ClientHarness.h"

namespace {

// Names as the step observer reports them, in calling order. None has a dot, which is how
// MainLoopSteps tells them from the other steps, so a new main-loop step needs a dotless name and
// its right place here.
const std::vector<std::string> kMainLoopOrder = {
    "OVEventManager",      "UpdateMsg",           "OVLuaNetwork",           "OVNetwork",
    "OVInputManager",      "OVUIManager",         "OVLuaScripteManager",    "OVAssetsManager",
    "OVBulletManager",     "OVSceneManager",      "OVVoxelManager",         "OVVoxelEdit",
    "OVEffectManager",     "OVDropManager",       "OVActorManager",         "OVActorLightManager",
    "OVCameraManager",     "OVSettings",          "OVCutSceneManager",      "OVAudioManager",
    "OVGameObjectPoolManager", "OVDownloadManager", "OVPub",                "OVPostProcessManager",
    "OVCargoManager",      "OVUploadManager",     "UpdateTick",             "OVPatchManager",
};

// The order matters for the failure tests too: a step that throws here takes the ones listed after
// it down for that frame.
const std::vector<std::string> kAfterFrameOrder = {
    "OVActorManager.LateUpdate", "OVUIManager.LateUpdate", "OVCutSceneManager.LateUpdate",
    "OVPub.LateUpdate",          "OVEffectManager.LateUpdate",
};

class MainLoop : public ::testing::Test {
protected:
    // The observer is set after the boot, so steps holds nothing from the boot frames. If the boot
    // fails, the fatal assertion returns before that and the test body is not run.
    void SetUp() override {
        client.Boot();
        ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
        OVGame::Instance().SetStepObserver([this](std::string_view step) {
            // Recorded before the throw, so a failing step still shows up in the list. While
            // failAt is empty, no named step matches it.
            steps.emplace_back(step);
            if (step == failAt) throw std::runtime_error("step failed {on purpose}");
        });
    }
    // The observer captures the fixture, but the game object outlives it.
    void TearDown() override { OVGame::Instance().SetStepObserver(nullptr); }

    std::vector<std::string> MainLoopSteps() const {
        std::vector<std::string> out;
        for (const auto& s : steps) {
            if (s.find('.') == std::string::npos) out.push_back(s);
        }
        return out;
    }

    ClientHarness client;
    std::vector<std::string> steps;
    std::string failAt;
};

TEST_F(MainLoop, RunsEveryStepInOrderThenTheAfterFrameSteps) {
    client.Frame();
    std::vector<std::string> expected = kMainLoopOrder;
    std::vector<std::string> physicsAndAfter;
    for (const auto& s : steps) {
        // Physics steps are left out because their number depends on the frame's length, not on
        // the main loop.
        if (s.find('.') != std::string::npos && s != "OVActorManager.FixedUpdate") physicsAndAfter.push_back(s);
    }
    EXPECT_EQ(MainLoopSteps(), expected);
    EXPECT_EQ(physicsAndAfter, kAfterFrameOrder);
}

TEST_F(MainLoop, PhysicsStepsRunTheActorManagerOnly) {
    // What runs inside the engine's fixed steps, and where the physics step runs.
    std::vector<std::string> inFixedSteps;
    int physicsOutsideFixedSteps = 0;
    // Replaces the fixture's observer, so steps and failAt play no part in this test. TearDown
    // removes this one as well, after its locals have gone out of use.
    OVGame::Instance().SetStepObserver([&](std::string_view step) {
        if (engine::Time::inFixedTimeStep()) {
            inFixedSteps.emplace_back(step);
        } else if (step == "OVActorManager.FixedUpdate") {
            ++physicsOutsideFixedSteps;
        }
    });
    // No timer channel advances in a physics step; channel 0 is never advanced at all.
    using Channel = OVTimerManager::ETimerChannel;
    std::vector<int> timers;
    int firedInFixedSteps = 0;
    int firedOutside = 0;
    for (Channel channel : {Channel::GameLogic, Channel::UI, Channel::User}) {
        // A one-shot with no delay fires at the first advance of its channel, so the counter it
        // bumps tells whether that advance came inside a fixed step or outside.
        timers.push_back(OVTimerManager::Instance().StartTimer(
            channel, 0.0f, [&] { ++(engine::Time::inFixedTimeStep() ? firedInFixedSteps : firedOutside); }, true));
    }
    int fixedChannelFired = 0;
    timers.push_back(
        OVTimerManager::Instance().StartTimer(Channel::FixUpdate, 0.0f, [&] { ++fixedChannelFired; }, true));

    const double fixedTimeBefore = engine::Time::fixedTime();
    client.Frame(0.1f);  // several fixed steps fit in a long frame
    // The number of fixed steps is measured from the engine's own clock and not assumed. Rounding
    // is needed because the quotient of two floating-point times may land just below a whole
    // number.
    const long fixedSteps = std::lround((engine::Time::fixedTime() - fixedTimeBefore) / engine::Time::fixedDeltaTime());

    // With a single fixed step, the check below could not tell once per step from once per frame.
    ASSERT_GE(fixedSteps, 2);
    EXPECT_EQ(inFixedSteps,
              std::vector<std::string>(static_cast<std::size_t>(fixedSteps), "OVActorManager.FixedUpdate"))
        << "each fixed step runs the actor manager's physics step once and nothing else";
    EXPECT_EQ(physicsOutsideFixedSteps, 0);
    EXPECT_EQ(firedInFixedSteps, 0);
    EXPECT_EQ(firedOutside, 3) << "the per-frame step advances channels 1 to 3";
    EXPECT_EQ(fixedChannelFired, 0);
    // The callbacks refer to locals of this test. The channel 0 timer has not fired and is still
    // waiting; for the others, already gone, the call does nothing.
    for (int timer : timers) OVTimerManager::Instance().StopTimer(timer);
}

TEST_F(MainLoop, AThrowingStepEndsTheFrameAndSkipsTheTimerAdvance) {
    int fired = 0;
    OVTimerManager::Instance().StartTimer(OVTimerManager::ETimerChannel::GameLogic, 0.0f, [&] { ++fired; }, true);
    failAt = "OVActorManager";
    client.Frame();
    // The filtered list is needed here: the after-frame steps run even so, and the last entry of
    // steps would be one of theirs.
    auto ran = MainLoopSteps();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), "OVActorManager");
    EXPECT_EQ(fired, 0);
    EXPECT_NE(client.ReadLogs().find(": ERROR: Client Update Exception: "), std::string::npos);
    // The braces must reach the log as they are, which would fail if the exception text were
    // itself used as a format string.
    EXPECT_NE(client.ReadLogs().find("step failed {on purpose}"), std::string::npos);

    // The after-frame steps of that frame still ran.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "OVEffectManager.LateUpdate"), steps.end());

    failAt.clear();
    steps.clear();
    client.Frame();
    EXPECT_EQ(MainLoopSteps(), kMainLoopOrder);
    // The timer was not lost with the failed frame; it fires at the first advance that does take
    // place.
    EXPECT_EQ(fired, 1);
}

TEST_F(MainLoop, ANetworkFailureIsLoggedAndTheLoopGoesOn) {
    failAt = "OVNetwork";
    client.Frame();
    // The full list, with OVNetwork in it and the steps behind it, shows that this step has a
    // guard of its own, unlike OVActorManager, whose failure ends the loop.
    EXPECT_EQ(MainLoopSteps(), kMainLoopOrder);
    EXPECT_NE(client.ReadLogs().find(": ERROR: Client UpdateMsg Exception: "), std::string::npos);
}

TEST_F(MainLoop, AnAfterFrameFailureSkipsTheLaterManagersForThatFrameOnly) {
    failAt = "OVUIManager.LateUpdate";
    client.Frame();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "OVCutSceneManager.LateUpdate"), steps.end());
    EXPECT_NE(client.ReadLogs().find(": ERROR: Client LateUpdate Exception: "), std::string::npos);
    failAt.clear();
    steps.clear();
    client.Frame();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "OVEffectManager.LateUpdate"), steps.end());
}

TEST_F(MainLoop, APhysicsFailureIsLogged) {
    failAt = "OVActorManager.FixedUpdate";
    // The frame must be long enough to hold a physics step, or nothing would throw.
    client.Frame(0.05f);
    EXPECT_NE(client.ReadLogs().find(": ERROR: Client FixedUpdate Exception: "), std::string::npos);
}

TEST(MainLoopBeforeGame, BootStatesRunNoMainLoopButAdvanceTimers) {
    ClientHarness client({0, PlatformHelper::RuntimePlatform::Android, false});  // held in state 0
    client.Boot();
    std::vector<std::string> steps;
    OVGame::Instance().SetStepObserver([&](std::string_view s) { steps.emplace_back(s); });
    int fired = 0;
    const int timer =
        OVTimerManager::Instance().StartTimer(OVTimerManager::ETimerChannel::UI, 0.05f, [&] { ++fired; }, false);
    std::vector<GameEventType> seen;
    // Kept in a variable because the same delegate is needed again to unsubscribe.
    engine::Delegate<void(const EventData&)> listener = [&](const EventData& e) { seen.push_back(e.gameEventType); };
    OVEventManager::Instance().onEvent += listener;
    OVGame::Instance().OnMessage("onVoiceEvent;1;a;b");
    client.Frames(3, 0.05f);
    for (const auto& s : steps) EXPECT_NE(s.find('.'), std::string::npos) << s << " ran before the main loop";
    // Three frames of 0.05 s against a period of 0.05 s give three firings, although the main loop
    // has not run once.
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(seen.empty());

    // Events posted during the boot are delivered in the first main-loop frame.
    client.config.checkUpdate = true;
    OVGame::Instance().OnMessage("onVoiceVolume;7");
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
    // Reaching the game state delivers nothing by itself. Both messages wait for the next frame
    // and then come out in the order they were posted.
    EXPECT_TRUE(seen.empty());
    client.Frame();
    EXPECT_EQ(seen, (std::vector<GameEventType>{GameEventType::Voice, GameEventType::VoiceVolume}));
    OVGame::Instance().SetStepObserver(nullptr);
    OVEventManager::Instance().onEvent -= listener;
    OVTimerManager::Instance().StopTimer(timer);
}

// Counts `frames` ticks: the first at `start`, the last `windowMs` later and the
// others inside the first second, so that only the last one closes the window.
std::int64_t RateAfter(int frames, std::int64_t windowMs) {
    OVGame& game = OVGame::Instance();
    const std::int64_t start = 5000;
    std::int64_t now = start;
    game.SetFrameRateClock([&] { return now; });
    OVGame::sFps = true;
    for (int i = 0; i < frames - 1; ++i) {
        // Multiplied before dividing, since i / frames alone would be 0 in whole numbers. For 30
        // frames the last value of i is 28, giving 999 * 28 / 30 = 932 ms, still inside the first
        // second.
        now = start + 999 * i / frames;
        game.UpdateTick();
        EXPECT_EQ(OVGame::sLastFps, 0) << "published before the window closed";
    }
    now = start + windowMs;
    // This tick is counted too: 29 from the loop and this one make the 30 of the first test.
    game.UpdateTick();
    const std::int64_t rate = OVGame::sLastFps;
    // Switched off, the counter keeps its last rate.
    OVGame::sFps = false;
    // Far enough ahead to close another window, so a counter still running would publish a new,
    // much lower rate.
    now += 5000;
    game.UpdateTick();
    EXPECT_EQ(OVGame::sLastFps, rate);
    // The clock reads a local variable of this function.
    game.SetFrameRateClock(nullptr);
    return rate;
}

TEST(FrameRate, ThirtyFramesInOneSecondGiveThirty) { EXPECT_EQ(RateAfter(30, 1000), 30); }

// 59 * 1000 / 1999 is about 29.5, and the fraction is cut off, not rounded up.
TEST(FrameRate, FiftyNineFramesInAlmostTwoSecondsGiveTwentyNine) { EXPECT_EQ(RateAfter(59, 1999), 29); }

}  // namespace
