// The cutscene manager end to end: bundles made here, the scripts' callbacks recorded, the
// engine stepped with exact frame times.

#include <algorithm>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "camera/OVCutSceneComponents.h"
#include "camera/OVCutSceneTracks.h"
#include "core/OVDefine.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "resources/OVGameObjectPoolManager.h"
#include "scene/OVPostProcessManager.h"
#include "scene/ShadowProjector.h"
#include "tests/camera/cutscene/CutSceneFixture.h"
#include "tests/support/AvatarBundles.h"

namespace {

using ovtest::CutSceneTest;
using ovtest::ScriptTree;
using State = OVCutSceneManager::ETimelineState;
using json = nlohmann::json;

// Plays small cutscenes from load to stop and checks the manager, its director and the recorded
// script calls along the way. The usual path runs through the states Loading, Binding, Playing and
// Stopped, and load errors end in None. Binding lasts until each needed model and asset is there,
// and many tests use this pause to supply a model by hand or to prove that the manager keeps
// waiting. Call order is tested by comparing positions in the record, for which Has and At look up
// exact entries.
bool Has(const std::vector<std::string>& calls, const std::string& c) {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
}
// Index of the first call, or -1.
int At(const std::vector<std::string>& calls, const std::string& c) {
    auto it = std::find(calls.begin(), calls.end(), c);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

// A 3-second cutscene: a camera group with two animation tracks, an audio group.
class CameraCutscene : public CutSceneTest {
protected:
    // The data goes unchanged into the bundle's timeline data, so a test names just the fields it
    // needs, such as the music.
    void Write(const std::string& name, json data = json::object()) {
        WriteCutscene(
            name,
            {Group("Cam", {Track("Animation", "rig", {ClipAt(0, 3)}), Track("Animation", "lens", {ClipAt(0, 3)})})},
            {Binding("Cam", EBindingObjectType::Camera,
                     {{"ObjectPath", "cam1"},
                      {"TrackDatas",
                       {{{"TrackName", "rig"}, {"TrackType", "Animation"}},
                        {{"TrackName", "lens"}, {"TrackType", "Animation"}}}}})},
            std::move(data));
    }
};

TEST_F(CameraCutscene, PlaysThroughPausesResumesFadesAndStops) {
    Write("t", {{"TimeToPlayMusic", 0}, {"MusicName", "bgm"}});
    ScriptTree::Run("CS_PlayCutScene('t')");
    // The script row only begins the load. No frame has run yet, so the manager is still in
    // Loading.
    EXPECT_EQ(mgr().State(), State::Loading);
    ASSERT_TRUE(FramesUntil(State::Playing));
    auto calls = Calls();
    // Position 0 means that this is the very first callback the scripts receive, ahead of those
    // for the playback itself.
    EXPECT_EQ(At(calls, "startBindObject,false,0,false"), 0);
    EXPECT_TRUE(Has(calls, "onTimelinePlayed,t"));
    engine::PlayableDirector* d = mgr().Director();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetGameObject()->GetName(), "timeline_t");
    // The director must not start when its object is created, since the bindings are completed
    // before the playback begins.
    EXPECT_FALSE(d->playOnAwake);
    EXPECT_TRUE(tree.LogLinesWith("Timeline Play : timeline_t").size() == 1);

    // The rig: an animator on the rig, a child camera with field of view 23, turned round.
    engine::GameObject* rig = mgr().FindCamera("cam1");
    // The rig is found by the ObjectPath of its binding, "cam1", not by the name of the group.
    ASSERT_NE(rig, nullptr);
    engine::Transform* lens = rig->GetTransform()->Find("Camera");
    ASSERT_NE(lens, nullptr);
    auto* cam = lens->GetGameObject()->GetComponent<engine::Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 23);
    EXPECT_NEAR(lens->localEulerAngles().y, 180, 1e-3);
    // No default actor holds a camera: the first rig's camera is the active one.
    Frame();
    EXPECT_EQ(mgr().ActiveCamera(), cam);
    EXPECT_TRUE(rig->ActiveSelf());
    // The first animation track drives the rig, the second the camera object.
    engine::TimelineTrack* rigTrack = d->playableAsset->FindTrack("rig");
    engine::TimelineTrack* lensTrack = d->playableAsset->FindTrack("lens");
    EXPECT_EQ(d->GetGenericBinding(rigTrack), rig->GetComponent<engine::Animator>());
    EXPECT_EQ(d->GetGenericBinding(lensTrack), lens->GetGameObject()->GetComponent<engine::Animator>());
    // The line above would also hold if both sides were null, so this makes sure there really is
    // an animator.
    EXPECT_NE(d->GetGenericBinding(lensTrack), nullptr);

    // Music at 0 ms starts in the first playing frame, once.
    EXPECT_EQ(Count("playMusic,bgm,1,3"), 1);

    ScriptTree::Run("CS_PauseCutScene()");
    EXPECT_EQ(mgr().State(), State::Paused);
    // Compared with the time after three more frames, which shows that a paused director does not
    // creep forward.
    const double pausedAt = d->time;
    Frames(3);
    EXPECT_DOUBLE_EQ(d->time, pausedAt);
    ScriptTree::Run("CS_ResumeCutScene()");
    EXPECT_EQ(mgr().State(), State::Playing);
    calls = Calls();
    EXPECT_LT(At(calls, "onTimelinePaused,t"), At(calls, "onTimelineResumed,t"));
    // Resuming has a callback of its own, so the one for the start is not sent a second time.
    EXPECT_EQ(Count("onTimelinePlayed,t"), 1);

    // The fading notice comes once, within a second of the end; then the stop and the unload.
    ClearCalls();
    while (d->time < 1.9) Frame();
    // The time is now about 1.9 of 3 s, so more than a second is left and the notice must not have
    // come. Three more frames of 0.1 s bring it to about 2.2, inside the last second.
    EXPECT_EQ(Count("onTimelineFadingOut"), 0);
    Frames(3);
    EXPECT_EQ(Count("onTimelineFadingOut"), 1);
    ASSERT_TRUE(FramesUntil(State::Stopped));
    calls = Calls();
    // Counted again after the stop: the notice is not repeated in the frames between.
    EXPECT_EQ(Count("onTimelineFadingOut"), 1);
    ASSERT_TRUE(Has(calls, "onTimelineStopped"));
    // The scripts hear of the stop before they are told to remove their actors.
    EXPECT_LT(At(calls, "onTimelineStopped"), At(calls, "removeAll"));
    // By the time the state reads Stopped, the director, the rig and the active camera are already
    // gone.
    EXPECT_EQ(mgr().Director(), nullptr);
    EXPECT_EQ(mgr().FindCamera("cam1"), nullptr);
    EXPECT_EQ(mgr().ActiveCamera(), nullptr);
    // The record was cleared in the middle of the playback, so 0 means that the music was not
    // started again after that.
    EXPECT_EQ(Count("playMusic,bgm,1,3"), 0);
}

TEST_F(CameraCutscene, ACameraObjectWithItsOwnAnimatorLeavesTheSecondTrackUnbound) {
    Write("t");
    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // The set-up made the rig; its camera object gets an animator before the binding pass.
    engine::GameObject* rig = mgr().FindCamera("cam1");
    ASSERT_NE(rig, nullptr);
    rig->GetTransform()->Find("Camera")->GetGameObject()->AddComponent<engine::Animator>();
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    // In the full run above the camera object had no animator of its own beforehand, and the same
    // track was bound. Here the one added by hand leaves it without a binding.
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("lens")), nullptr);
}

TEST_F(CameraCutscene, SkipStopsAndUnloadsAndTimePointsAreWholeSeconds) {
    Write("t", {{"TimeToPlayMusic", 500}});  // no music name: never started
    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Playing));
    // The fraction is cut off and not rounded: 2.9 gives 2.0, where rounding would give 3.0.
    ScriptTree::Run("CS_SetCutSceneTimePoint(2.9)");
    EXPECT_DOUBLE_EQ(mgr().Director()->time, 2.0);
    Frame();
    // Cleared so that the order checked below concerns the skip and nothing before it.
    ClearCalls();
    // The whole stop happens inside this call. No frame runs before the checks, and the state is
    // Stopped and the director gone all the same.
    ScriptTree::Run("CS_SkipCutScene()");
    auto calls = Calls();
    ASSERT_TRUE(Has(calls, "onTimelineStopped"));
    EXPECT_LT(At(calls, "onTimelineStopped"), At(calls, "removeAll"));
    EXPECT_EQ(mgr().State(), State::Stopped);
    EXPECT_EQ(mgr().Director(), nullptr);
    // rfind with position 0 matches at the start of the entry only, so this finds a music call
    // whatever its arguments.
    for (auto& c : Calls()) EXPECT_EQ(c.rfind("playMusic", 0), std::string::npos) << c;
    // Time points outside playback do nothing.
    ScriptTree::Run("CS_SetCutSceneTimePoint(1)");
    EXPECT_EQ(mgr().Director(), nullptr);
}

TEST_F(CameraCutscene, ACachedBundleAnswersInsideTheRequest) {
    Write("t");
    // Another request keeps the bundle's objects cached.
    OVAssetsManager::Instance().LoadUIMultiAssets("timeline/t.bundle", LoadMultiAction([](auto&, auto&, auto) {}),
                                                  AssetType::Scene);
    // Gives the first request time to finish, so that the bundle's objects are in the cache before
    // the manager asks for them.
    Frames(3);
    // With the objects cached the answer arrives before Load returns, so the manager goes to
    // Binding without a single frame, and the task id is 0 because no load is outstanding.
    mgr().Load("t");
    EXPECT_EQ(mgr().State(), State::Binding);
    EXPECT_EQ(mgr().LoadTaskId(), 0u);
    // While it is held a second load is ignored.
    mgr().Load("other");
    // The name would have changed if the second request had replaced the first.
    EXPECT_EQ(mgr().CurrentName(), "t");
}

TEST_F(CutSceneTest, AGroupWithoutConfigurationStopsAndTheNextCutscenePlays) {
    // The timeline has the groups Cam and X, but a binding exists for Cam alone. X is the group
    // the error names.
    WriteCutscene("broken", {Group("Cam"), Group("X")},
                  {Binding("Cam", EBindingObjectType::Camera, {{"ObjectPath", "c"}})});
    WriteCutscene("good", {Group("Cam", {Track("Activation", "a", {ClipAt(0, 2)})})},
                  {Binding("Cam", EBindingObjectType::Camera, {{"ObjectPath", "c"}})});
    ScriptTree::Run("CS_PlayCutScene('broken')");
    ASSERT_TRUE(FramesUntil(State::Stopped));
    EXPECT_EQ(tree.LogLinesWith("TrackGroup : X's config missing").size(), 1u);
    Frames(2);  // the per-frame stop cleans the load up
    EXPECT_EQ(mgr().Director(), nullptr);
    // Leftovers of the broken cutscene would get in the way here, so reaching Playing also proves
    // the clean-up.
    ScriptTree::Run("CS_PlayCutScene('good')");
    ASSERT_TRUE(FramesUntil(State::Playing));
    EXPECT_TRUE(Has(Calls(), "onTimelinePlayed,good"));
}

TEST_F(CutSceneTest, LoadErrorsResetSoThatAnotherCutsceneLoads) {
    // Each case goes wrong in its own way: an empty binding list, an object type outside the enum,
    // an effect that is not there, and a light whose path leads nowhere. The error texts are
    // matched as logged, double spaces included.
    struct Case {
        std::string name;
        json bindings;
        std::string error;
    } cases[] = {
        {"nobind", json::array(), "OnLoadTimeline error. timeline/nobind.bundle timelineData.BindingData.Count <= 0 "},
        {"badtype",
         {Binding("G", static_cast<EBindingObjectType>(42))},
         "Timeline badtype BindObject error : TrackGroup G, BindingObjectType 42"},
        {"nofx", {Binding("G", EBindingObjectType::Effect)}, "Timeline nofx error: Cannot find effect  for G"},
        {"nolight",
         {Binding("G", EBindingObjectType::Light, {{"ObjectPath", "Lamp"}})},
         "Timeline nolight error: Cannot find light Lamp for G"},
    };
    // The rounds share one manager, so every later case also shows that the failure before it was
    // cleared away.
    for (const Case& c : cases) {
        WriteCutscene(c.name, {Group("G")}, c.bindings);
        mgr().Load(c.name);
        // An error brings the manager back to None, not to Stopped as after a normal end.
        ASSERT_TRUE(FramesUntil(State::None)) << c.name;
        Frame();
        EXPECT_EQ(tree.LogLinesWith(c.error).size(), 1u) << c.name;
        EXPECT_EQ(mgr().Director(), nullptr);
        EXPECT_EQ(mgr().LoadTaskId(), 0u);
    }
}

TEST_F(CutSceneTest, APlayerGroupWithoutAPlayerBecomesAnNpc) {
    // Both groups ask the scripts for a player by their InstanceID. For 8 the table set below
    // answers 99. For 7 there is no entry, so the stub answers 0, meaning no player.
    WriteCutscene("t", {Group("P"), Group("Q")},
                  {Binding("P", EBindingObjectType::Player, {{"InstanceID", 7}, {"CsvID", 55}}),
                   Binding("Q", EBindingObjectType::Player, {{"InstanceID", 8}, {"CsvID", 66}})});
    ScriptTree::Run("playerIds[8] = 99");
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    auto calls = Calls();
    EXPECT_TRUE(Has(calls, "getPlayerIdByCutSceneIndex,7"));
    // Group P falls back to an NPC with its own CsvID 55, under index 0. Q has found its player,
    // so its CsvID 66 is not used.
    EXPECT_TRUE(Has(calls, "addNpc,55,0"));
    EXPECT_FALSE(Has(calls, "addNpc,66,1"));
    // P refers to the new cutscene actor by its index 0, while Q keeps the player's id 99.
    EXPECT_EQ(mgr().TrackInfos().at("P").ActorId, 0u);
    EXPECT_EQ(mgr().TrackInfos().at("Q").ActorId, 99u);
    ASSERT_NE(mgr().FindActor(0), nullptr);
    EXPECT_TRUE(mgr().FindActor(0)->IsCSActor);
    EXPECT_FALSE(mgr().IsCSMainActor(0));
}

// A Role group: the local player's cutscene actor, its model given by the test.
class RoleCutscene : public CutSceneTest {
protected:
    // Takes the place of the model load: the actor gets a plain object with an Animation
    // component, which is what the binding pass waits for. Returns null when there is no actor
    // with this id.
    engine::GameObject* GiveModel(std::uint32_t id) {
        OVActor* actor = mgr().FindActor(id);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
        // null check below does the early return.
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        engine::GameObject* model = engine::GameObject::Create("hero");
        model->AddComponent<engine::Animation>();
        actor->ActorObject = model;
        return model;
    }
};

TEST_F(RoleCutscene, RoleClipsAreAlwaysReplacedByTheActorsOwn) {
    // The clips are written out of order on purpose: the first in the list starts at 1 s and
    // carries an authored animation, the second starts at 0 and has none.
    WriteCutscene(
        "t",
        {Group("Hero",
               {Track("LegacyAnimationTrack", "anim",
                      {ClipAt(1, 1, {{"fields", {{"animationClip", {{"$ref", "authored"}}}}}}), ClipAt(0, 1)})})},
        {Binding("Hero", EBindingObjectType::Role,
                 {{"TrackDatas",
                   {{{"TrackName", "anim"}, {"TrackType", "LegacyAnimationTrack"}, {"Assets", "first|second"}}}}})},
        json::object(), {{{"type", "animation"}, {"name", "authored"}, {"length", 1}}});
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // The binding has no CsvID, so the scripts get 0 for it. The second 0 is the index, under
    // which the actor is found afterwards.
    EXPECT_TRUE(Has(Calls(), "addPlayer,0,0"));
    EXPECT_TRUE(mgr().IsCSMainActor(0));
    const auto& infos = mgr().TrackInfos().at("Hero").AssetInfos.at("anim");
    // The asset text "first|second" is split at the bar into two entries.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]->FileName, "first");
    // Given while the manager is in Binding, where it waits because the actor has no model.
    engine::GameObject* model = GiveModel(0);
    auto* anim = model->GetComponent<engine::Animation>();
    auto first = std::make_shared<engine::AnimationClip>("first");
    auto second = std::make_shared<engine::AnimationClip>("second");
    // The clips are registered under the names from the asset text, which is how the binding finds
    // them on the model.
    anim->AddClip(first, "first");
    anim->AddClip(second, "second");
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    engine::TimelineTrack* track = d->playableAsset->FindTrack("anim");
    EXPECT_EQ(d->GetGenericBinding(track), anim);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("Hero")), model);
    // Sorted by start: the clip at 0 takes the first asset, the authored one at 1 the second.
    auto clipOf = [&](int i) {
        return static_cast<LegacyAnimationBehaviour*>(track->clips[i].behaviour.get())->animationClip;
    };
    // The track's clip list keeps the order in which it was written, so index 1 is the clip that
    // starts at 0.
    EXPECT_EQ(clipOf(1), first);
    // The authored animation is gone: the actor's own clip has taken its place.
    EXPECT_EQ(clipOf(0), second);
}

TEST_F(RoleCutscene, EmptyTrackDatasBindNoChildAndRegisterNoAssets) {
    WriteCutscene("t",
                  {Group("Hero", {Track("LegacyAnimationTrack", "anim", {ClipAt(0, 1)}),
                                  Track("Activation", "on", {ClipAt(0, 1)})})},
                  {Binding("Hero", EBindingObjectType::Role)});
    // The binding names the group but lists no tracks, so there is nothing to say what its two
    // children should be tied to.
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    EXPECT_TRUE(mgr().TrackInfos().at("Hero").AssetInfos.empty());
    engine::GameObject* model = GiveModel(0);
    // Children without a binding do not hold up the playback; the model was all that was missing.
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("Hero")), model);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("anim")), nullptr);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("on")), nullptr);
}

TEST_F(RoleCutscene, ARefusedActorIsSkippedAndAMissingModelWaits) {
    WriteCutscene("t", {Group("Hero", {Track("Activation", "on", {ClipAt(0, 2)})}), Group("Pet")},
                  {Binding("Hero", EBindingObjectType::Role), Binding("Pet", EBindingObjectType::Pet, {{"CsvID", 3}})});
    // Replaces the fixture's function after the host has started, so that the pet is refused and
    // no actor is created for it.
    ScriptTree::Run("OVCutSceneManager.addPet = function() return false end");
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // Several frames, to show that the manager goes on waiting and neither gives up nor starts
    // without the model.
    Frames(5);
    EXPECT_EQ(mgr().State(), State::Binding);  // the player's model is not there yet
    GiveModel(0);
    EXPECT_TRUE(FramesUntil(State::Playing));
    // Playback began although Pet has no actor, so a refused actor does not block the others the
    // way a missing model does.
    EXPECT_FALSE(mgr().TrackInfos().at("Pet").HasActorId);
}

TEST_F(CutSceneTest, WithSoundOffAudioTracksAreMutedAndNothingLoads) {
    // Switched off before the load, since the setting decides whether sounds are requested at all.
    // The fixture's TearDown turns it on again.
    OVAudioManager::Instance().SoundOn = false;
    WriteCutscene("t", {Group("Snd", {Track("Audio", "music", {ClipAt(0, 2)})})},
                  {Binding("Snd", EBindingObjectType::Audio,
                           {{"TrackDatas", {{{"TrackName", "music"}, {"TrackType", "Audio"}, {"Assets", "theme"}}}}})});
    mgr().Load("t");
    // No sound bundle was written, so with sound on this would not get as far as Playing.
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    EXPECT_TRUE(d->playableAsset->FindTrack("music")->muted);
    const auto& assets = mgr().TrackInfos().at("Snd").AssetInfos.at("music");
    ASSERT_EQ(assets.size(), 1u);
    // The entry for the asset exists, but 0 shows that no load was begun for it.
    EXPECT_EQ(assets[0]->m_LoadTaskId, 0u);
    EXPECT_FALSE(assets[0]->IsLoaded());
    Frame();
    EXPECT_TRUE(d->audioPlaying().empty());
}

TEST_F(CutSceneTest, CutsceneActorsComeFromTheirPoolsAndGoBack) {
    // The first argument is the actor's id and the second its kind, using the same numbers as the
    // add functions of the scripts: 1 for a player, 3 for an NPC.
    OVActor* npc = mgr().AddActor(5, 3);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->Id, 5u);
    EXPECT_EQ(mgr().AddActor(5, 1), npc);  // the registered one, whatever the kind
    // Kinds 9 and 0 do not exist, so nothing is created and id 6 stays free. The script row
    // answers nil in the same way for kind 6.
    EXPECT_EQ(mgr().AddActor(6, 9), nullptr);
    EXPECT_EQ(mgr().AddActor(6, 0), nullptr);
    ScriptTree::Run(
        "h = CS_AddCutSceneActor(7, 1); hIsNil = tostring(h == nil); hNone = tostring(CS_AddCutSceneActor(8, 6) == "
        "nil)");
    EXPECT_EQ(ScriptTree::Global("hIsNil"), "false");
    EXPECT_EQ(ScriptTree::Global("hNone"), "true");
    // Actor 7 was added as kind 1, which makes it a main actor of the cutscene.
    EXPECT_TRUE(mgr().IsCSMainActor(7));
    // The number is cut to a whole one, so 2.7 is stored as 2. Id 1024 is not registered and the
    // call for it does nothing.
    ScriptTree::Run("CS_SetCSActorSex(7, 2.7); CS_SetCSActorSex(1024, 1)");
    EXPECT_EQ(mgr().FindActor(7)->Sex, 2);
    // Actor 5 is removed twice: the second call finds nothing and must do no harm.
    ScriptTree::Run("CS_RemoveCutSceneActor(7); CS_RemoveCutSceneActor(5); CS_RemoveCutSceneActor(5)");
    EXPECT_EQ(mgr().FindActor(7), nullptr);
    EXPECT_EQ(mgr().FindActor(5), nullptr);
    // The pooled NPC comes back for the next NPC.
    EXPECT_EQ(mgr().AddActor(9, 3), npc);
    // Given back as well, so the test leaves no registered actor behind.
    mgr().RemoveActor(9);
}

}  // namespace

namespace {

TEST_F(CutSceneTest, ADefaultActorIsBoundInactiveUntilPlaybackAndGivesTheCameraAndFrameJump) {
    // The prop is a prefab with two children: "eye" holds a camera, and "skip" holds the
    // frame-jump control that the manager has to find by itself.
    engine::BundleWriter w("actor/prop.bundle");
    w.AddObject({{"type", "prefab"},
                 {"name", "prop"},
                 {"root",
                  {{"name", "prop"},
                   {"children",
                    {{{"name", "eye"}, {"components", {{{"type", "Camera"}, {"fields", json::object()}}}}},
                     {{"name", "skip"},
                      {"components", {{{"type", "TimelineSkipFrameControler"}, {"fields", json::object()}}}}}}}}}});
    tree.dir.MakeDir("actor");
    std::string error;
    ASSERT_TRUE(w.Write(tree.dir.Join("actor/prop.bundle"), error)) << error;
    // Three groups for three purposes: the prop under test, a camera rig that competes with the
    // prop's camera, and a player whose missing model holds the manager in Binding.
    WriteCutscene("t",
                  {Group("Prop", {Track("Activation", "on", {ClipAt(0, 3)}),
                                  Track("Control", "ctl", {ClipAt(0, 1, {{"sourceGameObject", "propRef"}})})}),
                   Group("Cam"), Group("Hero")},
                  {Binding("Prop", EBindingObjectType::DefaultActor,
                           {{"ObjectPath", "prop"},
                            {"ObjectPos", {1, 2, 3}},
                            {"TrackDatas",
                             {{{"TrackName", "on"}, {"TrackType", "Activation"}},
                              {{"TrackName", "ctl"}, {"TrackType", "Control"}}}}}),
                   Binding("Cam", EBindingObjectType::Camera, {{"ObjectPath", "rig"}}),
                   Binding("Hero", EBindingObjectType::Role)});
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // The player's model is not there yet, so the pass binds the prop and waits.
    for (int i = 0; i < 50 && mgr().DefaultActors().empty(); ++i) Frame();
    ASSERT_EQ(mgr().DefaultActors().size(), 1u);
    engine::GameObject* prop = mgr().DefaultActors()[0].Get();
    ASSERT_NE(prop, nullptr);
    // The prop is loaded and bound but kept inactive, so it does not appear in the scene while the
    // manager is still waiting.
    EXPECT_FALSE(prop->ActiveSelf());
    EXPECT_EQ(mgr().State(), State::Binding);
    ASSERT_NE(mgr().FindActor(0), nullptr);
    // The last missing piece: with a model for the player the binding pass can finish.
    mgr().FindActor(0)->ActorObject = engine::GameObject::Create("hero");
    ASSERT_TRUE(FramesUntil(State::Playing));
    EXPECT_TRUE(prop->ActiveSelf());  // activated by the play
    // The z value of the ObjectPos given in the binding, {1, 2, 3}.
    EXPECT_NEAR(prop->GetTransform()->position().z, 3, 1e-5);
    engine::PlayableDirector* d = mgr().Director();
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("Prop")), prop);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("on")), prop);
    // Found while the object was inactive: the frame-jump control, closed, with the director.
    TimelineSkipFrameControler* skip = mgr().SkipFrameController();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->m_Director.Get(), d);
    EXPECT_FALSE(mgr().IsSkipFrameControllerOpen());
    ScriptTree::Run("CS_OpenSkipFrameController(true); skipOpen = tostring(CS_IsSkipFrameControllerOpen())");
    EXPECT_EQ(ScriptTree::Global("skipOpen"), "true");
    // The default actor's enabled camera comes before the rig's.
    Frame();
    ASSERT_NE(mgr().ActiveCamera(), nullptr);
    // The rig has a camera too, so the name shows which of the two was chosen.
    EXPECT_EQ(mgr().ActiveCamera()->GetGameObject()->GetName(), "eye");
    // Track mounts: the rig under the prop's "eye", then detached.
    // The control track's source is the group's object.
    EXPECT_EQ(d->GetReferenceValue("propRef"), prop);
    // Track mounts: the player's model under the prop's "eye", at zero, then detached again.
    engine::GameObject* hero = mgr().FindActor(0)->ActorObject.Get();
    // Moved away from the origin first, so that the zero expected after the mount can only come
    // from the mount.
    hero->GetTransform()->SetLocalPosition({5, 5, 5});
    ScriptTree::Run("CS_SetTrackMount('Hero', 'Prop', 'eye')");
    ASSERT_NE(hero->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(hero->GetTransform()->GetParent()->GetGameObject()->GetName(), "eye");
    EXPECT_FLOAT_EQ(hero->GetTransform()->localPosition().x, 0);
    ScriptTree::Run("CS_SetTrackUnMount('Hero')");
    EXPECT_EQ(hero->GetTransform()->GetParent(), nullptr);
    // Unbound groups, unknown groups and missing paths do nothing.
    ScriptTree::Run(
        "CS_SetTrackMount('Cam', 'Prop', 'eye'); CS_SetTrackMount('Hero', 'Prop', 'nowhere'); "
        "CS_SetTrackUnMount('Nope')");
    EXPECT_EQ(mgr().FindCamera("rig")->GetTransform()->GetParent(), nullptr);
    // The path "nowhere" does not exist under the prop, so the model stays detached as the earlier
    // unmount left it.
    EXPECT_EQ(hero->GetTransform()->GetParent(), nullptr);
}

TEST_F(CutSceneTest, ABundleThatFailsToLoadDoesNotBlockTheNextCutscene) {
    WriteCutscene("good", {Group("Cam", {Track("Activation", "a", {ClipAt(0, 2)})})},
                  {Binding("Cam", EBindingObjectType::Camera, {{"ObjectPath", "c"}})});
    // There is no bundle of this name in the tree, so the request fails while the frames below
    // run.
    mgr().Load("missing");
    Frames(5);
    EXPECT_EQ(mgr().Director(), nullptr);
    // A second load is ignored while a cutscene is held, so this one gets through only if the
    // failed request was let go.
    mgr().Load("good");
    EXPECT_TRUE(FramesUntil(State::Playing));
    EXPECT_EQ(mgr().CurrentName(), "good");
}

}  // namespace

namespace {

TEST_F(CutSceneTest, WithSoundOnAudioClipsComeFromTheirSoundBundles) {
    // The asset name "theme" leads to the file audio/theme.bundle. The sound lasts 3 s and is
    // longer than its 2 s clip on the track.
    engine::BundleWriter w("audio/theme.bundle");
    w.AddAudioClip("theme", 3.0f);
    tree.dir.MakeDir("audio");
    std::string error;
    ASSERT_TRUE(w.Write(tree.dir.Join("audio/theme.bundle"), error)) << error;
    WriteCutscene("t", {Group("Snd", {Track("Audio", "music", {ClipAt(0, 2)})})},
                  {Binding("Snd", EBindingObjectType::Audio,
                           {{"TrackDatas", {{{"TrackName", "music"}, {"TrackType", "Audio"}, {"Assets", "theme"}}}}})});
    mgr().Load("t");
    // The binding waits for the sound, so once the state is Playing the clip has been put on the
    // track.
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    engine::TimelineTrack* music = d->playableAsset->FindTrack("music");
    EXPECT_FALSE(music->muted);
    ASSERT_TRUE(music->clips[0].audioClip);
    EXPECT_EQ(music->clips[0].audioClip->GetName(), "theme");
    // One frame of playback, so that the director reaches the clip at time 0 and starts its sound.
    Frame();
    ASSERT_EQ(d->audioPlaying().size(), 1u);
    EXPECT_EQ(d->audioPlaying().begin()->second, music->clips[0].audioClip);
}

TEST_F(CutSceneTest, AnAudioClipWithoutItsAssetIsAnError) {
    // Two clips on the track, but the binding offers a single asset entry for them.
    WriteCutscene("t", {Group("Snd", {Track("Audio", "music", {ClipAt(0, 1), ClipAt(1, 1)})})},
                  {Binding("Snd", EBindingObjectType::Audio,
                           {{"TrackDatas", {{{"TrackName", "music"}, {"TrackType", "Audio"}, {"Assets", ""}}}}})});
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // The fault shows up in the binding pass, not in the load, so the manager passes through
    // Binding before the error takes it back to None.
    ASSERT_TRUE(FramesUntil(State::None));
    // "" is one (empty) asset name: the first clip waits for it, the second has none.
    EXPECT_EQ(tree.LogLinesWith("Timeline t error: Snd lack audio clip, 1 for 1").size(), 1u);
}

}  // namespace

namespace {

TEST_F(CameraCutscene, TheWorldsActorsAreHiddenWhileItPlaysAndShownAfter) {
    // Registered with the actor manager and not with the cutscene manager, so it stands for an
    // ordinary actor of the world.
    OVActor* world = OVActorManager::Instance().AddActor(500, EActorType::NPC, OVActor::EActorState::Normal);
    ASSERT_NE(world, nullptr);
    engine::GameObject* model = engine::GameObject::Create("npc");
    world->ActorObject = model;
    // The model starts on the actor's own layer, which is the value it has to return to after the
    // stop.
    model->SetLayer(world->GetLayer());
    Write("t");
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Playing));
    // Actors are hidden by moving their model to the hidden layer. The object itself is not
    // deactivated for this.
    EXPECT_EQ(model->GetLayer(), OVDefine::LayerHidden);
    EXPECT_FALSE(OVActorManager::Instance().FindActor(500)->IsCSActor);  // world actors are not the cutscene's
    // Stop gives the layer back within the call, with no frame in between.
    mgr().Stop();
    EXPECT_EQ(model->GetLayer(), world->GetLayer());
    // The actor manager outlives the test, so the world actor is taken out by hand.
    OVActorManager::Instance().RemoveActor(500);
}

}  // namespace

namespace {

// An NPC group "Hero" the scripts dress in a sword (avatar part 0), loaded from the avatar
// bundles of the test support, and an avatar-part group "Gear" of that actor.
class AvatarPartCutscene : public CutSceneTest {
protected:
    // The base part comes first because it creates the tree and starts the host that the rest
    // uses. The new addNpc then replaces the recording one, gives the actor a skeleton and puts
    // the sword into part 0. It still notes the index in "added", so removeAll can find the actor.
    void SetUp() override {
        CutSceneTest::SetUp();
        OVGameObjectPoolManager::Instance().Init();
        std::string error;
        ASSERT_TRUE(ovtest::WriteAvatarBundles(tree.Root(), error)) << error;
        ScriptTree::Run(R"(
            OVCutSceneManager.addNpc = function(csv, index)
              local h = CS_AddCutSceneActor(index, 3)
              added[index] = true
              h:SetModelFile("actor/skel.bundle")
              h:ChangeAvatar(0, "avatar/sword.bundle", 1)
              return true
            end)");
    }
    // The pools are released last, after the manager's reset and the scripts' removeAll, so that
    // the actors have been handed back before the pools go.
    void TearDown() override {
        CutSceneTest::TearDown();
        ScriptTree::Run("OVCutSceneManager.removeAll()");
        OVGameObjectPoolManager::Instance().Release();
    }
    // The part number selects which avatar part of Hero the group Gear is tied to. Hero comes
    // first in the list and gets index 0, the id used to find it below.
    void Write(int part) {
        WriteCutscene("t", {Group("Hero"), Group("Gear", {Track("Activation", "gearOn", {ClipAt(0, 3)})})},
                      {Binding("Hero", EBindingObjectType::Npc, {{"CsvID", 9}}),
                       Binding("Gear", EBindingObjectType::AvatarObject,
                               {{"BindTrack", "Hero"},
                                {"BindAvatarPart", part},
                                {"TrackDatas", {{{"TrackName", "gearOn"}, {"TrackType", "Activation"}}}}})});
    }
    // Frames until the NPC's model and its sword are in place (at most 100).
    engine::GameObject* DressedSword() {
        for (int i = 0; i < 100; ++i) {
            OVActor* hero = mgr().FindActor(0);
            // The tests are nested because the pieces arrive one after another: the model, then
            // the avatar, then the sword object. The parent check makes sure that the sword is
            // attached and not merely loaded.
            if (hero && hero->ActorObject && hero->Avatar && !hero->Avatar->IsLoading())
                if (engine::GameObject* sword = hero->Avatar->Element(OVAvatarPartType::Weapon)->ElementObject.Get())
                    if (sword->GetTransform()->GetParent()) return sword;
            Frame();
        }
        // Null means that the sword was not in place within the 100 frames, which the callers
        // treat as a failure.
        return nullptr;
    }
};

TEST_F(AvatarPartCutscene, AnAvatarPartGroupBindsToThePartObjectOfItsActor) {
    Write(0);
    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Binding));
    // The wait steps frames itself, so the playback may have begun when it returns. FramesUntil
    // copes with that, as it checks the state before it steps.
    engine::GameObject* sword = DressedSword();
    ASSERT_NE(sword, nullptr);
    ASSERT_TRUE(FramesUntil(State::Playing));
    engine::PlayableDirector* d = mgr().Director();
    // The group and its child track are both tied to the sword object, while Hero's own group
    // keeps the whole model.
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("Gear")), sword);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("gearOn")), sword);
    EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("Hero")), mgr().FindActor(0)->ActorObject.Get());
}

TEST_F(AvatarPartCutscene, APartTheActorDoesNotWearKeepsTheCutsceneBinding) {
    // The actor wears a sword in part 0 and nothing else, so neither 5 nor 8 has an object to
    // bind.
    for (int part : {5, 8}) {
        Write(part);
        ScriptTree::Run("CS_PlayCutScene('t')");
        ASSERT_TRUE(FramesUntil(State::Binding)) << part;
        // Once the sword is in place the dressing is done, so the wait seen below is due to the
        // missing part and not to a load in progress.
        ASSERT_NE(DressedSword(), nullptr) << part;
        Frames(10);
        EXPECT_EQ(mgr().State(), State::Binding) << part;
        engine::PlayableDirector* d = mgr().Director();
        EXPECT_EQ(d->GetGenericBinding(d->playableAsset->FindTrack("gearOn")), nullptr) << part;
        // Stopping also works during Binding. The next round writes and plays a bundle of the same
        // name, so the director of this one has to be gone first.
        mgr().Stop();
        Frame();
        ASSERT_EQ(mgr().Director(), nullptr) << part;
    }
}

// An NPC group whose model (given here) lacks a clip its legacy animation track names, or an
// audio group whose sound bundle holds no sound: each waits for ever, asking once.
TEST_F(CutSceneTest, AnAssetThatFailsToLoadIsAskedForOnce) {
    // The bundle itself is valid and can be opened, but it holds a text where the track expects a
    // sound.
    engine::BundleWriter w("audio/mute.bundle");
    w.AddTextAsset("mute", "not a sound");
    tree.dir.MakeDir("audio");
    std::string error;
    ASSERT_TRUE(w.Write(tree.dir.Join("audio/mute.bundle"), error)) << error;
    struct Case {
        std::string name;
        json tracks;
        json bindings;
        std::string failure;
    } cases[] = {
        {"lostclip",
         {Group("Hero", {Track("LegacyAnimationTrack", "anim", {ClipAt(0, 1)})})},
         {Binding(
             "Hero", EBindingObjectType::Npc,
             {{"CsvID", 4},
              {"TrackDatas", {{{"TrackName", "anim"}, {"TrackType", "LegacyAnimationTrack"}, {"Assets", "nosuch"}}}}})},
         "Timeline animation nosuch of skeleton  cannot be loaded"},
        {"mutesound",
         {Group("Snd", {Track("Audio", "music", {ClipAt(0, 1)})})},
         {Binding("Snd", EBindingObjectType::Audio,
                  {{"TrackDatas", {{{"TrackName", "music"}, {"TrackType", "Audio"}, {"Assets", "mute"}}}}})},
         "Timeline asset audio/mute.bundle cannot be loaded"},
    };
    // Both cases run on one host. The skip at the end of a round has the scripts remove their
    // actors, so the first case's NPC is no longer there in the second.
    for (const Case& c : cases) {
        WriteCutscene(c.name, c.tracks, c.bindings);
        ScriptTree::Run("CS_PlayCutScene('" + c.name + "')");
        ASSERT_TRUE(FramesUntil(State::Binding)) << c.name;
        // Applies to the NPC case only: the audio case creates no actor, and the lookup gives
        // null.
        if (OVActor* hero = mgr().FindActor(0)) {
            engine::GameObject* model = engine::GameObject::Create("hero");
            // The model does have an Animation, but no clip called "nosuch", so it is the clip
            // that is missing and not the component.
            model->AddComponent<engine::Animation>();
            hero->ActorObject = model;
        }
        // Thirty chances to ask again. A request repeated per frame would leave many log lines,
        // where exactly one is expected.
        Frames(30);
        EXPECT_EQ(mgr().State(), State::Binding) << c.name;
        EXPECT_EQ(tree.LogLinesWith(c.failure).size(), 1u) << c.name;
        // Ends the endless wait, so the next case finds the manager free.
        ScriptTree::Run("CS_SkipCutScene()");
        Frame();
    }
}

// A default actor's camera gets the scene's post-processing, unless the object casts a shadow
// through a projector (its camera is the projector's).
TEST_F(CutSceneTest, ADefaultActorsCameraGetsPostProcessingUnlessItHoldsAShadowProjector) {
    // The prefab names this component type, so it is registered before the first of the bundles is
    // loaded.
    RegisterShadowProjectorComponentType();
    struct Case {
        std::string name;
        bool projector;
        bool applied;
    } cases[] = {{"eyes", false, true}, {"shadowcaster", true, false}};
    // With HDR switched off, a camera handed to post-processing loses it.
    OVPostProcessManager::Instance().SetHDROpen(false);
    // The two objects differ just in the projector, so a different result can come from nothing
    // else.
    for (const Case& c : cases) {
        json children = {{{"name", "eye"}, {"components", {{{"type", "Camera"}, {"fields", json::object()}}}}}};
        // The projector sits on a child next to the camera, not on the camera's own object, so the
        // whole prop has to be searched for it.
        if (c.projector) children.push_back({{"name", "shadow"}, {"components", {{{"type", "ShadowProjector"}}}}});
        engine::BundleWriter w("actor/" + c.name + ".bundle");
        w.AddObject({{"type", "prefab"}, {"name", c.name}, {"root", {{"name", c.name}, {"children", children}}}});
        tree.dir.MakeDir("actor");
        std::string error;
        ASSERT_TRUE(w.Write(tree.dir.Join("actor/" + c.name + ".bundle"), error)) << error;
        WriteCutscene(
            c.name, {Group("Prop", {Track("Activation", "on", {ClipAt(0, 1)})})},
            {Binding("Prop", EBindingObjectType::DefaultActor,
                     {{"ObjectPath", c.name}, {"TrackDatas", {{{"TrackName", "on"}, {"TrackType", "Activation"}}}}})});
        ScriptTree::Run("CS_PlayCutScene('" + c.name + "')");
        ASSERT_TRUE(FramesUntil(State::Playing)) << c.name;
        engine::Camera* eye = nullptr;
        // Other cameras exist besides the prop's, so it is picked by name. The prop is active once
        // the cutscene plays, which puts its camera in this list.
        for (engine::Camera* cam : engine::Camera::GetCamerasOnActiveObjects())
            if (cam->GetGameObject()->GetName() == "eye") eye = cam;
        ASSERT_NE(eye, nullptr) << c.name;
        // For "eyes" the camera was handed over and has lost HDR. For "shadowcaster" it was left
        // alone and still has it.
        EXPECT_EQ(eye->allowHDR, !c.applied) << c.name;
        // Both props call their camera "eye", so the first must be gone before the second round
        // searches by that name.
        ScriptTree::Run("CS_SkipCutScene()");
        Frame();
    }
}

}  // namespace
