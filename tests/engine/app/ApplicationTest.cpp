/*
 * Checks the process-wide settings behind Application and Screen, plus what SystemInfo and the
 * tick clocks report. These classes are called through static functions, so a change made in one
 * test stays visible to the next one in the same process. The platform and quit checks therefore
 * start from the defaults and finish with ResetForTests, and the screen checks read the default
 * width before changing it.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/Tick.h"

namespace {

using engine::Application;
using engine::RuntimePlatform;
using engine::Screen;

TEST(ApplicationTest, PlatformNamesParseBack) {
    struct Case {
        const char* text;
        RuntimePlatform platform;
    };
    const Case cases[] = {
        {"linux", RuntimePlatform::LinuxPlayer},   {"windows", RuntimePlatform::WindowsPlayer},
        {"editor", RuntimePlatform::WindowsEditor}, {"android", RuntimePlatform::Android},
        {"iphone", RuntimePlatform::IPhonePlayer},  {"osx", RuntimePlatform::OSXPlayer},
    };
    for (const auto& c : cases) {
        RuntimePlatform parsed = RuntimePlatform::OSXPlayer;
        // The start value must differ from the expected one, or a parse that returned true without
        // writing its result would pass. The "osx" case therefore starts from LinuxPlayer.
        if (c.platform == RuntimePlatform::OSXPlayer) parsed = RuntimePlatform::LinuxPlayer;
        EXPECT_TRUE(Application::ParsePlatform(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.platform) << c.text;
        EXPECT_EQ(Application::PlatformName(c.platform), c.text);
    }
    RuntimePlatform parsed = RuntimePlatform::LinuxPlayer;
    // A capital letter is accepted here, although the table above spells the name "android".
    EXPECT_TRUE(Application::ParsePlatform("Android", parsed));
    EXPECT_EQ(parsed, RuntimePlatform::Android);
}

TEST(ApplicationTest, UnknownPlatformNamesAreRefused) {
    // Only whole names match: "linux " has a trailing space that is not trimmed, "androidx" runs
    // past a known name and "win" stops short of one.
    for (const char* text : {"", "ios", "linux ", "androidx", "win"}) {
        RuntimePlatform parsed = RuntimePlatform::IPhonePlayer;
        EXPECT_FALSE(Application::ParsePlatform(text, parsed)) << '"' << text << '"';
        EXPECT_EQ(parsed, RuntimePlatform::IPhonePlayer) << "left alone on failure";
    }
}

TEST(ApplicationTest, EditorFlagFollowsThePlatformAndQuitIsRemembered) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Application::isEditor());
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    EXPECT_TRUE(Application::isEditor());
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    EXPECT_FALSE(Application::isEditor());

    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    Application::ResetForTests();
    EXPECT_FALSE(Application::IsQuitRequested());
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
}

TEST(ScreenTest, ResolutionRefusesNonPositiveSizes) {
    EXPECT_EQ(Screen::width(), Screen::DefaultWidth);
    Screen::SetResolution(1920, 1080, false);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_FALSE(Screen::fullScreen());
    // Each refused call also asks for full screen. The flag staying false shows that a bad size
    // drops the whole call, not just the bad number.
    Screen::SetResolution(0, 600, true);
    Screen::SetResolution(800, -1, true);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_FALSE(Screen::fullScreen());

    EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
    Screen::SetSleepTimeout(Screen::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
}

TEST(SystemInfoTest, AnswersSomethingReal) {
    EXPECT_FALSE(engine::SystemInfo::deviceModel().empty());
    EXPECT_GT(engine::SystemInfo::systemMemorySize(), 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(engine::SystemInfo::operatingSystem().rfind("Linux ", 0), 0u);
}

TEST(TickTest, LocalClockTicksCountFromYearOne) {
    // 2020-01-01 in ticks; a running machine is past it and before year 2200.
    constexpr std::int64_t k2020 = 637134336000000000LL;
    // A day has 864,000,000,000 ticks of 100 ns, so this bound is 803,168 whole days after the
    // start of year one.
    constexpr std::int64_t k2200 = 693937152000000000LL;
    const std::int64_t ticks = engine::LocalClockTicks();
    EXPECT_GT(ticks, k2020);
    EXPECT_LT(ticks, k2200);
    const std::int64_t a = engine::TickCountMs();
    const std::int64_t b = engine::TickCountMs();
    // Both calls can fall within the same millisecond, so equal values are allowed.
    EXPECT_LE(a, b);
}

}  // namespace
