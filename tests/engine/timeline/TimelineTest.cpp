// Timelines: clip weights from coverage and blends, the director's graph (per-clip copies,
// mixers, their end step), its notifications, the engine's own track kinds, bundle round trips,
// and post-processing profiles cloned on first use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineTrackKinds.h"
#include "tests/support/TempDir.h"

namespace {

using engine::GameObject;
using engine::PlayableDirector;
using engine::TimelineAsset;
using engine::TimelineClip;
using engine::TimelineTrack;

// A custom kind that records what its copies and mixer see.
struct Seen {
    // One entry per ProbeMixer evaluation; StoppingMixer further down adds its own line to the
    // same list, so the order of entries shows the order of evaluation.
    std::vector<std::string> lines;
    int mixerEnds = 0;
};
// Mixers are created by a registered factory that knows nothing of the fixture, so they reach its
// recorder through this global. It is null outside a running Timeline test, hence the checks
// before each use.
Seen* g_Seen = nullptr;

// Remembers the local time it was last given. -1 means never processed, which lets a test tell an
// untouched template from an evaluated copy.
class ProbeBehaviour : public engine::ClipBehaviour {
public:
    std::string tag;
    double lastTime = -1;
    // The copy constructor carries over tag and lastTime alike, so a copy starts at -1 only as
    // long as the template itself has not been processed.
    std::unique_ptr<engine::ClipBehaviour> Clone() const override { return std::make_unique<ProbeBehaviour>(*this); }
    void ProcessFrame(double localTime, double, engine::Object*) override { lastTime = localTime; }
};

class ProbeMixer : public engine::TrackMixer {
public:
    // Writes one "tag=weight@time " group per input. The downcast relies on the clips of a
    // ProbeTrack carrying ProbeBehaviour, which both Clip() and readTemplate provide. The time
    // shown is the current frame's only if the clip copies are processed before the mixer.
    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object*) override {
        std::string line;
        for (auto& in : inputs) {
            auto* b = static_cast<ProbeBehaviour*>(in.behaviour);
            // to_string gives six decimals and substr cuts, without rounding, to four characters:
            // 0.25 becomes "0.250000" and then "0.25". The blank after each group is part of the
            // strings the tests expect.
            line += b->tag + "=" + std::to_string(in.weight).substr(0, 4) + "@" +
                    std::to_string(b->lastTime).substr(0, 4) + " ";
        }
        if (g_Seen) g_Seen->lines.push_back(line);
    }
    void OnDestroy(engine::Object*) override {
        if (g_Seen) ++g_Seen->mixerEnds;
    }
};

void RegisterProbe() {
    engine::TimelineTrackKind k;
    // Used when a timeline is read from a bundle; timelines built in code get their templates from
    // Clip() instead. A missing "tag" gives an empty one.
    k.readTemplate = [](const nlohmann::json& f, const TimelineAsset::Finder&) {
        auto b = std::make_shared<ProbeBehaviour>();
        b->tag = f.value("tag", "");
        return b;
    };
    k.createMixer = [](PlayableDirector&, const TimelineTrack&, const std::vector<engine::ClipBehaviour*>&) {
        return std::unique_ptr<engine::TrackMixer>(std::make_unique<ProbeMixer>());
    };
    engine::TimelineTrackKinds::Register("ProbeTrack", k);
}

// Attaches a probe template whatever track the clip ends up on, so clips for Activation or Control
// tracks carry one too.
TimelineClip Clip(double start, double duration, double in = 0, double out = 0, const std::string& tag = "") {
    TimelineClip c;
    c.start = start;
    c.duration = duration;
    c.blendIn = in;
    c.blendOut = out;
    auto b = std::make_shared<ProbeBehaviour>();
    b->tag = tag;
    c.behaviour = b;
    return c;
}

// Gives each test a freshly reset engine, a recorder for what the probes see and a list of
// director events in the order they were raised.
class Timeline : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        RegisterProbe();
        g_Seen = &seen;
    }
    void TearDown() override {
        // Cleared before the Reset, so a mixer that is destroyed along with the engine's objects
        // no longer writes to the recorder.
        g_Seen = nullptr;
        engine::Engine::Instance().Reset();
    }
    std::shared_ptr<TimelineAsset> ProbeTimeline(std::vector<TimelineClip> clips) {
        auto t = std::make_shared<TimelineAsset>("t");
        auto track = std::make_shared<TimelineTrack>();
        track->type = "ProbeTrack";
        track->name = "probe";
        track->clips = std::move(clips);
        t->tracks.push_back(track);
        return t;
    }
    // Play on awake is turned off so that each test decides when the graph starts. The handlers
    // capture the fixture, and the Reset in TearDown runs while the fixture's event list still
    // exists.
    PlayableDirector* MakeDirector(std::shared_ptr<TimelineAsset> asset) {
        GameObject* go = GameObject::Create("director");
        auto* d = go->AddComponent<PlayableDirector>();
        d->playOnAwake = false;
        d->playableAsset = std::move(asset);
        d->played += engine::MulticastDelegate<PlayableDirector&>::Handler(
            [this](PlayableDirector&) { events.push_back("played"); });
        d->paused += engine::MulticastDelegate<PlayableDirector&>::Handler(
            [this](PlayableDirector&) { events.push_back("paused"); });
        d->stopped += engine::MulticastDelegate<PlayableDirector&>::Handler(
            [this](PlayableDirector&) { events.push_back("stopped"); });
        return d;
    }
    // Steps the whole engine, so directors are driven by the frame loop as in a running game and
    // not by a direct call.
    void Frame(float dt) { engine::Engine::Instance().Step(dt); }

    Seen seen;
    std::vector<std::string> events;
};

TEST(TimelineClipWeight, CoverageAndBlends) {
    // A clip covers its start but not its end. Blend-in rises from the start, so 0.25 into a blend
    // of 1 weighs 0.25; blend-out falls towards the end, so at 1.75 of 2 the weight is (2 - 1.75)
    // / 1 = 0.25. Where two blends of 2 overlap at time 1, each gives 0.5 and the result is 0.5,
    // not their product of 0.25.
    struct Case {
        double start, duration, in, out, t;
        float want;
    } cases[] = {
        {0, 2, 0, 0, -0.1, 0},    {0, 2, 0, 0, 0, 1},       {0, 2, 0, 0, 1.99, 1},
        {0, 2, 0, 0, 2, 0},  // end is outside
        {0, 2, 1, 0, 0.25, 0.25}, {0, 2, 0, 1, 1.75, 0.25}, {1, 2, 1, 0, 1.75, 0.75},
        {0, 2, 2, 2, 1, 0.5},     {0, 0, 0, 0, 0, 0},  // a clip of no length covers nothing
    };
    for (const Case& c : cases) {
        TimelineClip clip;
        clip.start = c.start;
        clip.duration = c.duration;
        clip.blendIn = c.in;
        clip.blendOut = c.out;
        EXPECT_NEAR(clip.WeightAt(c.t), c.want, 1e-5) << c.start << "+" << c.duration << " at " << c.t;
    }
}

TEST_F(Timeline, DurationIsTheLastClipEndAcrossGroups) {
    auto t = ProbeTimeline({Clip(0, 1), Clip(2, 0.5)});
    auto group = std::make_shared<TimelineTrack>();
    group->type = "Group";
    auto child = std::make_shared<TimelineTrack>();
    child->type = "Activation";
    child->clips.push_back(Clip(1, 2.25));
    group->children.push_back(child);
    t->tracks.push_back(group);
    // The child inside the group ends at 1 + 2.25 = 3.25, later than the probe clip's 2 + 0.5 =
    // 2.5, so groups must be searched for clips.
    EXPECT_DOUBLE_EQ(t->duration(), 3.25);
    // The probe track and the nested Activation track are counted; the group itself yields no
    // output.
    EXPECT_EQ(t->GetOutputTracks().size(), 2u);
    EXPECT_DOUBLE_EQ(TimelineAsset().duration(), 0);
}

TEST_F(Timeline, PlayRaisesPlayedAtOnceAndEachFrameAdvancesThenEvaluates) {
    PlayableDirector* d = MakeDirector(ProbeTimeline({Clip(0, 1, 0, 0, "a"), Clip(0.5, 1, 0, 0, "b")}));
    d->Play();
    EXPECT_EQ(events, std::vector<std::string>{"played"});
    EXPECT_TRUE(d->graphValid());
    EXPECT_TRUE(seen.lines.empty());  // nothing evaluated before the first frame
    Frame(0.25f);
    Frame(0.5f);
    ASSERT_EQ(seen.lines.size(), 2u);
    // Clip b has not begun at 0.25, yet its copy is still processed: with weight 0 and local time
    // 0, not -0.25. A frame later the time is 0.75, which is 0.25 into b.
    EXPECT_EQ(seen.lines[0], "a=1.00@0.25 b=0.00@0.00 ");
    EXPECT_EQ(seen.lines[1], "a=1.00@0.75 b=1.00@0.25 ");
}

TEST_F(Timeline, EachGraphGetsFreshCopiesOfTheTemplates) {
    auto asset = ProbeTimeline({Clip(0, 5, 0, 0, "a")});
    PlayableDirector* d = MakeDirector(asset);
    d->Play();
    Frame(1);
    // This is the template held by the asset, not the copy the graph works on.
    auto* tmpl = static_cast<ProbeBehaviour*>(asset->tracks[0]->clips[0].behaviour.get());
    EXPECT_EQ(tmpl->lastTime, -1);  // the template is never evaluated
    d->Stop();
    d->Play();
    Frame(0.5f);
    // 0.50 and not 1.50: the Stop put the time back to zero, so the second Play starts from the
    // beginning.
    EXPECT_EQ(seen.lines.back(), "a=1.00@0.50 ");
}

TEST_F(Timeline, ReachingTheEndStopsWithTimeZeroAndEndsTheMixers) {
    PlayableDirector* d = MakeDirector(ProbeTimeline({Clip(0, 1)}));
    d->Play();
    Frame(0.6f);
    // The two steps add up to 1.2, past the end at 1. The stop happens within this frame, and the
    // time goes to zero instead of staying at the end.
    Frame(0.6f);
    EXPECT_EQ(events, (std::vector<std::string>{"played", "stopped"}));
    EXPECT_EQ(d->time, 0);
    // A stopped director reports Paused as well; what tells the two apart is the graph, which a
    // pause keeps and a stop drops.
    EXPECT_EQ(d->state(), engine::PlayState::Paused);
    EXPECT_FALSE(d->graphValid());
    EXPECT_EQ(seen.mixerEnds, 1);
}

TEST_F(Timeline, PauseKeepsTimeAndGraphAndStopAlwaysRaisesStopped) {
    PlayableDirector* d = MakeDirector(ProbeTimeline({Clip(0, 3)}));
    d->Stop();  // never played
    EXPECT_EQ(events, std::vector<std::string>{"stopped"});
    d->Play();
    Frame(0.5f);
    d->Pause();
    // A frame during the pause must not advance the time, so it stays at 0.5 below.
    Frame(0.5f);
    EXPECT_DOUBLE_EQ(d->time, 0.5);
    EXPECT_TRUE(d->graphValid());
    d->Play();  // a resume is a play
    EXPECT_EQ(events, (std::vector<std::string>{"stopped", "played", "paused", "played"}));
}

TEST_F(Timeline, AStoppedHandlerMayDestroyTheDirectorsObject) {
    PlayableDirector* d = MakeDirector(ProbeTimeline({Clip(0, 1)}));
    GameObject* go = d->GetGameObject();
    // Runs after the recording handler, while the director is still raising its event. The
    // director must not touch its own members once such a handler returns. The handler captures
    // the object and not the director, which dies with it.
    d->stopped += engine::MulticastDelegate<PlayableDirector&>::Handler(
        [go](PlayableDirector&) { engine::Object::DestroyImmediate(go); });
    // The reference turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<GameObject> ref(go);
    d->Play();
    Frame(2);
    EXPECT_FALSE(ref);
}

// A mixer whose evaluation stops its director (as a script callback may), then goes on using
// itself: the graph it belongs to must outlive the call.
class StoppingMixer : public engine::TrackMixer {
public:
    // The director is not owned; it comes from the factory's argument when the graph is built.
    explicit StoppingMixer(PlayableDirector* d) : director(d) {}
    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object*) override {
        director->Stop();
        // Reads the inputs and writes to a member after the Stop, the accesses that would hit
        // freed memory if stopping destroyed the graph at once. This vector is the mixer's own,
        // not the fixture's recorder.
        for (auto& in : inputs) seen.push_back(in.weight);
        if (g_Seen) g_Seen->lines.push_back("after stop " + std::to_string(seen.size()));
    }
    PlayableDirector* director;
    std::vector<float> seen;
};

TEST_F(Timeline, AMixerThatStopsItsDirectorFinishesItsEvaluation) {
    engine::TimelineTrackKind k;
    k.createMixer = [](PlayableDirector& d, const TimelineTrack&, const std::vector<engine::ClipBehaviour*>&) {
        return std::unique_ptr<engine::TrackMixer>(std::make_unique<StoppingMixer>(&d));
    };
    engine::TimelineTrackKinds::Register("StoppingTrack", k);
    auto asset = ProbeTimeline({Clip(0, 5, 0, 0, "a")});
    auto stopping = std::make_shared<TimelineTrack>();
    stopping->type = "StoppingTrack";
    stopping->clips.push_back(Clip(0, 5));
    // Placed first so that it is evaluated before the probe track; behind it, the probe would
    // already have written its line and the test could not show that the rest of the frame is
    // skipped.
    asset->tracks.insert(asset->tracks.begin(), stopping);
    PlayableDirector* d = MakeDirector(asset);
    d->Play();
    Frame(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"played", "stopped"}));
    EXPECT_EQ(seen.lines, std::vector<std::string>{"after stop 1"});  // the probe track after it is not evaluated
    // StoppingMixer does not count its end, so this 1 is the probe mixer: it was never evaluated
    // but is still ended with the graph.
    EXPECT_EQ(seen.mixerEnds, 1);
    EXPECT_FALSE(d->graphValid());
}

TEST_F(Timeline, ActivationControlAndAnimationCurvesDriveTheirBindings) {
    engine::RegisterLightComponentType();
    // Curves name a component type and a field as text; this getter and setter connect that pair
    // to the real member. The casts hold because the functions are registered for "Light".
    engine::TimelineAnimatedFields::Register(
        "Light", "range", [](const engine::Component& c) { return static_cast<const engine::Light&>(c).range; },
        [](engine::Component& c, float v) { static_cast<engine::Light&>(c).range = v; });
    auto t = std::make_shared<TimelineAsset>("t");
    auto act = std::make_shared<TimelineTrack>();
    act->type = "Activation";
    act->clips.push_back(Clip(1, 1));
    auto control = std::make_shared<TimelineTrack>();
    control->type = "Control";
    TimelineClip cc = Clip(0, 1);
    // A Control clip names its target by a key, resolved through SetReferenceValue below, whereas
    // the other two tracks are bound by their track pointers.
    cc.sourceGameObject = "fx";
    control->clips.push_back(cc);
    auto anim = std::make_shared<TimelineTrack>();
    anim->type = "Animation";
    TimelineClip ac = Clip(0, 3);
    // The path "lamp" is relative to the bound animator's object, rig. The keys (0, 0) and (2, 20)
    // make a straight rise of 10 per second.
    ac.curves.push_back({"lamp", "Light", "range", {{0, 0}, {2, 20}}});
    anim->clips.push_back(ac);
    t->tracks = {act, control, anim};

    PlayableDirector* d = MakeDirector(t);
    GameObject* shown = GameObject::Create("shown");
    GameObject* fx = GameObject::Create("fx");
    GameObject* rig = GameObject::Create("rig");
    auto* animator = rig->AddComponent<engine::Animator>();
    auto* light = GameObject::Create("lamp", rig)->AddComponent<engine::Light>();
    d->SetGenericBinding(act.get(), shown);
    d->SetGenericBinding(anim.get(), animator);
    d->SetReferenceValue("fx", fx);
    d->Play();
    Frame(0.5f);
    // At 0.5 the Activation clip, covering 1 to 2, has not begun, while the Control clip, covering
    // 0 to 1, is running. The light stands at 0.5 * 10 = 5.
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_NEAR(light->range, 5, 1e-4);
    // Brings the time to 1.5, where the two clips have swapped roles and the curve gives 15.
    Frame(1.0f);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(fx->ActiveSelf());
    EXPECT_NEAR(light->range, 15, 1e-4);
}

TEST_F(Timeline, MutedTracksAreLeftOutOfTheGraph) {
    auto asset = ProbeTimeline({Clip(0, 2, 0, 0, "a")});
    // Set before Play because the graph is built there.
    asset->tracks[0]->muted = true;
    PlayableDirector* d = MakeDirector(asset);
    d->Play();
    Frame(0.5f);
    EXPECT_TRUE(seen.lines.empty());
}

TEST_F(Timeline, BundlesCarryTimelinesTheirClipReferencesAndProfiles) {
    ovtest::TempDir dir;
    engine::BundleWriter w("timeline/t.bundle");
    // Added first, so it is the first loaded asset; the timeline and the profile follow at indices
    // 1 and 2. The timeline's "$ref" below finds this clip by its name.
    w.AddAnimationClip("walk", 2.0f);
    w.AddObject(
        {{"type", "timeline"},
         {"name", "t"},
         {"tracks",
          {{{"type", "Group"},
            {"name", "Hero"},
            {"children",
             {{{"type", "Animation"},
               {"name", "a"},
               {"clips", {{{"start", 0.5}, {"duration", 2}, {"clip", {{"$ref", "walk"}}}}}}},
              {{"type", "ProbeTrack"},
               {"name", "p"},
               {"muted", true},
               {"clips", {{{"start", 1}, {"duration", 3}, {"blendIn", 0.5}, {"fields", {{"tag", "x"}}}}}}}}}}}}});
    w.AddObject({{"type", "postprocessprofile"},
                 {"name", "pp"},
                 {"depthOfField", {{"enabled", true}, {"focusDistance", 3}}},
                 {"bloom", nlohmann::json::object()}});
    std::string error;
    ASSERT_TRUE(w.Write(dir.Join("t.bundle"), error)) << error;
    engine::AssetBundle* b = engine::AssetBundle::LoadFromFile(dir.Join("t.bundle"));
    ASSERT_NE(b, nullptr);
    auto all = b->LoadAllAssets();
    ASSERT_EQ(all.size(), 3u);
    auto t = std::dynamic_pointer_cast<TimelineAsset>(all[1]);
    ASSERT_TRUE(t);
    // The end of the muted track p, 1 + 3 = 4, beats that of a, 0.5 + 2 = 2.5, so muting a track
    // does not shorten the timeline.
    EXPECT_DOUBLE_EQ(t->duration(), 4);
    // Both tracks sit inside the group "Hero", so the search has to descend into children.
    TimelineTrack* a = t->FindTrack("a");
    ASSERT_TRUE(a && a->clips.size() == 1 && a->clips[0].animationClip);
    EXPECT_EQ(a->clips[0].animationClip->GetName(), "walk");
    TimelineTrack* p = t->FindTrack("p");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->muted);
    EXPECT_EQ(static_cast<ProbeBehaviour*>(p->clips[0].behaviour.get())->tag, "x");
    auto pp = std::dynamic_pointer_cast<engine::PostProcessProfile>(all[2]);
    // "bloom" was written as an empty object, and its mere presence switches the effect settings
    // on; ambientOcclusion, absent from the entry, stays unset.
    ASSERT_TRUE(pp && pp->depthOfField && pp->bloom);
    EXPECT_FALSE(pp->ambientOcclusion.has_value());
    EXPECT_FLOAT_EQ(pp->depthOfField->focusDistance, 3);
    // The entry gives no aperture, so the default of 5.6 remains next to the focus distance that
    // was read.
    EXPECT_FLOAT_EQ(pp->depthOfField->aperture, 5.6f);
    b->Unload(true);
}

// Covers an unknown track kind, a negative clip start, text in place of the track list and text in
// place of a number. The refusal comes from Write, so nothing needs to be loaded.
TEST_F(Timeline, MalformedTimelinesRefuseTheBundle) {
    const nlohmann::json bad[] = {
        {{"type", "timeline"}, {"name", "t"}, {"tracks", {{{"type", "NoSuchTrack"}, {"name", "x"}}}}},
        {{"type", "timeline"}, {"name", "t"}, {"tracks", {{{"type", "ProbeTrack"}, {"clips", {{{"start", -1}}}}}}}},
        {{"type", "timeline"}, {"name", "t"}, {"tracks", "none"}},
        {{"type", "postprocessprofile"}, {"name", "pp"}, {"bloom", {{"intensity", "high"}}}},
    };
    for (const auto& entry : bad) {
        ovtest::TempDir dir;
        engine::BundleWriter w("x");
        w.AddObject(entry);
        std::string error;
        EXPECT_FALSE(w.Write(dir.Join("x.bundle"), error)) << entry.dump();
        EXPECT_NE(error.find("malformed manifest"), std::string::npos) << error;
    }
}

// Does not use the Timeline fixture, so it resets the engine itself before and after.
TEST(PostProcessVolumeProfile, OwnProfileIsClonedOnFirstUse) {
    engine::Engine::Instance().Reset();
    auto shared = std::make_shared<engine::PostProcessProfile>("pp");
    shared->depthOfField = engine::DepthOfField{};
    auto* v = GameObject::Create("v")->AddComponent<engine::PostProcessVolume>();
    v->sharedProfile = shared;
    EXPECT_FALSE(v->HasInstantiatedProfile());
    // The first call to profile() makes the clone, so the write lands there and the shared profile
    // keeps its default distance of 10. Later calls return the same clone, or earlier changes
    // would be lost.
    v->profile()->depthOfField->focusDistance = 42;
    EXPECT_EQ(v->profile(), v->profile());
    EXPECT_FLOAT_EQ(shared->depthOfField->focusDistance, 10);
    auto* bare = GameObject::Create("w")->AddComponent<engine::PostProcessVolume>();
    // Without a shared profile there is nothing to clone, and profile() still returns a usable,
    // empty one.
    EXPECT_FALSE(bare->profile()->depthOfField.has_value());
    engine::Engine::Instance().Reset();
}

}  // namespace
