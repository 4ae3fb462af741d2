// Device messages and SDK events from the native side.

#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "script/LuaScriptError.h"
#include "tests/support/ClientHarness.h"

namespace {

struct Posted {
    GameEventType type;
    std::string text;
    // Lets the tests compare whole lists, so a missing, extra or reordered event fails.
    bool operator==(const Posted&) const = default;
};

// Listens for a single delivery and returns what came out, in order. Events already waiting from
// earlier calls are included. The listener writes to a local list, so it must be removed before
// returning.
std::vector<Posted> DeliverAll() {
    std::vector<Posted> out;
    engine::Delegate<void(const EventData&)> listener = [&](const EventData& e) {
        // The pointer form of any_cast gives null for another type instead of throwing, so an
        // event without a string payload is noted with empty text.
        const std::string* text = std::any_cast<std::string>(&e.paramPlainObj);
        out.push_back({e.gameEventType, text ? *text : ""});
    };
    OVEventManager::Instance().onEvent += listener;
    OVEventManager::Instance().DoEventUpdate();
    OVEventManager::Instance().onEvent -= listener;
    return out;
}

TEST(NativeMessages, OnlyTheExactCommandWordCounts) {
    OVGame& game = OVGame::Instance();
    game.OnMessage("onVoiceEvent;3;room;member");
    game.OnMessage("OnVoiceEvent;3;room;member");  // capital first letter: nothing
    game.OnMessage("onVoiceVolume;42");
    game.OnMessage("onVoiceVolumeX;42");
    game.OnMessage("");
    game.OnMessage("onLoginSuccess;token");
    game.OnMessage("onLowMemory;extra;fields");  // field 0 alone is compared
    // Two of the seven messages become events, and each carries the whole message, not just its
    // value. The one ending in X shows that a matching beginning is not enough.
    EXPECT_EQ(DeliverAll(), (std::vector<Posted>{{GameEventType::Voice, "onVoiceEvent;3;room;member"},
                                                 {GameEventType::VoiceVolume, "onVoiceVolume;42"}}));
}

class SdkEvents : public ::testing::Test {
protected:
    // The order matters: the helper is set up again after the id has changed, so that the next SDK
    // event is read for the new publisher.
    void Publisher(int id) {
        client.config.platformId = id;
        PlatformHelper::InitPlatformHelper();
    }
    ClientHarness client;
};

TEST_F(SdkEvents, SystemLanguageIsKeptOnlyForTheListedCodes) {
    Publisher(107);
    OVGame& game = OVGame::Instance();
    struct Case {
        const char* event;
        const char* languageAfter;
    };
    // The rows build on each other, since a refused event must leave the language of the row
    // before. "zh-Hans" leaving "fr" in place shows that codes are matched with their case and not
    // lowered first. Spaces around the event number are accepted, but other characters are not.
    const Case cases[] = {
        {"114;fr", "fr"},      {"114;FR", "fr"},           {"114;zh-Hans", "fr"}, {"114", "fr"},
        {"114;zh-hans", "zh-hans"}, {" 114 ;de", "de"},    {"115;en", "de"},      {"x114;en", "de"},
    };
    for (const Case& c : cases) {
        game.OnEventFromSdk(c.event);
        EXPECT_EQ(game.GetSDKSystemLanguage(), c.languageAfter) << c.event;
    }
}

TEST_F(SdkEvents, GiftCardTakesTheFirstValue) {
    Publisher(107);
    OVGame::Instance().OnEventFromSdk("120;CARD-1;other");
    EXPECT_EQ(OVGame::Instance().GetGiftcardID(), "CARD-1");
    // An event without a value must not wipe the card already kept.
    OVGame::Instance().OnEventFromSdk("120");
    EXPECT_EQ(OVGame::Instance().GetGiftcardID(), "CARD-1");
}

TEST_F(SdkEvents, PrivacyAgreementIsReadForItsPublisherOnly) {
    // The publisher that ignores the event goes first; once the agreement is set, the false check
    // would prove nothing.
    Publisher(107);
    OVGame::Instance().OnEventFromSdk("2013");
    EXPECT_FALSE(OVGame::Instance().IsAgreePrivcy());
    Publisher(105);
    OVGame::Instance().OnEventFromSdk("2013;more;fields");
    EXPECT_TRUE(OVGame::Instance().IsAgreePrivcy());
}

TEST_F(SdkEvents, OtherPublishersKeepNothing) {
    Publisher(22);
    OVGame::Instance().OnEventFromSdk("114;fr");
    OVGame::Instance().OnEventFromSdk("120;CARD");
    EXPECT_EQ(OVGame::Instance().GetSDKSystemLanguage(), "");
    EXPECT_EQ(OVGame::Instance().GetGiftcardID(), "");
}

}  // namespace

namespace {

// The scripts hear of an SDK event first; a handler that raises still lets the error leave
// the entry, but the framework keeps its own reading of the event.
TEST(SdkEventsWithScripts, AFailingScriptHandlerDoesNotLoseTheFrameworksReading) {
    ClientHarness client({105, PlatformHelper::RuntimePlatform::Android, true});
    // Written before Boot so that the boot finds this script. The temporary stream closes at the
    // end of the statement, so the file is complete by then.
    std::ofstream(client.Root() + "/gameconfig/lua/ovgameclient.lua") << R"lua(
OVGameClient = {}
function OVGameClient.init(...) end
function OVGameClient.update(t) end
function OVGameClient.onAppQuit(t) end
OVGameManager = {}
function OVGameManager.onEventFromSdk(text) error("handler failed for " .. text) end
)lua";
    client.Boot();
    // The handler exists once the scripts are running; before that, the event would not reach it
    // and nothing would be thrown.
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 80));
    EXPECT_THROW(OVGame::Instance().OnEventFromSdk("2013"), LuaScriptError);
    EXPECT_TRUE(OVGame::Instance().IsAgreePrivcy());

    // The language is kept for this publisher and not for 105, so the helper is switched while the
    // same scripts go on running.
    client.config.platformId = 107;
    PlatformHelper::InitPlatformHelper();
    EXPECT_THROW(OVGame::Instance().OnEventFromSdk("114;de"), LuaScriptError);
    EXPECT_EQ(OVGame::Instance().GetSDKSystemLanguage(), "de");
}

}  // namespace

namespace {

// The bridge's simulated voice-room answers are SDK events: they come back
// through the client's SDK entry, so the scripts hear them.
TEST(SdkEventsWithScripts, TheBridgesSimulatedAnswersReachTheScripts) {
    ClientHarness client;
    // This handler prints what it hears, which turns a call into the scripts into a log line the
    // test can look for.
    std::ofstream(client.Root() + "/gameconfig/lua/ovgameclient.lua") << R"lua(
OVGameClient = {}
function OVGameClient.init(...) end
function OVGameClient.update(t) end
function OVGameClient.onAppQuit(t) end
OVGameManager = {}
function OVGameManager.onEventFromSdk(text) print("heard " .. text) end
)lua";
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 80));
    PlatformHelper::Instance()->CS_GcloudVoiceJoinTeamRoom("team", 1000);
    PlatformHelper::Instance()->CS_GcloudVoiceQuitRoom("team");
    client.Frames(4);  // the answers come 0.1 s of game time later
    const std::string logs = client.ReadLogs();
    // The two lines are searched for separately, so their order is not checked.
    EXPECT_NE(logs.find("LUA: heard 2001;1"), std::string::npos) << logs;
    EXPECT_NE(logs.find("LUA: heard 2003;6"), std::string::npos) << logs;
}

}  // namespace
