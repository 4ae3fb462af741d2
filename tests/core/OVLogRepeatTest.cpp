// Lines repeated every frame: the log manager writes such a line once per
// interval with its count, on a clock the tests drive by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/OVDefaultLog.h"
#include "core/OVLogManager.h"
#include "core/OVLogRepeatLimiter.h"
#include "ui/OVUILog.h"

namespace {

using Level = OVLog::OVLogLevel;

// Time stands still unless a test changes m_Now, so the expected counts follow from the numbers
// alone. With an interval of 1000 ms, a line written at 5000 holds back its repeats until 6000.
class RepeatedLines : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager& log = OVLogManager::Instance();
        log.InitUILog();
        log.SetClock([this] { return m_Now; });
        log.SetRepeatInterval(1000);
    }
    // The manager outlives the fixture, so its settings are put back: interval 0 turns the holding
    // back off, and the clock must go because it reads m_Now through this. Release comes first,
    // while that clock is still valid.
    void TearDown() override {
        OVLogManager::Instance().Release();
        OVLogManager::Instance().SetRepeatInterval(0);
        OVLogManager::Instance().SetClock(nullptr);
    }

    // The lines written so far without their time stamps ("LEVEL: message").
    std::vector<std::string> Bodies() const {
        std::vector<std::string> out;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) {
            // The stamp takes 21 characters: 19 of date and time, then ": ". A shorter line is
            // shown as such, since substr would throw when starting beyond its end.
            out.push_back(line.size() > 21 ? line.substr(21) : "<short line: " + line + ">");
        }
        return out;
    }
    // Logs the error every step milliseconds from now until (not including) end.
    void Every(std::int64_t step, std::int64_t end, const char* text) {
        // Leaves m_Now at the first step that is not before end; the caller goes on from there.
        for (; m_Now < end; m_Now += step) OVLogManager::Instance().LogError(text);
    }

    std::int64_t m_Now = 5000;
};

TEST_F(RepeatedLines, ALineEveryFrameIsWrittenOnceASecondWithItsCount) {
    // Trace: 5000 is written and 5050 to 5950 are 19 repeats. The call at 6000 writes that count
    // and is itself the first of the next 20, as is the one at 7000. The calls from 8000 to 8450
    // leave 10 open, due at 9000.
    Every(50, 5000 + 3500, "no start script");  // 70 lines in three and a half seconds
    EXPECT_EQ(Bodies(), (std::vector<std::string>{
                            "ERROR: no start script",
                            "ERROR: no start script (repeated 19 times)",
                            "ERROR: no start script (repeated 20 times)",
                            "ERROR: no start script (repeated 20 times)",
                        }));
    OVLogManager::Instance().FlushRepeats();  // half an interval open: nothing yet
    EXPECT_EQ(Bodies().size(), 4u);
    m_Now += 500;
    OVLogManager::Instance().FlushRepeats();
    ASSERT_EQ(Bodies().size(), 5u);
    EXPECT_EQ(Bodies().back(), "ERROR: no start script (repeated 10 times)");  // 1 + 19 + 20 + 20 + 10 = 70
}

TEST_F(RepeatedLines, EachLineIsCountedByLevelAndTextAndOthersPassUntouched) {
    OVLogManager& log = OVLogManager::Instance();
    log.LogError("bundle {0} is not a zip", "ui.bundle");
    log.LogWarn("bundle {0} is not a zip", "ui.bundle");  // another level: another line
    log.LogError("bundle {0} is not a zip", "font.bundle");
    m_Now += 100;
    log.LogError("bundle {0} is not a zip", "ui.bundle");
    // Lines are matched after formatting, so this counts with the call above it as the second
    // repeat of the first error. The warning and the font.bundle line have no repeats and get no
    // count.
    log.LogError("bundle ui.bundle is not a zip");  // the same finished text
    log.LogInfo("LogInit!");
    m_Now += 900;
    log.LogInfo("next");  // the count is written before the line that follows it
    EXPECT_EQ(Bodies(), (std::vector<std::string>{
                            "ERROR: bundle ui.bundle is not a zip",
                            "WARN: bundle ui.bundle is not a zip",
                            "ERROR: bundle font.bundle is not a zip",
                            "INFO: LogInit!",
                            "ERROR: bundle ui.bundle is not a zip (repeated 2 times)",
                            "INFO: next",
                        }));
}

// Clock trace: written at 5000, repeated at 5400, count written at 6399. The last call comes at
// 7399, a full interval after that count with no repeat in between, so it appears as a plain line.
TEST_F(RepeatedLines, ALineThatStoppedIsNewAgainAfterAQuietInterval) {
    OVLogManager& log = OVLogManager::Instance();
    log.LogError("waiting");
    m_Now += 400;
    log.LogError("waiting");
    m_Now += 999;  // 1399: the first interval ended at 1000 with one repeat
    log.FlushRepeats();
    m_Now += 999;  // the interval begun by the count saw no repeat: it ends silently
    log.FlushRepeats();
    m_Now += 1;
    log.LogError("waiting");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{
                            "ERROR: waiting",
                            "ERROR: waiting (repeated 1 time)",
                            "ERROR: waiting",
                        }));
}

TEST_F(RepeatedLines, OpenCountsAreWrittenWhenTheLogIsReleasedOrTheIntervalChanges) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*close)();
    };
    const Case cases[] = {
        {"release", [] { OVLogManager::Instance().Release(); }},
        {"interval off", [] { OVLogManager::Instance().SetRepeatInterval(0); }},
        {"interval changed", [] { OVLogManager::Instance().SetRepeatInterval(250); }},
    };
    for (const Case& c : cases) {
        OVLogManager& log = OVLogManager::Instance();
        // The case before may have changed the interval or dropped the sink, so each case sets up
        // both again.
        log.Release();
        log.SetRepeatInterval(1000);
        log.InitUILog();
        // Held here because the release case drops the manager's sink, and the lines must still be
        // readable after that.
        const std::shared_ptr<OVUILog> screen = log.GetUILog();
        // The end is computed before the loop moves the clock, so this logs five times: one line
        // is written and four are held back.
        Every(10, m_Now + 50, "quit soon");
        c.close();
        std::vector<std::string> bodies;
        for (const std::string& line : screen->GetLines()) bodies.push_back(line.substr(21));
        EXPECT_EQ(bodies, (std::vector<std::string>{"ERROR: quit soon", "ERROR: quit soon (repeated 4 times)"}))
            << c.name;
    }
}

TEST_F(RepeatedLines, WithoutAnIntervalEveryLineIsWritten) {
    OVLogManager::Instance().SetRepeatInterval(0);
    Every(1, m_Now + 3, "same");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"ERROR: same", "ERROR: same", "ERROR: same"}));
}

TEST_F(RepeatedLines, AClockThatGoesBackNeverEndsAnIntervalEarly) {
    OVLogManager& log = OVLogManager::Instance();
    log.LogError("tick");
    // The second tick comes 10000 ms before the first. It is held back as a repeat, and the flush
    // finds no interval ended. Only at 6000, 1000 ms after the first tick, is the count written.
    m_Now -= 10000;
    log.LogError("tick");
    log.FlushRepeats();
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"ERROR: tick"}));
    m_Now += 10000 + 1000;
    log.FlushRepeats();
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"ERROR: tick", "ERROR: tick (repeated 1 time)"}));
}

TEST(RepeatLimiter, BeyondTheWatchedLinesNewLinesAreWrittenAndMemoryStaysBounded) {
    OVLogRepeatLimiter limiter(1000);
    // Fills the table with distinct lines at time 0; each is new and therefore admitted.
    for (std::size_t i = 0; i < OVLogRepeatLimiter::MaxWatched; ++i) {
        ASSERT_TRUE(limiter.Admit(Level::Error, "line " + std::to_string(i), 0));
    }
    EXPECT_TRUE(limiter.Admit(Level::Error, "one more", 0));
    EXPECT_TRUE(limiter.Admit(Level::Error, "one more", 0));  // unwatched: never held back
    EXPECT_FALSE(limiter.Admit(Level::Error, "line 7", 0));
    EXPECT_EQ(limiter.WatchedCount(), OVLogRepeatLimiter::MaxWatched);
    std::vector<OVLogRepeatLimiter::Line> due;
    limiter.CollectDue(1000, &due);
    EXPECT_EQ(due, (std::vector<OVLogRepeatLimiter::Line>{{Level::Error, "line 7 (repeated 1 time)"}}));
    limiter.CollectDue(2000, &due);
    EXPECT_EQ(limiter.WatchedCount(), 0u);  // quiet intervals end and their lines are forgotten
}

TEST(ErrorMirror, OnlyLinesAtTheSinksLevelReachStandardError) {
    OVDefaultLog mirror(Level::Error);
    ::testing::internal::CaptureStderr();
    mirror.LogInfo("info {0}", std::vector<engine::FormatArg>{engine::FormatArg(1)});
    mirror.LogWarn("warn");
    mirror.LogError("error {0}", std::vector<engine::FormatArg>{engine::FormatArg(3)});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("info"), std::string::npos);
    EXPECT_EQ(err.find("warn"), std::string::npos);
    ASSERT_GT(err.size(), 21u);
    // The rest of the output is compared whole, so exactly one line may have been written.
    EXPECT_EQ(err.substr(21), "ERROR: error 3\n");
}

}  // namespace
