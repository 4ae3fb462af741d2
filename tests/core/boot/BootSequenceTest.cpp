// The boot's milestones and SDK commands, in order, for the publishers the
// client treats specially, on a first and on a later run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameInterface.h"
#include "engine/core/PlayerPrefs.h"
#include "tests/support/ClientHarness.h"

namespace {

using Runtime = PlatformHelper::RuntimePlatform;
using Events = std::vector<std::string>;

// The publisher-specific commands at each boot moment; everything else in a
// boot is the same for every publisher.
struct PublisherCase {
    int id;
    Events everyRunFirst;     // first frame, before the first-run check
    Events firstRunOnly;      // first frame, first run, after "H3D_1MonoStartFirst"
    Events everyRunLast;      // first frame, before "H3D_1MonoStart"
    Events state0;            // every frame of state 0, after "H3D_2InitSDK"
    Events update_start;      // state 2 -> 3
    Events update_finish;     // state 3 -> 4
    Events load_finish;       // state 4 -> 5
};

void PrintTo(const PublisherCase& c, std::ostream* os) { *os << "publisher " << c.id; }

std::string Cmd(const std::string& text) { return "cmd 1008 " + text; }

Events Expected(const PublisherCase& c, bool firstRun) {
    Events e;
    auto add = [&e](const Events& more) { e.insert(e.end(), more.begin(), more.end()); };
    add(c.everyRunFirst);
    if (firstRun) {
        e.push_back("talk H3D_1MonoStartFirst");
        add(c.firstRunOnly);
    }
    add(c.everyRunLast);
    e.push_back("talk H3D_1MonoStart");
    e.push_back("talk H3D_2InitSDK");
    add(c.state0);
    e.push_back("InitSDK");
    e.push_back("EnterHost");
    e.push_back("talk H3D_3UpdateStart");
    add(c.update_start);
    e.push_back("talk H3D_4UpdateFinish");
    e.push_back("talk qe_loading_start|first_open");
    add(c.update_finish);
    e.push_back("talk H3D_5ResFinish");
    e.push_back("talk qe_loading_end|first_open");
    e.push_back("talk H3D_6LoadFinish");
    e.push_back("CompleteLoadRes");
    add(c.load_finish);
    return e;
}

const PublisherCase kCases[] = {
    {0, {}, {}, {}, {}, {}, {}, {}},
    {20, {}, {Cmd("facebook|Firstopen"), Cmd("appsflyer|Firstopen"), Cmd("firebase|Firstopen"), Cmd("kv|258")}, {}, {},
     {}, {}, {}},
    {22, {}, {Cmd("appsflyer|GameStart")}, {Cmd("bi|Launch")}, {}, {Cmd("bi|InstallStart")},
     {Cmd("bi|InstallFinish"), Cmd("bi|LoadStart")}, {}},
    {101, {}, {}, {}, {}, {}, {}, {Cmd("appsflyer|Activegame")}},
    {103, {}, {Cmd("vietnam|complete_registration")}, {}, {}, {Cmd("vietnam|cdn_start")}, {Cmd("vietnam|cdn_complete")},
     {}},
    {105, {}, {}, {}, {}, {}, {}, {}},
    {107, {Cmd("varnu|client_start")}, {Cmd("varnu|playopeninganimation")}, {}, {"cmd 97 "},
     {Cmd("varnu|startupdatingclient")}, {Cmd("varnu|endupdate")}, {}},
};

class BootSequence : public ::testing::TestWithParam<std::tuple<PublisherCase, bool>> {};

TEST_P(BootSequence, SendsMilestonesAndCommandsInOrder) {
    const auto& [c, firstRun] = GetParam();
    // The editor skips the start-up updater, whose own milestones its tests cover.
    ClientHarness client({c.id, Runtime::WindowsEditor, true});
    if (!firstRun) {
        engine::PlayerPrefs::SetInt("H3DFirst", 1);
        engine::PlayerPrefs::Save();
    }
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
    client.Frames(3);  // the main loop sends nothing more
    EXPECT_EQ(client.events, Expected(c, firstRun));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("H3DFirst", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Publishers, BootSequence,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return "Publisher" + std::to_string(std::get<0>(info.param).id) +
                                    (std::get<1>(info.param) ? "FirstRun" : "LaterRun");
                         });

TEST(Boot, StatesAdvanceOneAtATimeAndNeverGoBack) {
    ClientHarness client;
    client.Boot();
    // Some states wait on loads (the UI font in state 2, the shader and UI bundles in
    // state 4) or on the update dialog's language check in state 3, but none is skipped.
    std::vector<int> states;
    for (int i = 0; i < 20 && (states.empty() || states.back() != 5); ++i) {
        client.Frame();
        states.push_back(static_cast<int>(client.State()));
    }
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 5);
    for (std::size_t i = 1; i < states.size(); ++i) {
        EXPECT_TRUE(states[i] == states[i - 1] || states[i] == states[i - 1] + 1)
            << "state " << states[i - 1] << " then " << states[i];
    }
}

TEST(Boot, StaysInStateZeroWhileTheBridgeSaysNoAndAsksForTheLanguageEveryFrame) {
    ClientHarness client({107, Runtime::Android, false});
    client.Boot();
    client.Frames(4);
    EXPECT_EQ(client.State(), OVGame::GameState::State_Init);
    int asks = 0;
    for (const auto& e : client.events) asks += e == "cmd 97 ";
    EXPECT_EQ(asks, 4);

    client.config.checkUpdate = true;
    client.Frame();
    EXPECT_EQ(client.State(), OVGame::GameState::State_InitSDK);
    // The frame of the change asks once more, after the milestone.
    ASSERT_GE(client.events.size(), 2u);
    EXPECT_EQ(client.events[client.events.size() - 2], "talk H3D_2InitSDK");
    EXPECT_EQ(client.events.back(), "cmd 97 ");
    client.Frame();
    EXPECT_EQ(client.events.back(), "EnterHost");  // no more asks after state 0
}

TEST(Boot, PublisherOnIPhoneWaitsForThePrivacyAgreement) {
    ClientHarness client({105, Runtime::IPhonePlayer, true});
    client.Boot();
    client.Frames(10);
    EXPECT_EQ(client.State(), OVGame::GameState::State_InitSDK);
    EXPECT_EQ(client.events.back(), "talk H3D_2InitSDK");
    EXPECT_FALSE(GameInterface::CanPlayCG());

    // The agreement arrives before the scripts run and still lets the boot go on.
    OVGame::Instance().OnEventFromSdk("2013");
    EXPECT_TRUE(GameInterface::CanPlayCG());
    EXPECT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
}

TEST(Boot, SamePublisherOnAndroidDoesNotWait) {
    ClientHarness client({105, Runtime::Android, true});
    client.Boot();
    client.Frames(2);
    EXPECT_EQ(client.State(), OVGame::GameState::State_InitLoad);
    EXPECT_TRUE(GameInterface::CanPlayCG());
}

TEST(Boot, StartUpOpensTheLogFileWithItsFirstLine) {
    ClientHarness client;
    client.Boot();
    EXPECT_NE(client.ReadLogs().find(": INFO: LogInit!"), std::string::npos);
}

}  // namespace
