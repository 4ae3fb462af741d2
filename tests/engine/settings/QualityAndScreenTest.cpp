/*
 * Checks that static engine settings keep asked values within their limits, refuse unusable sizes
 * and go back to defaults. The values live in static state, and the tests assert starting values
 * before or after their own writes, so they rely on fresh defaults: one test leaves the window at
 * 1024 by 768, while another expects the default width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"

namespace {

using engine::Application;
using engine::QualitySettings;
using engine::Screen;
using engine::SystemInfo;

TEST(QualitySettingsTest, LevelsAreClampedIntoTheOfferedRange) {
    ASSERT_EQ(QualitySettings::LevelCount(), 6);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::LevelCount() - 1) << "start level";
    struct Case {
        int asked;
        int kept;
    };
    // 6 is the first level past the end and falls back to 5, so the limit is the last index, not
    // the count.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{6, 5}, Case{-1, 0}, Case{1000, 5}}) {
        QualitySettings::SetQualityLevel(c.asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.kept) << c.asked;
    }
    QualitySettings::ResetForTests();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

TEST(QualitySettingsTest, SyncCountStaysBetweenOffAndFour) {
    EXPECT_EQ(QualitySettings::vSyncCount(), QualitySettings::DefaultVSyncCount);
    struct Case {
        int asked;
        int kept;
    };
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{5, 4}, Case{-3, 0}}) {
        QualitySettings::SetVSyncCount(c.asked);
        EXPECT_EQ(QualitySettings::vSyncCount(), c.kept) << c.asked;
    }
}

TEST(ApplicationFrameRateTest, StartsAtPlatformDefaultAndResets) {
    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    Application::ResetForTests();
    EXPECT_EQ(Application::targetFrameRate(), -1);
}

TEST(ScreenTest, ResolutionCarriesItsRefreshRate) {
    EXPECT_EQ(Screen::refreshRate(), Screen::DefaultDisplayRefreshRate);
    Screen::SetResolution(800, 600, false, 30);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(Screen::refreshRate(), 30);
    // Without a preferred rate the display's own rate applies again.
    Screen::SetResolution(1024, 768, true);
    EXPECT_EQ(Screen::refreshRate(), Screen::DefaultDisplayRefreshRate);
    // A refused size leaves the rate too.
    Screen::SetResolution(0, 768, true, 25);
    // Width is still 1024 from the call before, so a zero side refuses the whole call, including
    // its rate of 25.
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::refreshRate(), Screen::DefaultDisplayRefreshRate);
}

TEST(ScreenTest, DisplaySizeIsApartFromTheWindow) {
    EXPECT_EQ(Screen::displayWidth(), Screen::DefaultDisplayWidth);
    EXPECT_EQ(Screen::displayHeight(), Screen::DefaultDisplayHeight);
    Screen::SetDisplaySize(2560, 1440);
    // Both refused calls carry one usable side. If sides were checked separately, 900 or 1600
    // would show up below.
    Screen::SetDisplaySize(-1, 900);
    Screen::SetDisplaySize(1600, 0);
    EXPECT_EQ(Screen::displayWidth(), 2560);
    EXPECT_EQ(Screen::displayHeight(), 1440);
    EXPECT_EQ(Screen::width(), Screen::DefaultWidth) << "the window keeps its own size";
}

TEST(ScreenTest, BrightnessIsClampedToUnitRange) {
    EXPECT_FLOAT_EQ(Screen::brightness(), 1.0f);
    struct Case {
        float asked;
        float kept;
    };
    // NaN fails ordinary comparisons, so a plain min/max clamp could let it through; here it must
    // become 0. Infinity clamps to 1 like other large values.
    const Case cases[] = {
        {0.25f, 0.25f},
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {1.5f, 1.0f},
        {-0.5f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case c : cases) {
        Screen::SetBrightness(c.asked);
        EXPECT_FLOAT_EQ(Screen::brightness(), c.kept) << c.asked;
    }
}

TEST(SystemInfoTest, BatteryStatusCanBeSetAndCleared) {
    // The real status differs between machines, so it is read first and compared after clearing.
    // Setting two different values means at least one of them differs from the machine's own.
    const engine::BatteryStatus machine = SystemInfo::batteryStatus();
    SystemInfo::SetBatteryStatus(engine::BatteryStatus::Charging);
    EXPECT_EQ(SystemInfo::batteryStatus(), engine::BatteryStatus::Charging);
    SystemInfo::SetBatteryStatus(engine::BatteryStatus::Full);
    EXPECT_EQ(SystemInfo::batteryStatus(), engine::BatteryStatus::Full);
    SystemInfo::ClearBatteryStatus();
    EXPECT_EQ(SystemInfo::batteryStatus(), machine);
}

}  // namespace
