// A film in a player that hands its frames to the caller: prepared from the frame after Play,
// a frame texture while prepared, and the end after the film's length.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TempDir.h"

namespace {

// The least MP4 the player reads: a movie box with a version-0 movie header.
std::string Mp4Of(std::uint32_t timescale, std::uint32_t duration) {
    // Each cast keeps only the low byte of the shifted value, so the bytes come out most
    // significant first, as MP4 boxes need: 500 is 0x1F4 and becomes 00 00 01 F4.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Version and flags take the first four bytes, then two times left at zero, the timescale, the
    // duration and 80 zero bytes for the remaining header fields, 100 bytes in all.
    std::string mvhd =
        std::string(4, '\0') + be32(0) + be32(0) + be32(timescale) + be32(duration) + std::string(80, '\0');
    // A box size counts its own 8 bytes of size and type: 100 of payload give 108 here, and the
    // enclosing box then gets 116. The inner box must be complete before the outer size is taken.
    mvhd = be32(static_cast<std::uint32_t>(8 + mvhd.size())) + "mvhd" + mvhd;
    return be32(static_cast<std::uint32_t>(8 + mvhd.size())) + "moov" + mvhd;
}

class VideoFrames : public ::testing::Test {
protected:
    // The engine is one shared instance, so it is reset on both sides of a test to keep objects
    // from reaching the next one.
    void SetUp() override { engine::Engine::Instance().Reset(); }
    void TearDown() override { engine::Engine::Instance().Reset(); }
    static void Step(float dt) { engine::Engine::Instance().Step(dt); }
    ovtest::TempDir dir;
};

TEST_F(VideoFrames, PreparedTheFrameAfterPlayWithAFrameUntilTheEnd) {
    // 500 units at 1000 per second make 0.5 s, which is five steps of 0.1 s.
    dir.WriteFile("clip.mp4", Mp4Of(1000, 500));
    auto* player = engine::GameObject::Create("film")->AddComponent<engine::VideoPlayer>();
    player->renderMode = engine::VideoPlayer::RenderMode::APIOnly;
    player->url = dir.Join("clip.mp4");
    int ends = 0;
    player->loopPointReached += engine::Delegate<void(engine::VideoPlayer&)>([&](engine::VideoPlayer&) { ++ends; });
    // Time passes before Play to show that stepping alone does not prepare the player.
    Step(0.1f);
    EXPECT_FALSE(player->isPrepared()) << "not playing yet";
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared()) << "prepared only from the next frame";
    EXPECT_EQ(player->texture(), nullptr);
    Step(0.1f);
    ASSERT_TRUE(player->isPrepared());
    ASSERT_NE(player->texture(), nullptr);
    EXPECT_EQ(player->texture()->width, engine::VideoPlayer::PlaceholderWidth);
    EXPECT_EQ(player->frameCount(), 1);
    // The step that prepared the film counts towards its length: with these three, 0.4 s have
    // passed since Play, so the end is due on the fifth step.
    for (int i = 0; i < 3; ++i) Step(0.1f);
    EXPECT_EQ(ends, 0);
    Step(0.1f);
    EXPECT_EQ(ends, 1) << "0.5 s of film";
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->texture(), nullptr);

    // Stopping at once, and a fresh Play starts unprepared again.
    player->Play();
    Step(0.1f);
    EXPECT_TRUE(player->isPrepared());
    // No step follows, so Stop itself must drop the prepared state.
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
}

TEST_F(VideoFrames, AMissingFilmFailsWithoutAFrame) {
    auto* player = engine::GameObject::Create("film")->AddComponent<engine::VideoPlayer>();
    player->url = dir.Join("none.mp4");
    std::string error;
    // The handler writes to a local by reference, so the text can still be checked after the step.
    player->errorReceived += engine::Delegate<void(engine::VideoPlayer&, const std::string&)>(
        [&](engine::VideoPlayer&, const std::string& e) { error = e; });
    player->Play();
    Step(0.1f);
    EXPECT_EQ(player->state(), engine::VideoPlayer::State::Failed);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->texture(), nullptr);
    EXPECT_NE(error.find("none.mp4"), std::string::npos);
}

}  // namespace
