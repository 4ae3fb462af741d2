// The system script functions that reach the client's own state, its managers and the
// engine's facts, called from Lua in a temporary game tree.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/OVGame.h"
#include "core/OVKeyCodeConfig.h"
#include "core/OVLogManager.h"
#include "core/OVUploadManager.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVSimpleLogic.h"
#include "tests/support/ScriptTree.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/TcpTestServer.h"
#include "update/OVDownloadManager.h"

namespace {

using ovtest::ScriptTree;

// Runs Lua text through ScriptTree and then checks the C++ side, or evaluates one Lua expression
// and compares its text. Eval passes the value through the Lua global __v, so numbers, booleans
// and nil all arrive as strings such as "21", "true" or "nil". The functions under test change
// static and singleton state that outlives a fixture, so TearDown puts back the time scale, the
// application state and the frame-rate clock. The last case stands outside the fixture because its
// start script has to be written before the script host starts.
class SystemApiClient : public ::testing::Test {
protected:
    // The tree member is built before SetUp runs, so the script manager starts with the temporary
    // tree already in place.
    void SetUp() override { OVLuaScripteManager::Instance().Init(); }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        engine::Application::ResetForTests();
        // The frame-rate case installs a lambda that captures a local by reference. Dropping it
        // here keeps the singleton from calling it after that local is gone.
        OVGame::Instance().SetFrameRateClock(nullptr);
    }
    // The value of one Lua expression, by tostring.
    static std::string Eval(const std::string& expression) {
        // tostring needs a value: a call that returns nothing raises a Lua error instead of giving
        // "nil", so "nil" in a check means that nil was returned.
        ScriptTree::Run("__v = tostring(" + expression + ")");
        return ScriptTree::Global("__v");
    }

    ScriptTree tree;
};

TEST_F(SystemApiClient, GiftCardIsEmptyUntilTheSdkReportsOne) {
    EXPECT_EQ(Eval("CS_GetGiftcardID() == ''"), "true");
    // The platform is set before the event is delivered. Of the text's semicolon-separated fields
    // the second, CARD-9, is what the script reads back.
    tree.config.platformId = 107;
    OVGame::Instance().OnEventFromSdk("120;CARD-9;x");
    EXPECT_EQ(Eval("CS_GetGiftcardID()"), "CARD-9");
}

TEST_F(SystemApiClient, FrameRateCounterIsSwitchedOnByItsFirstReading) {
    // The flag is static, so it has to be off here or the switch-on below would prove nothing.
    ASSERT_FALSE(OVGame::sFps);
    EXPECT_EQ(Eval("CS_GetFps()"), "0");
    EXPECT_TRUE(OVGame::sFps);

    // 21 frames 50 ms apart: the window closes after one second of the counter's clock.
    std::int64_t now = 1000;
    OVGame::Instance().SetFrameRateClock([&] { return now; });
    // The ticks fall at 1000, 1050 and so on up to 2000. The 21st comes exactly 1000 ms after the
    // first and closes the window with 21 frames counted; the clock moves only after each tick.
    for (int i = 0; i < 21; ++i) {
        OVGame::Instance().UpdateTick();
        now += 50;
    }
    EXPECT_EQ(Eval("CS_GetFps()"), "21");

    ScriptTree::Run("CS_OpenFps(false)");
    EXPECT_FALSE(OVGame::sFps);
    ScriptTree::Run("CS_OpenFps(0)");  // 0 is true
    EXPECT_TRUE(OVGame::sFps);
}

TEST_F(SystemApiClient, PauseSetsTheTimeScaleToZeroOrOne) {
    // The starting scales 0.5 and 0.25 differ from both results, which shows that resuming sets 1
    // and does not bring back the scale from before the pause.
    engine::Time::SetTimeScale(0.5f);
    ScriptTree::Run("CS_PauseGame(true)");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Time::SetTimeScale(0.25f);
    ScriptTree::Run("CS_PauseGame(false)");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(SystemApiClient, QuitAsksTheEngineToStop) {
    ASSERT_FALSE(engine::Application::IsQuitRequested());
    ScriptTree::Run("CS_QuitApp()");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(SystemApiClient, DeviceFactsComeFromTheEngine) {
    engine::Screen::SetResolution(800, 600, false);
    // The .. operator keeps one value from each operand, so select(1, ...) gives just the width
    // although it returns both numbers, and select(2, ...) gives the height.
    EXPECT_EQ(Eval("select(1, CS_GetScreenSize()) .. 'x' .. select(2, CS_GetScreenSize())"), "800x600");
    EXPECT_EQ(Eval("CS_DeviceModel()"), engine::SystemInfo::deviceModel());
    EXPECT_EQ(Eval("CS_GetDeviceModel() == CS_DeviceModel()"), "true");
    // The argument has no effect. The expected texts are read from the engine, so the case holds
    // on any machine.
    EXPECT_EQ(Eval("CS_GetSystemMemorySize('ignored')"), std::to_string(engine::SystemInfo::systemMemorySize()));
    EXPECT_EQ(Eval("CS_GetOperatingSystem()"), engine::SystemInfo::operatingSystem());
}

TEST_F(SystemApiClient, Md5OfAFileIsUpperCaseHexAndNilWhenMissing) {
    tree.Write("data/abc.txt", "abc");
    const std::string path = tree.dir.Join("data/abc.txt");
    // The digest covers exactly the three bytes "abc"; a trailing newline in the file would change
    // it.
    EXPECT_EQ(Eval("CS_GetMD5('" + path + "')"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Eval("CS_GetMD5('" + tree.dir.Join("data/missing.txt") + "')"), "nil");
    EXPECT_EQ(Eval("CS_GetMD5()"), "nil");
}

TEST_F(SystemApiClient, VoiceConversionFlagFollowsTheScript) {
    // In Lua 0 is true, so the flag goes on first and the nil below has something to clear.
    ScriptTree::Run("CS_SetVoiceChs2Cht(0)");
    EXPECT_TRUE(OVSimpleLogic::ms_bIsVoiceChs2Cht);
    ScriptTree::Run("CS_SetVoiceChs2Cht(nil)");
    EXPECT_FALSE(OVSimpleLogic::ms_bIsVoiceChs2Cht);
}

TEST_F(SystemApiClient, UploadLogQueuesTheOpenFileOrEveryLogFile) {
    OVLogManager::Instance().LogInfo("one line so that the file exists");
    ScriptTree::Run("CS_UploadLog(false)");
    // const auto copies the task list, so afterOne keeps its size of 1 when the second upload
    // queues more.
    const auto afterOne = OVUploadManager::Instance().GetTasks();
    ASSERT_EQ(afterOne.size(), 1u);
    EXPECT_NE(afterOne[0].FilePath.find("tempdata"), std::string::npos) << afterOne[0].FilePath;
    OVLogManager::Instance().LogInfo("a line in the reopened file");
    ScriptTree::Run("CS_UploadLog(true)");
    // The check asks only for growth, since the number of log files in the folder is not fixed
    // here.
    EXPECT_GT(OVUploadManager::Instance().GetTasks().size(), afterOne.size());
}

TEST_F(SystemApiClient, KeyMappingRoundTrip) {
    // 65.7 is cut to 65, which is why the lookup with 65 finds 66.
    ScriptTree::Run("CS_SetKeyCodeConfig(65.7, 66)");
    EXPECT_EQ(Eval("CS_GetKeyCodeSetting(65)"), "66");
    EXPECT_EQ(Eval("CS_GetKeyCodeSetting(67)"), "67");  // an unbound key maps to itself
    ScriptTree::Run("CS_ClearallKeyCodeSetting()");
    EXPECT_EQ(Eval("CS_GetKeyCodeSetting(65)"), "65");
}

TEST_F(SystemApiClient, AnimationLoadParametersAreSet) {
    ScriptTree::Run("CS_SetAnimDynamicLoadParam(false, 2.5)");
    EXPECT_FALSE(OVAssetsManager::IsLoadingDynamicClip);
    // 2.5 has an exact float form, so plain equality is enough.
    EXPECT_EQ(OVAssetsManager::AnimRefCacheTime, 2.5f);
    ScriptTree::Run("CS_SetAnimDynamicLoadParam(0, 10)");
    EXPECT_TRUE(OVAssetsManager::IsLoadingDynamicClip);
}

TEST_F(SystemApiClient, PhotoDownloadIsQueuedWithoutATaskId) {
    // The manager is shared, so the case compares with the count from before rather than with
    // zero.
    const std::size_t before = OVDownloadManager::Instance().TaskCount();
    // select('#', ...) counts the returned values; "0" means nothing at all came back, not even
    // nil. The queue is not updated here, so the address needs no server behind it.
    EXPECT_EQ(Eval("select('#', CS_DownloadPhoto('http://127.0.0.1:1/p.png', '" + tree.dir.Join("p.png") + "'))"), "0");
    EXPECT_EQ(OVDownloadManager::Instance().TaskCount(), before + 1);
}

// The download's end reaches the scripts with the task id CS_DownloadFile returned.
TEST(SystemApiDownload, FinishedDownloadCallsTheScriptsWithItsTaskId) {
    ovtest::HttpFaultServer server;
    // /a.bin is the only route. The request for "missing" has none and supplies the failing
    // download.
    server.Route("/a.bin", [](const auto& request, auto& connection) { connection.Answer(request, 200, "AAAA"); });
    ASSERT_TRUE(server.Start());

    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", R"(
        OVGameClient = {}
        function OVGameClient.init() end
        OVGameManager = { done = {} }
        function OVGameManager.onDownloadFile(ok, id)
            OVGameManager.done[#OVGameManager.done + 1] = tostring(ok) .. ':' .. id
        end
    )");
    // The host starts after the script is written, so the callback table exists before a download
    // can finish.
    ScriptTree::StartHost();
    tree.dir.MakeDir("dl");
    const std::string target = tree.dir.Join("dl/a.bin");
    // Both ids are kept in a Lua table, to be matched later against those the callback receives.
    ScriptTree::Run("ids = { CS_DownloadFile('" + server.Url("a.bin") + "', '" + target + "'), " +
                    "CS_DownloadFile('" + server.Url("missing") + "', '" + tree.dir.Join("dl/b.bin") + "') }");
    const std::string first = ScriptTree::Global("ids[1]");
    const std::string second = ScriptTree::Global("ids[2]");
    EXPECT_NE(first, second);

    ASSERT_TRUE(TcpTestServer::WaitUntil(
        [] {
            // Finished downloads reach the scripts through this update, so the wait has to call it
            // on every pass. It ends when the callback has recorded two results, or fails after
            // ten seconds.
            OVDownloadManager::Instance().Update();
            return ScriptTree::Global("#OVGameManager.done") == "2";
        },
        std::chrono::milliseconds(10000)));
    std::string errors;
    // The error lines of the log go into the failure message, to show why a download did not
    // succeed.
    for (const auto& line : tree.LogLinesWith("ERROR")) errors += line + "\n";
    EXPECT_EQ(ScriptTree::Global("OVGameManager.done[1]"), "true:" + first) << errors;
    EXPECT_EQ(ScriptTree::Global("OVGameManager.done[2]"), "false:" + second);
    EXPECT_EQ(tree.dir.ReadFile("dl/a.bin"), "AAAA");
}

}  // namespace
