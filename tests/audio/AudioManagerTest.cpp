// The audio manager as the scripts reach it (the sound globals) with sound bundles written here:
// the same-name limit ranked by caster, uncounted requests, natural ends and the finish
// callback, pauses, switching sound and music off and on, the music fades, plot sounds and battle
// ducking, the distance component, and the engine's audio source keeping time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVInternalConfig.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "scene/OVAudioComponents.h"
#include "scene/OVAudioManager.h"
#include "tests/support/FirstScene.h"
#include "world/OVWorld.h"

namespace {

using Manager = OVAudioManager;

// Steps the audio manager every frame, as the main loop does.
class AudioDriver : public engine::Behaviour {
public:
    void Update() override { OVAudioManager::Instance().Update(); }
};

// The defaults describe a one-second sound that plays once at full volume, with a tag that is
// neither plot nor battle. Tests name only the fields they change.
struct Sound {
    float length = 1;
    bool loop = false;
    std::string tag = "Untagged";
    bool control = false;
    float volume = 1;
};

// Plays for whom it was told.
class Caster final : public OVSoundCaster {
public:
    // All casters share the id 7 unless told otherwise, so the ranking cases differ by kind alone.
    // The fixed position lets a test see whether a sound took its place from the caster.
    explicit Caster(OVSoundCasterKind kind, std::uint32_t id = 7) : m_Kind(kind), m_Id(id) {}
    std::uint32_t SoundCasterId() const override { return m_Id; }
    engine::Vector3 SoundCasterPos() const override { return {1, 2, 3}; }
    OVSoundCasterKind SoundCasterKind() const override { return m_Kind; }

private:
    OVSoundCasterKind m_Kind;
    std::uint32_t m_Id;
};

class AudioManagerTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        RegisterAudioComponentTypes();
        OVInternalConfig& config = OVInternalConfig::Instance();
        // The three factors differ, so a resulting volume tells which one was applied. Sounds
        // requested by the scripts have no caster and get 0.5.
        config.OtherSoundVolume = 0.5f;
        config.PlayerSoundVolume = 0.8f;
        config.BossSoundVolume = 1.0f;
        // The script side of the callback only appends "finish" and the id to CALLS, which
        // Finishes counts afterwards.
        StartScripts({}, R"(
OVAudioManager = {}
function OVAudioManager.onSoundFinishCallback(id) CALLS[#CALLS + 1] = 'finish ' .. tostring(id) end
)");
        engine::GameObject::Create("AudioDriver")->AddComponent<AudioDriver>();
        // Ids go on counting from one test to the next, so expected ids are worked out from the
        // last one handed out before this test.
        first = Manager::OVAudioObject::LastId();
    }
    void TearDown() override {
        // The manager is a single shared instance, so its sounds are released here, before the
        // base class takes down the scene and scripts they use.
        M().Release();
        FirstSceneTest::TearDown();
    }
    static Manager& M() { return Manager::Instance(); }

    void WriteSound(const std::string& file, const Sound& s = {}) {
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = "sound";
        root.tag = s.tag;
        // playOnAwake is off, so a source that plays was started by the manager and not by its own
        // activation.
        root.components.push_back({"AudioSource",
                                   {{"clip", {{"$ref", "clip"}}},
                                    {"loop", s.loop},
                                    {"playOnAwake", false},
                                    {"volume", s.volume}}});
        // The distance component is added only on request, because it takes over the volume that
        // other tests compare exactly.
        if (s.control)
            root.components.push_back({"OVAudioControl", {{"MinFadeOutDistance", 2}, {"MaxFadeOutDistance", 10}}});
        w.AddPrefab("sound", root);
        w.AddAudioClip("clip", s.length);
        WriteBundle(w, file);
    }
    // An id the scripts were handed, relative to the first of this test.
    int Id(int n) const { return first + n; }
    // The result is the script's return value as text. "0" means the request was refused; other
    // answers are ids, which callers turn into numbers.
    std::string Play(const std::string& name, bool callback = false) const {
        return Eval("CS_PlaySound('" + name + "', " + (callback ? "true" : "false") + ")");
    }
    // Frames until the object with the id has its scene object.
    void UntilLoaded(int id) const {
        // A sound that is already loaded passes without a frame. Otherwise up to 20 frames are
        // run, so a load that never ends fails instead of hanging.
        for (int i = 0; i < 20; ++i) {
            const Manager::OVAudioObject* o = M().GetSoundObject(id);
            if (o && o->SoundObj()) return;
            Frame();
        }
        FAIL() << "sound " << id << " did not load";
    }
    // Gives null once the manager no longer holds the id, so tests that use the result directly
    // must first know that the sound is there.
    engine::AudioSource* Source(int id) const {
        const Manager::OVAudioObject* o = M().GetSoundObject(id);
        return o ? o->Source() : nullptr;
    }
    // The whole text is compared, so an id that begins with the same digits is not counted by
    // mistake.
    int Finishes(int id) const {
        int n = 0;
        for (const std::string& c : Calls()) n += c == "finish " + std::to_string(id);
        return n;
    }

    int first = 0;
};

TEST_F(AudioManagerTest, AFourthSoundOfANameEvictsTheOldestOfEqualRankAndIdsCountOn) {
    WriteSound("audio/a.bundle");
    EXPECT_EQ(Play("audio/a.bundle"), std::to_string(Id(1)));
    EXPECT_EQ(Play("audio/a.bundle"), std::to_string(Id(2)));
    EXPECT_EQ(Play("audio/a.bundle"), std::to_string(Id(3)));
    // No frame has run, so none of the first three is loaded yet: the limit counts requests, not
    // sounding sources. The new sound takes the place of the first, and the count stays at 3.
    EXPECT_EQ(Play("audio/a.bundle"), std::to_string(Id(4)));
    EXPECT_EQ(Eval("CS_GetSoundName(" + std::to_string(Id(1)) + ")"), "nil") << "the oldest is gone at once";
    EXPECT_EQ(Eval("CS_GetSoundName(" + std::to_string(Id(4)) + ")"), "audio/a.bundle");
    EXPECT_EQ(M().SameSoundCount("audio/a.bundle"), 3u);
    EXPECT_EQ(Play(""), "0");
    EXPECT_EQ(Eval("CS_GetSoundName(0)"), "nil");
}

// The priority table: who may take the place of whom among three live sounds of a name.
TEST_F(AudioManagerTest, TheSameNameLimitRanksByCaster) {
    using K = OVSoundCasterKind;
    const Caster player(K::LocalPlayer), boss(K::BossMonster), other(K::Other), creator(K::CreateRole);
    struct Case {
        const char* what;
        const Caster* held;  // the three live sounds
        const Caster* asks;
        bool speed1X;
        bool accepted;
    } cases[] = {
        {"a boss cannot evict the local player", &player, &boss, false, false},
        {"speed-one evicts the local player", &player, &other, true, true},
        {"the local player evicts a boss", &boss, &player, false, true},
        {"an equal caster evicts the first", &boss, &boss, false, true},
        {"a default caster cannot evict the create-role actor", &creator, nullptr, false, false},
        {"the create-role actor evicts the local player", &player, &creator, false, true},
    };
    WriteSound("audio/r.bundle");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same bundle name, so sounds left from the case before would count
        // towards its limit.
        M().Release();
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i) ids.push_back(M().PlaySound("audio/r.bundle", c.held));
        const int id = M().PlaySound("audio/r.bundle", c.asks, false, false, c.speed1X);
        EXPECT_EQ(id != 0, c.accepted);
        // An accepted request removes the first of three equal sounds, and a refused one removes
        // none. The count below is 3 either way, because an accepted sound replaces the one it
        // evicts.
        EXPECT_EQ(M().GetSoundObject(ids[0]) == nullptr, c.accepted) << "the first of them is the victim";
        EXPECT_NE(M().GetSoundObject(ids[1]), nullptr);
        EXPECT_EQ(M().SameSoundCount("audio/r.bundle"), 3u);
        // An accepted sound starts at its caster's position. A request without a caster would
        // start at the origin.
        if (id != 0) EXPECT_EQ(M().GetSoundObject(id)->Pos(), (c.asks ? engine::Vector3{1, 2, 3} : engine::Vector3{}));
    }
}

TEST_F(AudioManagerTest, UncountedRequestsAreNeverRefusedAndDoNotCount) {
    WriteSound("audio/u.bundle");
    const Caster player(OVSoundCasterKind::LocalPlayer);
    for (int i = 0; i < 3; ++i) M().PlaySound("audio/u.bundle", &player);
    // The last argument marks the request as uncounted. All five are accepted although the name
    // already has its three, so 3 + 5 = 8 objects exist while the count stays at 3.
    for (int i = 0; i < 5; ++i) EXPECT_NE(M().PlaySound("audio/u.bundle", nullptr, false, false, false, 0, true), 0);
    EXPECT_EQ(M().SameSoundCount("audio/u.bundle"), 3u);
    EXPECT_EQ(M().SoundObjects().size(), 8u);
    // A counted request without a caster ranks below the local player and is refused; the five
    // uncounted sounds have not opened a place for it.
    EXPECT_EQ(M().PlaySound("audio/u.bundle", nullptr), 0) << "the counted three still refuse a lower caster";
}

// A sound asking for the callback hears it once, with its id, about its clip length after it
// started; a stopped one never; a paused sound that does not loop ends at its next update.
TEST_F(AudioManagerTest, TheFinishCallbackComesOnceAtTheNaturalEndOnly) {
    WriteSound("audio/a.bundle", {.length = 1});
    const int ended = std::stoi(Play("audio/a.bundle", true));
    const int stopped = std::stoi(Play("audio/a.bundle", true));
    UntilLoaded(ended);
    ASSERT_NE(Source(ended), nullptr);
    EXPECT_TRUE(Source(ended)->isPlaying());
    // The template volume 1 times OtherSoundVolume 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(M().GetSoundObject(ended)->OriginVolume(), 0.5f) << "a default caster's factor";
    Run("CS_StopSound(" + std::to_string(stopped) + ")");
    EXPECT_EQ(Finishes(stopped), 0);
    // A frame lasts 0.1 s, so eight frames reach 0.8 s of the one-second clip. The five after them
    // pass its end with some room for the frames in which loading and updates happen.
    Frames(8);
    EXPECT_EQ(Finishes(ended), 0) << "still playing at 0.8 s";
    Frames(5);
    EXPECT_EQ(Finishes(ended), 1);
    Frames(10);
    EXPECT_EQ(Finishes(ended), 1) << "once";
    EXPECT_EQ(Finishes(stopped), 0);
    EXPECT_EQ(M().GetSoundObject(ended), nullptr);
    // Both the natural end and the stop gave back their places under the name's limit.
    EXPECT_EQ(M().SameSoundCount("audio/a.bundle"), 0u);

    const int paused = std::stoi(Play("audio/a.bundle", true));
    UntilLoaded(paused);
    Run("CS_PauseSound(" + std::to_string(paused) + ")");
    EXPECT_FALSE(Source(paused)->isPlaying()) << "paused is not playing";
    // The manager takes a source that neither plays nor loops as finished, so one update after the
    // pause is enough for the callback.
    Frame();
    EXPECT_EQ(Finishes(paused), 1) << "a paused sound that does not loop ends";
}

TEST_F(AudioManagerTest, ALoopingSoundPausesAndResumesAndItsSourceKeepsTime) {
    WriteSound("audio/loop.bundle", {.length = 0.5f, .loop = true});
    const int id = std::stoi(Play("audio/loop.bundle", true));
    UntilLoaded(id);
    engine::AudioSource* s = Source(id);
    // The time is reset because the source may have run during the frames spent waiting for the
    // load.
    s->time = 0;
    Frames(3);
    EXPECT_NEAR(s->time, 0.3f, 1e-4);
    // 0.3 s plus three frames of 0.1 s makes 0.6 s, which wraps at the 0.5 s clip length to 0.1 s.
    Frames(3);
    EXPECT_NEAR(s->time, 0.1f, 1e-4) << "wraps at the clip's length";
    Run("CS_PauseSound(" + std::to_string(id) + ")");
    Frames(5);
    EXPECT_NEAR(s->time, 0.1f, 1e-4) << "held while paused";
    EXPECT_NE(M().GetSoundObject(id), nullptr);
    Run("CS_UnPauseSound(" + std::to_string(id) + ")");
    EXPECT_TRUE(s->isPlaying());
    Frame();
    EXPECT_NEAR(s->time, 0.2f, 1e-4);
    // At pitch 2, a frame of 0.1 s moves the source by 0.2 s, from 0.2 to 0.4.
    s->pitch = 2;
    Frame();
    EXPECT_NEAR(s->time, 0.4f, 1e-4) << "twice as fast";
    // The callback was asked for, but a looping sound has no natural end, and neither wrapping nor
    // pausing counts as one.
    EXPECT_EQ(Finishes(id), 0);
}

TEST_F(AudioManagerTest, SoundOffRefusesAndReleasesAndOnDoesNotRestart) {
    WriteSound("audio/a.bundle");
    const int id = std::stoi(Play("audio/a.bundle", true));
    UntilLoaded(id);
    // The scene object is kept here because the manager's record drops its pointer as soon as
    // sound is switched off.
    engine::GameObject* go = M().GetSoundObject(id)->SoundObj();
    Run("CS_SetSoundOn(false)");
    EXPECT_EQ(Eval("CS_GetSoundOn()"), "false");
    EXPECT_EQ(Play("audio/a.bundle"), "0");
    // The record outlives its scene object for the moment, so an id that still answers does not
    // mean that something is loaded.
    EXPECT_EQ(M().GetSoundObject(id)->SoundObj(), nullptr) << "released at once";
    Frame();
    EXPECT_FALSE(go->IsAlive() && go->ActiveSelf()) << "destroyed or given back to the pool";
    Run("CS_SetSoundOn(true)");
    // Two seconds pass, twice the clip's length. The record is gone by then, and the callback
    // stays silent because the sound was cut off instead of ending.
    Frames(20);
    EXPECT_EQ(M().GetSoundObject(id), nullptr) << "not started again";
    EXPECT_EQ(Finishes(id), 0);
    EXPECT_NE(Play("audio/a.bundle"), "0");
}

// Music starts silent, waits 3 s and ramps up over 3 s; a stop ramps it down over 3 s, during
// which its name still answers.
TEST_F(AudioManagerTest, MusicFadesInAndOutAndItsNameAnswersWhileItFades) {
    WriteSound("audio/m.bundle", {.length = 60, .loop = true, .volume = 0.8f});
    const int id = std::stoi(Eval("CS_PlayMusic('audio/m.bundle')"));
    EXPECT_EQ(Eval("CS_PlayMusic('')"), "0");
    UntilLoaded(id);
    engine::AudioSource* s = Source(id);
    // The factor for a default caster does not apply to music; with it the volume would be 0.4.
    EXPECT_FLOAT_EQ(M().GetSoundObject(id)->OriginVolume(), 0.8f) << "music keeps its template volume";
    EXPECT_FALSE(s->isPlaying()) << "silent for the wait";
    // 32 frames make 3.2 s, just past the 3 s wait.
    Frames(32);
    EXPECT_TRUE(s->isPlaying());
    // At 4.6 s the ramp has run for about 1.6 of its 3 s, which gives roughly 0.43. The tolerance
    // of 0.06 around 0.4 covers that and a frame or so of delay.
    Frames(14);
    EXPECT_NEAR(s->volume, 0.8f * 0.5f, 0.06f) << "half way up the ramp";
    // 6.6 s is past both the wait and the ramp, so the volume must be exactly the template's and
    // the fade state cleared.
    Frames(20);
    EXPECT_FLOAT_EQ(s->volume, 0.8f);
    EXPECT_EQ(M().GetSoundObject(id)->GetFadeState(), Manager::FadeState::None);

    Run("CS_StopSound(" + std::to_string(id) + ")");
    // Half of the 3 s ramp down leaves half of 0.8. The sound must still exist here, since the
    // stop only began the fade; 20 more frames take it past the end.
    Frames(15);
    EXPECT_EQ(Eval("CS_GetSoundName(" + std::to_string(id) + ")"), "audio/m.bundle");
    EXPECT_NEAR(s->volume, 0.4f, 0.05f);
    Frames(20);
    EXPECT_EQ(Eval("CS_GetSoundName(" + std::to_string(id) + ")"), "nil");
}

TEST_F(AudioManagerTest, AProhibitedFadeSetBeforeTheLoadStartsAtFullVolume) {
    WriteSound("audio/m.bundle", {.length = 60, .loop = true, .volume = 0.8f});
    // The load is held back so that the fade state is certain to be set while the music has no
    // source yet. Without this the load could finish first and start the usual wait.
    HoldLoad("audio/m.bundle");
    const int id = std::stoi(Eval("CS_PlayMusic('audio/m.bundle')"));
    Run("CS_SetMusicFadeState(" + std::to_string(id) + ", 3)");
    Frames(2);
    ReleaseLoad("audio/m.bundle");
    UntilLoaded(id);
    // The music plays as soon as it is loaded, with neither the 3 s wait nor the ramp.
    EXPECT_TRUE(Source(id)->isPlaying());
    EXPECT_FLOAT_EQ(Source(id)->volume, 0.8f);
}

TEST_F(AudioManagerTest, MusicLoadedWhileOffWaitsUntilSwitchedOn) {
    WriteSound("audio/m.bundle", {.length = 60, .loop = true});
    WriteSound("audio/short.bundle", {.length = 1});
    Run("CS_SetMusicOn(false)");
    EXPECT_EQ(Eval("CS_GetMusicOn()"), "false");
    const int looping = std::stoi(Eval("CS_PlayMusic('audio/m.bundle')"));
    const int once = std::stoi(Eval("CS_PlayMusic('audio/short.bundle')"));
    UntilLoaded(looping);
    // 1.5 s is longer than the short clip. It ends on schedule although it was never heard, while
    // the looping one stays and waits.
    Frames(15);
    EXPECT_FALSE(Source(looping)->isPlaying());
    EXPECT_EQ(M().GetSoundObject(once), nullptr) << "a music that does not loop ended its length after loading";
    Run("CS_SetMusicOn(true)");
    // The wait starts when music is switched on, not at the load: the source is still silent after
    // 2.9 s and plays by 3.2 s.
    Frames(29);
    EXPECT_FALSE(Source(looping)->isPlaying()) << "the 3 s wait";
    Frames(3);
    EXPECT_TRUE(Source(looping)->isPlaying());
}

TEST_F(AudioManagerTest, ASecondPlotSoundStopsTheFirstAndPlotSoundsDuckBattleSounds) {
    WriteSound("audio/plot1.bundle", {.length = 30, .tag = "PlotAudio"});
    WriteSound("audio/plot2.bundle", {.length = 30, .tag = "PlotAudio"});
    WriteSound("audio/fight.bundle", {.length = 30, .loop = true, .tag = "BattleAudio"});
    // The script passes a percentage. Its fraction is cut off, so 35.9 becomes 35 and then 0.35;
    // rounding would give 0.36.
    Run("CS_SetFixBattleVolumeDown(35.9)");
    EXPECT_FLOAT_EQ(M().FixBattleVolumeDown, 0.35f);
    const int fight = std::stoi(Play("audio/fight.bundle"));
    UntilLoaded(fight);
    Frame();
    EXPECT_FLOAT_EQ(Source(fight)->volume, 0.5f) << "no plot sound: not ducked";
    const int plot1 = std::stoi(Play("audio/plot1.bundle"));
    UntilLoaded(plot1);
    EXPECT_EQ(M().CurPlotSoundID, plot1);
    // The ducking reaches the battle sound through the manager's updates, so a few frames pass
    // before the volume is compared.
    Frames(2);
    EXPECT_FLOAT_EQ(M().BattleVolumeDown, 0.35f);
    // The battle sound keeps 1 - 0.35 = 0.65 of its own 0.5, which is 0.325.
    EXPECT_FLOAT_EQ(Source(fight)->volume, 0.5f * 0.65f);
    const int plot2 = std::stoi(Play("audio/plot2.bundle"));
    UntilLoaded(plot2);
    EXPECT_EQ(M().CurPlotSoundID, plot2);
    // The first plot sound may be gone altogether or may remain as a record without a scene
    // object; either counts as stopped.
    const Manager::OVAudioObject* old = M().GetSoundObject(plot1);
    EXPECT_TRUE(!old || !old->SoundObj()) << "the first stopped when the second loaded";
    // With the last plot sound stopped the ducking falls back to 0, and the battle sound returns
    // to 0.5 without being started again.
    Run("CS_StopSound(" + std::to_string(plot2) + ")");
    Frames(2);
    EXPECT_FLOAT_EQ(M().BattleVolumeDown, 0);
    EXPECT_FLOAT_EQ(Source(fight)->volume, 0.5f);
}

// A cached sound answers inside the request: already initialised (and recorded as the plot
// sound by its own id) when the id comes back.
TEST_F(AudioManagerTest, ACachedPlotSoundIsInitialisedWhenItsIdReturns) {
    WriteSound("audio/plot1.bundle", {.length = 30, .tag = "PlotAudio"});
    const int a = std::stoi(Play("audio/plot1.bundle"));
    UntilLoaded(a);
    // The first sound has already loaded the bundle, so this request can finish inside the call.
    // No frame runs before the checks, and the plot sound recorded must be the new id, not the
    // first one's.
    const int b = M().PlaySound("audio/plot1.bundle", nullptr);
    ASSERT_NE(M().GetSoundObject(b)->SoundObj(), nullptr);
    EXPECT_EQ(M().CurPlotSoundID, b);
}

TEST_F(AudioManagerTest, SoundPositionsAreTruncatedAndFollowedByTheObject) {
    WriteSound("audio/a.bundle", {.length = 5});
    const int id = std::stoi(Play("audio/a.bundle"));
    // The position is set before the sound has loaded, so the record has to keep it for the scene
    // object. Each number is cut toward zero: -0.5 becomes 0, where rounding down would give -1.
    Run("CS_SetSoundPos(" + std::to_string(id) + ", 1.7, 2.2, -0.5)");
    EXPECT_EQ(M().GetSoundObject(id)->Pos(), (engine::Vector3{1, 2, 0}));
    UntilLoaded(id);
    Frame();
    EXPECT_EQ(M().GetSoundObject(id)->SoundObj()->GetTransform()->position(), (engine::Vector3{1, 2, 0}));
}

// A cut-scene sound stays inactive, never ends by itself and is not ducked.
TEST_F(AudioManagerTest, ACutSceneSoundStaysInactiveUntilStopped) {
    WriteSound("audio/cs.bundle", {.length = 0.5f});
    // The first round loads the bundle and the second finds it cached. The sound has to be
    // inactive on both ways in.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "loaded" : "from the cache");
        const int id = std::stoi(Eval("CS_PlayCSSound('audio/cs.bundle')"));
        UntilLoaded(id);
        EXPECT_FALSE(M().GetSoundObject(id)->SoundObj()->ActiveSelf());
        // Two seconds is four times the clip's length, so the usual check for a finished sound
        // would have removed it by now.
        Frames(20);
        ASSERT_NE(M().GetSoundObject(id), nullptr);
        EXPECT_NE(M().GetSoundObject(id)->SoundObj(), nullptr);
        Run("CS_StopSound(" + std::to_string(id) + ")");
        Frame();
        EXPECT_EQ(M().GetSoundObject(id), nullptr);
    }
}

// The ears the distance component measures from.
class Ears final : public OVCameraService {
public:
    // The listener is null until a test sets one, which lets the same service stand for a scene
    // with ears and one without.
    engine::Transform* ears = nullptr;
    engine::Camera* mainCamera() override { return nullptr; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return true; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return false; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {}; }
    bool IsJoystickWork() const override { return false; }
    engine::Transform* AudioListenerTransform() override { return ears; }
};

TEST_F(AudioManagerTest, TheDistanceComponentScalesLinearlyBetweenItsLimits) {
    WriteSound("audio/near.bundle", {.length = 30, .loop = true, .control = true});
    Ears service;
    // The world keeps a pointer to this local object, so it is taken back at the end of the test,
    // before the service goes out of scope.
    OVWorld::SetCamera(&service);
    const int id = std::stoi(Play("audio/near.bundle"));
    UntilLoaded(id);
    engine::AudioSource* s = Source(id);
    Frame();
    EXPECT_FLOAT_EQ(s->volume, 0) << "silent until a listener measures it";
    service.ears = engine::GameObject::Create("ears")->GetTransform();
    struct Case {
        // The listener stands at the origin, so x is the distance. Up to 2 the sound keeps its
        // 0.5, and from 10 on it is silent. Between them it is 0.5 × (10 - x) / 8: 0.25 at 6 and
        // 0.125 at 8. The distances are whole numbers because script positions are truncated.
        float x, volume;
    } cases[] = {{1, 0.5f}, {6, 0.25f}, {8, 0.125f}, {12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Run("CS_SetSoundPos(" + std::to_string(id) + ", " + std::to_string(c.x) + ", 0, 0)");
        Frames(2);
        EXPECT_NEAR(s->volume, c.volume, 1e-5);
    }
    service.ears = nullptr;
    // 0.3 matches none of the volumes above, so a component that went on writing its last result,
    // or zero, would show.
    s->volume = 0.3f;
    Frames(2);
    EXPECT_FLOAT_EQ(s->volume, 0.3f) << "without a listener the volume is left alone";
    OVWorld::SetCamera(nullptr);
}

// The component that follows a scene object asks for its sound again while sound is on and it
// holds none.
TEST_F(AudioManagerTest, AnAudioComponentFollowsItsObjectAndAsksAgainAfterSoundComesBack) {
    WriteSound("audio/hum.bundle", {.length = 30, .loop = true});
    engine::GameObject* go = engine::GameObject::Create("humming");
    // The object is inactive while the component gets its sound name, so the request made on
    // activation already finds the name set.
    go->SetActive(false);
    auto* hum = go->AddComponent<OVAudio>();
    hum->AudioName = "audio/hum.bundle";
    go->SetActive(true);
    const int id = hum->SoundId();
    ASSERT_NE(id, 0);
    go->GetTransform()->SetPosition({4, 0, 0});
    UntilLoaded(id);
    Frame();
    EXPECT_EQ(M().GetSoundObject(id)->Pos(), (engine::Vector3{4, 0, 0}));
    Run("CS_SetSoundOn(false)");
    Frame();
    // The component gives up its id once its sound is released. Holding none is what makes it ask
    // again when sound comes back.
    EXPECT_EQ(hum->SoundId(), 0);
    Run("CS_SetSoundOn(true)");
    Frame();
    // Ids only count up, so a greater one proves a new request and not the old sound resumed.
    EXPECT_GT(hum->SoundId(), id);
    engine::Object::DestroyImmediate(go);
    // No frame runs after the object is destroyed, so its sound must already have stopped by this
    // check.
    EXPECT_FALSE(M().IsPlaying(id + 1));
}

}  // namespace
