// The log upload against a real FTP server started by the test: each queued file is stored under
// the server address plus its name, with the login the scripts set or the build's defaults, and
// every transfer ends as Done whatever its outcome. The password never reaches a log line.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/OVLogManager.h"
#include "core/OVUploadManager.h"
#include "engine/net/FtpUpload.h"
#include "tests/support/FtpServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace {

using State = OVUploadManager::UploadTask::UploadState;

constexpr const char* kUser = "uploader";
constexpr const char* kPassword = "pa55-w0rd-XYZ";

class Upload : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        OVLogManager::Instance().InitUILog();
    }

    static OVUploadManager& Manager() { return OVUploadManager::Instance(); }

    // Writes a local log file and answers its full path.
    std::string LocalFile(const std::string& relative, const std::string& content) {
        local.WriteFile(relative, content);
        return local.Join(relative);
    }

    // Steps the manager as the main loop does until the queue is empty or the deadline passes
    // (the transfers themselves run on their own threads). Checks on every step that a task seen
    // as Done is gone after the next step, and never earlier than that.
    bool StepUntilEmpty(std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::vector<std::string> doneBefore;
        while (std::chrono::steady_clock::now() < deadline) {
            Manager().Update();
            const auto tasks = Manager().GetTasks();
            for (const auto& path : doneBefore) {
                const bool still =
                    std::any_of(tasks.begin(), tasks.end(), [&](const auto& t) { return t.FilePath == path; });
                EXPECT_FALSE(still) << path << " stayed after the step that followed its end";
            }
            doneBefore.clear();
            for (const auto& t : tasks) {
                if (t.m_State == State::Done) doneBefore.push_back(t.FilePath);
            }
            if (tasks.empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static std::vector<std::string> LogLines() {
        auto sink = OVLogManager::Instance().GetUILog();
        return sink ? sink->GetLines() : std::vector<std::string>{};
    }
    static std::vector<std::string> UploadLines() {
        std::vector<std::string> out;
        for (const auto& line : LogLines()) {
            if (line.find("OVUploadManager") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    static void ExpectNoPasswordLogged(const std::string& password = kPassword) {
        for (const auto& line : LogLines()) EXPECT_EQ(line.find(password), std::string::npos) << line;
    }

    ovtest::FtpServer server{kUser, kPassword};
    ovtest::TempDir local;
};

TEST_F(Upload, EachQueuedFileIsStoredOnceUnderTheAddressPlusItsName) {
    server.Root().MakeDir("logs");
    Manager().PlatformFTPHost = server.Url("logs/");
    Manager().PlatformFTPUserName = kUser;
    Manager().PlatformFTPPassword = kPassword;
    const std::string big(300000, 'x');
    Manager().AddFile(LocalFile("tempdata/ovgame20240101120000.log", "first\n"));
    Manager().AddFile(LocalFile("tempdata/ovgame20240101120001.log", big));
    Manager().AddFile(LocalFile("other/deep/ovgame20240101120002.log", ""));

    // The first step starts every waiting task.
    Manager().Update();
    const auto started = Manager().GetTasks();
    ASSERT_EQ(started.size(), 3u);
    for (const auto& t : started) EXPECT_EQ(t.m_State, State::Uploading) << t.FilePath;

    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(
        server.Root().List("logs"),
        (std::vector<std::string>{"ovgame20240101120000.log", "ovgame20240101120001.log", "ovgame20240101120002.log"}));
    EXPECT_EQ(server.Root().ReadFile("logs/ovgame20240101120000.log"), "first\n");
    EXPECT_EQ(server.Root().ReadFile("logs/ovgame20240101120001.log"), big);

    // One information line per transfer naming the address and the user, never the password.
    const auto lines = UploadLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(server.Url("logs/ovgame20240101120000.log")), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(kUser), std::string::npos) << lines[0];
    ExpectNoPasswordLogged();
}

// Which of the three settings the scripts left empty: each empty one takes the build's default.
struct LoginCase {
    const char* name;
    bool scriptHost, scriptUser, scriptPassword;
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class UploadLogin : public Upload, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(UploadLogin, EmptySettingsFallBackToTheBuildDefaultsOneByOne) {
    const LoginCase& c = GetParam();
    // The defaults and the scripts' values each point at the real server and login only where
    // the case says they are the ones used; the others are wrong, so a mix-up fails the store.
    const std::string deadHost = "ftp://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort()) + "/";
    Manager().SetDefaultsForTests(c.scriptHost ? deadHost : server.Url(), c.scriptUser ? "nobody" : kUser,
                                  c.scriptPassword ? "wrong" : kPassword);
    if (c.scriptHost) Manager().PlatformFTPHost = server.Url();
    if (c.scriptUser) Manager().PlatformFTPUserName = kUser;
    if (c.scriptPassword) Manager().PlatformFTPPassword = kPassword;

    Manager().AddFile(LocalFile("ovgame1.log", c.name));
    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(server.Root().ReadFile("ovgame1.log"), c.name) << server.Log();
    ExpectNoPasswordLogged();
    ExpectNoPasswordLogged("wrong");
}

INSTANTIATE_TEST_SUITE_P(Settings, UploadLogin,
                         ::testing::Values(LoginCase{"AllDefaults", false, false, false},
                                           LoginCase{"AllFromScripts", true, true, true},
                                           LoginCase{"HostFromScripts", true, false, false},
                                           LoginCase{"LoginFromScripts", false, true, true},
                                           LoginCase{"PasswordFromScripts", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Upload, FailedTransfersStillEndAsDone) {
    const std::string deadHost = "ftp://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort()) + "/";
    Manager().PlatformFTPUserName = kUser;

    // A wrong password, then no server at all.
    Manager().PlatformFTPHost = server.Url();
    Manager().PlatformFTPPassword = "not-the-password";
    Manager().AddFile(LocalFile("a/ovgame1.log", "one"));
    Manager().Update();
    Manager().PlatformFTPHost = deadHost;
    Manager().AddFile(LocalFile("b/ovgame2.log", "two"));

    bool sawDone = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Manager().GetTasks().empty() && std::chrono::steady_clock::now() < deadline) {
        Manager().Update();
        for (const auto& t : Manager().GetTasks()) sawDone = sawDone || t.m_State == State::Done;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Manager().GetTasks().empty());
    EXPECT_TRUE(sawDone);
    EXPECT_TRUE(server.Root().List().empty());
    EXPECT_EQ(UploadLines().size(), 2u);
    ExpectNoPasswordLogged("not-the-password");
}

TEST_F(Upload, ATransferThatCannotStartStaysUploadingAndLogsNothing) {
    struct Case {
        std::string host;
        std::string file;
    };
    const std::string good = LocalFile("ovgame1.log", "x");
    const std::vector<Case> cases = {
        {"no scheme/", good},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/bad path/", good},  // a blank
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "/", good},          // not ftp
        {"file:///tmp/", good},                                                     // a local file
        {server.Url(), local.Join("missing/ovgame9.log")},                          // no such file
    };
    Manager().PlatformFTPUserName = kUser;
    Manager().PlatformFTPPassword = kPassword;
    for (const Case& c : cases) {
        Manager().PlatformFTPHost = c.host;
        Manager().AddFile(c.file);
        Manager().Update();
    }
    for (int i = 0; i < 20; ++i) Manager().Update();
    const auto tasks = Manager().GetTasks();
    ASSERT_EQ(tasks.size(), cases.size());
    for (const auto& t : tasks) EXPECT_EQ(t.m_State, State::Uploading) << t.FilePath;
    EXPECT_TRUE(UploadLines().empty());
    EXPECT_TRUE(server.Root().List().empty());
}

TEST_F(Upload, ChangingTheAddressAppliesOnlyToTransfersStartedAfterwards) {
    server.Root().MakeDir("other");
    Manager().PlatformFTPUserName = kUser;
    Manager().PlatformFTPPassword = kPassword;
    Manager().PlatformFTPHost = server.Url();
    Manager().AddFile(LocalFile("ovgame1.log", "one"));
    Manager().Update();  // started at the root
    Manager().PlatformFTPHost = server.Url("other/");
    Manager().AddFile(LocalFile("ovgame2.log", "two"));
    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(server.Root().ReadFile("ovgame1.log"), "one");
    EXPECT_EQ(server.Root().ReadFile("other/ovgame2.log"), "two");
    EXPECT_FALSE(server.Root().Exists("other/ovgame1.log"));
}

TEST_F(Upload, AFileDeletedAfterItWasQueuedStillArrivesWhole) {
    // The log sink's three-file rule deletes the oldest file right after an upload of all files
    // queued it.
    Manager().PlatformFTPHost = server.Url();
    Manager().PlatformFTPUserName = kUser;
    Manager().PlatformFTPPassword = kPassword;
    const std::string path = LocalFile("tempdata/ovgame20200101000000.log", "oldest\n");
    Manager().AddFile(path);
    ASSERT_TRUE(std::remove(path.c_str()) == 0);
    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(server.Root().ReadFile("ovgame20200101000000.log"), "oldest\n");
}

TEST_F(Upload, APasswordWrittenIntoTheAddressIsMaskedInTheLog) {
    const std::string host =
        "ftp://" + std::string(kUser) + ":" + kPassword + "@127.0.0.1:" + std::to_string(server.Port()) + "/";
    Manager().PlatformFTPHost = host;
    Manager().AddFile(LocalFile("ovgame1.log", "embedded"));
    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(server.Root().ReadFile("ovgame1.log"), "embedded");
    const auto lines = UploadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ftp://uploader:***@127.0.0.1:"), std::string::npos) << lines[0];
    ExpectNoPasswordLogged();
}

TEST_F(Upload, FilesQueuedFromOtherThreadsWhileTheQueueIsWorkedAllArrive) {
    Manager().PlatformFTPHost = server.Url();
    Manager().PlatformFTPUserName = kUser;
    Manager().PlatformFTPPassword = kPassword;
    constexpr int kThreads = 4;
    constexpr int kEach = 4;
    std::vector<std::string> paths;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = "ovgame" + std::to_string(t) + std::to_string(i) + ".log";
            paths.push_back(LocalFile(name, name));
        }
    }
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t) {
        adders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) Manager().AddFile(paths[t * kEach + i]);
        });
    }
    for (int i = 0; i < 50; ++i) Manager().Update();
    for (auto& a : adders) a.join();
    ASSERT_TRUE(StepUntilEmpty()) << server.Log();
    EXPECT_EQ(server.Root().List().size(), paths.size());
    for (const auto& path : paths) {
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(server.Root().ReadFile(name), name);
    }
}

TEST(FtpAddress, OnlyFtpAddressesNamingAFileAreAccepted) {
    const std::map<std::string, bool> cases = {
        {"ftp://127.0.0.1/a.log", true},
        {"ftps://logs.example/x/y.log", true},
        {"ftp://u:p@127.0.0.1:2121/a.log", true},
        {"ftp://127.0.0.1/", false},
        {"ftp:///a.log", false},
        {"http://127.0.0.1/a.log", false},
        {"file:///etc/a.log", false},
        {"a.log", false},
        {"", false},
        {"ftp://127.0.0.1/a b.log", false},
        {std::string("ftp://127.0.0.1/a\r\nDELE b.log"), false},
    };
    for (const auto& [url, valid] : cases) {
        std::string error;
        EXPECT_EQ(engine::FtpUpload::IsValidAddress(url, &error), valid) << url << ": " << error;
        EXPECT_EQ(error.empty(), valid) << url;
    }
}

TEST(FtpAddress, TheFileAddressIsTheServerAddressPlusTheBareFileName) {
    EXPECT_EQ(OVUploadManager::FileAddress("ftp://h/logs/", "/data/tempdata/ovgame1.log"), "ftp://h/logs/ovgame1.log");
    EXPECT_EQ(OVUploadManager::FileAddress("ftp://h/", "C:\\game\\tempdata\\ovgame2.log"), "ftp://h/ovgame2.log");
    EXPECT_EQ(OVUploadManager::FileAddress("ftp://h/", "ovgame3.log"), "ftp://h/ovgame3.log");
}

}  // namespace
