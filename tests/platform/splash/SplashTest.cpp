// The start-up splash: its steps in order, the images of the streaming-assets folder, the two
// films through the engine's film player, the preference "skipCG" and the self-destruction once
// the update dialog is up.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/PngTexture.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "platform/Splash.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using SS = Splash::SplashState;

// The path is built from a macro set at compile time, so the tests need the source tree in place
// when they run.
const fs::path kDemoAssets = fs::path(OV_TEST_SOURCE_DIR) / "examples/demo/streamingassets";

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders start empty, so every image and film is missing until a test copies it in.
        dir.MakeDir("streamingassets");
        dir.MakeDir("persistent");
        engine::Application::SetStreamingAssetsPath(dir.Join("streamingassets"));
        engine::Application::SetPersistentDataPath(dir.Join("persistent"));
        // "skipCG" would otherwise carry over from one test to the next and change whether the
        // opening film plays.
        engine::PlayerPrefs::DeleteAll();
        canvas = engine::GameObject::Create("Canvas_Windows");
    }
    void TearDown() override { engine::Application::ResetForTests(); }

    void CopyDemoAsset(const std::string& name) const {
        fs::copy_file(kDemoAssets / name, fs::path(dir.Join("streamingassets")) / name);
    }
    // The reference tests as false once the splash has been destroyed, which the tests use to see
    // its end. The returned plain pointer gives no such sign.
    Splash* Make(float showTime, bool video) {
        Splash* s = Splash::BuildInScene(showTime, video);
        splash = engine::Ref<Splash>(s);
        return s;
    }
    static void Frame(float dt) { engine::Engine::Instance().Step(dt); }
    // Steps until the splash leaves the step or maxFrames pass; the frames taken.
    int RunWhile(SS state, float dt, int maxFrames = 1000) {
        int n = 0;
        // The reference is checked first, since the splash may destroy itself during a frame. A
        // result equal to maxFrames may mean that the step never ended.
        while (splash && splash->GetState() == state && n < maxFrames) {
            Frame(dt);
            ++n;
        }
        return n;
    }
    std::string ShownImage() const {
        engine::GameObject* image = engine::GameObject::Find("RawImage");
        // Gives an empty string when the object or its texture is missing. The name is that of the
        // file without its extension, such as "Splash1".
        auto tex = image ? image->GetComponent<engine::RawImage>()->texture2D() : nullptr;
        return tex ? tex->GetName() : "";
    }

    ovtest::TempDir dir;
    engine::GameObject* canvas = nullptr;
    engine::Ref<Splash> splash;
};

TEST_F(SplashTest, AllShowTimesZeroReachesTheOpeningFilmStepAfterFiveSteps) {
    Make(0, false);
    std::vector<SS> states;
    // A step with no time to show takes exactly one frame, and the state is noted after the frame.
    // The list therefore starts with the second image, and the fifth frame reaches the opening
    // film.
    for (int i = 0; i < 5; ++i) {
        Frame(0.1f);
        states.push_back(splash->GetState());
    }
    EXPECT_EQ(states, (std::vector<SS>{SS::SS_ShowSplashImg2, SS::SS_ShowSplashImg3, SS::SS_ShowSplashImg4,
                                       SS::SS_PlaySplashVideo, SS::SS_PlayCG}));
}

TEST_F(SplashTest, MissingImagesAndFilmsAreSkippedAndTheOpeningFilmIsMarkedSeen) {
    Make(1, true);
    int frames = 0;
    while (splash && splash->GetState() != SS::SS_WaitForUI && frames < 100) {
        Frame(0.1f);
        ++frames;
    }
    ASSERT_EQ(splash->GetState(), SS::SS_WaitForUI);
    // Four images of 1 s each would need at least 40 frames of 0.1 s, so fewer than 20 shows that
    // a missing image does not use up its time.
    EXPECT_LT(frames, 20) << "every image and film step passes at once";
    EXPECT_FLOAT_EQ(splash->splash1ShowEndTime, Splash::RequestedMark) << "a failed image keeps the request mark";
    EXPECT_FALSE(splash->m_IsLoading);
    // The preference is written although no film was played, so a missing film also counts as
    // seen.
    EXPECT_EQ(engine::PlayerPrefs::GetString("skipCG"), "true");
}

TEST_F(SplashTest, ImagesThenFilmsInOrderWithTheirTimes) {
    if (!engine::PngTexture::Available()) GTEST_SKIP() << "built without libpng";
    for (const char* f : {"Splash1.png", "Splash2.png", "Splash3.png", "Splash4.png", "splashvideo.mp4", "cg.mp4"})
        CopyDemoAsset(f);
    Make(1, true);
    std::vector<std::string> shown;
    std::vector<int> frames;
    for (SS step : {SS::SS_ShowSplashImg1, SS::SS_ShowSplashImg2, SS::SS_ShowSplashImg3, SS::SS_ShowSplashImg4}) {
        frames.push_back(RunWhile(step, 0.1f));
        // Read after the step has ended: the next image has not replaced the old one at that
        // moment, so each name belongs to the step just left.
        shown.push_back(ShownImage());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Splash1", "Splash2", "Splash3", "Splash4"}));
    // One second at 0.1 s a frame is at least 10 frames; loading may add more.
    for (int n : frames) EXPECT_GE(n, 10) << "each image stays its second";
    ASSERT_NE(splash->Splash1Img, nullptr);
    EXPECT_EQ(splash->Splash1Img->rect.width, 8);

    // The splash film (1 s), then the opening film (2 s) on the first start.
    const int video = RunWhile(SS::SS_PlaySplashVideo, 0.1f);
    // A film of 1 s takes at least 10 frames. The upper limit of 15 leaves a few for starting and
    // ending it.
    EXPECT_GE(video, 10);
    EXPECT_LT(video, 16);
    const int cg = RunWhile(SS::SS_PlayCG, 0.1f);
    EXPECT_GE(cg, 20);
    EXPECT_EQ(engine::PlayerPrefs::GetString("skipCG"), "true");
}

TEST_F(SplashTest, FilmsEndAtTheFirstTouchOrKey) {
    CopyDemoAsset("splashvideo.mp4");
    Make(0, true);
    RunWhile(SS::SS_ShowSplashImg1, 0.1f);
    // The film may need some frames to start, so the loop waits for up to five of them.
    for (int i = 0; i < 5 && !engine::VideoPlayer::CurrentFullScreenMovie(); ++i) Frame(0.1f);
    ASSERT_NE(engine::VideoPlayer::CurrentFullScreenMovie(), nullptr);
    EXPECT_TRUE(splash->isPlayingSplashVideo);
    // Cancels the film directly through the player; no touch or key is simulated.
    engine::VideoPlayer::CancelFullScreenMovie();
    // With frames of 0.01 s, four of them cover 0.04 s of a 1 s film, so a quick end can only come
    // from the cancellation.
    const int frames = RunWhile(SS::SS_PlaySplashVideo, 0.01f);
    EXPECT_LE(frames, 4) << "cancelled, then two more frames";
    EXPECT_EQ(splash->GetState(), SS::SS_PlayCG);
}

TEST_F(SplashTest, SkipCGAlreadySetPassesWithoutPlaying) {
    // The film has to exist, or the test would also pass by way of the missing-file case.
    CopyDemoAsset("cg.mp4");
    engine::PlayerPrefs::SetString("skipCG", "true");
    Make(0, false);
    RunWhile(SS::SS_ShowSplashImg1, 0.1f);
    bool played = false;
    for (int i = 0; i < 10 && splash->GetState() != SS::SS_WaitForUI; ++i) {
        Frame(0.1f);
        // Checked after every frame and remembered, so a film that had ended before the loop did
        // would still be noticed.
        played = played || engine::VideoPlayer::CurrentFullScreenMovie() != nullptr;
    }
    EXPECT_EQ(splash->GetState(), SS::SS_WaitForUI);
    EXPECT_FALSE(played);
    EXPECT_EQ(engine::PlayerPrefs::GetString("skipCG"), "true");
}

TEST_F(SplashTest, MissingRawImageHoldsTheFirstImage) {
    Make(1, false);
    // Removed after the splash is built but before its first frame. Ten frames then cover the full
    // second of show time, yet the step neither advances nor sets its end time.
    engine::Object::DestroyImmediate(engine::GameObject::Find("RawImage"));
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(splash->GetState(), SS::SS_ShowSplashImg1);
    EXPECT_EQ(splash->splash1ShowEndTime, 0);
}

TEST_F(SplashTest, DestroyedOnlyOnceTheUpdateDialogIsActive) {
    Make(0, false);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    ASSERT_TRUE(splash);
    ASSERT_EQ(splash->GetState(), SS::SS_WaitForUI);
    engine::GameObject* dialog = engine::GameObject::Create("uiupdate", canvas);
    // Switched off before the next frame runs, so the splash never sees the dialog active by
    // accident.
    dialog->SetActive(false);
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_TRUE(splash) << "the dialog is not active yet";
    dialog->SetActive(true);
    // One frame is enough for the splash to notice the active dialog and be gone.
    Frame(0.1f);
    EXPECT_FALSE(splash);
    EXPECT_EQ(engine::GameObject::Find("/Canvas_Windows/Splash"), nullptr);
}

TEST(VideoPlayerTest, LengthComesFromTheMovieHeaderAndBadFilesFail) {
    double seconds = 0;
    std::string error;
    ASSERT_TRUE(engine::VideoPlayer::ReadMp4Length((kDemoAssets / "cg.mp4").string(), seconds, error)) << error;
    EXPECT_DOUBLE_EQ(seconds, 2.0);
    ovtest::TempDir dir;
    // A file that exists but is no MP4 must fail just like the missing one below.
    dir.WriteFile("bad.mp4", "not a film at all");
    EXPECT_FALSE(engine::VideoPlayer::ReadMp4Length(dir.Join("bad.mp4"), seconds, error));
    EXPECT_FALSE(engine::VideoPlayer::ReadMp4Length(dir.Join("missing.mp4"), seconds, error));

    engine::GameObject* go = engine::GameObject::Create("player");
    auto* player = go->AddComponent<engine::VideoPlayer>();
    std::vector<std::string> seen;
    player->errorReceived += engine::MulticastDelegate<engine::VideoPlayer&, const std::string&>::Handler(
        [&](engine::VideoPlayer&, const std::string&) { seen.push_back("error"); });
    player->url = dir.Join("bad.mp4");
    // No frame is stepped after this call, so the failure and its single error event must come
    // from Play() itself.
    player->Play();
    EXPECT_EQ(player->state(), engine::VideoPlayer::State::Failed);
    EXPECT_EQ(seen, (std::vector<std::string>{"error"}));
}

}  // namespace
