/*
 * Runs the background package downloader through whole downloads and checks its state, log events,
 * record file and unpacked files. A test writes a package list, and sometimes a record of earlier
 * progress, then calls Init to load them or Start to load and download, and steps frames until the
 * run ends. The manager, the download manager and the engine are process-wide singletons, so the
 * fixture cleans up around each test, and a test resets the manager again to imitate a new launch.
 * Settings, the version and finished packages carry over through the record file alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/UpdateContent.h"
#include "tests/support/UpdateServerTest.h"
#include "update/OVAutoUpdate.h"
#include "update/OVDownloadManager.h"
#include "update/OVPatchManager.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using FileState = OVPatchManager::PatchFileState;
using Query = OVPatchManager::QueryPatchState;

OVPatchManager& Patches() { return OVPatchManager::Instance(); }

// Game time moves only by this step, so delays are counted in frames: 60 frames are 2 s.
constexpr float kFrame = 1.0f / 30.0f;

// The patch folder is "patchfiles/"; the nginx serves the packages from "www/pkgs/". Frames step
// the engine by an exact 1/30 s, then the download manager and the background packages, in the
// main loop's order.
class PatchTest : public ovtest::UpdateServerTest {
protected:
    // The base fixture goes first because the later lines use its folder tree and server. The
    // script caller captures this fixture, so nothing may call it once the test object is gone.
    // ASSERT_NO_FATAL_FAILURE ends the set-up when the server does not start.
    void SetUp() override {
        UpdateServerTest::SetUp();
        Patches().ResetForTests();
        Patches().SetScriptCaller([this](const std::string& name) { m_ScriptCalls.push_back(name); });
        m_Tree.MakeDir("www/pkgs");
        ASSERT_NO_FATAL_FAILURE(StartNginx());
    }

    // The order matters: the manager stops first so that it queues nothing new, then the fault
    // server lets go of any transfer it still holds, so that ending the downloads does not meet a
    // hanging connection. The singletons are reset before the folder tree goes.
    void TearDown() override {
        Patches().Stop(false);
        m_Fault.Release();
        EndDownloads();
        Patches().ResetForTests();
        engine::Engine::Instance().Reset();
        ReleaseTree();
    }

    static void Frame() {
        engine::Engine::Instance().Step(kFrame);
        OVDownloadManager::Instance().Update();
        Patches().Update();
    }

    // How many frames this runs depends on real network and disk work, so a test that measures
    // game time calls Frame a counted number of times instead.
    static bool RunUntil(const std::function<bool()>& done) { return updtest::PumpUntil(Frame, done); }

    // A package in "pkgs/"; answers its upper-case MD5.
    std::string MakePackage(const std::string& name, const Files& files) {
        return UpdateServerTest::MakePackage("pkgs/", name, files);
    }

    // The MD5 and size are written as given and need not match a real package, which lets tests
    // declare wrong ones. Names are not XML-escaped. The file entries are what lookups by resource
    // name search; they are independent of what the archive holds.
    static std::string Package(const std::string& name, const std::string& md5, std::int64_t size,
                               const std::vector<std::string>& files = {}) {
        std::string xml = "<package><PatchName>" + name + "</PatchName><MD5>" + md5 + "</MD5><PatchTitle>" + name +
                          "</PatchTitle><Size>" + std::to_string(size) + "</Size><Type>res</Type>";
        for (const std::string& f : files) xml += "<File>" + f + "</File>";
        return xml + "</package>";
    }

    // The default version equals the "DownloadVersion 7" of the records in these tests; a record
    // with another number makes its finished packages count for nothing. The packages argument is
    // a plain concatenation of Package() results.
    void WritePackageXml(const std::vector<std::string>& urls, const std::string& packages,
                         const std::string& version = "7") {
        std::string xml = "<packages><name>extra</name><version>" + version + "</version>";
        for (const std::string& url : urls) xml += "<url>" + url + "</url>";
        m_Tree.WriteFile("gameconfig/package.xml", xml + packages + "</packages>");
    }

    // Two packages served by the nginx.
    void TwoPackages() {
        const std::string a = MakePackage("a.patch", {{"ui/a.bundle", "AAA"}, {"scene/one.bundle", "one"}});
        const std::string b = MakePackage("b.patch", {{"ui/b.bundle", "BBB"}});
        WritePackageXml({m_Nginx.Url("pkgs/")},
                        Package("a.patch", a, Size("a.patch"), {"scene/one"}) + Package("b.patch", b, Size("b.patch")));
    }

    // Reads the served file, so MakePackage must have run for that name first.
    std::int64_t Size(const std::string& name) const {
        return static_cast<std::int64_t>(m_Tree.ReadFile("www/pkgs/" + name).size());
    }

    // The record lies under "Orvane/resource/", apart from the "patchfiles/" folder that packages
    // unpack into, so listing that folder never shows it.
    std::string Record() const { return m_Tree.ReadFile("Orvane/resource/patchfiles/downloadedfiles.record"); }
    void WriteRecord(const std::string& text) {
        m_Tree.WriteFile("Orvane/resource/patchfiles/downloadedfiles.record", text);
    }

    // Counts whole events that are equal to the text, not events that merely contain it.
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(m_Events.begin(), m_Events.end(), event));
    }

    std::vector<std::string> m_ScriptCalls;
};

TEST_F(PatchTest, TwoPackagesAreUnzippedIntoThePatchFolderAndRecorded) {
    TwoPackages();
    Patches().Start(false);
    ASSERT_TRUE(Patches().IsRunning());
    // No frame has run yet: Start itself has parsed the list, so the totals are known at once.
    EXPECT_EQ(Patches().GetTotalFileCount(), 2);
    EXPECT_EQ(Patches().GetAllFileSize(), Size("a.patch") + Size("b.patch"));
    ASSERT_TRUE(RunUntil([] { return !Patches().IsRunning(); })) << Logs();

    EXPECT_EQ(m_Tree.ReadFile("patchfiles/ui/a.bundle"), "AAA");
    EXPECT_EQ(m_Tree.ReadFile("patchfiles/scene/one.bundle"), "one");
    EXPECT_EQ(m_Tree.ReadFile("patchfiles/ui/b.bundle"), "BBB");
    EXPECT_THAT(m_Tree.List("patchfiles"), ElementsAre("scene", "ui")) << "no package file is left behind";
    // The layout is three settings, the list's version, then one line for each finished package.
    // The settings here are the defaults, as no record existed before.
    EXPECT_EQ(
        Record(),
        "DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion 7\na.patch\nb.patch\n");
    EXPECT_FALSE(m_Tree.Exists("Orvane/resource/patchfiles/downloadedfiles.record.tmp"));
    EXPECT_THAT(m_ScriptCalls, ElementsAre("OVAward.onResourceDownloadFinish"));
    EXPECT_EQ(Patches().GetTotalDownloaded(), Patches().GetAllFileSize());
    EXPECT_EQ(Count("talk start download autopatch a.patch"), 1);
    EXPECT_EQ(Count("talk end download autopatch b.patch"), 1);

    // Done and off: later frames call nothing, and the next run has nothing to start.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(m_ScriptCalls.size(), 1u);
    // The reset drops what the manager holds in memory, so the Downloaded state below can come
    // only from the record file.
    Patches().ResetForTests();
    Patches().Start(false);
    EXPECT_FALSE(Patches().IsRunning());
    EXPECT_FALSE(Patches().IsNeedPatch());
    EXPECT_EQ(Patches().GetPatchQueryState("a", ""), Query::Downloaded);
}

TEST_F(PatchTest, RecordOfAnotherVersionFetchesEverythingAgain) {
    TwoPackages();
    struct Case {
        std::string record;
        bool needed;
    };
    // The two records differ only in the version, 7 against the list's 7 and 6 against 7. With 6,
    // the lines for a.patch and b.patch are disregarded and both are needed again.
    const std::vector<Case> cases = {
        {"DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion 7\na.patch\nb.patch\n",
         false},
        {"DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion 6\na.patch\nb.patch\n",
         true},
    };
    for (const Case& c : cases) {
        Patches().ResetForTests();
        WriteRecord(c.record);
        Patches().Init();
        EXPECT_EQ(Patches().IsNeedPatch(), c.needed) << c.record;
    }
    // The manager still holds the last case, version 6, so this run fetches both packages. The
    // counts of 1 below also show that the Init calls in the loop started no download.
    Patches().Start(false);
    ASSERT_TRUE(RunUntil([] { return !Patches().IsRunning(); })) << Logs();
    EXPECT_EQ(Count("talk start download autopatch a.patch"), 1);
    EXPECT_EQ(Count("talk start download autopatch b.patch"), 1);
    EXPECT_EQ(
        Record(),
        "DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion 7\na.patch\nb.patch\n");
}

TEST_F(PatchTest, CarrierDataPausesTheDownloadAndALaterStartResumesIt) {
    // Random bytes hardly compress, so the package stays near 300000 bytes or more and half of it
    // is a sizeable partial transfer.
    const std::string md5 =
        MakePackage("a.patch", {{"ui/big.bundle", updtest::Capture("head -c 300000 /dev/urandom | base64")}});
    const std::string body = m_Tree.ReadFile("www/pkgs/a.patch");
    const std::size_t half = body.size() / 2;
    // The handler runs on the server's side while the test steps frames, so it appends under this
    // lock. The test reads the list without the lock, but only after the server has stopped.
    std::mutex lock;
    std::vector<std::string> ranges;
    // Three answers by request: HEAD gets the full response, a GET without a range gets a promise
    // of the whole length but only half the bytes, and a GET with a range gets the rest as a 206.
    m_Fault.Route("/pkgs/a.patch",
                  [&](const ovtest::HttpFaultServer::Request& r, ovtest::HttpFaultServer::Connection& c) {
                      const auto range = r.headers.find("range");
                      if (r.method == "HEAD") {
                          c.Answer(r, 200, body);
                      } else if (range == r.headers.end()) {
                          // The first transfer stops half-way and hangs until the test lets go.
                          c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n");
                          c.Send(std::string_view(body).substr(0, half));
                          m_Fault.Hold();
                      } else {
                          {
                              std::lock_guard<std::mutex> guard(lock);
                              ranges.push_back(range->second);
                          }
                          // Skips the six characters of "bytes="; stoul then stops at the dash, so
                          // "bytes=500-" gives 500. For a 1000-byte body the answer's header would
                          // read "bytes 500-999/1000", the end being the index of the last byte.
                          const std::size_t from = std::stoul(range->second.substr(6));
                          c.Answer(r, 206, std::string_view(body).substr(from),
                                   "Content-Range: bytes " + std::to_string(from) + "-" +
                                       std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n");
                      }
                  });
    ASSERT_TRUE(m_Fault.Start());
    WritePackageXml({m_Fault.Url("pkgs/")}, Package("a.patch", md5, static_cast<std::int64_t>(body.size())));

    Patches().Start(false);
    const auto patch = Patches().GetPatchInfo("a.patch");
    ASSERT_TRUE(patch);
    ASSERT_TRUE(RunUntil([&] { return patch->GetDownloadedSize() >= static_cast<std::int64_t>(half); })) << Logs();
    EXPECT_EQ(patch->State, FileState::Downloading);
    // The bound is a little under one half because the half is rounded down by integer division
    // and the percentage is a float.
    EXPECT_GT(patch->GetPatchDownloadPercent(), 0.49f);

    // Carrier data alone would not pause anything, as the setting allows it by default; the pause
    // needs both this and the next line. One frame is then enough to notice.
    Patches().SetDownloadWithoutWifi(false);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Frame();
    EXPECT_FALSE(Patches().IsRunning());
    EXPECT_EQ(patch->State, FileState::WaitDownload);
    EXPECT_EQ(patch->DownloadTaskId, 0);
    EXPECT_EQ(patch->AlreadyDownloadedSize, static_cast<std::int64_t>(half));
    // The changed setting is saved, but PauseByUser stays 0: a pause caused by the network is not
    // the user's, so a later automatic start may resume it.
    EXPECT_EQ(Record(), "DownloadWithoutWifi 0\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion 7\n");
    m_Fault.Release();

    // Still on carrier data: the start is refused. Back on the local network it resumes.
    Patches().Start(false);
    EXPECT_FALSE(Patches().IsRunning());
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Patches().Start(false);
    ASSERT_TRUE(Patches().IsRunning());
    ASSERT_TRUE(RunUntil([] { return !Patches().IsRunning(); })) << Logs();
    EXPECT_EQ(patch->State, FileState::Downloaded);
    m_Fault.Stop();  // its handler uses this test's locals
    // Exactly one ranged request, starting at the first missing byte, shows that the received half
    // was kept and not fetched again.
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=" + std::to_string(half) + "-"});
    EXPECT_EQ(m_Tree.ReadFile("patchfiles/ui/big.bundle"), m_Tree.ReadFile("src/a.patch/ui/big.bundle"));
    EXPECT_THAT(m_ScriptCalls, ElementsAre("OVAward.onResourceDownloadFinish"));
}

TEST_F(PatchTest, WrongMd5IsFetchedAfreshFiveTimesThenTestedAgain) {
    MakePackage("a.patch", {{"ui/a.bundle", "AAA"}});
    // The digest is right but in lower case, while the manager computes upper case and compares
    // exactly, so every download counts as damaged although the file is intact.
    WritePackageXml({m_Nginx.Url("pkgs/")},
                    Package("a.patch", updtest::Md5Lower(m_Tree.Join("www/pkgs/a.patch")), Size("a.patch")));
    Patches().Start(false);
    const auto patch = Patches().GetPatchInfo("a.patch");
    // Five retries after the first try make the six starts counted below; the package then goes
    // back to the SpeedTest state instead of being given up.
    ASSERT_TRUE(RunUntil([&] { return patch->DownloadRetryCount == 5 && patch->State == FileState::SpeedTest; }))
        << Logs();
    EXPECT_EQ(Count("talk start download autopatch a.patch"), 6);
    EXPECT_EQ(Count("talk end download autopatch a.patch"), 0);
    const std::string logs = Logs();
    EXPECT_THAT(logs, HasSubstr("OVPatchManager.CalculateMD5, compare md5 failed! Download file MD5: " +
                                updtest::Md5Upper(m_Tree.Join("www/pkgs/a.patch"))));
    EXPECT_THAT(logs, HasSubstr("OVPatchManager calculate patch md5 failed!, Retry!"));
    EXPECT_FALSE(m_Tree.Exists("patchfiles/ui/a.bundle"));
}

TEST_F(PatchTest, FailedTransferIsRetriedAfterTwoSecondsOfGameTimeUnlessStopped) {
    // The package is listed but not served: every transfer fails.
    WritePackageXml({m_Nginx.Url("pkgs/")}, Package("gone.patch", "00", 10));
    Patches().Start(false);
    const auto patch = Patches().GetPatchInfo("gone.patch");
    // Waits for the log line because the state does not show the failure: it stays Downloading
    // while the retry is pending.
    ASSERT_TRUE(
        RunUntil([&] { return Logs().find("OVPatchManager download patch failed!, Retry!") != std::string::npos; }));
    EXPECT_EQ(Count("talk start download autopatch gone.patch"), 1);
    EXPECT_EQ(patch->State, FileState::Downloading);

    // 2 s of game time later the same package is queued again, resumed.
    for (int i = 0; i < 59; ++i) Frame();
    EXPECT_EQ(Count("talk start download autopatch gone.patch"), 1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Count("talk start download autopatch gone.patch"), 2);
    EXPECT_EQ(patch->DownloadRetryCount, 1);

    // The next failure's retry is cancelled by the user's stop.
    ASSERT_TRUE(RunUntil([&] {
        return Count("talk start download autopatch gone.patch") == 2 && patch->DownloadTaskId != 0 &&
               OVDownloadManager::Instance().TaskCount() == 0;
    }));
    Patches().Stop(true);
    EXPECT_EQ(patch->State, FileState::WaitDownload);
    EXPECT_TRUE(Patches().PauseByUser());
    EXPECT_THAT(Record(), HasSubstr("PauseByUser 1\n")) << "the pause outlives the run";
    // 120 frames are 4 s, twice the retry delay, so a retry that survived the stop would show up
    // in the count.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(Count("talk start download autopatch gone.patch"), 2);

    // The pause blocks the automatic start, not the user's.
    Patches().Start(false);
    EXPECT_FALSE(Patches().IsRunning());
    Patches().Start(true);
    EXPECT_TRUE(Patches().IsRunning());
    EXPECT_FALSE(Patches().PauseByUser());
}

// Names that climb out, contain a folder, are absolute or are empty are dropped while the list is
// parsed, and the one good package after them is still taken, at index 0.
TEST_F(PatchTest, HostilePackageNamesAreLeftOut) {
    WritePackageXml({m_Nginx.Url("pkgs/")}, Package("../escape.patch", "00", 1) + Package("sub/in.patch", "00", 1) +
                                                Package("/abs.patch", "00", 1) + Package("", "00", 1) +
                                                Package("ok.patch", "00", 1));
    Patches().Init();
    EXPECT_EQ(Patches().GetTotalFileCount(), 1);
    ASSERT_TRUE(Patches().GetPatchInfo(0));
    EXPECT_EQ(Patches().GetPatchInfo(0)->FileName, "ok.patch");
    EXPECT_THAT(Logs(), HasSubstr("ParsePatchInfo refused package! PatchName: ../escape.patch"));
}

TEST_F(PatchTest, RecordLinesAreReadByTheirRules) {
    WritePackageXml({m_Nginx.Url("pkgs/")}, Package("a.patch", "00", 5) + Package("b.patch", "00", 6));
    struct Case {
        std::string record;
        bool wifi, limit, pause;
        bool aDone, bDone;
        // Becomes false only for the record that lists packages without a version line; its
        // packages are then accepted as they stand. A record with neither, like the first, keeps
        // the policy on.
        bool policy;
    };
    // In the second record the values "x", "2" and "0 0" come out as 1, 1 and 0, and the lines
    // after them are still read. Windows line ends are accepted. Two spaces before the 7 spoil the
    // version, so a.patch does not count as finished. An empty record gives the defaults.
    const std::vector<Case> cases = {
        {"DownloadWithoutWifi 0\nDownloadWithoutSpeedLimit 0\nPauseByUser 1\n", false, false, true, false, false, true},
        {"DownloadWithoutWifi x\nDownloadWithoutSpeedLimit 2\nPauseByUser 0 0\nDownloadVersion 7\nb.patch\n", true,
         true, false, false, true, true},
        {"DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\na.patch\nb.patch\n", true, true, false,
         true, true, false},
        {"DownloadWithoutWifi 1\r\nDownloadWithoutSpeedLimit 1\r\nPauseByUser 0\r\nDownloadVersion 7\r\na.patch\r\n",
         true, true, false, true, false, true},
        {"DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 1\nPauseByUser 0\nDownloadVersion  7\na.patch\n", true, true,
         false, false, false, true},
        {"", true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Patches().ResetForTests();
        WriteRecord(c.record);
        Patches().Init();
        EXPECT_EQ(Patches().DownloadWithoutWifi(), c.wifi);
        EXPECT_EQ(Patches().DownloadWithoutSpeedLimit(), c.limit);
        EXPECT_EQ(Patches().PauseByUser(), c.pause);
        EXPECT_EQ(Patches().GetPatchInfo("a.patch")->State == FileState::Downloaded, c.aDone);
        EXPECT_EQ(Patches().GetPatchInfo("b.patch")->State == FileState::Downloaded, c.bDone);
        EXPECT_EQ(Patches().UseVersionPolicy(), c.policy);
    }
    // The log builds up over all the cases, so one check after the loop is enough.
    EXPECT_THAT(Logs(), HasSubstr("OVPatchManager.LoadDownloadedFilesInfo Cant Read DownloadWithoutWifi"));
    EXPECT_THAT(Logs(), HasSubstr("OVPatchManager.LoadDownloadedFilesInfo DownloadVersion is not exist \n"));
}

TEST_F(PatchTest, ScriptQueriesAndStickyPackage) {
    WritePackageXml({m_Nginx.Url("pkgs/")},
                    Package("a.patch", "00", 5, {"scene/one"}) + Package("b.patch", "00", 6, {"scene/two"}));
    Patches().Init();
    struct QueryCase {
        std::string name, type;
        Query state;
    };
    // With an empty type the name is the package's without its extension; with a type it is a
    // listed file, and the type must fit too: "scene/two" is found as "scene" but not as "ui". An
    // empty name matches nothing.
    for (const QueryCase& c :
         {QueryCase{"a", "", Query::WaitDownload}, QueryCase{"scene/two", "scene", Query::WaitDownload},
          QueryCase{"scene/two", "ui", Query::NotPatch}, QueryCase{"", "scene", Query::NotPatch},
          QueryCase{"zzz", "", Query::NotPatch}}) {
        EXPECT_EQ(Patches().GetPatchQueryState(c.name, c.type), c.state) << c.name << " " << c.type;
    }
    EXPECT_EQ(Patches().GetPatchInfoByFileName("scene/one"), Patches().GetPatchInfo("a.patch"));
    EXPECT_FALSE(Patches().GetPatchInfo(""));
    EXPECT_FALSE(Patches().GetPatchInfo(2));
    EXPECT_EQ(Patches().GetPackageName(), "extra");

    EXPECT_TRUE(Patches().StickyPatch("b", ""));
    EXPECT_EQ(Patches().CurrentPatch(), Patches().GetPatchInfo("b.patch"));
    EXPECT_TRUE(Patches().StickyPatch("b", "")) << "already current";
    // Set by hand, since Init alone downloads nothing. Only a waiting package can be made the
    // current one.
    Patches().GetPatchInfo("a.patch")->State = FileState::Downloading;
    EXPECT_FALSE(Patches().StickyPatch("a", "")) << "not waiting";
    EXPECT_EQ(Patches().GetPatchQueryState("a", ""), Query::Downloading);
    EXPECT_FALSE(Patches().StickyPatch("", "scene"));
}

TEST_F(PatchTest, ReDownloadForgetsEveryPackage) {
    TwoPackages();
    // The speed limit setting is 0, unlike its default of 1, so finding it unchanged at the end
    // proves that the settings were kept and only the package lines removed.
    WriteRecord(
        "DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 0\nPauseByUser 0\nDownloadVersion 7\na.patch\nb.patch\n");
    Patches().Init();
    EXPECT_FALSE(Patches().IsNeedPatch());
    Patches().ReDownloadRes();
    EXPECT_TRUE(Patches().IsNeedPatch());
    EXPECT_EQ(Patches().GetTotalDownloaded(), 0);
    EXPECT_EQ(Record(), "DownloadWithoutWifi 1\nDownloadWithoutSpeedLimit 0\nPauseByUser 0\nDownloadVersion 7\n");
}

// No package.xml is written here. Even a start by the user, which overrides a pause, has nothing
// to run.
TEST_F(PatchTest, WithoutPackageListNothingStarts) {
    Patches().Start(true);
    EXPECT_FALSE(Patches().IsRunning());
    EXPECT_TRUE(Patches().IsNoPatchPackage());
    EXPECT_EQ(Patches().GetTotalFileCount(), 0);
    EXPECT_THAT(Logs(), HasSubstr("ParsePatchInfo Failed! PatchInfoFile doesn't exist or file is empty!"));
    EXPECT_THAT(Logs(), HasSubstr("OVPatchManager.LoadDownloadedFilesInfo m_PatchFiles == null"));
}

TEST(PatchHash, BackgroundHashMatchesTheFormatAndReportsReadFailures) {
    auto stream = std::make_shared<std::istringstream>(std::string("The quick brown fox jumps over the lazy dog"));
    EXPECT_EQ(OVPatchManager::GetMD5HashAsync(stream).get(), "9E107D9D372BB6826BD81D3542A419D6");
    // Opening a missing file only sets the stream's fail state and does not throw; the error
    // reaches the caller later, as an exception from the future's get().
    auto unreadable = std::make_shared<std::ifstream>("/nonexistent/file");
    auto future = OVPatchManager::GetMD5HashAsync(unreadable);
    EXPECT_ANY_THROW(future.get());
}

}  // namespace
