// The simulated voice rooms: each join or quit answers with its own SDK event
// 0.1 s of game time after the call.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "platform/PlatformIOS.h"
#include "tests/support/ClientHarness.h"

namespace {

class VoiceRooms : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformHelper::SetSdkEventSink([this](const std::string& text) { events.push_back(text); });
        client.Boot();
        client.Frame(kDt);  // the entry component is up; routines can run on it
        bridge = PlatformHelper::Instance();
        ASSERT_NE(bridge, nullptr);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        PlatformHelper::SetSdkEventSink(nullptr);
    }

    static constexpr float kDt = 0.025f;
    ClientHarness client;
    PlatformHelper* bridge = nullptr;
    std::vector<std::string> events;
};

TEST_F(VoiceRooms, EachCallAnswersAfterATenthOfASecondOfGameTime) {
    EXPECT_EQ(bridge->CS_GcloudVoiceJoinTeamRoom("team", 1000), PlatformHelper::GCLOUD_VOICE_SUCC);
    client.Frames(2, kDt);  // 0.05 s
    EXPECT_EQ(bridge->CS_GcloudVoiceJoinNationalRoom("nation", 1, 1000), PlatformHelper::GCLOUD_VOICE_SUCC);
    EXPECT_EQ(bridge->CS_GcloudVoiceQuitRoom("team"), PlatformHelper::GCLOUD_VOICE_SUCC);
    client.Frame(kDt);  // 0.075 s after the first join
    EXPECT_TRUE(events.empty());
    client.Frame(kDt);  // 0.1 s
    EXPECT_EQ(events, (std::vector<std::string>{"2001;1"}));
    client.Frame(kDt);  // 0.075 s after the second pair
    EXPECT_EQ(events.size(), 1u);
    client.Frame(kDt);  // 0.1 s: both answers of the second pair, in call order
    EXPECT_EQ(events, (std::vector<std::string>{"2001;1", "2001;1", "2003;6"}));
    client.Frames(20, kDt);
    EXPECT_EQ(events.size(), 3u);  // one event per call
}

TEST_F(VoiceRooms, NothingArrivesWhileGameTimeStandsStill) {
    engine::Time::SetTimeScale(0.0f);
    bridge->CS_GcloudVoiceJoinTeamRoom("team", 1000);
    bridge->CS_GcloudVoiceQuitRoom("team");
    client.Frames(40, kDt);  // one real second
    EXPECT_TRUE(events.empty());
    engine::Time::SetTimeScale(1.0f);
    client.Frames(4, kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"2001;1", "2003;6"}));
}

TEST_F(VoiceRooms, TheIOSBridgeSimulatesNoRoom) {
    PlatformIOS ios;
    ios.Init();
    EXPECT_EQ(ios.CS_GcloudVoiceJoinTeamRoom("team", 1000), 0);
    EXPECT_EQ(ios.CS_GcloudVoiceJoinNationalRoom("nation", 2, 1000), 0);
    EXPECT_EQ(ios.CS_GcloudVoiceQuitRoom("team"), 0);
    client.Frames(10, kDt);
    EXPECT_TRUE(events.empty());
}

}  // namespace
