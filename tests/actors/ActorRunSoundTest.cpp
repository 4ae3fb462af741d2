// The local player's running sound follows its clips: a run clip starts it, any other clip pauses
// it, the next run clip resumes the same sound once it is loaded; other actors' clips leave it
// alone.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "scene/OVAudioComponents.h"
#include "scene/OVAudioManager.h"
#include "tests/actors/ActorModels.h"

namespace {

using P = OVActorAnimation::AnimationPriority;
using W = engine::WrapMode;

// Plays clips on the fixture's actors and reads the effect back from the audio manager. SetUp
// writes the sound and model bundles before an actor arrives, so the run clip has something to
// load. Clip plays an animation, then RunSource finds the sound through the manager's current move
// sound id. The manager is a singleton, so TearDown releases it for the next test.
class ActorRunSound : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        RegisterAudioComponentTypes();
        engine::BundleWriter w(OVAudioManager::MoveSound);
        engine::PrefabNode root;
        root.name = "run";
        // "steps" must match the clip added below. With playOnAwake off, a playing source was
        // started by the run clip, not by the prefab.
        root.components.push_back(
            {"AudioSource", {{"clip", {{"$ref", "steps"}}}, {"loop", true}, {"playOnAwake", false}}});
        w.AddPrefab("run", root);
        w.AddAudioClip("steps", 5);
        Write(w, OVAudioManager::MoveSound);
        WriteActorModel("hero", {.clips = {"idle", "run", "u_run"}});
    }
    void TearDown() override {
        OVAudioManager::Instance().Release();
        ActorFixture::TearDown();
    }
    static void Clip(OVActor* a, const std::string& name) { a->ActorAnimation->PlayAnimation(name, P::Normal, W::Loop, false); }
    // Null when no sound object has the current id, and also while that object has no source yet,
    // so the test polls it.
    static engine::AudioSource* RunSource() {
        const auto* o = OVAudioManager::Instance().GetSoundObject(OVAudioManager::Instance().MoveSoundId());
        return o ? o->Source() : nullptr;
    }
};

TEST_F(ActorRunSound, RunStartsIdlePausesAndTheNextRunResumesTheSameSound) {
    OVAudioManager& audio = OVAudioManager::Instance();
    OVActor* npc = Arrive(40, EActorType::NPC, "hero");
    Clip(npc, "run");
    EXPECT_EQ(audio.MoveSoundId(), 0) << "another actor's run is silent";
    EXPECT_TRUE(audio.SoundObjects().empty());

    OVActor* hero = Arrive(1, EActorType::Main, "hero");
    Clip(hero, "run");
    const int id = audio.MoveSoundId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(audio.GetSoundObject(id)->SoundName(), OVAudioManager::MoveSound);
    // Loading takes frames; the limit of 20 turns a sound that never arrives into a failed
    // assertion.
    for (int i = 0; i < 20 && !RunSource(); ++i) Frame();
    ASSERT_NE(RunSource(), nullptr);
    EXPECT_TRUE(RunSource()->isPlaying());

    Clip(hero, "idle");
    EXPECT_FALSE(RunSource()->isPlaying()) << "paused by another clip";
    EXPECT_TRUE(RunSource()->isPaused());
    Clip(npc, "idle");
    Clip(hero, "u_run");
    EXPECT_EQ(audio.MoveSoundId(), id) << "the same sound resumed";
    EXPECT_TRUE(RunSource()->isPlaying());
    EXPECT_EQ(audio.SoundObjects().size(), 1u);
}

// A run sound still loading is followed by a new request at the next run clip.
TEST_F(ActorRunSound, ARunSoundStillLoadingIsRequestedAgain) {
    // Held before the first run clip, so the load is still pending at the second one.
    HoldLoad(OVAudioManager::MoveSound);
    OVActor* hero = Arrive(1, EActorType::Main, "hero");
    Clip(hero, "run");
    const int first = OVAudioManager::Instance().MoveSoundId();
    Clip(hero, "idle");
    Clip(hero, "run");
    EXPECT_GT(OVAudioManager::Instance().MoveSoundId(), first);
}

}  // namespace
