// The device's voice messages reaching the scripts: the native side's text goes through
// OVGame's message entry and the deferred event queue, and the system logic's listener
// calls "OVGameManager.onVoiceEvent" and "OVGameManager.onVoiceVolume" in the next
// main-loop frame. The client boots for real with a start script that notes each call.

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/OVChineseConverter.h"
#include "core/OVEventManager.h"
#include "core/OVGame.h"
#include "script/OVSimpleLogic.h"
#include "tests/support/ScriptTree.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/FirstScene.h"

namespace {

using ovtest::ScriptTree;

constexpr const char* kStartScript = R"(
OVGameClient = {}
function OVGameClient.init(...) end
function OVGameClient.update(t) end
function OVGameClient.onAppQuit(t) end
OVGameManager = { heard = {} }
local function note(s) OVGameManager.heard[#OVGameManager.heard + 1] = s end
function OVGameManager.onVoiceVolume(v)
    if v == 13 then error('volume handler failed') end
    note('vol ' .. type(v) .. ' ' .. v)
end
function OVGameManager.onVoiceEvent(code, a, b)
    note('voice ' .. type(code) .. ' ' .. code .. '|' .. type(a) .. ' ' .. a .. '|' .. type(b) .. ' ' .. b)
end
)";

class VoiceEvents : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"gameconfig/lua/", "gameconfig/lua32/"}) {
            std::ofstream(std::filesystem::path(client.Root()) / folder / "ovgameclient.lua") << kStartScript;
        }
        // The bundles boot states 1 to 4 wait for.
        ovtest::WriteBootBundles(client.Root() + "/Orvane/resource");
        client.Boot();
        ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
        client.Frame();
        ASSERT_EQ(Heard(), "");
    }
    void TearDown() override { OVSimpleLogic::ms_bIsVoiceChs2Cht = false; }

    // What the scripts heard, one call a line.
    static std::string Heard() { return ScriptTree::Global("table.concat(OVGameManager.heard, '\\n')"); }

    ClientHarness client;
};

TEST_F(VoiceEvents, NativeMessageReachesTheScriptsInTheNextFrame) {
    OVGame::Instance().OnMessage("onVoiceVolume;57");
    OVGame::Instance().OnMessage("onVoiceEvent;3;voice.amr;hello");
    EXPECT_EQ(Heard(), "");  // nothing inside the message entry
    client.Frame();
    EXPECT_EQ(Heard(), "vol number 57\nvoice number 3|string voice.amr|string hello");
    client.Frame();
    EXPECT_EQ(Heard(), "vol number 57\nvoice number 3|string voice.amr|string hello");  // once
}

TEST_F(VoiceEvents, FieldsAreReadByPositionWithDefaultsForMissingOnes) {
    struct Case {
        const char* message;
        const char* heard;
    };
    const Case cases[] = {
        {"onVoiceVolume;loud", "vol number 0"},
        {"onVoiceVolume", "vol number 0"},
        {"onVoiceVolume;-4;extra", "vol number -4"},
        {"onVoiceVolume;99999999999", "vol number 0"},  // not a 32-bit number
        {"onVoiceEvent;2", "voice number 2|string |string "},
        {"onVoiceEvent;x;a;b", "voice number 0|string a|string b"},
        {"onVoiceEvent;;;", "voice number 0|string |string "},
        // The recognised text is the last field and keeps any ";" it contains.
        {"onVoiceEvent;5;a;b;c", "voice number 5|string a|string b;c"},
    };
    std::string expected;
    for (const Case& c : cases) {
        OVGame::Instance().OnMessage(c.message);
        expected += (expected.empty() ? "" : "\n") + std::string(c.heard);
    }
    client.Frame();
    EXPECT_EQ(Heard(), expected);
}

TEST_F(VoiceEvents, OnlyTheRecognisedTextIsConvertedToTraditionalChinese) {
    OVGame::Instance().OnMessage("onVoiceEvent;1;我爱;我爱中国");
    client.Frame();
    ScriptTree::Run("CS_SetVoiceChs2Cht(true)");
    OVGame::Instance().OnMessage("onVoiceEvent;1;我爱;我爱中国");
    client.Frame();
    ASSERT_EQ(OVChineseConverter::Chs2Cht("我爱中国"), "我愛中國");
    EXPECT_EQ(Heard(), "voice number 1|string 我爱|string 我爱中国\nvoice number 1|string 我爱|string 我愛中國");
}

TEST_F(VoiceEvents, ARaisingHandlerIsLoggedAndTheLaterEventsStillArrive) {
    OVGame::Instance().OnMessage("onVoiceVolume;13");
    OVGame::Instance().OnMessage("onVoiceVolume;14");
    client.Frame();
    EXPECT_EQ(Heard(), "vol number 14");
    EXPECT_NE(client.ReadLogs().find("volume handler failed"), std::string::npos);
}

TEST_F(VoiceEvents, OtherEventTypesAndTextlessEventsAreIgnoredOrReadAsEmpty) {
    OVEventManager::Instance().PostEvent(GameEventType::WeatherChange, std::any(std::string("onVoiceVolume;5")));
    OVEventManager::Instance().PostEvent(GameEventType::Scene_LoadFinish);
    OVEventManager::Instance().PostEvent(GameEventType::VoiceVolume);  // no text at all
    client.Frame();
    EXPECT_EQ(Heard(), "vol number 0");
}

TEST_F(VoiceEvents, ASecondInitDoesNotDeliverTwice) {
    OVSimpleLogic::Instance().Init();
    OVGame::Instance().OnMessage("onVoiceVolume;8");
    client.Frame();
    EXPECT_EQ(Heard(), "vol number 8");
}

}  // namespace
