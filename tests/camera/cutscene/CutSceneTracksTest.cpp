// The cutscene's track kinds and components, each driven by a director over a timeline made
// here; the UI track's calls reach the recording scripts.

#include "camera/OVCutSceneComponents.h"
#include "camera/OVCutSceneTracks.h"
#include "engine/animation/Animation.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "tests/camera/cutscene/CutSceneFixture.h"

namespace {

using engine::GameObject;
using engine::PlayableDirector;
using engine::TimelineClip;
using engine::TimelineTrack;
using ovtest::CutSceneTest;
using ovtest::ScriptTree;

// Checks how timeline tracks and standalone components change the objects they drive as time
// advances. For a track, a test builds behaviours, wraps them in clips, and has the fixture class
// assemble a one-track timeline on a director bound to the target object. It then calls Play and
// steps frames by chosen amounts, so the expected values follow from the accumulated time. Tests
// of components skip that helper and put the component straight on a game object. UI results are
// read from the recorded script calls, which are cleared between steps so that each comparison
// covers only the latest frames.
class Tracks : public CutSceneTest {
protected:
    // A timeline of one track of the kind, the clips given, and a director playing it.
    PlayableDirector* Director(const std::string& kind, std::vector<TimelineClip> clips, engine::Object* binding,
                               double length = 0) {
        auto t = std::make_shared<engine::TimelineAsset>("t");
        auto track = std::make_shared<TimelineTrack>();
        track->type = kind;
        track->name = kind;
        track->clips = std::move(clips);
        t->tracks.push_back(track);
        if (length > 0) {  // a second track keeps the timeline going
            auto pad = std::make_shared<TimelineTrack>();
            pad->type = "Activation";
            TimelineClip c;
            c.duration = length;
            pad->clips.push_back(c);
            t->tracks.push_back(pad);
        }
        auto* d = GameObject::Create("director")->AddComponent<PlayableDirector>();
        // Nothing starts until a test calls Play, so the first frame step counts from time zero.
        d->playOnAwake = false;
        d->playableAsset = t;
        // The binding is keyed by the track's raw pointer. That pointer stays valid because the
        // asset held by the director shares ownership of the track.
        d->SetGenericBinding(track.get(), binding);
        return d;
    }
    // Times are in seconds. A clip covers start to start + duration, and the blend lengths lie
    // inside that span, so neighbouring clips cross-fade only if their spans overlap.
    template <class B>
    static TimelineClip ClipOf(double start, double duration, std::shared_ptr<B> b, double in = 0, double out = 0) {
        TimelineClip c;
        c.start = start;
        c.duration = duration;
        c.blendIn = in;
        c.blendOut = out;
        c.behaviour = std::move(b);
        return c;
    }
};

std::shared_ptr<GameUIBehaviour> Ui(const std::string& params) {
    auto b = std::make_shared<GameUIBehaviour>();
    b->Params = params;
    return b;
}

TEST_F(Tracks, GameUIShowsTheFirstActiveClipEveryFrameThenHidesEveryFrame) {
    GameObject* dlg = GameObject::Create("uicsqte");
    dlg->SetActive(false);
    // The clips cover [0, 2.5) and [1, 3). The padding to 5 seconds keeps the graph alive after 3,
    // which the hide calls at 3.25 and 3.75 depend on.
    PlayableDirector* d = Director("GameUITrack", {ClipOf(0, 2.5, Ui("p")), ClipOf(1, 2, Ui("q"))}, dlg, 5);
    d->Play();
    Frames(2, 0.5f);  // 0.5, 1.0: both clips active from 1.0, the first still wins
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"onGameUIBehaviourPlay,uicsqte,p|2.5", "onGameUIBehaviourPlay,uicsqte,p|2.5"}));
    EXPECT_TRUE(dlg->ActiveSelf());
    ClearCalls();
    Frame(1.75f);  // 2.75: only the second
    // The number after the bar is the clip's full duration, not the time left: at 2.75 the second
    // clip has 0.25 seconds to go, yet the call carries 2.
    EXPECT_EQ(Calls(), std::vector<std::string>{"onGameUIBehaviourPlay,uicsqte,q|2"});
    ClearCalls();
    Frames(2, 0.5f);  // 3.25, 3.75: none active, the last clip hides every frame
    EXPECT_EQ(Calls(), (std::vector<std::string>{"onGameUIBehaviourPause,uicsqte", "onGameUIBehaviourPause,uicsqte"}));
    EXPECT_FALSE(dlg->ActiveSelf());
    // The authored parameters stay as they were.
    auto* tmpl = static_cast<GameUIBehaviour*>(d->playableAsset->tracks[0]->clips[0].behaviour.get());
    // The duration is joined on for the call only. Written back into the behaviour, it would pile
    // up on the next frame as p|2.5|2.5.
    EXPECT_EQ(tmpl->Params, "p");
}

// Here the parameters arrive bare, with no duration joined on. Once the scripts count the dialog
// as hidden, the still active clip neither calls them nor shows the dialog again.
TEST_F(Tracks, GameUIDialogsOtherThanTheQteGetTheirParamsAndTheScriptsMayKeepThemHidden) {
    GameObject* dlg = GameObject::Create("uitalk");
    PlayableDirector* d = Director("GameUITrack", {ClipOf(0, 2, Ui("hello"))}, dlg);
    d->Play();
    Frame(0.5f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"onGameUIBehaviourPlay,uitalk,hello"});
    ClearCalls();
    ScriptTree::Run("hiddenUI.uitalk = true");
    dlg->SetActive(false);
    Frame(0.5f);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(dlg->ActiveSelf());
}

std::shared_ptr<LightControlBehaviour> LightClip(engine::Color c, float intensity, float bounce, float range) {
    auto b = std::make_shared<LightControlBehaviour>();
    b->color = c;
    b->intensity = intensity;
    b->bounceIntensity = bounce;
    b->range = range;
    return b;
}

// Each value is the weighted sum over the active clips, and whatever weight is missing from 1 goes
// to the values the light had before playing. No padding track is used, so the timeline ends with
// the last clip at 5 seconds.
TEST_F(Tracks, LightCrossFadesByWeightAndGetsItsDefaultsBackAtTheEnd) {
    auto* light = GameObject::Create("lamp")->AddComponent<engine::Light>();
    light->color = {0.2f, 0.2f, 0.2f, 1};
    light->intensity = 2;
    light->bounceIntensity = 0;
    light->range = 4;
    // A fades out over [1, 2), B fades in over [1, 2); C alone at half weight on [3, 5).
    PlayableDirector* d = Director(
        "LightControlTrack",
        {ClipOf(0, 2, LightClip({1, 0, 0, 1}, 4, 1, 10), 0, 1), ClipOf(1, 2, LightClip({0, 0, 1, 1}, 8, 2, 20), 1, 0),
         ClipOf(3, 2, LightClip({1, 1, 1, 1}, 6, 4, 12), 1, 1)},
        light);
    d->Play();
    // A has 0.25 of its one-second fade left and B is 0.75 into its own. The weights sum to 1,
    // giving intensity 1 + 6 = 7 and range 2.5 + 15 = 17.5.
    Frame(1.75f);  // A at 0.25, B at 0.75: no share of the default
    EXPECT_NEAR(light->color.r, 0.25f, 1e-5);
    EXPECT_NEAR(light->color.b, 0.75f, 1e-5);
    EXPECT_NEAR(light->intensity, 0.25f * 4 + 0.75f * 8, 1e-5);
    EXPECT_NEAR(light->bounceIntensity, 0.25f + 1.5f, 1e-5);
    EXPECT_NEAR(light->range, 2.5f + 15, 1e-4);
    Frame(1.75f);  // 3.5: C at 0.5, half the default
    EXPECT_NEAR(light->color.r, 0.5f + 0.5f * 0.2f, 1e-5);
    EXPECT_NEAR(light->intensity, 3 + 1, 1e-5);
    EXPECT_NEAR(light->bounceIntensity, 2, 1e-5);
    EXPECT_NEAR(light->range, 6 + 2, 1e-4);
    // Time reaches 5.5, beyond the end at 5.
    Frame(2);  // past the end: the graph goes and the light is as it was
    EXPECT_FALSE(d->graphValid());
    EXPECT_FLOAT_EQ(light->color.r, 0.2f);
    EXPECT_FLOAT_EQ(light->intensity, 2);
    EXPECT_FLOAT_EQ(light->bounceIntensity, 0);
    EXPECT_FLOAT_EQ(light->range, 4);
}

TEST_F(Tracks, LegacyAnimationAddsAMissingStateAndEnablesOnlyTheWeighted) {
    auto* anim = GameObject::Create("hero")->AddComponent<engine::Animation>();
    auto idle = std::make_shared<engine::AnimationClip>("idle");
    idle->length = 2;
    anim->AddClip(idle, "idle");
    // A layer other than the expected 1 proves that the track sets the layer on a state that
    // already existed.
    anim->GetState("idle")->layer = 3;
    auto wave = std::make_shared<engine::AnimationClip>("wave");
    wave->length = 1;
    auto b1 = std::make_shared<LegacyAnimationBehaviour>();
    b1->animationClip = idle;
    auto b2 = std::make_shared<LegacyAnimationBehaviour>();
    b2->animationClip = wave;
    // The clips end at 3 seconds; the padding to 4 keeps that end away from the frames checked
    // here.
    PlayableDirector* d = Director("LegacyAnimationTrack", {ClipOf(0, 2, b1), ClipOf(2, 1, b2)}, anim, 4);
    d->Play();
    Frame(0.5f);
    // The state exists although its clip starts only at 2 seconds. Both state pointers are fetched
    // after this frame because there is no wave state before it.
    ASSERT_NE(anim->GetState("wave"), nullptr);  // added on the first evaluation
    engine::AnimationState* i = anim->GetState("idle");
    engine::AnimationState* w = anim->GetState("wave");
    EXPECT_TRUE(i->enabled);
    EXPECT_EQ(i->layer, 1);
    EXPECT_FLOAT_EQ(i->weight, 1);
    EXPECT_FLOAT_EQ(i->speed, 1);
    EXPECT_FALSE(w->enabled);
    EXPECT_FLOAT_EQ(w->weight, 0);
    EXPECT_EQ(anim->sampleCount(), 1);
    Frame(2);  // 2.5: wave at local 0.5, its copy evaluated before the mixer
    EXPECT_FALSE(i->enabled);
    EXPECT_TRUE(w->enabled);
    EXPECT_FLOAT_EQ(w->time, 0.5f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(w->time, 0.75f);
    // Three frames, three samples: the animation is sampled once per evaluation, however many
    // states it has.
    EXPECT_EQ(anim->sampleCount(), 3);
}

std::shared_ptr<PostProcessBehaviour> Pp(float focus, bool dofOn, float bloom) {
    auto b = std::make_shared<PostProcessBehaviour>();
    b->Dof_Enabled = dofOn;
    b->Dof_FocusDistance = focus;
    b->Bloom_Enabled = true;
    b->Bloom_Intensity = bloom;
    return b;
}

// Overlapping clips are not blended here, unlike the light track: at 1.5 seconds the focus
// distance is exactly 7, not a value between 2 and 7. Writes go to the volume's own profile, so
// other users of the shared one would see no change.
TEST_F(Tracks, PostProcessingTheLaterActiveClipWinsInTheVolumesOwnProfile) {
    auto shared = std::make_shared<engine::PostProcessProfile>("scene");
    shared->depthOfField = engine::DepthOfField{};
    shared->bloom = engine::Bloom{};
    auto* volume = GameObject::Create("pp")->AddComponent<engine::PostProcessVolume>();
    volume->sharedProfile = shared;
    PlayableDirector* d =
        Director("PostProcessTrack", {ClipOf(0, 3, Pp(2, true, 1)), ClipOf(1, 3, Pp(7, true, 5))}, volume);
    d->Play();
    Frame(0.5f);
    EXPECT_FLOAT_EQ(volume->profile()->depthOfField->focusDistance, 2);
    Frame(1);  // both active: the later one
    EXPECT_FLOAT_EQ(volume->profile()->depthOfField->focusDistance, 7);
    EXPECT_FLOAT_EQ(volume->profile()->bloom->intensity, 5);
    EXPECT_FALSE(volume->profile()->ambientOcclusion.has_value());  // absent stays absent
    EXPECT_FLOAT_EQ(shared->depthOfField->focusDistance, 10);       // the shared profile is untouched
}

// The target time is GotoFrame divided by SecondFrames, so frame 120 at the initial rate of 60
// gives 2 seconds. The director is never played, so its time moves only through the control or the
// test's own assignment.
TEST_F(Tracks, SkipFrameControlJumpsForwardOnceAndNeverBack) {
    GameObject* host = GameObject::Create("timeline_x");
    auto* d = host->AddComponent<PlayableDirector>();
    d->playOnAwake = false;
    auto* ctl = GameObject::Create("skip", host)->AddComponent<TimelineSkipFrameControler>();
    // The first frame lets the component start and find its director before a jump is requested.
    Frame();
    EXPECT_EQ(ctl->m_Director.Get(), d);  // the parent's director
    ctl->GotoFrame = 120;
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 2);
    EXPECT_EQ(tree.LogLinesWith("TimelineSkipFrameControler goto frame: 120").size(), 1u);
    // Moving the time by hand shows whether the request for frame 120 is applied again; a repeat
    // would pull it back to 2.
    d->time = 2.5;
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 2.5);  // each jump once
    // Frame 60 means 1 second, which lies behind the current 2.5.
    ctl->GotoFrame = 60;
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 2.5);  // never back
    // The request is made while closed and stays pending: it survives this frame and the one with
    // a zero rate, then lands at 240 / 60 = 4 seconds once both conditions allow it.
    ctl->GotoFrame = 240;
    ctl->Open(false);
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 2.5);  // closed
    ctl->Open(true);
    ctl->SecondFrames = 0;
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 2.5);  // no rate, no jump
    ctl->SecondFrames = 60;
    Frame();
    EXPECT_DOUBLE_EQ(d->time, 4);
}

// A jump is requested and several frames run, so the missing director must be tolerated on each
// update while the message appears only once.
TEST_F(Tracks, SkipFrameControlWithoutADirectorLogsOnceAtStart) {
    GameObject* parent = GameObject::Create("plain");
    auto* ctl = GameObject::Create("skip", parent)->AddComponent<TimelineSkipFrameControler>();
    ctl->GotoFrame = 10;
    Frames(3);
    EXPECT_EQ(tree.LogLinesWith("TimelineSkipFrameControler Start Can not find Director!").size(), 1u);
}

// This component writes to the shared profile itself, unlike the post-processing track, so the
// change reaches every volume using that profile.
TEST_F(Tracks, DofClipWritesIntoTheSharedDepthOfField) {
    auto shared = std::make_shared<engine::PostProcessProfile>("scene");
    shared->depthOfField = engine::DepthOfField{};
    GameObject* go = GameObject::Create("dof");
    go->AddComponent<engine::PostProcessVolume>()->sharedProfile = shared;
    auto* dof = go->AddComponent<DofClip>();
    dof->DofEnabled = true;
    dof->MaxBlurSize = engine::KernelSize::Large;
    Frame();
    EXPECT_TRUE(shared->depthOfField->enabled);
    // The test sets only the enabled flag and the blur size, so these two numbers are the
    // component's own initial values, copied over the profile's.
    EXPECT_FLOAT_EQ(shared->depthOfField->focusDistance, 5.5f);
    EXPECT_FLOAT_EQ(shared->depthOfField->aperture, 28.2f);
    EXPECT_EQ(shared->depthOfField->kernelSize, engine::KernelSize::Large);
}

}  // namespace
