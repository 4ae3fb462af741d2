// The log upload and the translation request driven from the scripts of a booted client: the
// scripts set the FTP server and login and ask for the upload, the main loop stores each log file
// on a real FTP server and calls "UIManager.onUploadLogSuccess" once per finished transfer; a
// translation comes back as SDK event 112 through "OVGameManager.onEventFromSdk".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/OVGame.h"
#include "platform/GoogleCloudTranslate.h"
#include "tests/support/ScriptTree.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/FirstScene.h"
#include "tests/support/FtpServer.h"
#include "tests/support/HttpFaultServer.h"

namespace {

using ovtest::ScriptTree;

constexpr const char* kUser = "support";
constexpr const char* kPassword = "Very-Secret-71";

constexpr const char* kStartScript = R"(
OVGameClient = {}
function OVGameClient.init(...) end
function OVGameClient.update(t) end
function OVGameClient.onAppQuit(t) end
UIManager = { uploads = 0 }
function UIManager.onUploadLogSuccess(...)
    UIManager.uploads = UIManager.uploads + 1
    UIManager.lastArgs = select('#', ...)
end
OVGameManager = { events = {} }
function OVGameManager.onEventFromSdk(text)
    if string.sub(text, 1, 4) == '112;' then
        OVGameManager.events[#OVGameManager.events + 1] = text
    end
end
)";

class ScriptUpload : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"gameconfig/lua/", "gameconfig/lua32/"}) {
            std::ofstream(std::filesystem::path(client.Root()) / folder / "ovgameclient.lua") << kStartScript;
        }
        // One log file of an earlier run beside the one this run opens.
        std::filesystem::create_directories(client.WritablePath() + "tempdata");
        std::ofstream(client.WritablePath() + "tempdata/ovgame20200101000000.log") << "an earlier run\n";
        ovtest::WriteBootBundles(client.Root() + "/Orvane/resource");
        client.Boot();
        ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
        client.Frame();
    }

    // Steps main-loop frames until the Lua expression is true or the deadline passes (the
    // transfers run on their own threads).
    bool FramesUntil(const std::string& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            client.Frame();
            if (ScriptTree::Global("tostring(" + condition + ")") == "true") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("__v = tostring(" + expression + ")");
        return ScriptTree::Global("__v");
    }

    ClientHarness client;
};

TEST_F(ScriptUpload, EveryLogFileReachesTheServerAndEachTransferCallsTheScriptsOnce) {
    ovtest::FtpServer server(kUser, kPassword);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    server.Root().MakeDir("client");

    ScriptTree::Run("CS_SetUploadFTPHost('" + server.Url("client/") + "')");
    ScriptTree::Run("CS_SetUploadFTPUserName('" + std::string(kUser) + "')");
    ScriptTree::Run(std::string("CS_SetUploadFTPPassword('") + kPassword + "')");
    ScriptTree::Run("CS_UploadLog(true)");  // the earlier run's file and this run's
    ASSERT_TRUE(FramesUntil("UIManager.uploads == 2")) << server.Log();
    EXPECT_EQ(Eval("UIManager.lastArgs"), "0");
    const auto afterAll = server.Root().List("client");
    ASSERT_EQ(afterAll.size(), 2u);
    EXPECT_EQ(afterAll[0], "ovgame20200101000000.log");
    EXPECT_EQ(server.Root().ReadFile("client/ovgame20200101000000.log"), "an earlier run\n");

    ScriptTree::Run("CS_UploadLog(false)");  // the file opened by the first upload
    ASSERT_TRUE(FramesUntil("UIManager.uploads == 3")) << server.Log();
    client.Frames(5);
    EXPECT_EQ(Eval("UIManager.uploads"), "3");
    EXPECT_EQ(server.Root().List("client").size(), 3u);

    const std::string logs = client.ReadLogs();
    EXPECT_NE(logs.find(server.Url("client/ovgame20200101000000.log")), std::string::npos);
    EXPECT_EQ(logs.find(kPassword), std::string::npos);
}

TEST_F(ScriptUpload, TranslationsReachTheScriptsAsSdkEventsInTheOrderTheyAnswer) {
    ovtest::HttpFaultServer server;
    const std::string path5 = "/api/translate?language=fr&text=" + GoogleCloudTranslate::EscapeDataString("a b&c");
    server.Route(path5, [&server](const ovtest::HttpFaultServer::Request& r, ovtest::HttpFaultServer::Connection& c) {
        server.Hold();
        c.Answer(r, 200, R"({"code":0,"translation":"x;y z"})");
    });
    server.Route("/api/translate?language=fr&text=hi",
                 [](const auto& r, auto& c) { c.Answer(r, 200, R"({"code":3,"msg":"busy"})"); });
    ASSERT_TRUE(server.Start());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/api/translate";

    ScriptTree::Run("CS_GoogleCloudTranslate('" + url + "', 'fr', 5.9, 'a b&c')");
    ScriptTree::Run("CS_GoogleCloudTranslate('" + url + "', 'fr', 6, 'hi')");
    ASSERT_TRUE(FramesUntil("#OVGameManager.events == 1"));
    server.Release();
    ASSERT_TRUE(FramesUntil("#OVGameManager.events == 2"));
    EXPECT_EQ(Eval("table.concat(OVGameManager.events, '|')"), "112;6;busy|112;5;x;y z");
}

}  // namespace
