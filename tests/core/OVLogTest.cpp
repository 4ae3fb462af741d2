/*
 * Runs the file sink and the log manager against a temporary folder: opening a time-stamped file,
 * limiting the number of files, queuing closed files for upload and formatting messages.
 * LogFileTest sets the data path and installs a recording platform bridge before a sink opens,
 * then reads the written files back. Tests that need exact file names use a sink with a fixed
 * clock; others go through the singleton manager, whose sinks are released after each test. The
 * upload queue is a singleton too, so tests look only at tasks added since a remembered count.
 * LogMessageTest checks texts through the on-screen sink instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/OVFileLog.h"
#include "core/OVInitFileLog.h"
#include "core/OVLogManager.h"
#include "core/OVUploadManager.h"
#include "engine/core/Application.h"
#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace {

// The base bridge with the commands to the native side written down.
class RecordingPlatform : public PlatformHelper {
public:
    // Static because the factory hands the bridge over to PlatformHelper and the tests keep no
    // pointer to it. The list outlives a single test, so SetUp clears it.
    static std::vector<std::pair<int, std::string>>& Commands() {
        static std::vector<std::pair<int, std::string>> s_commands;
        return s_commands;
    }
    void SdkCommand(int commandid, const std::string& commandparam) override {
        Commands().emplace_back(commandid, commandparam);
    }
};

// A file sink whose clock the test sets.
class ClockedFileLog : public OVFileLog {
public:
    explicit ClockedFileLog(std::time_t now) : m_Now(now) {}
    void SetNow(std::time_t now) { m_Now = now; }

protected:
    // The same instant on every call, so a file opened and then replaced within one test falls
    // into the same second.
    std::time_t Now() const override { return m_Now; }

private:
    std::time_t m_Now;
};

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2025 becomes 125 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime find out whether daylight saving time applies. A fixed value could shift the
    // hour, and the file names would no longer match the given time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// getline removes '\n' but leaves a '\r' in place. A final newline adds no empty line: "a\nb\n"
// gives two lines, and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool AllDigits(std::string_view text) {
    for (char c : text) {
        // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    // Empty text doesn't count as digits, although the loop finds nothing wrong with it.
    return !text.empty();
}

// "yyyy/MM/dd HH:mm:ss: " then the rest.
bool HasTimePrefix(const std::string& line) {
    // Must come before the fixed positions are read: 19 characters of date and time plus ": " make
    // 21.
    if (line.size() < 21) return false;
    const std::string_view l(line);
    return AllDigits(l.substr(0, 4)) && l[4] == '/' && AllDigits(l.substr(5, 2)) && l[7] == '/' &&
           AllDigits(l.substr(8, 2)) && l[10] == ' ' && AllDigits(l.substr(11, 2)) && l[13] == ':' &&
           AllDigits(l.substr(14, 2)) && l[16] == ':' && AllDigits(l.substr(17, 2)) && l.substr(19, 2) == ": ";
}

// The line without its time stamp.
std::string Body(const std::string& line) { return HasTimePrefix(line) ? line.substr(21) : "<no time: " + line + ">"; }

bool IsLogFileName(const std::string& name) {
    // 6 characters of "ovgame", 14 digits and 4 of ".log" make 24, as in
    // "ovgame20250307090502.log".
    return name.size() == 24 && name.starts_with("ovgame") && AllDigits(name.substr(6, 14)) && name.ends_with(".log");
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Tmp.MakeDir("bin/data");
        // The data path lies in bin, while the log files are looked for in the Orvane folder
        // beside it, still inside the temporary folder.
        engine::Application::SetDataPath(m_Tmp.Join("bin/data"));
        // The factory has to be set before InitPlatformHelper, which uses it to make the bridge.
        // The commands are cleared last, so any sent during creation are not counted.
        PlatformHelper::SetFactory([] { return std::make_unique<RecordingPlatform>(); });
        PlatformHelper::InitPlatformHelper();
        RecordingPlatform::Commands().clear();
    }
    void TearDown() override {
        // Releases the sinks while the temporary folder still exists; m_Tmp is destroyed only
        // after TearDown.
        OVLogManager::Instance().Release();
        PlatformHelper::SetFactory(nullptr);
    }

    std::string LogDir() const { return m_Tmp.Join("Orvane/resource/tempdata"); }
    // Relative to the temporary folder, as the TempDir calls expect. LogDir is the joined path for
    // direct std::filesystem calls.
    std::string LogRel(const std::string& name) const { return "Orvane/resource/tempdata/" + name; }
    // Tests index the result by name order, which for names with full time stamps is also their
    // order in time.
    std::vector<std::string> LogFiles() const { return m_Tmp.List("Orvane/resource/tempdata"); }
    void PutLog(const std::string& name, const std::string& content = "old\n") const {
        m_Tmp.WriteFile(LogRel(name), content);
    }
    std::vector<std::string> ReadLines(const std::string& path) const {
        return SplitLines(m_Tmp.ReadFile(std::filesystem::relative(path, m_Tmp.Path()).string()));
    }
    // The names in after that before lacks, in the order of after. Names that disappeared are not
    // reported.
    static std::vector<std::string> NewFiles(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after) {
        std::vector<std::string> added;
        for (const auto& n : after) {
            if (std::find(before.begin(), before.end(), n) == before.end()) added.push_back(n);
        }
        return added;
    }
    static std::size_t QueuedCount() { return OVUploadManager::Instance().GetTasks().size(); }
    // from is an index taken earlier from QueuedCount, so this holds only while no older task
    // leaves the list in between. It also checks that each new task is still waiting, meaning that
    // no transfer has begun.
    static std::vector<std::string> QueuedSince(std::size_t from) {
        std::vector<std::string> out;
        const auto tasks = OVUploadManager::Instance().GetTasks();
        for (std::size_t i = from; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i].m_State, OVUploadManager::UploadTask::UploadState::Wait);
            out.push_back(std::filesystem::path(tasks[i].FilePath).filename().string());
        }
        return out;
    }

    ovtest::TempDir m_Tmp;
};

TEST_F(LogFileTest, InitOpensStampedFileWhoseFirstLineIsLogInit) {
    ASSERT_TRUE(OVLogManager::Instance().Init());
    EXPECT_EQ(OVLogManager::Instance().LogCount(), 1u);
    OVLogManager::Instance().LogWarn("second {0}", 2);

    // The file is read while the sink is still open, so each line must have reached the file by
    // the time its log call returns.
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsLogFileName(files[0])) << files[0];

    const std::string text = m_Tmp.ReadFile(LogRel(files[0]));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[0]), "INFO: LogInit!");
    EXPECT_EQ(Body(lines[1]), "WARN: second 2");
}

TEST_F(LogFileTest, FileNameCarriesTheLocalCreationTime) {
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    // Single digits are padded: month 3, day 7 and 09:05:02 give 14 digits, which keeps name order
    // and time order the same.
    EXPECT_EQ(log.GetNewFileTime(), "20250307090502");
    EXPECT_EQ(std::filesystem::path(log.GetLogFile()).filename(), "ovgame20250307090502.log");
    EXPECT_TRUE(m_Tmp.Exists(LogRel("ovgame20250307090502.log")));
}

TEST_F(LogFileTest, StartWithThreeFilesKeepsTheThreeNewest) {
    PutLog("ovgame20200101000000.log");
    PutLog("ovgame20210101000000.log");
    PutLog("ovgame20220101000000.log");
    // The new file is the fourth, so the oldest one, from 2020, goes.
    ASSERT_TRUE(OVLogManager::Instance().Init());

    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], "ovgame20210101000000.log");
    EXPECT_EQ(files[1], "ovgame20220101000000.log");
    EXPECT_TRUE(IsLogFileName(files[2]));
}

TEST_F(LogFileTest, NamesWithoutANumberAreLeftAlone) {
    // Each of these breaks the pattern of "ovgame", a number and ".log" in its own way: no digits,
    // mixed characters, another ending or another beginning.
    const std::vector<std::string> strangers = {"ovgameabcdefgh.log", "ovgame.log",  "ovgame12ab.log", "ovgame-.log",
                                                "other1.log",         "ovgame1.txt", "ovgame+-5.log",  "xovgame1.log"};
    for (const auto& n : strangers) PutLog(n);
    PutLog("ovgame20200101000000.log");
    PutLog("ovgame20210101000000.log");
    PutLog("ovgame20220101000000.log");

    ASSERT_TRUE(OVLogManager::Instance().Init());

    for (const auto& n : strangers) EXPECT_TRUE(m_Tmp.Exists(LogRel(n))) << n;
    EXPECT_FALSE(m_Tmp.Exists(LogRel("ovgame20200101000000.log")));
    // Four numbered files exist after Init, so exactly one is deleted. If the other names counted
    // towards the limit of three, this file would be gone as well.
    EXPECT_TRUE(m_Tmp.Exists(LogRel("ovgame20210101000000.log")));
}

TEST_F(LogFileTest, RotationDeletesTheListedFileNotARebuiltName) {
    // "0001" and " 7 " read as 1 and 7; names rebuilt from those numbers
    // ("ovgame1.log", "ovgame7.log") would miss them.
    PutLog("ovgame0001.log");
    PutLog("ovgame 7 .log");
    PutLog("ovgame20210101000000.log");
    PutLog("ovgame20220101000000.log");
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());

    // Five files compete for three places. 1 and 7 are the lowest numbers, so their files are
    // deleted under the names found in the folder.
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{"ovgame20210101000000.log", "ovgame20220101000000.log",
                                                    "ovgame20250307090502.log"}));
}

TEST_F(LogFileTest, OpenFileIsNeverRotatedAway) {
    // Files from a clock that ran ahead: the new file looks oldest.
    PutLog("ovgame20900101000000.log");
    PutLog("ovgame20910101000000.log");
    PutLog("ovgame20920101000000.log");
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    log.LogInfo("still here");

    EXPECT_TRUE(m_Tmp.Exists(LogRel("ovgame20250307090502.log")));
    // The new file's 2025 stamp is below the three others, so by number alone it would be the one
    // to delete. It is spared and no other file goes in its place, which leaves four.
    EXPECT_EQ(LogFiles().size(), 4u);
    const auto lines = SplitLines(m_Tmp.ReadFile(LogRel("ovgame20250307090502.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[1]), "INFO: still here");
}

TEST_F(LogFileTest, ExistingFileOfTheSameSecondIsNotTruncated) {
    PutLog("ovgame20250307090502.log", "earlier run\n");
    PutLog("ovgame20250307090503.log", "earlier run too\n");
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());

    // 02 and 03 are both taken, so the stamp moves on second by second to 04.
    EXPECT_EQ(log.GetNewFileTime(), "20250307090504");
    EXPECT_EQ(m_Tmp.ReadFile(LogRel("ovgame20250307090502.log")), "earlier run\n");
    EXPECT_EQ(m_Tmp.ReadFile(LogRel("ovgame20250307090503.log")), "earlier run too\n");
}

TEST_F(LogFileTest, NextFreeStampRollsOverMinuteAndDay) {
    PutLog("ovgame20251231235959.log");
    ClockedFileLog log(LocalTime(2025, 12, 31, 23, 59, 59));
    ASSERT_TRUE(log.Init());
    // The step is made in time, not on the digits: adding 1 to 20251231235959 as a number would
    // end in 60 seconds.
    EXPECT_EQ(log.GetNewFileTime(), "20260101000000");
}

TEST_F(LogFileTest, UploadWithinTheSameSecondKeepsTheQueuedFile) {
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    log.LogInfo("before upload");
    const std::size_t queued = QueuedCount();

    // Closes the current file, queues it and opens a new one. The clock hasn't moved, so the old
    // name would come up again; as that file exists, the new one takes second 03 and the queued
    // text stays as it was.
    log.UploadLog(false);

    EXPECT_EQ(QueuedSince(queued), (std::vector<std::string>{"ovgame20250307090502.log"}));
    const auto first = SplitLines(m_Tmp.ReadFile(LogRel("ovgame20250307090502.log")));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(Body(first[1]), "INFO: before upload");

    // The new file has the next second and no "LogInit!" line.
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.GetNewFileTime(), "20250307090503");
    log.LogInfo("after upload");
    const auto second = SplitLines(m_Tmp.ReadFile(LogRel("ovgame20250307090503.log")));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(Body(second[0]), "INFO: after upload");
}

TEST_F(LogFileTest, UploadAllQueuesEveryLogFileAndRotatesTheOldestAtOnce) {
    PutLog("ovgame20200101000000.log");
    PutLog("ovgame20210101000000.log");
    ASSERT_TRUE(OVLogManager::Instance().Init());
    // Holds the two old files and the one just opened, so its last entry is the file that the
    // upload closes.
    const auto before = LogFiles();
    ASSERT_EQ(before.size(), 3u);
    const std::size_t queued = QueuedCount();

    // Queues three files, then opens a fourth, and the limit of three deletes the 2020 file
    // although its task still waits in the queue.
    OVLogManager::Instance().UploadLog(true);

    EXPECT_EQ(QueuedSince(queued), before);  // each file once, in folder order
    const auto after = LogFiles();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_FALSE(m_Tmp.Exists(LogRel("ovgame20200101000000.log")));  // gone before its transfer
    const auto added = NewFiles(before, after);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(IsLogFileName(added[0]));
    // The file queued last (the one just closed) was not truncated by the re-open.
    EXPECT_EQ(Body(SplitLines(m_Tmp.ReadFile(LogRel(before[2])))[0]), "INFO: LogInit!");
}

TEST_F(LogFileTest, UploadOfCurrentOnlyQueuesTheClosedFile) {
    PutLog("ovgame20200101000000.log");
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    const std::size_t queued = QueuedCount();
    log.UploadLog(false);
    // The older file in the folder is not queued when the argument is false.
    EXPECT_EQ(QueuedSince(queued), (std::vector<std::string>{"ovgame20250307090502.log"}));
}

TEST_F(LogFileTest, FailedReopenDropsLinesUntilTheNextUploadOpensAFile) {
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    // The folder goes and a file takes its name: the re-open cannot create a file.
    std::filesystem::rename(LogDir(), m_Tmp.Join("moved"));
    m_Tmp.WriteFile("Orvane/resource/tempdata", "");
    const std::size_t queued = QueuedCount();
    log.UploadLog(false);
    EXPECT_FALSE(log.IsOpen());
    log.LogInfo("lost");  // nothing to write to, and no crash
    // The file that was open is queued even though the new one could not be created.
    ASSERT_EQ(QueuedSince(queued).size(), 1u);

    // Removing the file that blocks the name lets the sink create the folder again.
    std::filesystem::remove(LogDir());
    const std::size_t queuedAgain = QueuedCount();
    log.UploadLog(false);
    EXPECT_TRUE(QueuedSince(queuedAgain).empty());  // no file was open, so none is queued
    ASSERT_TRUE(log.IsOpen());
    log.LogInfo("back");
    // The old file left with the folder, so this second's name is free again.
    const auto lines = SplitLines(m_Tmp.ReadFile(LogRel("ovgame20250307090502.log")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Body(lines[0]), "INFO: back");
}

TEST_F(LogFileTest, UncreatableFileInstallsNoSink) {
    // A plain file under the folder's name makes creating the folder fail, whatever rights the
    // test runs with.
    m_Tmp.WriteFile("Orvane/resource/tempdata", "a file where the folder should be");
    EXPECT_FALSE(OVLogManager::Instance().Init());
    EXPECT_EQ(OVLogManager::Instance().LogCount(), 0u);
    OVLogManager::Instance().LogError("nowhere");  // lost, never a crash
}

TEST_F(LogFileTest, ClockFailureTellsTheNativeSideAndOpensNothing) {
    // With a 64-bit time_t the year of this value doesn't fit into the int of std::tm, so the
    // conversion to local time fails before a file name exists.
    ClockedFileLog log(std::numeric_limits<std::time_t>::max());
    EXPECT_FALSE(log.Init());
    EXPECT_FALSE(log.IsOpen());
    ASSERT_EQ(RecordingPlatform::Commands().size(), 1u);
    EXPECT_EQ(RecordingPlatform::Commands()[0].first, 9999);
    // Only the beginning is compared; the text of the error follows it.
    EXPECT_TRUE(RecordingPlatform::Commands()[0].second.starts_with("OVLogManager InitLogFile get DateTime ex:"))
        << RecordingPlatform::Commands()[0].second;
    EXPECT_TRUE(LogFiles().empty());
}

TEST_F(LogFileTest, ReleaseClosesAndAppliesTheThreeFileRule) {
    ClockedFileLog log(LocalTime(2025, 3, 7, 9, 5, 2));
    ASSERT_TRUE(log.Init());
    // Files that arrive while the sink runs are rotated at release.
    PutLog("ovgame20200101000000.log");
    PutLog("ovgame20210101000000.log");
    PutLog("ovgame20220101000000.log");
    // Release rotates as well: of four files the 2020 one goes, and the sink's own file, now
    // closed, has the highest stamp and stays.
    log.Release();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{"ovgame20210101000000.log", "ovgame20220101000000.log",
                                                    "ovgame20250307090502.log"}));
}

TEST_F(LogFileTest, LinesFromManyThreadsAreWrittenWhole) {
    ASSERT_TRUE(OVLogManager::Instance().Init());
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads are already
        // running.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // The 64 trailing characters make a line long enough for mixed output of two
                // threads to show up in the parsing below.
                OVLogManager::Instance().LogInfo("thread {0} line {1} {2}", t, i, std::string(64, 'x'));
            }
        });
    }
    for (auto& th : threads) th.join();

    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto lines = SplitLines(m_Tmp.ReadFile(LogRel(files[0])));
    // 8 threads with 200 lines each plus the "LogInit!" line make 1601.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines + 1));
    // The line number expected next from each thread. Lines of different threads may alternate
    // freely; within one thread a lost, doubled or swapped line breaks the count.
    std::vector<int> next(kThreads, 0);
    // Starts at 1 to skip "LogInit!", which doesn't have this form.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string body = Body(lines[n]);
        int t = -1;
        int i = -1;
        // %79s writes at most 79 characters and the terminating zero, which fills this buffer
        // exactly.
        char tail[80] = {};
        ASSERT_EQ(std::sscanf(body.c_str(), "INFO: thread %d line %d %79s", &t, &i, tail), 3) << body;
        // t becomes an index on the next line, so a value out of range has to end the test here.
        ASSERT_TRUE(t >= 0 && t < kThreads) << body;
        EXPECT_EQ(i, next[t]++) << body;  // each thread's lines in its own order
        EXPECT_EQ(std::string(tail), std::string(64, 'x'));
    }
}

TEST_F(LogFileTest, InitFileLogWritesEachFileNameOnce) {
    OVInitFileLog& record = OVInitFileLog::Instance();
    ASSERT_TRUE(record.Init());
    record.Log("ui/dlg/login.ui");
    // Both separators are cut off, leaving "login.ui", which is already recorded and isn't written
    // again. "after.end" is missing from the file because it comes after End. Lines here end in
    // "\r\n", unlike those of the file sink.
    record.Log("other\\place\\login.ui");
    record.Log("actor.bundle");
    record.End();
    record.Log("after.end");
    EXPECT_EQ(m_Tmp.ReadFile(LogRel("initloadfiles.log")), "login.ui\r\nactor.bundle\r\n");
}

TEST(LogFileNoPlatformTest, NoPlatformBridgeMeansNoFile) {
    // Once a bridge exists in the process, the path without one can't be reached, so the test is
    // skipped instead of failing.
    if (PlatformHelper::Instance() != nullptr) GTEST_SKIP() << "needs a process without a platform bridge";
    OVFileLog log;
    EXPECT_FALSE(log.Init());
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(OVLogManager::Instance().Init());
}

// Messages, as the on-screen sink receives them.
class LogMessageTest : public ::testing::Test {
protected:
    void SetUp() override { OVLogManager::Instance().InitUILog(); }
    void TearDown() override { OVLogManager::Instance().Release(); }
    static std::vector<std::string> Bodies() {
        std::vector<std::string> out;
        for (const auto& l : OVLogManager::Instance().GetUILog()->GetLines()) out.push_back(Body(l));
        return out;
    }
};

TEST_F(LogMessageTest, BracesAreFormattedOnlyWithArguments) {
    OVLogManager& log = OVLogManager::Instance();
    // Formatting this would fail, as {name} is not a valid index. With an argument, as in the next
    // call, {0} is replaced and the doubled braces become single ones.
    log.LogError("table {0} {name}");    // no arguments: unchanged
    log.LogError("table {0} {{x}}", 5);  // one argument: formatted
    // D4 pads the number to four digits, so 7 becomes 0007.
    log.LogInfo("{0:D4}/{1}", 7, "b");
    log.LogWarn("plain");
    const std::vector<engine::FormatArg> args = {engine::FormatArg(1.5), engine::FormatArg("s")};
    log.LogError("{0}-{1}", args);  // a list of arguments goes through the span overload
    log.LogInfo("{0}", std::span<const engine::FormatArg>());  // an empty list counts as no arguments

    EXPECT_EQ(Bodies(), (std::vector<std::string>{"ERROR: table {0} {name}", "ERROR: table 5 {x}", "INFO: 0007/b",
                                                  "WARN: plain", "ERROR: 1.5-s", "INFO: {0}"}));
}

TEST_F(LogMessageTest, FormatErrorKeepsTheTextAndNeverThrows) {
    // In each case the original text must survive in front of the error note. One argument is
    // passed, so {1} has nothing to refer to; the other two have unbalanced braces.
    struct Case {
        const char* format;
        const char* kept;
    };
    const Case cases[] = {
        {"missing {1}", "missing {1}"},
        {"open {0", "open {0"},
        {"stray } brace {0}", "stray } brace {0}"},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(OVLogManager::Instance().LogError(c.format, 42)) << c.format;
    }
    const auto bodies = Bodies();
    // The loop uses one index for both lists, so their sizes must match before it starts.
    ASSERT_EQ(bodies.size(), std::size(cases));
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Only the beginning and the closing bracket are checked, which leaves the wording of the
        // reason open.
        const std::string expected = std::string("ERROR: ") + cases[i].kept + " (format error: ";
        EXPECT_TRUE(bodies[i].starts_with(expected)) << bodies[i];
        EXPECT_EQ(bodies[i].back(), ')') << bodies[i];
    }
}

TEST_F(LogMessageTest, InitUILogTwiceInstallsOneSink) {
    // SetUp has already installed this sink, so the call below is the second one. It must keep the
    // same object; a second sink would raise LogCount to 2.
    const auto first = OVLogManager::Instance().GetUILog();
    OVLogManager::Instance().InitUILog();
    EXPECT_EQ(OVLogManager::Instance().GetUILog(), first);
    EXPECT_EQ(OVLogManager::Instance().LogCount(), 1u);
    OVLogManager::Instance().LogInfo("once");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"INFO: once"}));
}

}  // namespace
