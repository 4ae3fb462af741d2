/*
 * Checks how OVSettings applies graphics settings for each platform and watches the screen size. A
 * test bridge chooses the platform that is reported, while the engine's own screen, quality and
 * application state shows the result. Size changes are posted as events and reach listeners only
 * when the event manager is updated, so the tests deliver them by hand and count them. The last
 * test runs the same watch inside the whole client's main loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/OVEventManager.h"
#include "core/OVInternalConfig.h"
#include "core/OVSettings.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "platform/PlatformHelper.h"
#include "tests/support/ClientHarness.h"

namespace {

using Platform = PlatformHelper::RuntimePlatform;
using engine::Screen;
using Resolution = OVSettings::Resolution;

// Reports the platform a test asks for and notes the brightness values handed to it, in a list
// that belongs to the fixture.
class PlatformBridge : public PlatformHelper {
public:
    PlatformBridge(Platform platform, std::vector<float>* brightness)
        : m_Platform(platform), m_Brightness(brightness) {}
    RuntimePlatform GetRuntimePlatform() override { return m_Platform; }
    void SetBrightness(float value) override { m_Brightness->push_back(value); }

private:
    Platform m_Platform;
    std::vector<float>* m_Brightness;
};

class Settings : public ::testing::Test {
protected:
    // The factory captures the fixture, so it must not outlive it.
    void TearDown() override { PlatformHelper::SetFactory(nullptr); }

    // May be called again within a test to switch platform, since it replaces both the factory and
    // the bridge.
    void UseBridge(Platform platform) {
        PlatformHelper::SetFactory(
            [this, platform] { return std::make_unique<PlatformBridge>(platform, &brightness); });
        PlatformHelper::InitPlatformHelper();
    }

    // Delivers the posted events and answers how many screen-size changes were among them.
    int DeliveredSizeChanges() {
        // Delivery uses up the posted events, so each call counts only the changes since the one
        // before.
        int count = 0;
        engine::Delegate<void(const EventData&)> listener = [&](const EventData& e) {
            if (e.gameEventType == GameEventType::Game_ScreenSizeChanged) ++count;
        };
        OVEventManager::Instance().onEvent += listener;
        OVEventManager::Instance().DoEventUpdate();
        // The listener refers to local variables and must be gone before they are.
        OVEventManager::Instance().onEvent -= listener;
        return count;
    }

    OVSettings& S() { return OVSettings::Instance(); }
    std::vector<float> brightness;
};

TEST_F(Settings, InitChoosesQualityFrameRateAndSyncByPlatform) {
    struct Case {
        // The platform the bridge reports and the engine's own platform are set separately because
        // they decide different things. With the bridge at WindowsEditor, vertical sync keeps its
        // default only if the engine is an editor too, while WindowsRelease lowers the quality to
        // 3 although the engine runs as WindowsPlayer.
        Platform platform;
        engine::RuntimePlatform engine;
        int quality;
        int vsync;
        bool phoneResolution;
    };
    const Case cases[] = {
        {Platform::Android, engine::RuntimePlatform::Android, 3, 0, true},
        {Platform::IPhonePlayer, engine::RuntimePlatform::IPhonePlayer, 5, 0, true},
        {Platform::WindowsPlayer, engine::RuntimePlatform::WindowsPlayer, 5, 0, false},
        {Platform::WindowsEditor, engine::RuntimePlatform::WindowsEditor, 5, engine::QualitySettings::DefaultVSyncCount,
         false},
        {Platform::WindowsEditor, engine::RuntimePlatform::LinuxPlayer, 5, 0, false},
        {Platform::WindowsRelease, engine::RuntimePlatform::WindowsPlayer, 3, 0, false},
    };
    for (const Case& c : cases) {
        // Every row starts from the engine's defaults, so that no value set by the row before can
        // pass for a result.
        engine::Application::ResetForTests();
        engine::QualitySettings::ResetForTests();
        Screen::ResetForTests();
        engine::Application::SetPlatform(c.engine);
        UseBridge(c.platform);
        // The refresh rate starts at 60, so a 30 later shows that Init applied the resolution
        // again. The width and height alone would not, because they stay the same.
        Screen::SetResolution(1080, 2340, true, 60);

        S().Init();
        // The row number is the distance of this element from the start of the array, and is used
        // only in failure messages.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(S().GetQualityLevel(), c.quality) << row;
        EXPECT_EQ(engine::Application::targetFrameRate(), 30) << row;
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), c.vsync) << row;
        EXPECT_EQ(S().CurScreenWidth, 1080) << row;
        EXPECT_EQ(S().CurScreenHeight, 2340) << row;
        EXPECT_EQ(Screen::refreshRate(), c.phoneResolution ? 30 : 60) << row << ": the phones re-apply the resolution";
        EXPECT_EQ(Screen::width(), 1080) << row;
    }
    EXPECT_EQ(OVEventManager::Instance().PendingCount(), 0u) << "Init announces nothing";
}

TEST_F(Settings, EachScreenSizeChangeIsAnnouncedOnce) {
    UseBridge(Platform::Android);
    S().Init();
    S().Update();
    EXPECT_EQ(DeliveredSizeChanges(), 0) << "an unchanged size";

    Screen::SetResolution(Screen::DefaultHeight, Screen::DefaultWidth, true);  // rotated
    S().Update();
    // The first Update stores the new size, so the second finds no difference and posts nothing.
    S().Update();
    EXPECT_EQ(DeliveredSizeChanges(), 1);
    EXPECT_EQ(S().CurScreenWidth, Screen::DefaultHeight);
    EXPECT_EQ(S().CurScreenHeight, Screen::DefaultWidth);

    // Width and height are changed one at a time to show that either alone is enough for an
    // announcement.
    Screen::SetResolution(Screen::DefaultHeight, 1000, true);  // only the height changes
    S().Update();
    Screen::SetResolution(900, 1000, true);  // then only the width
    S().Update();
    EXPECT_EQ(DeliveredSizeChanges(), 2);
}

TEST_F(Settings, SettingTheResolution) {
    UseBridge(Platform::WindowsPlayer);
    S().Init();

    // Asks for the current size but with full screen off. The call returns early when the size
    // matches, so the flag is not applied either.
    S().SetScreenResolution(Screen::DefaultWidth, Screen::DefaultHeight, false);
    EXPECT_EQ(DeliveredSizeChanges(), 0) << "the current size does nothing";
    EXPECT_TRUE(Screen::fullScreen()) << "not even the full-screen flag";

    S().SetScreenResolution(1600, 900, false);
    EXPECT_EQ(Screen::width(), 1600);
    EXPECT_EQ(Screen::height(), 900);
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(S().CurScreenWidth, 1600);
    // SetScreenResolution posts the event and updates the stored size itself, so the watch sees
    // nothing new.
    S().Update();
    EXPECT_EQ(DeliveredSizeChanges(), 1) << "the watch does not announce it a second time";

    // A zero or negative side must leave the stored size alone. If it were stored, it would differ
    // from the real screen and the next Update would announce a change that never happened.
    for (const Resolution bad : {Resolution{0, 900}, Resolution{1600, -1}, Resolution{0, 0}}) {
        S().SetScreenResolution(bad.width, bad.height, true);
        EXPECT_EQ(S().CurScreenWidth, 1600);
        EXPECT_EQ(S().CurScreenHeight, 900);
    }
    S().Update();
    EXPECT_EQ(DeliveredSizeChanges(), 0) << "a size the engine refuses is not announced";
}

TEST_F(Settings, DesktopReleaseUsesItsDefaultResolutionAndRemembersIt) {
    UseBridge(Platform::WindowsRelease);
    OVInternalConfig& config = OVInternalConfig::Instance();
    config.WindowReleaseDefaultScreenResolutionCount = 2;
    // The three lists are read by position: 1920 by 1080 has priority 1 and 1280 by 720 has
    // priority 2, where the lower number is preferred.
    config.ScreenResolutionWidth = {1920, 1280};
    config.ScreenResolutionHeight = {1080, 720};
    config.ScreenResolutionPriority = {1, 2};
    // Only 1280 by 720 fits a display of this size.
    Screen::SetDisplaySize(1600, 900);
    S().Init();
    ASSERT_EQ(S().CurScreenWidth, 1280) << "the engine's start size happens to be the default";

    // The default chosen in place of 800 by 600 equals the current size, so nothing is changed or
    // announced.
    S().SetScreenResolution(800, 600, false);
    EXPECT_EQ(Screen::width(), 1280) << "the request is replaced by the default";
    EXPECT_EQ(DeliveredSizeChanges(), 0);

    // Now both entries fit, and the one with priority 1 wins.
    Screen::SetDisplaySize(2560, 1440);
    S().SetScreenResolution(800, 600, false);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(DeliveredSizeChanges(), 1);
    // The size stored in the preferences is the one applied, not the 800 by 600 that was asked
    // for.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Screen::WindowWidthPrefKey), 1920);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Screen::WindowHeightPrefKey), 1080);
}

TEST(DefaultResolution, ChoosesByUserIndexThenPriority) {
    const std::vector<std::int32_t> widths{1920, 1280};
    const std::vector<std::int32_t> heights{1080, 720};
    const std::vector<std::int32_t> priorities{1, 2};
    struct Case {
        const char* what;
        int index;
        int count;
        int displayWidth;
        int displayHeight;
        Resolution expected;
    };
    // Index 0 means that the user chose nothing. An index from 1 up to the count picks that entry
    // without regard to the display, and an index outside that range falls back to the best
    // priority among the entries that fit. An entry fits only if both its width and its height do.
    const Case cases[] = {
        {"only the smaller fits", 0, 2, 1600, 900, {1280, 720}},
        {"both fit, lower priority wins", 0, 2, 2560, 1440, {1920, 1080}},
        {"an exact fit counts", 0, 2, 1920, 1080, {1920, 1080}},
        {"width fits but height does not", 0, 2, 1920, 1000, {1280, 720}},
        {"none fits: the display itself", 0, 2, 1024, 768, {1024, 768}},
        {"the user's entry, counted from 1", 2, 2, 2560, 1440, {1280, 720}},
        {"the user's entry even when larger than the display", 1, 2, 1024, 768, {1920, 1080}},
        {"an index past the count", 3, 2, 2560, 1440, {1920, 1080}},
        {"an index past the lists", 2, 5, 1600, 900, {1280, 720}},
        {"a negative index", -1, 2, 1600, 900, {1280, 720}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVSettings::ChooseDefaultResolution(c.index, c.count, widths, heights, priorities, c.displayWidth,
                                                      c.displayHeight),
                  c.expected)
            << c.what;
    }
    // The first two entries share priority 5, so the earlier one is kept.
    EXPECT_EQ(OVSettings::ChooseDefaultResolution(0, 3, {800, 1024, 640}, {600, 768, 480}, {5, 5, 99}, 1920, 1080),
              (Resolution{800, 600}))
        << "the earliest wins a tie; priority 99 never wins";
    // The priority list has one element, so only the first entry, 800 by 600, can be used.
    EXPECT_EQ(OVSettings::ChooseDefaultResolution(1, 3, {800, 1024}, {600, 768, 480}, {5}, 1920, 1080),
              (Resolution{800, 600}))
        << "lists of unequal length are read as far as all three go";
    // Entry 2 lies beyond the shortest list, so the choice falls back to the one usable entry,
    // which fits the display.
    EXPECT_EQ(OVSettings::ChooseDefaultResolution(2, 3, {800, 1024}, {600, 768, 480}, {5}, 1920, 1080),
              (Resolution{800, 600}));
}

TEST_F(Settings, OutlineBrightnessAndBattery) {
    UseBridge(Platform::WindowsPlayer);
    EXPECT_TRUE(S().RenderActorOutline);
    S().SetRenderActorOutline(true);
    EXPECT_TRUE(S().RenderActorOutline);
    S().SetRenderActorOutline(false);
    EXPECT_FALSE(S().RenderActorOutline);

    S().SetScreenBrightness(0.3f);
    EXPECT_FLOAT_EQ(S().GetScreenBrightness(), 1.0f) << "the desktop ignores brightness";
    // No Init follows the switch, so the setter must look at the platform at the time of the call.
    UseBridge(Platform::IPhonePlayer);
    S().SetScreenBrightness(0.3f);
    EXPECT_FLOAT_EQ(S().GetScreenBrightness(), 0.3f);
    // On the iPhone the value goes to the engine and not through the bridge.
    EXPECT_TRUE(brightness.empty());
    UseBridge(Platform::Android);
    S().SetScreenBrightness(0.6f);
    EXPECT_EQ(brightness, std::vector<float>{0.6f}) << "Android hands it to the bridge";
    // The engine's value is still the 0.3 set as an iPhone, since the Android path does not touch
    // it.
    EXPECT_FLOAT_EQ(S().GetScreenBrightness(), 0.3f);

    engine::SystemInfo::SetBatteryStatus(engine::BatteryStatus::Charging);
    EXPECT_TRUE(S().IsBatteryCharging());
    // Only the Charging status counts; a full battery does not.
    for (auto status : {engine::BatteryStatus::Full, engine::BatteryStatus::Discharging,
                        engine::BatteryStatus::NotCharging, engine::BatteryStatus::Unknown}) {
        engine::SystemInfo::SetBatteryStatus(status);
        EXPECT_FALSE(S().IsBatteryCharging());
    }
}

TEST(SettingsInTheClient, ARotationDuringTheMainLoopIsAnnouncedOnce) {
    BridgeConfig config;
    config.runtime = Platform::WindowsPlayer;
    ClientHarness client(config);
    client.Boot();
    // The listener is added after the game state is reached, so size changes during start-up are
    // not counted.
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
    EXPECT_EQ(OVSettings::Instance().GetQualityLevel(), 5);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);

    int changes = 0;
    engine::Delegate<void(const EventData&)> listener = [&](const EventData& e) {
        if (e.gameEventType == GameEventType::Game_ScreenSizeChanged) ++changes;
    };
    OVEventManager::Instance().onEvent += listener;
    // Frames without a change come first, to show that the running client does not announce a size
    // by itself.
    client.Frames(3);
    EXPECT_EQ(changes, 0);
    Screen::SetResolution(Screen::DefaultHeight, Screen::DefaultWidth, true);
    // The watch runs on several frames after the rotation, yet a single event must arrive.
    client.Frames(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(OVSettings::Instance().CurScreenWidth, Screen::DefaultHeight);
    // The delegate refers to the local counter, so it is removed before the counter goes out of
    // scope.
    OVEventManager::Instance().onEvent -= listener;
}

}  // namespace
