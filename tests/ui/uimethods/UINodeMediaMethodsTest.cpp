// Clip animations, animators, films, UI effects, screenshots and the preview widgets' forwarders
// driven through the node methods of the scripts.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/AnimationClip.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"
#include "resources/OVArchiveManager.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIPlayVideo.h"
#include "ui/widgets/UIScreenShot.h"
#include "actors/OVActorUI.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using ovtest::MethodNode;

// A clip with only a name, a length in seconds and a wrap mode, which is all that playing and
// stopping need here.
std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length,
                                            engine::WrapMode wrap = engine::WrapMode::Once) {
    auto clip = std::make_shared<engine::AnimationClip>(name);
    clip->length = length;
    clip->wrapMode = wrap;
    return clip;
}

// The least MP4 the film player reads: a movie box with a version-0 movie header.
std::string Mp4Of(std::uint32_t timescale, std::uint32_t duration) {
    // MP4 stores numbers with the highest byte first: 1000 becomes 00 00 03 E8.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Four bytes of version and flags, two times left at 0, the timescale, the duration and 80
    // zero bytes for the remaining fields: 100 bytes in all.
    std::string mvhd =
        std::string(4, '\0') + be32(0) + be32(0) + be32(timescale) + be32(duration) + std::string(80, '\0');
    // A box's size includes its own 8-byte header, so the inner box says 108 and the outer one
    // 116.
    mvhd = be32(static_cast<std::uint32_t>(8 + mvhd.size())) + "mvhd" + mvhd;
    return be32(static_cast<std::uint32_t>(8 + mvhd.size())) + "moov" + mvhd;
}

class UINodeMediaMethods : public ovtest::UIMethodsTest {
protected:
    // The base SetUp runs first here, because the clips and the controller are attached to
    // components that exist only once the dialog is shown.
    void SetUp() override {
        UIMethodsTest::SetUp();
        auto* animation = Component<engine::Animation>("anim");
        // idle is both the default clip and one added by name, so an empty name and "idle" lead to
        // the same clip.
        animation->clip = Clip("idle", 2, engine::WrapMode::Loop);
        animation->AddClip(animation->clip, "idle");
        animation->AddClip(Clip("wave", 1), "wave");
        // Only the child knows jump, which lets the length test tell a clip found on a child from
        // one on the node itself.
        Component<engine::Animation>("holder/kid")->AddClip(Clip("jump", 0.75f), "jump");

        // Two states without a transition between them: idle loops and open runs once for 0.5 s,
        // so an animator that finished open stays there.
        auto controller = std::make_shared<engine::AnimatorController>("doors");
        engine::AnimatorController::Layer layer;
        layer.states.push_back({"idle", Clip("idle", 1, engine::WrapMode::Loop), 1, ""});
        layer.states.push_back({"open", Clip("open", 0.5f), 1, ""});
        controller->layers.push_back(layer);
        Component<engine::Animator>("animator")->SetRuntimeAnimatorController(controller);
        Frame();
    }
    void TearDown() override {
        // The capture source is static and would otherwise carry over into the next test.
        UIScreenShot::SetCaptureSource(nullptr);
        UIMethodsTest::TearDown();
    }
    std::vector<engine::PrefabNode> Nodes() const override {
        const auto empty = nlohmann::json::object();
        // Without this the animations could start by themselves, and the tests could not tell that
        // from a play they asked for.
        const nlohmann::json still = {{"playAutomatically", false}};
        // novideo lacks the RawImage a film is shown on, and plain has no widget at all; they
        // serve the cases where a method has nothing to act on. The actor's children give its
        // preview a point to turn and a camera with a scene.
        return {
            MethodNode("anim", {{"Animation", still}}),
            MethodNode("holder", {}, {MethodNode("kid", {{"Animation", still}})}),
            MethodNode("animator", {{"Animator", empty}}),
            MethodNode("video", {{"RawImage", empty}, {"UIPlayVideo", empty}}),
            MethodNode("novideo", {{"UIPlayVideo", empty}}),
            MethodNode("actor", {{"UIActorModel", {{"actorPoint", "point"}}}},
                       {MethodNode("point"), MethodNode("camera", {}, {MethodNode("scene")})}),
            MethodNode("actor2", {{"UIActorModel", empty}}),
            MethodNode("live", {{"RawImage", empty}, {"UILive2D", empty}}),
            MethodNode("shot", {{"RawImage", empty}, {"UIScreenShot", empty}}),
            MethodNode("fx", {{"UIDynamicEffect", empty}}),
            MethodNode("plain"),
        };
    }
    engine::Animation* Anim() const { return Component<engine::Animation>("anim"); }
    UIActorModel* Actor(const char* path = "actor") const { return Component<UIActorModel>(path); }
};

TEST_F(UINodeMediaMethods, ClipAnimationsPlayStopAndAnswerOnlyWhileTheComponentIsEnabled) {
    Run("N('anim'):PlayAnimation('', 0)");
    EXPECT_TRUE(Anim()->IsPlaying("idle")) << "\"\" plays the default clip";
    EXPECT_EQ(Eval("N('anim'):IsPlayingAnimation('')"), "true");

    // The sample count is the baseline for the next two checks: an unknown clip must leave it
    // alone and a real play must raise it.
    const int samples = Anim()->sampleCount();
    Run("N('anim'):PlayAnimation('nope', 3)");
    EXPECT_EQ(Anim()->GetState("nope"), nullptr);
    EXPECT_EQ(Anim()->sampleCount(), samples) << "an unknown clip changes nothing";

    Frames(3);
    Run("N('anim'):PlayAnimation('wave', 3)");
    engine::AnimationState* wave = Anim()->GetState("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(Anim()->IsPlaying("wave"));
    EXPECT_FLOAT_EQ(wave->time, 0);
    EXPECT_EQ(wave->layer, 3);
    // The three frames in between added nothing to this count; the one extra sample comes from the
    // play call itself, which poses the clip at once.
    EXPECT_EQ(Anim()->sampleCount(), samples + 1);
    EXPECT_EQ(Eval("N('anim'):IsPlayingAnimation('wave')"), "true");

    // Lets wave run on to 0.25 s, so that the 0.5 read next can only have been set by the call.
    Frame(0.25f);
    Run("N('anim'):PlayAnimationExplicitly('wave', 2, 0.5, 0.5)");
    EXPECT_FLOAT_EQ(wave->time, 0.5f);
    EXPECT_FLOAT_EQ(wave->speed, 0.5f);
    EXPECT_EQ(wave->layer, 2);
    Frame(0.25f);
    // By now the clip stands near 0.625 (0.5 plus 0.25 s at half speed), so a time of 0 shows a
    // restart.
    Run("N('anim'):PlayAnimationExplicitly('wave', 1, nil)");
    EXPECT_FLOAT_EQ(wave->speed, 1) << "speed and time left out or nil: 1 and 0";
    EXPECT_FLOAT_EQ(wave->time, 0);
    EXPECT_EQ(wave->layer, 1);

    // The second argument asks for a rewind as well as a stop. The state read through the old
    // pointer shows the time back at 0.
    Run("N('anim'):StopAnimation('wave', true)");
    EXPECT_FALSE(Anim()->IsPlaying("wave"));
    EXPECT_FLOAT_EQ(wave->time, 0) << "left at its first frame";
    Run("N('anim'):StopAnimation('nope', true)");  // no such clip: left alone

    Run("N('anim'):PlayAnimation('wave', 0)");
    Anim()->SetEnabled(false);
    EXPECT_EQ(Eval("N('anim'):IsPlayingAnimation('wave')"), "false") << "disabled: false while a clip is set";
    // Without an Animation the answer is a plain false rather than a script error.
    EXPECT_EQ(Eval("N('plain'):IsPlayingAnimation('')"), "false");
    Anim()->SetEnabled(true);
    // An empty name stops the component as a whole, so the check asks whether anything is playing.
    Run("N('anim'):StopAnimation('', false)");
    EXPECT_FALSE(Anim()->isPlaying());
}

TEST_F(UINodeMediaMethods, AnimationLengthComesFromTheNodeOrAnActiveChild) {
    // Eval hands results back as text, so a length of one second reads "1".
    EXPECT_EQ(Eval("N('anim'):GetAnimationLength('wave')"), "1");
    EXPECT_EQ(Eval("N('holder'):GetAnimationLength('jump')"), "0.75");
    // A clip that neither the node nor its child has gives 0.
    EXPECT_EQ(Eval("N('holder'):GetAnimationLength('wave')"), "0");
    // Here an empty name finds nothing, although for playing it stands for the default clip.
    EXPECT_EQ(Eval("N('anim'):GetAnimationLength('')"), "0");
    Object("holder/kid")->SetActive(false);
    EXPECT_EQ(Eval("N('holder'):GetAnimationLength('jump')"), "0") << "an inactive child does not count";
}

TEST_F(UINodeMediaMethods, AnAnimatorPlaysUntilItsStateRanToTheEndOrItIsStopped) {
    EXPECT_EQ(Eval("N('plain'):IsPlayingAnimator()"), "false");
    Frames(3);
    Run("N('animator'):PlayAnimator('open')");
    // Asked before a frame has passed, so a play has to count from the moment of the call.
    EXPECT_EQ(Eval("N('animator'):IsPlayingAnimator()"), "true") << "the same frame";
    Frame(0.25f);
    EXPECT_EQ(Eval("N('animator'):IsPlayingAnimator()"), "true");
    // With the 0.25 s before, this makes 1 s of a 0.5 s state, well beyond a normalized time of 1.
    Frames(3, 0.25f);
    EXPECT_GE(Component<engine::Animator>("animator")->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
    EXPECT_EQ(Eval("N('animator'):IsPlayingAnimator()"), "false") << "ran to its end";

    Run("N('animator'):PlayAnimator('open', 0, 0)");
    EXPECT_FLOAT_EQ(Component<engine::Animator>("animator")->speed, 1);
    // Stopping sets the speed to 0, and the animator then counts as not playing although its state
    // has not run to the end.
    Run("N('animator'):StopAnimator()");
    EXPECT_EQ(Eval("N('animator'):IsPlayingAnimator()"), "false") << "stopped";
    EXPECT_FLOAT_EQ(Component<engine::Animator>("animator")->speed, 0);
    // pcall returns false and the message, and select(2, ...) keeps the message. A call without a
    // state name matches no form of the method.
    EXPECT_NE(Eval("select(2, pcall(function() N('animator'):PlayAnimator() end))")
                  .find("invalid arguments to method: Orvane.UI.OVUIObject.PlayAnimator"),
              std::string::npos);
}

TEST_F(UINodeMediaMethods, AFilmCallsItsFunctionOnceAtTheEnd) {
    const std::string url = "video/intro.mp4";
    // A timescale of 1000 units a second and a duration of 1000 units make a film of one second.
    dir.WriteFile(url, Mp4Of(1000, 1000));
    ASSERT_EQ(OVArchiveManager::GetBundlePath(url), dir.Join(url));
    Run("ends = 0 N('video'):PlayVideo('" + url + "', function() ends = ends + 1 end)");
    auto* raw = Component<engine::RawImage>("video");
    Frames(2);
    EXPECT_TRUE(raw->IsEnabled()) << "prepared, playing and with a frame";
    EXPECT_NE(raw->texture2D(), nullptr);
    // Nine frames of 0.1 s so far, just short of the end; the three after the next check reach 1.2
    // s and pass it.
    Frames(7);
    EXPECT_EQ(Eval("ends"), "0");
    Frames(3);
    EXPECT_EQ(Eval("ends"), "1");
    EXPECT_FALSE(raw->IsEnabled()) << "hidden at the end";
    // Another second, long enough for a film that looped to end again.
    Frames(10);
    EXPECT_EQ(Eval("ends"), "1") << "once";

    // Without a raw image nothing plays and no function is kept.
    Run("N('novideo'):PlayVideo('" + url + "', function() ends = ends + 100 end)");
    Frames(15);
    EXPECT_EQ(Eval("ends"), "1");
    EXPECT_EQ(Component<UIPlayVideo>("novideo")->player(), nullptr);

    // A missing film logs the player's error; a failing end function is logged unchanged.
    Run("N('video'):PlayVideo('video/none.mp4', function() end)");
    EXPECT_TRUE(Logged("UIPlayVideo.ErrorEventCallback Error: "));
    EXPECT_TRUE(Logged("none.mp4"));
    // The braces look like a format placeholder; the message has to reach the log as it is,
    // without being taken for a format string.
    Run("N('video'):PlayVideo('" + url + "', function() error('end {0} failed') end)");
    Frames(12);
    EXPECT_TRUE(Logged("end {0} failed"));
    // Played and stopped in one chunk. The 12 frames that follow outlast the film, so a function
    // still kept would have run.
    Run("N('video'):PlayVideo('" + url + "', function() ends = ends + 1 end) N('video'):StopVideo()");
    Frames(12);
    EXPECT_EQ(Eval("ends"), "1") << "stopped: no end";
    EXPECT_FALSE(raw->IsEnabled());
}

TEST_F(UINodeMediaMethods, ActorPreviewForwardersAndTheirNeutralAnswers) {
    Run("N('actor'):SetActorModel('model/hero.bundle')");
    ASSERT_NE(Actor()->actor(), nullptr);
    EXPECT_EQ(Actor()->actor()->ModelFile, "model/hero.bundle");
    EXPECT_EQ(Actor()->m_scenePath, "") << "one path: the actor model only";
    // The form with two paths sets the scene as well as the model. Three match no form and raise
    // the argument error checked next.
    Run("N('actor'):SetActorModel('model/mage.bundle', 'scene/stage.bundle')");
    EXPECT_EQ(Actor()->actor()->ModelFile, "model/mage.bundle");
    EXPECT_EQ(Actor()->m_scenePath, "scene/stage.bundle");
    EXPECT_NE(Eval("select(2, pcall(function() N('actor'):SetActorModel('a', 'b', 'c') end))")
                  .find("invalid arguments to method: Orvane.UI.OVUIObject.SetActorModel"),
              std::string::npos);

    Run("N('actor'):Mount('horse', 'saddle')");
    ASSERT_TRUE(Actor()->hasMount);
    EXPECT_EQ(Actor()->actor()->MountModelFile(), "horse");
    EXPECT_EQ(Actor()->actor()->MountPoint, "saddle");
    // Joined, the three action names are empty only if each of them is: mounting with a model and
    // a point sets no action.
    EXPECT_EQ(Actor()->actor()->MountAction + Actor()->actor()->MountRunAction + Actor()->actor()->MountSpecialAction,
              "");

    // The answer is 0, yet the id is remembered in m_EffectID.
    EXPECT_EQ(Eval("N('actor'):PlayEffect(7)"), "0");
    EXPECT_EQ(Actor()->m_EffectID, 7);
    Run("N('actor'):PlayAnimationWhenDialog('talk', 0)");
    EXPECT_EQ(Actor()->m_lastAnimationName, "talk");
    EXPECT_EQ(Actor()->m_EffectID, 7) << "effect id 0 plays no effect";
    Run("N('actor'):PlayAnimationWhenDialog('wave', 12)");
    EXPECT_EQ(Actor()->m_EffectID, 12);

    // A scale of 0 is stored as given and does not fall back to 1, the answer of a node without a
    // preview.
    Run("N('actor'):SetActorScale(0)");
    EXPECT_EQ(Eval("N('actor'):GetActorScale()"), "0");
    EXPECT_EQ(Eval("N('plain'):GetActorScale()"), "1") << "without a preview";
    // The single number turns the node named by actorPoint about x and leaves y and z at 0.
    Run("N('actor'):SetActorPointRotation(30)");
    const engine::Vector3 point = Object("actor/point")->GetTransform()->localEulerAngles();
    EXPECT_NEAR(point.x, 30, 1e-3);
    EXPECT_NEAR(point.y, 0, 1e-3);
    EXPECT_NEAR(point.z, 0, 1e-3);
    Run("N('actor'):SetIdleEmotion('')");
    EXPECT_EQ(Eval("N('actor'):IsPlayingActorAnimation('u_idle')"), "false") << "nothing before the model";
    EXPECT_EQ(Eval("N('plain'):PlayEffect(7, false)"), "0");

    // true mirrors the picture by negating x only: 2 becomes (-2, 2, 1). The depth stays 1
    // whatever the scale.
    Run("N('live'):SetLiveScale(2, true)");
    EXPECT_EQ(Component<UILive2D>("live")->m_Scale, (engine::Vector3{-2, 2, 1}));
    Run("N('live'):SetLiveScale(3, false)");
    EXPECT_EQ(Component<UILive2D>("live")->m_Scale, (engine::Vector3{3, 3, 1}));
    Run("N('plain'):SetLiveScale(2, true) N('plain'):Mount('a', 'b') N('plain'):ExchangeUIActor(N('actor'))");

    // Fields left out of a table count as 0, so {x = 5} gives (5, 0, 0).
    Run("N('live'):SetLiveBaseScale({x = 2, y = 3, z = 1}) N('live'):SetLiveBaseOffset({x = 5})");
    EXPECT_EQ(Component<UILive2D>("live")->BaseScale, (engine::Vector3{2, 3, 1}));
    EXPECT_EQ(Component<UILive2D>("live")->BaseOffset, (engine::Vector3{5, 0, 0}));
    EXPECT_EQ(Eval("N('actor'):PlayWeaponEffect(3)"), "0");
    EXPECT_EQ(Eval("N('plain'):PlayLeftWeaponEffect(3)"), "0");
    // The last two numbers come as a pair or not at all: three and five arguments are accepted,
    // four raise the error below.
    Run("N('actor'):SetCameraParam({x = 0}, {y = 90}, 40) N('actor'):SetCameraParam({}, {}, 40, 0.1, 100)");
    EXPECT_NE(Eval("select(2, pcall(function() N('actor'):SetCameraParam({}, {}, 40, 0.1) end))")
                  .find("invalid arguments to method: Orvane.UI.OVUIObject.SetCameraParam"),
              std::string::npos);
    // The stored dialog clip is a Once clip that is not playing: the new clip is taken at once,
    // then forgotten (not replayed after a reload).
    Run("N('actor'):PlayActorAnimationUntilLastAnimEnd('attack', 0)");
    EXPECT_EQ(Actor()->m_anim, "");
    EXPECT_EQ(Actor()->m_wrapMode, 0);

    // An empty path is no request, so the widget keeps none.
    Run("N('fx'):SetDynamicEffect('')");
    EXPECT_TRUE(Component<UIDynamicEffect>("fx")->EffectPath.empty());
}

TEST_F(UINodeMediaMethods, ScreenshotsThroughTheNodeWriteOnlyInsideTheWritableFolder) {
    EXPECT_EQ(Eval("tostring(N('plain'):ScreenSaveToAlbum('x'))"), "false");
    // Counting the results tells a lone false from a false followed by nil, which would look the
    // same when printed.
    EXPECT_EQ(Eval("select('#', N('plain'):ScreenSaveToAlbum('x'))"), "1") << "false and nothing else";
    // A plain grey screen of 1920 x 1080, whose size is looked for again in the saved file.
    UIScreenShot::SetCaptureSource([](bool) {
        auto t = std::make_shared<engine::Texture>("screen", 1920, 1080);
        t->format = "RGB24";
        t->pixels.assign(1920u * 1080u * 3u, 90);
        return t;
    });
    Run("N('shot'):ScreenShot(true)");
    const std::string root = OVArchiveManager::GetWritablePath("");
    ASSERT_FALSE(root.empty());
    const std::string inside = OVArchiveManager::GetWritablePath("shots/screen.png");
    EXPECT_EQ(Eval("tostring(N('shot'):ScreenSaveToFile('" + inside + "'))"), "true");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, inside.c_str()));
    EXPECT_EQ(image.width, 1920u);
    EXPECT_EQ(image.height, 1080u);
    // Only the header was read, so the reader is released by hand.
    png_image_free(&image);

    // A second temporary folder, outside the writable one, so that a file appearing in it would
    // prove a write past the border.
    ovtest::TempDir elsewhere;
    const std::string outside = elsewhere.Join("escape.png");
    EXPECT_EQ(Eval("tostring(N('shot'):ScreenSaveToFile('" + outside + "'))"), "false");
    EXPECT_EQ(Eval("tostring(N('shot'):ScreenCompressionAndSaveToFile('" + outside + "', 64, 64))"), "false");
    EXPECT_FALSE(elsewhere.Exists("escape.png"));
    EXPECT_TRUE(Logged("refused a path outside the writable folder"));
    // This path begins with the writable folder's text but leads out of it through "..", so
    // comparing the beginning alone would not be enough to refuse it.
    EXPECT_EQ(Eval("tostring(N('shot'):ScreenSaveToFile('" + root + "/../escape.png'))"), "false");

    // ok and path are script globals, because each Eval below is a separate chunk and could not
    // see locals.
    Run("ok, path = N('shot'):ScreenSaveToAlbum('')");
    EXPECT_EQ(Eval("tostring(ok)"), "true");
    const std::string path = Eval("path");
    EXPECT_NE(path.find("tempdata/screenshot/"), std::string::npos) << path;
    EXPECT_TRUE(Logged("save to " + path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace

// The fixture lives in the unnamed namespace closed above, which is still visible throughout this
// source file.
TEST_F(UINodeMediaMethods, ReplayParticleRestartsTheSystemsGatheredAtTheFirstCall) {
    engine::GameObject* plain = Object("plain");
    auto* own = plain->AddComponent<engine::ParticleSystem>();
    auto* child = engine::GameObject::Create("spark", plain)->AddComponent<engine::ParticleSystem>();
    engine::GameObject* hidden = engine::GameObject::Create("hidden", plain);
    // Switched off before its system is added, so that this one does not start by itself on
    // awakening.
    hidden->SetActive(false);
    auto* inactive = hidden->AddComponent<engine::ParticleSystem>();
    // Put in the middle of a run, so the replay has to take it back to 0 and not merely leave it
    // playing.
    child->Play();
    child->time = 1.5f;

    Run("N('plain'):ReplayParticle()");
    EXPECT_TRUE(own->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FLOAT_EQ(child->time, 0) << "a playing system is stopped first, so it starts over";
    EXPECT_FALSE(inactive->isPlaying()) << "an inactive child is not gathered";

    // Added after the first replay, so it is missing from the list gathered then, although it is
    // active and lies under the same node.
    auto* later = engine::GameObject::Create("later", plain)->AddComponent<engine::ParticleSystem>();
    later->Stop(false);  // it started on its own awakening
    const int plays = own->playCount;
    Run("N('plain'):ReplayParticle()");
    // The second replay does restart the systems of the first, which shows that the call worked
    // and only passed over the new one.
    EXPECT_EQ(own->playCount, plays + 1);
    EXPECT_FALSE(later->isPlaying()) << "the list is kept from the first call";
    EXPECT_FALSE(inactive->isPlaying());
}
