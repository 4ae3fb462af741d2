#pragma once
// Music and sound effects: every sound and piece of music is an object template of an audio bundle
// whose root carries an audio source. The manager loads (or borrows from the object pool) such an
// object, places it, starts it, fades it, ducks it and releases it again, and hands out an id by
// which callers stop, pause, resume, move and query it (0 = none or refused).
//
// Sounds: at most three live sounds of one name, ranked by who caused them (CasterType: a higher
// caster evicts the first lower one, an equal one the first equal one, a lower one is refused);
// one plot sound at a time (the newest stops the previous); while a plot sound plays, battle
// sounds without a distance component are turned down by FixBattleVolumeDown. A sound whose clip
// ends by itself calls "OVAudioManager.onSoundFinishCallback"(id) when it asked for that; a stop,
// an eviction or switching sound off never calls back.
//
// Music: starts silent, waits 3 s and ramps up over 3 s (unless its fade state is Prohibit);
// stopping or pausing ramps it down over 3 s. Music objects are kept across scene loads.
//
// Objects that finish leave the lists at the next Update. The scene's own background music is not
// an object of this manager (OVSceneManager::StartBgMusic). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "resources/AssetTypes.h"
#include "resources/OVGameObjectPool.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine
class OVAudioControl;
class OVSoundCaster;

// The kind of a sound, from its template's tag ("PlotAudio", "BattleAudio"); music is Default.
enum class SoundType : std::int32_t { Default = 0, Plot = 1, Battle = 2 };

class OVAudioManager {
public:
    enum class AudioType : std::int32_t { Music = 0, Sound = 1 };
    // Prohibit: music starts at full volume without fading.
    enum class FadeState : std::int32_t { None = 0, FadeIn = 1, FadeOut = 2, Prohibit = 3 };
    // The numeric order is the priority order: higher wins.
    enum class CasterType : std::int32_t { Default = 0, Boss = 1, ActorMain = 2, CreateRole = 3, Speed1X = 4 };

    static constexpr std::int32_t MaxSameSoundCount = 3;
    static constexpr const char* MoveSound = "audio/audio_en_actor_run_fiveloop.bundle";
    static constexpr const char* FinishCallback = "OVAudioManager.onSoundFinishCallback";

    // One sound or music instance; the manager owns it through its lists.
    class OVAudioObject {
    public:
        static constexpr float FadeTime = 3;
        static constexpr float FadeInWaitTime = 3;
        static constexpr float MaxFadeParam = 1;
        static constexpr float MinFadeParam = 0;

        // Takes the next id before anything loads; an empty name is finished at once. With
        // deactiveOnLoad the loaded object is left inactive (cut-scene sounds: set before the
        // load starts, so an answer from the caches stays inactive too).
        OVAudioObject(const std::string& name, AudioType type, CasterType caster, bool needFinishCallback,
                      EUseFrequency frequency, bool deactiveOnLoad = false);
        virtual ~OVAudioObject();
        OVAudioObject(const OVAudioObject&) = delete;
        OVAudioObject& operator=(const OVAudioObject&) = delete;

        void Play();
        void Stop(bool autoFinish);
        void Pause();
        void UnPause();
        void SetLoop(std::int32_t loopMode);
        void SetFadeState(FadeState fadeState) { m_FadeState = fadeState; }
        // Finished, then its resources released.
        void Release();
        // Gives back what a finished object still holds (its object, a pending load).
        void ReleaseHeld() {
            if (m_TaskId != 0 || m_SoundObj.Get()) ReleaseResource();
        }
        virtual void Update();

        std::int32_t Id() const { return m_id; }
        const std::string& SoundName() const { return m_SoundName; }
        engine::GameObject* SoundObj() const { return m_SoundObj.Get(); }
        engine::AudioSource* Source() const { return m_AudioSource.Get(); }
        const engine::Vector3& Pos() const { return m_Pos; }
        void SetPos(const engine::Vector3& pos) { m_Pos = pos; }
        bool Finish() const { return m_Finish; }
        AudioType Type() const { return m_Type; }
        bool Playing() const { return m_Playing; }
        CasterType Caster() const { return m_Caster; }
        SoundType GetSoundType() const { return m_SoundType; }
        FadeState GetFadeState() const { return m_FadeState; }
        float OriginVolume() const { return m_OriginVolume; }
        std::uint32_t TaskId() const { return m_TaskId; }
        // Diagnostics: the id of the caster it was played for (0 for none), and whether a stop or
        // a release (rather than its own end or a failed load) finished it.
        std::uint32_t CasterId() const { return m_CasterId; }
        void SetCasterId(std::uint32_t id) { m_CasterId = id; }
        bool Stopped() const { return m_Stopped; }

        // The id counter (the last id handed out).
        static std::int32_t LastId() { return s_uid; }

    protected:
        void InitSoundObject();
        void SoundLoadCallback(const AssetObject& obj, const std::string& name, AssetType assetType);
        void RequestLoad();
        void ReleaseResource();
        void _Play();
        float GetVolume() const;
        void SetSoundType();
        void TryStopCurPlotSound();
        void SetBattleSoundVolume();
        bool isPlayingPlotSound() const;
        void PlaceObject();

        static std::int32_t s_uid;

        std::int32_t m_id = 0;
        std::string m_SoundName;
        std::uint32_t m_TaskId = 0;
        engine::Ref<engine::GameObject> m_SoundObj;
        engine::Ref<engine::AudioSource> m_AudioSource;
        float m_StopTime = 0;
        float m_OriginVolume = 1;
        float m_FadeStarTime = 0;
        FadeState m_FadeState = FadeState::None;
        bool m_AutoFinish = false;
        bool m_DeactiveOnLoad = false;
        std::int32_t m_LoopMode = -1;
        bool m_FadeByPauseOrUnpause = false;
        bool m_NeedFinishCallback = false;
        engine::Vector3 m_Pos;
        bool m_Finish = false;
        AudioType m_Type = AudioType::Sound;
        bool m_Playing = false;
        CasterType m_Caster = CasterType::Default;
        SoundType m_SoundType = SoundType::Default;
        engine::Ref<OVAudioControl> m_AudioContol;
        EUseFrequency m_frequency = EUseFrequency::Default;
        LoadAction m_LoadAction;
        std::uint32_t m_CasterId = 0;
        bool m_Stopped = false;
    };

    // A cut-scene sound: left inactive when loaded, never ending by itself, never ducked, never
    // calling back; it lives until it is stopped or released.
    class OVCSAudioObject final : public OVAudioObject {
    public:
        OVCSAudioObject(const std::string& name, CasterType caster);
        void Update() override;
    };

    using AudioObjectPtr = std::shared_ptr<OVAudioObject>;

    static OVAudioManager& Instance();

    // (name, the actor it is for or none, a cut-scene sound, call back at its natural end, rank as
    // Speed1X, the pool frequency (EUseFrequency), uncounted by the same-name limit) -> id; 0 for
    // an empty name, while sound is off, or when the same-name limit refuses it.
    std::int32_t PlaySound(const std::string& name, const OVSoundCaster* caster, bool bForCS = false,
                           bool needFinishCallback = false, bool useSpeed1X = false, std::int32_t frequency = 0,
                           bool dontCareSame = false);
    // 0 for an empty name only (music is made while music is off too, and stays silent).
    std::int32_t PlayMusic(const std::string& name);
    void StopSound(std::int32_t id);
    void PauseSound(std::int32_t id);
    void UnPauseSound(std::int32_t id);
    // Sound objects only.
    void SetSoundPos(std::int32_t id, const engine::Vector3& pos);
    // The first object with the id among the sounds, else among the music; null for none.
    OVAudioObject* GetSoundObject(std::int32_t id) const;
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetMusicLoop(std::int32_t id, std::int32_t loopMode);
    void SetMusicFadeState(std::int32_t id, std::int32_t fadeState);
    void StopCurPlotSound();
    void PlayMainActorMoveSound();
    void PauseMainActorMoveSound();
    void Update();
    void UpdateBattleSoundVolume();
    // Releases every sound (music is untouched) and empties the sound list and the same-name map.
    void Release();

    // Sound effects and music switched on (true at start). Read them here; switch them with
    // SetSound and SetMusic, which start and stop the live objects.
    bool SoundOn = true;
    bool MusicOn = true;

    std::int32_t CurPlotSoundID = 0;
    float BattleVolumeDown = 0;
    float FixBattleVolumeDown = 0;
    std::int32_t MoveSoundId() const { return m_moveSound; }

    const std::vector<AudioObjectPtr>& SoundObjects() const { return m_SoundObjes; }
    const std::vector<AudioObjectPtr>& MusicObjects() const { return m_MusicObjes; }
    // The counted live sounds of a name (empty when none).
    std::size_t SameSoundCount(const std::string& name) const;

    // Diagnostics and tests: the sounds requested and not stopped or released, still listed (a
    // failed load stays here until the next Update drops it), by id.
    struct LiveSound {
        std::string name;
        engine::Vector3 pos;
        std::uint32_t casterId = 0;
    };
    const std::map<std::int32_t, LiveSound>& LiveSounds() const;
    bool IsPlaying(std::int32_t id) const;
    void StopAllSounds() { Release(); }

private:
    std::vector<AudioObjectPtr> m_SoundObjes;
    std::vector<AudioObjectPtr> m_MusicObjes;
    std::map<std::string, std::vector<AudioObjectPtr>> m_SameSoundDic;
    std::int32_t m_moveSound = 0;
    mutable std::map<std::int32_t, LiveSound> m_LiveView;
};
