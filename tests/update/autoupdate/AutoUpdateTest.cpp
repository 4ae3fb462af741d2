/*
 * Runs the updater against a local nginx and a fault-injecting HTTP server, then judges it by the
 * files, events, logs and states it leaves. A typical test installs a local version, serves
 * packages and update information for it, steps the updater through Run() and compares the
 * outcome. Served content has to be in place before Run(), and addresses exist only once SetUp()
 * has started nginx. The updater, its dialog, the game and the application are process-wide
 * objects, so the fixture resets state between tests, and tests that loop over cases reset it
 * again for each case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/OVGame.h"
#include "engine/core/Application.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/UpdateContent.h"
#include "tests/support/UpdateServerTest.h"
#include "ui/OVUIAutoUpdate.h"
#include "update/OVAutoUpdate.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using State = OVAutoUpdate::UpdateState;
using Error = OVAutoUpdate::UpdateError;
using Runtime = PlatformHelper::RuntimePlatform;

// Prefix of the served text files. The updater refuses a downloaded configuration file that lacks
// it; localinfo.xml is written without it.
const std::string kHeader = "<!--servercfg-->";

// Returns the shared instance, so retry counts, state and version carry over from one use to the
// next until ResetForTests() runs.
OVAutoUpdate& Updater() { return OVAutoUpdate::Instance(); }

// The update folder is "autoupdate/"; the nginx serves the content tree "www/": "cfg/" (server
// list and announcement), "cdn/<version>/" (update information per local version) and "pkg/"
// (packages).
class AutoUpdateTest : public ovtest::UpdateServerTest {
protected:
    // The singletons are reset before any content is written, so no test starts in the state its
    // predecessor ended in.
    void SetUp() override {
        UpdateServerTest::SetUp();
        Updater().ResetForTests();
        OVUIAutoUpdate::Instance().ResetDisplayForTests();
        // Without this file the updater stops with UE_InitFailed. The confirm text takes the
        // package size in MiB with one decimal, and ErrorComfirmInfo9 is the text the dialog shows
        // for UE_DownloadPatchFailed.
        m_Tree.WriteFile(
            "gameconfig/autoupdate.string",
            "<strings><Platform>publisher id</Platform><ComfirmInfo>Download {0:F1} MiB?</ComfirmInfo>"
            "<ErrorComfirmInfo9>The download failed.</ErrorComfirmInfo9><ErrorComfirmOK>Enter</ErrorComfirmOK>"
            "<ErrorComfirmCancel>Quit</ErrorComfirmCancel></strings>");
        m_Tree.MakeDir("www/cfg");
        m_Tree.MakeDir("www/pkg");
        // A failed start ends SetUp() here, because Base() needs the port of a running nginx.
        ASSERT_NO_FATAL_FAILURE(StartNginx());
        ServeConfig();
    }

    // UseTestServer lives in the game singleton and would otherwise stay set for the tests that
    // follow.
    void TearDown() override {
        UpdateServerTest::TearDown();
        OVGame::Instance().UseTestServer = false;
    }

    // "localhost" in the addresses is replaced by the LAN test address (127.0.0.1).
    std::string Base() const { return "http://localhost:" + std::to_string(m_Nginx.Port()); }

    // One element per publisher the tests play: 0 ("local"), 20 and 107.
    std::string LocalInfo(int version) const {
        // The same text serves as the installed copy, as the copy inside a package and as the
        // expected result of an update, so tests can compare whole files.
        std::string xml = "<localinfo>";
        // The loop variable is a std::string rather than a char pointer so that the concatenation
        // with "<" below compiles.
        for (const std::string element : {"local", "local20", "local107"}) {
            xml += "<" + element + "><UpdateInfoURL1>" + Base() + "/cdn</UpdateInfoURL1><ServerlistURL>" + Base() +
                   "/cfg</ServerlistURL><AnnouncementURL>" + Base() + "/cfg</AnnouncementURL><version>" +
                   std::to_string(version) + "</version></" + element + ">";
        }
        return xml + "</localinfo>";
    }

    // Writes the installed copy. The updater puts its own newer copy under "autoupdate/" and
    // leaves this one unchanged.
    void InstallLocalInfo(int version) { m_Tree.WriteFile("gameconfig/localinfo.xml", LocalInfo(version)); }

    // The argument replaces the whole server.cfg, header included, so a test can serve one without
    // the header. The announcement is valid in either case.
    void ServeConfig(const std::string& serverCfg = kHeader + "<table><splashskip androidwork=\"1\"/></table>") {
        m_Tree.WriteFile("www/cfg/server.cfg", serverCfg);
        m_Tree.WriteFile("www/cfg/announcement.cfg", kHeader + "<announcement>hello</announcement>");
    }

    // A package in "pkg/" holding the files and, unless `localInfoVersion` is 0, its own
    // "gameconfig/localinfo.xml" at that version; answers its upper-case MD5.
    std::string MakePackage(const std::string& name, Files files, int localInfoVersion) {
        // `files` is taken by value, so the added entry does not reach the caller's map.
        if (localInfoVersion > 0) files["gameconfig/localinfo.xml"] = LocalInfo(localInfoVersion);
        return UpdateServerTest::MakePackage("pkg/", name, files);
    }

    // The folder is the version the client has, the <version> element the one it should reach.
    // With local 1 and server 3, "cdn/1" names the package for the first step only; after it the
    // updater asks the folder of its new version. The empty defaults suit a version that has
    // nothing left to fetch.
    void ServeUpdateInfo(int localVersion, int serverVersion, const std::string& patchName = "",
                         const std::string& patchUrl = "", const std::string& md5 = "") {
        m_Tree.WriteFile("www/cdn/" + std::to_string(localVersion) + "/updateinfo.xml",
                         kHeader + "<update><version>" + std::to_string(serverVersion) + "</version><PatchName>" +
                             patchName + "</PatchName><PatchURL>" + patchUrl + "</PatchURL><MD5>" + md5 +
                             "</MD5></update>");
    }

    std::string PackageUrl(const std::string& name) const { return Base() + "/pkg/" + name; }

    // Steps the updater as boot state 3 does until it finishes or stops at a prompt.
    State Run() {
        // EXPECT is used because ASSERT cannot return from a function with a result. If the pump
        // gives up, the failure is recorded with the state's name and the caller still gets the
        // state reached.
        EXPECT_TRUE(updtest::PumpUntil([] { Updater().CheckUpdated(); },
                                       [] {
                                           const State s = Updater().CurState();
                                           return s == State::US_Finished || s == State::US_WaitForErrorComfirm ||
                                                  s == State::US_WaitForComfirm;
                                       }))
            << "state " << OVAutoUpdate::StateName(Updater().CurState());
        return Updater().CurState();
    }

    // Counts occurrences that do not overlap, since the search goes on behind each hit: "aa" is
    // found twice in "aaaa". `part` must not be empty, or the position would never advance.
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
        return n;
    }

    // Reads from the update folder, which is where unpacked package files and accepted
    // configuration files end up.
    std::string Update(const std::string& relative) const { return m_Tree.ReadFile("autoupdate/" + relative); }
};

// ---------------------------------------------------------------- whole updates

TEST_F(AutoUpdateTest, TwoPackagesTakeTheDataFromVersionOneToThree) {
    // The chain is 1, then 2 from p1.zip, then 3 from p2.zip. Each package carries the
    // localinfo.xml that raises the version and so selects the next update information.
    InstallLocalInfo(1);
    const std::string md5a = MakePackage("p1.zip", {{"data/one.txt", "first"}, {"gameconfig/shared.cfg", "v2"}}, 2);
    // Both packages hold shared.cfg, so its final content shows that the second one was unpacked
    // over the first.
    const std::string md5b = MakePackage("p2.zip", {{"data/two.txt", "second"}, {"gameconfig/shared.cfg", "v3"}}, 3);
    ServeUpdateInfo(1, 3, "p1.zip", PackageUrl("p1.zip"), md5a);
    ServeUpdateInfo(2, 3, "p2.zip", PackageUrl("p2.zip"), md5b);
    // After the second package the updater asks once more, now for version 3. Equal versions end
    // the update.
    ServeUpdateInfo(3, 3);

    ASSERT_EQ(Run(), State::US_Finished) << Logs();
    EXPECT_EQ(Updater().GetLastError(), Error::UE_None);
    EXPECT_EQ(Updater().GetCurVersion(), 3);
    EXPECT_EQ(Update("data/one.txt"), "first");
    EXPECT_EQ(Update("data/two.txt"), "second");
    EXPECT_EQ(Update("gameconfig/shared.cfg"), "v3");
    EXPECT_EQ(Update("gameconfig/localinfo.xml"), LocalInfo(3));
    EXPECT_EQ(Update("gameconfig/server.cfg"), m_Tree.ReadFile("www/cfg/server.cfg"));
    EXPECT_EQ(Update("gameconfig/announcement.cfg"), m_Tree.ReadFile("www/cfg/announcement.cfg"));
    EXPECT_EQ(m_Tree.ReadFile("gameconfig/localinfo.xml"), LocalInfo(1)) << "the installed copy is left alone";
    // Packages are deleted after unpacking, and the temporary local info has become the live copy.
    for (const char* gone : {"p1.zip", "p2.zip", "gameconfig/localinfo.xmltmp"}) {
        EXPECT_FALSE(m_Tree.Exists(std::string("autoupdate/") + gone)) << gone;
    }
    // One start and one finish per package: a repeated download or unzip would raise these counts.
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "talk Update_3DownloadPatchStart"), 2);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "talk Update_4UnzipPatchFinish"), 2);
    EXPECT_THAT(m_Events, Contains("talk qe_update_check|first_open"));
    EXPECT_TRUE(OVUIAutoUpdate::Instance().IsSplashStopped()) << "server.cfg skips the splash on Android";
    // Stepping a finished updater is allowed and reports 0.
    EXPECT_EQ(Updater().CheckUpdated(), 0);
}

// Local and server version are both 3, so the patch fields must be ignored. The package named here
// is never built, and asking for it would lead to an error prompt.
TEST_F(AutoUpdateTest, CurrentDataFinishesAfterTheThreeConfigurationFiles) {
    InstallLocalInfo(3);
    ServeUpdateInfo(3, 3, "never.zip", PackageUrl("never.zip"), "00");
    ASSERT_EQ(Run(), State::US_Finished) << Logs();
    // The size comes from a request for the package, so 0 shows that no such request was answered.
    EXPECT_EQ(Updater().GetPatchSize(), 0) << "no size query";
    EXPECT_THAT(m_Events, Not(Contains("talk Update_3DownloadPatchStart")));
    // Without a package there is no new local info to store; only the downloaded update
    // information stays in the folder.
    EXPECT_FALSE(m_Tree.Exists("autoupdate/gameconfig/localinfo.xml"));
    EXPECT_TRUE(m_Tree.Exists("autoupdate/updateinfo.xml"));
}

// Uses the numbered form of the address elements, one set per content server. The index the
// updater reports starts at 1, so the nginx is server 2.
TEST_F(AutoUpdateTest, FastestAnsweringContentServerIsChosen) {
    // Server 1 does not answer (nothing listens there); server 2 is the nginx.
    const std::string dead = "http://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort());
    m_Tree.WriteFile("gameconfig/localinfo.xml",
                     "<localinfo><local><version>3</version>"
                     "<UpdateInfoURL_1>" +
                         dead + "/cdn</UpdateInfoURL_1><ServerlistURL_1>" + dead +
                         "/cfg</ServerlistURL_1><AnnouncementURL_1>" + dead +
                         "/cfg</AnnouncementURL_1>"
                         "<UpdateInfoURL_2>" +
                         Base() + "/cdn</UpdateInfoURL_2><ServerlistURL_2>" + Base() +
                         "/cfg</ServerlistURL_2><AnnouncementURL_2>" + Base() +
                         "/cfg</AnnouncementURL_2>"
                         "</local></localinfo>");
    ServeUpdateInfo(3, 3);
    ASSERT_EQ(Run(), State::US_Finished) << Logs();
    EXPECT_EQ(Updater().OptimalCdnIndex(), 2);
    // A failed probe reports a delay of 0, which would win a plain comparison of delays. The
    // choice therefore has to look at success first.
    EXPECT_THAT(Logs(), HasSubstr("OnSpeedTestCallback cdnIndex : 1 delay: 0 success: False"));
}

// ---------------------------------------------------------------- the package's road

TEST_F(AutoUpdateTest, HalfDownloadedPackageIsResumedWithARangeRequest) {
    // The fault server stands in for nginx as package host because it can record the Range header
    // it receives.
    InstallLocalInfo(1);
    // The closing "end" lies in the part that is fetched later, so the final content check also
    // covers the seam between the two halves.
    const std::string md5 = MakePackage("p1.zip", {{"data/big.bin", std::string(200000, 'x') + "end"}}, 2);
    const std::string body = m_Tree.ReadFile("www/pkg/p1.zip");
    // Guards `ranges` because requests may be handled on the server's threads while the test
    // thread steps the updater.
    std::mutex lock;
    std::vector<std::string> ranges;
    m_Fault.Route("/p1.zip", [&](const ovtest::HttpFaultServer::Request& r, ovtest::HttpFaultServer::Connection& c) {
        const auto range = r.headers.find("range");
        // Requests without a range, such as the size query, get the full answer below, so only
        // resumed downloads are recorded.
        if (r.method == "GET" && range != r.headers.end()) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ranges.push_back(range->second);
            }
            // Skips the six characters of "bytes="; the conversion then stops at the dash, so
            // "bytes=500-" gives 500.
            const std::size_t from = std::stoul(range->second.substr(6));  // "bytes=N-"
            // The last position in Content-Range is inclusive: a body of 1000 bytes resumed at 500
            // is announced as "bytes 500-999/1000".
            c.Answer(r, 206, std::string_view(body).substr(from),
                     "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                         std::to_string(body.size()) + "\r\n");
        } else {
            c.Answer(r, 200, body);
        }
    });
    ASSERT_TRUE(m_Fault.Start());
    ServeUpdateInfo(1, 2, "p1.zip", m_Fault.Url("p1.zip"), md5);
    ServeUpdateInfo(2, 2);
    const std::size_t half = body.size() / 2;
    // Placed under the name the updater downloads to, so it is taken for an interrupted transfer.
    m_Tree.WriteFile("autoupdate/p1.zip", body.substr(0, half));

    ASSERT_EQ(Run(), State::US_Finished) << Logs();
    m_Fault.Stop();  // its handlers use this test's locals
    // Exactly one request, starting at the first missing byte. The vector is read without the lock
    // because the server has stopped by now.
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=" + std::to_string(half) + "-"});
    EXPECT_EQ(Count(Logs(), "compare md5 failed"), 1) << "only the partial file on disk fails its check";
    // The failed check of the leftover file leads to a first download, not to a retry, so the
    // budget is untouched.
    EXPECT_EQ(Updater().DownloadRetryCount(), 0);
    EXPECT_EQ(Update("data/big.bin"), std::string(200000, 'x') + "end");
}

// A file already on disk is checked against the announced MD5 before any transfer. Here it
// matches, so the updater goes straight to unpacking.
TEST_F(AutoUpdateTest, CompletePackageLeftOnDiskIsUnzippedWithoutDownload) {
    InstallLocalInfo(1);
    const std::string md5 = MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    m_Tree.WriteFile("autoupdate/p1.zip", m_Tree.ReadFile("www/pkg/p1.zip"));
    // The package address leads nowhere: it must not be asked.
    ServeUpdateInfo(1, 2, "p1.zip", Base() + "/missing/p1.zip", md5);
    ServeUpdateInfo(2, 2);
    ASSERT_EQ(Run(), State::US_Finished) << Logs();
    EXPECT_EQ(Update("data/one.txt"), "first");
    EXPECT_THAT(m_Events, Not(Contains("talk Update_3DownloadPatchStart")));
}

// The first download and five retries make six transfers, each of which fails its check before the
// updater gives up.
TEST_F(AutoUpdateTest, WrongMd5IsRetriedFiveTimesThenFails) {
    InstallLocalInfo(1);
    // The returned upper-case digest is dropped on purpose; the update information below carries
    // its lower-case form.
    MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    // The server's digits in lower case: the comparison is exact, so no download ever matches.
    ServeUpdateInfo(1, 2, "p1.zip", PackageUrl("p1.zip"), updtest::Md5Lower(m_Tree.Join("www/pkg/p1.zip")));
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
    EXPECT_EQ(Updater().GetLastError(), Error::UE_DownloadPatchFailed);
    EXPECT_EQ(Updater().DownloadRetryCount(), OVAutoUpdate::MaxDownloadRetryCount);
    const std::string logs = Logs();
    // One check of the first download and one of each retry.
    EXPECT_EQ(Count(logs, "OVAutoUpdate.ProcessPatch, compare md5 failed!"), 6);
    // These messages count from 0, so five retries are logged as 0 to 4 and a 5 would mean one too
    // many.
    for (int i = 0; i < 5; ++i)
        EXPECT_THAT(logs, HasSubstr("Process patch failed!, retry update " + std::to_string(i) + "!"));
    EXPECT_THAT(logs, Not(HasSubstr("retry update 5!")));
    EXPECT_FALSE(m_Tree.Exists("autoupdate/data/one.txt")) << "nothing unverified is unpacked";
}

// Separates a damaged archive from a damaged transfer: the MD5 check passes, so the error is
// UE_ProcessPatchFailed and not UE_DownloadPatchFailed.
TEST_F(AutoUpdateTest, TruncatedPackageFailsItsUnzip) {
    InstallLocalInfo(1);
    MakePackage("p1.zip", {{"data/one.txt", std::string(50000, 'a')}, {"data/two.txt", std::string(50000, 'b')}}, 2);
    const std::string whole = m_Tree.ReadFile("www/pkg/p1.zip");
    // A zip archive keeps its central directory at the end, so cutting off the second half removes
    // the index needed to read it.
    m_Tree.WriteFile("www/pkg/p1.zip", whole.substr(0, whole.size() / 2));
    // The digest of what is served: the transfer is intact, the archive is not.
    ServeUpdateInfo(1, 2, "p1.zip", PackageUrl("p1.zip"), updtest::Md5Upper(m_Tree.Join("www/pkg/p1.zip")));
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
    EXPECT_EQ(Updater().GetLastError(), Error::UE_ProcessPatchFailed);
    EXPECT_THAT(Logs(), HasSubstr("OVAutoUpdate.CheckUpdated UnzipFile Failed! File: "));
    // The local info is not put in place after a failed unzip, so the data still counts as version
    // 1.
    EXPECT_FALSE(m_Tree.Exists("autoupdate/gameconfig/localinfo.xml"));
}

// The update information promises version 2 but the package brings none or version 1. If the pass
// went on, version 1 would select the same package again without end.
TEST_F(AutoUpdateTest, PackageThatDoesNotRaiseTheVersionEndsThePass) {
    struct Case {
        const char* what;
        int packagedVersion;  // 0: the package has no localinfo.xml
    };
    for (const Case& c : {Case{"no local info", 0}, Case{"same version", 1}}) {
        SCOPED_TRACE(c.what);
        // The previous case ended at the error prompt, so the updater has to be reset before it
        // can run again.
        Updater().ResetForTests();
        InstallLocalInfo(1);
        // Version 9 is higher than the installed 1. If the updater read this leftover after
        // unpacking a package without local info, the update would wrongly appear to have
        // succeeded.
        m_Tree.WriteFile("autoupdate/gameconfig/localinfo.xmltmp", LocalInfo(9));  // stale, from an older run
        const std::string md5 = MakePackage(std::string("p") + std::to_string(c.packagedVersion) + ".zip",
                                            {{"data/one.txt", "first"}}, c.packagedVersion);
        const std::string name = std::string("p") + std::to_string(c.packagedVersion) + ".zip";
        ServeUpdateInfo(1, 2, name, PackageUrl(name), md5);
        ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
        EXPECT_EQ(Updater().GetLastError(), Error::UE_ProcessPatchFailed);
        EXPECT_FALSE(m_Tree.Exists("autoupdate/gameconfig/localinfo.xml")) << "the live copy is not replaced";
        EXPECT_FALSE(m_Tree.Exists("autoupdate/gameconfig/localinfo.xmltmp"));
        // A package left here would match its MD5 on the next run and be unpacked again without a
        // download.
        EXPECT_FALSE(m_Tree.Exists("autoupdate/" + name));
        // One download per case shows that the updater stopped instead of starting over.
        EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "talk Update_3DownloadPatchStart"), 1);
        // The events belong to the fixture and would otherwise be added to the count of the next
        // case.
        m_Events.clear();
    }
}

// Only a plain file name directly inside the update folder is accepted. The list covers parent and
// absolute paths, subfolders, backslashes, an empty name and the path of one of the updater's own
// files.
TEST_F(AutoUpdateTest, HostilePatchNamesAreRefused) {
    InstallLocalInfo(1);
    const std::string md5 = MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    for (const std::string name :
         {"../evil.zip", "sub/evil.zip", "/tmp/evil.zip", "..", "", "a\\..\\evil.zip", "gameconfig/localinfo.xml"}) {
        SCOPED_TRACE(name);
        Updater().ResetForTests();
        // Address and MD5 belong to a real package, so the name alone can be the reason for the
        // refusal.
        ServeUpdateInfo(1, 2, name, PackageUrl("p1.zip"), md5);
        ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
        EXPECT_EQ(Updater().GetLastError(), Error::UE_CheckFileFailed);
        EXPECT_EQ(Updater().GetPatchSize(), 0) << "no request for the package";
    }
    EXPECT_THAT(m_Tree.List(), Not(Contains("evil.zip")));
    // The refusal comes before any folder is created for the name.
    EXPECT_THAT(m_Tree.List("autoupdate"), Not(Contains("sub")));
    EXPECT_FALSE(m_Tree.Exists("autoupdate/data/one.txt"));
    EXPECT_THAT(m_Events, Not(Contains("talk Update_3DownloadPatchStart")));
}

// ---------------------------------------------------------------- configuration files

TEST_F(AutoUpdateTest, ServerListWithoutTheHeaderStopsAndKeepsTheOldFile) {
    InstallLocalInfo(1);
    ServeUpdateInfo(1, 1);
    // An older valid list, told apart from the served one by its content.
    m_Tree.WriteFile("autoupdate/gameconfig/server.cfg", kHeader + "<table>old</table>");
    // The same table as the default but without the header, so the header is the only difference
    // from a list that is accepted.
    ServeConfig("<table><splashskip androidwork=\"1\"/></table>");
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
    EXPECT_EQ(Updater().GetLastError(), Error::UE_CheckFileFailed);
    // The download goes to a temporary name first and replaces the live file only after its check,
    // which is why the old list survives.
    EXPECT_THAT(Logs(), HasSubstr("Check download file failed, update stopped! File: " + m_Tree.Path() +
                                  "/app/data/../../autoupdate/gameconfig/server.cfgtmp"));
    EXPECT_EQ(Update("gameconfig/server.cfg"), kHeader + "<table>old</table>");
    // The refused list asks to skip the splash, and nothing of it may take effect.
    EXPECT_FALSE(OVUIAutoUpdate::Instance().IsSplashStopped());
}

// With server.cfg deleted, nginx answers 404. The first attempt and five retries give six errors
// in the log.
TEST_F(AutoUpdateTest, MissingServerListIsRetriedFiveTimes) {
    InstallLocalInfo(1);
    std::remove(m_Tree.Join("www/cfg/server.cfg").c_str());
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm) << Logs();
    EXPECT_EQ(Updater().GetLastError(), Error::UE_DownloadServerlistFailed);
    const std::string logs = Logs();
    // The retries of configuration files are numbered from 1, unlike those of packages, which
    // start at 0.
    for (int i = 1; i <= 5; ++i)
        EXPECT_THAT(logs, HasSubstr("retry " + std::to_string(i) + " US_DownloadingServerList \n"));
    EXPECT_EQ(Count(logs, "Some error in State: US_DownloadingServerList, Update Stopped!"), 6);
    EXPECT_EQ(Count(logs, "HttpStatusCode: NotFound"), 6);

    // The budget is the process's: entering the game does not refill it.
    Updater().ComfirmError(true);
    // Accepting this error finishes the updater with the data at hand; only the network error
    // leads back to the start.
    EXPECT_EQ(Updater().CurState(), State::US_Finished);
    EXPECT_EQ(Updater().DownloadXmlRetryCount(), 5);
}

// ---------------------------------------------------------------- network and prompts

TEST_F(AutoUpdateTest, NoNetworkWaitsAtThePromptUntilTheNetworkIsBack) {
    InstallLocalInfo(1);
    ServeUpdateInfo(1, 1);
    // Only the reported reachability changes. The nginx keeps running, so the updater must stop
    // because of this value and not because of a failed request.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm);
    EXPECT_EQ(Updater().GetLastError(), Error::UE_InitNetworkFailed);
    EXPECT_THAT(Logs(), HasSubstr("OVAutoUpdate.CheckUpdated, network is not reachable"));

    Updater().ComfirmError(true);  // still offline: the prompt stays
    EXPECT_EQ(Updater().CurState(), State::US_WaitForErrorComfirm);

    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Updater().ComfirmError(true);
    // The updater begins again from its first state, so the next Run() goes through the whole
    // check.
    EXPECT_EQ(Updater().CurState(), State::US_Start);
    EXPECT_EQ(Run(), State::US_Finished) << Logs();
}

// Deleting the string file written by SetUp() is enough to make the initialisation fail.
TEST_F(AutoUpdateTest, QuitOnTheErrorPromptQuitsTheApplication) {
    InstallLocalInfo(1);
    std::remove(m_Tree.Join("gameconfig/autoupdate.string").c_str());
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm);
    EXPECT_EQ(Updater().GetLastError(), Error::UE_InitFailed);
    // The answer to the download question must have no effect at the error prompt; the state in
    // the log line below shows that it was still waiting there.
    Updater().ComfirmDownload();
    Updater().ComfirmError(false);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    EXPECT_THAT(
        Logs(),
        HasSubstr("OVAutoUpdate.ComfirmError user quit with error: UE_InitFailed in state: US_WaitForErrorComfirm"));
}

// A package larger than the carrier-data allowance, announced by its size answer.
TEST_F(AutoUpdateTest, LargeDownloadOverCarrierDataAsksOnlyPublisher107) {
    // The question needs both publisher 107 and carrier data. Each of the other two cases changes
    // one of these conditions and must download without asking.
    struct Case {
        int publisher;
        engine::NetworkReachability network;
        bool asks;
    };
    const std::vector<Case> cases = {
        {107, engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {0, engine::NetworkReachability::ReachableViaCarrierDataNetwork, false},
        {107, engine::NetworkReachability::ReachableViaLocalAreaNetwork, false},
    };
    InstallLocalInfo(1);
    const std::string md5 = MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    const std::string body = m_Tree.ReadFile("www/pkg/p1.zip");
    m_Fault.Route("/p1.zip", [&](const ovtest::HttpFaultServer::Request& r, ovtest::HttpFaultServer::Connection& c) {
        if (r.method == "HEAD") {
            // Announces 40 * 1048576 = 41943040 bytes although the package is tiny. The size query
            // sees a large download, while the real body from the GET request still matches its
            // MD5.
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 41943040\r\nConnection: close\r\n\r\n");
        } else {
            c.Answer(r, 200, body);
        }
    });
    ASSERT_TRUE(m_Fault.Start());
    ServeUpdateInfo(1, 2, "p1.zip", m_Fault.Url("p1.zip"), md5);
    ServeUpdateInfo(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publisher);
        Updater().ResetForTests();
        OVUIAutoUpdate::Instance().ResetDisplayForTests();
        // The previous case raised the data to version 2, for which there is nothing to download.
        // Removing the updated copy takes the client back to the installed version 1.
        std::remove(m_Tree.Join("autoupdate/gameconfig/localinfo.xml").c_str());
        m_Bridge.platformId = c.publisher;
        m_Events.clear();
        engine::Application::SetInternetReachability(c.network);
        State state = Run();
        // The first Run() stops at the question, and after the answer a second one completes the
        // update. The other cases finish in the first.
        if (c.asks) {
            ASSERT_EQ(state, State::US_WaitForComfirm) << Logs();
            EXPECT_FALSE(m_Tree.Exists("autoupdate/p1.zip")) << "nothing is downloaded before the answer";
            OVUIAutoUpdate::Instance().Update();  // the dialog's tick raises the question
            EXPECT_TRUE(OVUIAutoUpdate::Instance().IsComfirmShown());
            EXPECT_EQ(OVUIAutoUpdate::Instance().ComfirmMessage(), "Download 40.0 MiB?");
            EXPECT_THAT(m_Events, Contains("talk Update_1WaitForComfirm"));
            OVUIAutoUpdate::Instance().OnButton_OK();
            // The button moves the updater on at once, without another CheckUpdated().
            EXPECT_EQ(Updater().CurState(), State::US_DownloadingPatch);
            // "handdownload" marks a download the player agreed to; for publisher 107 without a
            // question it is "autodownload".
            EXPECT_THAT(m_Events, Contains("cmd 1008 varnu|handdownload"));
            state = Run();
        } else if (c.publisher == 107) {
            EXPECT_THAT(m_Events, Contains("cmd 1008 varnu|autodownload"));
        }
        EXPECT_EQ(state, State::US_Finished) << Logs();
        // The size keeps the announced value and is not corrected by the smaller body received.
        EXPECT_EQ(Updater().GetPatchSize(), 41943040);
    }
    m_Fault.Stop();  // its handler uses this test's locals
}

// Takes the error path through the dialog instead of calling the updater. No digest equals
// "WRONG", so the retries run out and the prompt appears.
TEST_F(AutoUpdateTest, ErrorPromptOfTheDialogEntersTheGame) {
    InstallLocalInfo(1);
    MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    ServeUpdateInfo(1, 2, "p1.zip", PackageUrl("p1.zip"), "WRONG");
    m_Tree.WriteFile("autoupdate/gameconfig/server.cfg", kHeader + "<table/>");
    ASSERT_EQ(Run(), State::US_WaitForErrorComfirm);
    OVUIAutoUpdate& dialog = OVUIAutoUpdate::Instance();
    // The dialog notices the waiting updater only in its own tick, so the prompt and its texts
    // exist after this call.
    dialog.Update();
    EXPECT_TRUE(dialog.IsErrorComfirmShown());
    EXPECT_EQ(dialog.ErrorComfirmMessage(), "The download failed.");
    EXPECT_EQ(dialog.ErrorComfirmOKText(), "Enter");
    EXPECT_EQ(dialog.ErrorComfirmCancelText(), "Quit");
    EXPECT_THAT(m_Events, Contains("talk Update_Error_UE_DownloadPatchFailed"));
    // Has the same result as ComfirmError(true): the updater is finished and the game goes on.
    dialog.OnButton_OKHard();
    EXPECT_EQ(Updater().CurState(), State::US_Finished);
    EXPECT_THAT(m_Events, Contains("talk Update_2DownloadPatchOKHard"));
    EXPECT_EQ(Updater().CheckUpdated(), 0);
}

// ---------------------------------------------------------------- analytics

TEST_F(AutoUpdateTest, Publisher20HearsEveryTenthOfTheDownloadAndUnzip) {
    // Set before Run() so that the updater works as publisher 20 from its first step and reads the
    // "local20" element.
    m_Bridge.platformId = 20;
    InstallLocalInfo(1);
    const std::string md5 = MakePackage("p1.zip", {{"data/one.txt", "first"}}, 2);
    ServeUpdateInfo(1, 2, "p1.zip", PackageUrl("p1.zip"), md5);
    ServeUpdateInfo(2, 2);
    ASSERT_EQ(Run(), State::US_Finished) << Logs();

    std::vector<std::string> download;
    // The codes for 10 to 90 percent follow no numeric order, so they are listed one by one: t = 1
    // pairs "Update_DownloadPatch10" with "kv|259", t = 9 pairs 90 with "kv|91".
    const std::vector<std::string> kv = {"kv|259", "kv|260", "kv|89",  "kv|261", "kv|90",
                                         "kv|262", "kv|263", "kv|240", "kv|91"};
    for (int t = 1; t <= 9; ++t) {
        download.push_back("talk Update_DownloadPatch" + std::to_string(10 * t));
        download.push_back("cmd 1008 " + kv[static_cast<std::size_t>(t - 1)]);
    }
    // The last step is reported as 99, not 100.
    download.push_back("talk Update_DownloadPatch99");
    download.push_back("cmd 1008 kv|264");
    // Looks for the 20 events as one unbroken run, so a missing, repeated or foreign event in
    // between fails the test. Even a package this small has to report each step.
    auto first = std::search(m_Events.begin(), m_Events.end(), download.begin(), download.end());
    EXPECT_NE(first, m_Events.end()) << "the download's tenths in order";
    // For these events only their presence is checked, not their order.
    for (const char* e :
         {"talk Update_CheckVersion", "cmd 1008 kv|93", "talk Update_DownloadPatchTip", "cmd 1008 kv|88",
          "cmd 1008 facebook|StartDownload", "cmd 1008 firebase|FinishDownload", "talk Update_UnzipPatch99",
          "cmd 1008 kv|274", "talk Update_UnzipPatchFinish", "cmd 1008 kv|275"}) {
        EXPECT_THAT(m_Events, Contains(e));
    }
}

// Neither call needs a running update. The full list is compared, so the order of the channels
// counts and no further event may appear.
TEST_F(AutoUpdateTest, SdkLogEventGoesToThreeChannelsAndPatchedMarkerIsRead) {
    Updater().SdkLogEvent("resource_begin");
    EXPECT_EQ(m_Events, (std::vector<std::string>{"cmd 1008 kochava|resource_begin", "cmd 1008 facebook|resource_begin",
                                                  "cmd 1008 firebase|resource_begin"}));
    EXPECT_FALSE(Updater().IsPatchDownloaded());
    m_Tree.MakeDir("Orvane/resource/patched.txt");  // a folder is not the marker
    EXPECT_FALSE(Updater().IsPatchDownloaded());
    // The folder has to go first, because a file cannot be created under the name of an existing
    // folder.
    std::filesystem::remove(m_Tree.Join("Orvane/resource/patched.txt"));
    m_Tree.WriteFile("Orvane/resource/patched.txt", "");
    EXPECT_TRUE(Updater().IsPatchDownloaded());
}

// Both modes are switched on for each runtime, and the getters decide by platform which one holds:
// one each on Android and iPhone, both on the two Windows runtimes.
TEST_F(AutoUpdateTest, ReviewModesHoldOnlyOnTheirPlatforms) {
    struct Case {
        Runtime runtime;
        bool ios;
        bool android;
    };
    for (const Case& c : {Case{Runtime::Android, false, true}, Case{Runtime::IPhonePlayer, true, false},
                          Case{Runtime::WindowsRelease, true, true}, Case{Runtime::WindowsEditor, true, true}}) {
        m_Bridge.runtime = c.runtime;
        // Has to follow the change of the bridge's runtime so that the helper takes up the new
        // platform.
        PlatformHelper::InitPlatformHelper();
        Updater().SetIOSReview(true);
        Updater().SetAndroidReview(true);
        EXPECT_EQ(Updater().GetIOSReview(), c.ios) << static_cast<int>(c.runtime);
        EXPECT_EQ(Updater().GetAndroidReview(), c.android) << static_cast<int>(c.runtime);
    }
}

// Runs without the fixture, so it resets the application itself at both ends; the value is shared
// with the other tests.
TEST(NetworkReachability, NamesParseBackAndTheStartValueIsTheLocalNetwork) {
    engine::Application::ResetForTests();
    EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    for (auto r :
         {engine::NetworkReachability::NotReachable, engine::NetworkReachability::ReachableViaCarrierDataNetwork,
          engine::NetworkReachability::ReachableViaLocalAreaNetwork}) {
        // Both the returned flag and the value are checked, since this start value already equals
        // the first name's result.
        engine::NetworkReachability parsed = engine::NetworkReachability::NotReachable;
        EXPECT_TRUE(engine::Application::ParseReachability(engine::Application::ReachabilityName(r), parsed));
        EXPECT_EQ(parsed, r);
    }
    // A name that cannot be parsed must leave the output as it was, so the variable starts with a
    // value that differs from the default.
    engine::NetworkReachability kept = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_FALSE(engine::Application::ParseReachability("wifi", kept));
    EXPECT_EQ(kept, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(engine::Application::ParseReachability("LAN", kept));
    // Moves away from the start value first, otherwise the reset would have nothing to show.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    engine::Application::ResetForTests();
    EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
