// The general script functions that forward to the settings, the UI mode, the memory and
// asset managers and the full-screen film player: the arguments arrive with the binding
// conversions (truncated integers, 0 counting as true) and land where the engine reads them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVMemoryManager.h"
#include "core/OVSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/ScriptTree.h"
#include "ui/UIModeObject.h"

namespace {

using ovtest::ScriptTree;

// Calls the script functions from a started Lua host and reads the results from the engine's own
// getters, the settings singleton or a Lua global. Most of that state is process-wide, so TearDown
// sets it back by hand and resets the engine, which SetUp also does before the host starts. Cases
// that need time to pass step the engine themselves with a fixed frame length, so film and memory
// checks do not wait on real time. WriteFilm builds the small film file that the playback case
// needs.
class LuaUtilsEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        // The start script has to be in the tree by now, because the host starts with it.
        ScriptTree::StartHost();
    }
    void TearDown() override {
        engine::QualitySettings::ResetForTests();
        engine::Screen::ResetForTests();
        engine::SystemInfo::ClearBatteryStatus();
        engine::Application::SetTargetFrameRate(-1);
        UIModeObject::SetUIMode(0);
        OVSettings::Instance().CurScreenWidth = 0;
        OVSettings::Instance().CurScreenHeight = 0;
        // True is also what the outline case relies on: its first call passes false and so makes a
        // visible change.
        OVSettings::Instance().RenderActorOutline = true;
        engine::Engine::Instance().Reset();
    }
    // Writes an MP4 file of nothing but a movie header saying `seconds` long.
    std::string WriteFilm(const std::string& name, std::uint32_t seconds) const {
        // MP4 stores its numbers with the highest byte first, so the loop runs from byte 3 down to
        // byte 0; 1000 becomes 00 00 03 E8.
        auto be32 = [](std::string& s, std::uint32_t v) {
            for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        std::string mvhd;
        // A box size counts its own header: 8 bytes of size and name plus five 32-bit fields make
        // 28.
        be32(mvhd, 8 + 20);
        mvhd += "mvhd";
        be32(mvhd, 0);        // version 0, no flags
        be32(mvhd, 0);        // creation
        be32(mvhd, 0);        // modification
        be32(mvhd, 1000);     // time scale
        // The duration is in time-scale units, so 2 seconds at 1000 units each are written as
        // 2000. Both values have to change together.
        be32(mvhd, seconds * 1000);
        std::string film;
        // The outer box wraps the 28 bytes above in its own 8-byte header, giving 36. It is
        // written last because it needs the finished inner size.
        be32(film, static_cast<std::uint32_t>(8 + mvhd.size()));
        film += "moov";
        film += mvhd;
        tree.Write(name, film);
        return tree.dir.Join(name);
    }
    ScriptTree tree;
};

TEST_F(LuaUtilsEngine, ForwardersAreGlobalFunctions) {
    const std::vector<std::string> names = {
        "CS_SetActorOutlienOpen", "CS_SetScreenResolution", "CS_SetScreenBrightness", "CS_GetScreenBrightness",
        "CS_SetUIMode",           "CS_GC",                  "CS_ResetCleanTime",      "CS_AssetsManagerGC",
        "CS_UIManagerGC",         "CS_PlayFullScreenMovie", "CS_GetQualityLevel",     "CS_SetQualityLevel",
        "CS_SetFps",              "CS_IsBatteryCharging"};
    // type() of an undefined global gives "nil", so a function that was not registered fails here
    // under its own name.
    for (const auto& name : names) EXPECT_EQ(ScriptTree::Global("type(" + name + ")"), "function") << name;
}

TEST_F(LuaUtilsEngine, IntegerArgumentsAreTruncated) {
    // Setter and getter run in one chunk, so the level is checked both in the engine and as the
    // script reads it back.
    ScriptTree::Run("CS_SetQualityLevel(2.9) q = CS_GetQualityLevel()");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(ScriptTree::Global("q"), "2");

    ScriptTree::Run("CS_SetFps(45.7)");
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);

    ScriptTree::Run("CS_SetUIMode(3.7)");
    EXPECT_EQ(UIModeObject::GetUIMode(), 3);
    ScriptTree::Run("CS_SetUIMode('-2.5')");  // a numeric text counts as its number
    // Truncation goes toward zero: -2.5 becomes -2, where rounding down would give -3.
    EXPECT_EQ(UIModeObject::GetUIMode(), -2);
}

TEST_F(LuaUtilsEngine, ScreenResolutionTakesZeroAsFullScreen) {
    ScriptTree::Run("CS_SetScreenResolution(800.9, 600.2, 0)");
    EXPECT_EQ(engine::Screen::width(), 800);
    EXPECT_EQ(engine::Screen::height(), 600);
    EXPECT_TRUE(engine::Screen::fullScreen());

    // The call above left full screen on, so this one has to switch it off and not merely leave it
    // alone.
    ScriptTree::Run("CS_SetScreenResolution(1024, 768)");  // no flag reads as false
    EXPECT_EQ(engine::Screen::width(), 1024);
    EXPECT_FALSE(engine::Screen::fullScreen());
}

TEST_F(LuaUtilsEngine, BooleanArgumentsOnlyNilAndFalseAreFalse) {
    struct Case {
        const char* call;
        bool outline;
    };
    // The expected values alternate, so each call has to flip what the one before it left; a call
    // that did nothing would fail. The empty string counts as true, and a missing argument counts
    // as false like nil.
    const Case cases[] = {
        {"CS_SetActorOutlienOpen(false)", false},
        {"CS_SetActorOutlienOpen(0)", true},
        {"CS_SetActorOutlienOpen()", false},
        {"CS_SetActorOutlienOpen('')", true},
    };
    for (const auto& c : cases) {
        ScriptTree::Run(c.call);
        EXPECT_EQ(OVSettings::Instance().RenderActorOutline, c.outline) << c.call;
    }
}

TEST_F(LuaUtilsEngine, BrightnessAndBatteryReadBack) {
    tree.config.runtime = PlatformHelper::RuntimePlatform::IPhonePlayer;  // the engine's brightness
    ScriptTree::Run("CS_SetScreenBrightness(0.25) b = CS_GetScreenBrightness()");
    EXPECT_EQ(ScriptTree::Global("b"), "0.25");

    engine::SystemInfo::SetBatteryStatus(engine::BatteryStatus::Charging);
    EXPECT_EQ(ScriptTree::Global("CS_IsBatteryCharging()"), "true");
    engine::SystemInfo::SetBatteryStatus(engine::BatteryStatus::Full);
    // A full battery reads as not charging.
    EXPECT_EQ(ScriptTree::Global("CS_IsBatteryCharging()"), "false");
}

TEST_F(LuaUtilsEngine, MemoryCleanSpansFramesAndResetPostponesIt) {
    auto& memory = OVMemoryManager::Instance();
    // A clean must be possible at the start, or the refusal after CS_GC could come from an earlier
    // one.
    ASSERT_TRUE(memory.CanCleanupMemory());
    ScriptTree::Run("CS_GC()");
    EXPECT_FALSE(memory.CanCleanupMemory());
    // The clean finishes over later frames. The loop stops as soon as another clean is allowed and
    // gives it at most three steps.
    for (int i = 0; i < 3 && !memory.CanCleanupMemory(); ++i) engine::Engine::Instance().Step(0.1f);
    EXPECT_TRUE(memory.CanCleanupMemory());

    // A one-second frame separates the finished clean from the reset, so the time compared below
    // is the one that the reset stores and not the clean's own.
    engine::Engine::Instance().Step(1.0f);
    ScriptTree::Run("CS_ResetCleanTime()");
    EXPECT_FLOAT_EQ(memory.GetLastCleanupTime(), engine::Time::realtimeSinceStartup());

    // The cache and UI collections run without a scene to act on.
    ScriptTree::Run("CS_AssetsManagerGC() CS_UIManagerGC()");
}

TEST_F(LuaUtilsEngine, FullScreenFilmPlaysUntilItsEndAndThenLeaves) {
    const std::string film = WriteFilm("streamingassets/intro.mp4", 2);
    ScriptTree::Run("CS_PlayFullScreenMovie('" + film + "')");
    engine::VideoPlayer* player = engine::VideoPlayer::CurrentFullScreenMovie();
    // The checks below use the pointer, so the case stops here if no player was made. It is
    // already there before any frame has been stepped.
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->cancelOnInput);
    EXPECT_EQ(player->backgroundColor, engine::Color::Black());
    EXPECT_EQ(player->scalingMode, engine::VideoPlayer::ScalingMode::AspectFit);

    // One second into a two-second film the object must still exist. The three steps after it
    // reach four seconds, well past the end.
    engine::Engine::Instance().Step(1.0f);
    EXPECT_NE(engine::GameObject::Find("FullScreenMovie"), nullptr);
    for (int i = 0; i < 3; ++i) engine::Engine::Instance().Step(1.0f);
    // The current player is asked for again, because the earlier pointer may no longer be valid
    // once the film has left.
    EXPECT_EQ(engine::VideoPlayer::CurrentFullScreenMovie(), nullptr);
    EXPECT_EQ(engine::GameObject::Find("FullScreenMovie"), nullptr);
}

TEST_F(LuaUtilsEngine, FilmThatCannotPlayLeavesNothingBehind) {
    ScriptTree::Run("CS_PlayFullScreenMovie('" + tree.dir.Join("missing.mp4") + "')");
    EXPECT_EQ(engine::VideoPlayer::CurrentFullScreenMovie(), nullptr);
    // The player is already absent right after the call. The object is looked up after one more
    // frame, by which time it has to be gone.
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(engine::GameObject::Find("FullScreenMovie"), nullptr);
}

}  // namespace
