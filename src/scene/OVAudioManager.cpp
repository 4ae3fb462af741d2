/*
 * Plays sounds and music by wrapping each request in an audio object with its own id, which takes
 * a scene object from the pool or loads one, and drives its source until it ends. The manager owns
 * these objects in one list for sounds and one for music, and indexes sounds by name as well to
 * cap equal ones. Its Update has to run every frame: it moves fades on, detects ended clips and
 * removes objects that finished earlier. Objects reach back into the manager for the on/off
 * switches, the current plot sound and the battle volume reduction.
 */
#include "scene/OVAudioManager.h"

#include <algorithm>

#include "core/OVInternalConfig.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVAudioComponents.h"
#include "script/OVLuaScripteManager.h"
#include "world/OVWorld.h"

namespace {

float Now() { return engine::Time::time(); }

}  // namespace

// ---------------------------------------------------------------- OVAudioObject

std::int32_t OVAudioManager::OVAudioObject::s_uid = 0;

// Ends in one of three states: finished at once for an empty name, initialised from a pooled
// object, or waiting for a load. The object has an id in each case, so a failure shows only as a
// finished object that the manager later drops.
OVAudioManager::OVAudioObject::OVAudioObject(const std::string& name, AudioType type, CasterType caster,
                                             bool needFinishCallback, EUseFrequency frequency, bool deactiveOnLoad)
    : m_DeactiveOnLoad(deactiveOnLoad),
      m_NeedFinishCallback(needFinishCallback),
      m_Type(type),
      m_Caster(caster),
      m_frequency(frequency) {
    // The id comes first: a load answered inside this constructor already sees it.
    m_id = ++s_uid;
    if (name.empty()) {
        m_Finish = true;
        return;
    }
    m_SoundName = name;
    // Cleared before the pool and the loader are tried, because either can set it again inside
    // this constructor; clearing it afterwards would hide that failure.
    m_Finish = false;
    // The callback captures `this`, so a load still pending has to be withdrawn before the object
    // goes away; ReleaseResource does that.
    m_LoadAction = LoadAction(
        [this](const AssetObject& obj, const std::string& n, AssetType t) { SoundLoadCallback(obj, n, t); });
    // The pool is asked only for a frequency other than Default; a Default request goes straight
    // to the loader.
    if (m_frequency != EUseFrequency::Default) {
        if (engine::GameObject* pooled = OVGameObjectPoolManager::Instance().GetGameObject(name, m_frequency)) {
            m_SoundObj = engine::Ref<engine::GameObject>(pooled);
            InitSoundObject();
            return;
        }
    }
    RequestLoad();
}

OVAudioManager::OVAudioObject::~OVAudioObject() = default;

void OVAudioManager::OVAudioObject::RequestLoad() {
    // A resource already held answers inside the call (task id 0), which initialises the object.
    m_TaskId = OVAssetsManager::Instance().LoadSound(m_SoundName, m_LoadAction, AssetType::Audio);
}

void OVAudioManager::OVAudioObject::SoundLoadCallback(const AssetObject& obj, const std::string& name,
                                                      AssetType assetType) {
    m_TaskId = 0;
    if (!obj) {
        m_Finish = true;
        return;
    }
    // The cast gives null when the asset is not a game object; InitSoundObject then marks the
    // sound finished.
    auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    m_SoundObj = engine::Ref<engine::GameObject>(go);
    InitSoundObject();
}

// Shared end of the pooled and the loaded path: it binds the source, works out the base volume and
// kind, and starts playback if the kind is switched on. An object without an audio source is
// finished here but still held, and is released when the manager drops it.
void OVAudioManager::OVAudioObject::InitSoundObject() {
    engine::GameObject* go = m_SoundObj.Get();
    if (!go) {
        m_Finish = true;
        return;
    }
    // Counted before any later exit, so that ReleaseResource can give the reference back even if
    // no source is found.
    OVAssetsManager::Instance().IncAssetBundleRefCount(m_SoundName);
    go->SetActive(!m_DeactiveOnLoad);
    engine::AudioSource* source = go->GetComponent<engine::AudioSource>();
    m_AudioSource = engine::Ref<engine::AudioSource>(source);
    if (!source) {
        m_Finish = true;
        return;
    }
    // m_OriginVolume is the level that fades, the distance control and the battle reduction scale.
    // For a sound it is the template volume times the caster's: 0.8 with a caster volume of 0.5
    // gives 0.4. Music keeps the template's.
    float v = source->volume;
    if (m_Type == AudioType::Sound) v *= GetVolume();
    m_OriginVolume = v;
    source->playOnAwake = false;
    // The kind must be known before the next steps, which use it to replace the current plot sound
    // and to set up the distance control.
    SetSoundType();
    if (m_SoundType == SoundType::Plot) TryStopCurPlotSound();
    m_AudioContol = engine::Ref<OVAudioControl>(go->GetComponent<OVAudioControl>());
    if (OVAudioControl* control = m_AudioContol.Get()) control->SetOriginVolume(m_OriginVolume, m_SoundType);
    // Applies a loop mode that was set while the sound was still loading; a negative one leaves
    // the template's own flag.
    if (m_LoopMode >= 0) source->loop = m_LoopMode == 1;
    const OVAudioManager& manager = OVAudioManager::Instance();
    const bool kindOn = m_Type == AudioType::Music ? manager.MusicOn : manager.SoundOn;
    // With its kind switched off the object stays loaded but silent, and the noted time lets a
    // clip that does not loop run out unheard: one of 3 seconds counts as over once more than 3
    // seconds have passed.
    if (!kindOn)
        m_StopTime = Now();
    else
        _Play();
    // Keeps the music's object alive when another scene is loaded.
    if (m_Type == AudioType::Music) engine::Object::DontDestroyOnLoad(go);
}

float OVAudioManager::OVAudioObject::GetVolume() const {
    const OVInternalConfig& config = OVInternalConfig::Instance();
    switch (m_Caster) {
        case CasterType::Boss:
        case CasterType::Speed1X:
            return config.BossSoundVolume;
        case CasterType::ActorMain:
        case CasterType::CreateRole:
            return config.PlayerSoundVolume;
        case CasterType::Default:
            break;
    }
    return config.OtherSoundVolume;
}

// The kind comes from the scene object's tag. Music and untagged sounds stay Default, so they
// neither lower battle sounds nor are lowered by a plot sound.
void OVAudioManager::OVAudioObject::SetSoundType() {
    m_SoundType = SoundType::Default;
    engine::GameObject* go = m_SoundObj.Get();
    if (m_Type != AudioType::Sound || !go) return;
    if (go->CompareTag("PlotAudio"))
        m_SoundType = SoundType::Plot;
    else if (go->CompareTag("BattleAudio"))
        m_SoundType = SoundType::Battle;
}

// Stopping comes first because it also sets CurPlotSoundID to 0; the other way round it would wipe
// out the new id.
void OVAudioManager::OVAudioObject::TryStopCurPlotSound() {
    OVAudioManager& manager = OVAudioManager::Instance();
    manager.StopCurPlotSound();
    manager.CurPlotSoundID = m_id;
}

// A sound starts at once. Music starts here only when its fades are prohibited; otherwise this
// just opens a fade-in, and Update starts the source after FadeInWaitTime.
void OVAudioManager::OVAudioObject::_Play() {
    engine::AudioSource* source = m_AudioSource.Get();
    if (!m_SoundObj.Get() || !source) return;
    if (m_Type == AudioType::Music) {
        if (!OVAudioManager::Instance().MusicOn) return;
        if (m_FadeState == FadeState::Prohibit) {
            source->Play();
        } else {
            m_FadeStarTime = Now();
            m_FadeState = FadeState::FadeIn;
            m_FadeByPauseOrUnpause = false;
        }
        m_Playing = true;
        return;
    }
    if (!source->loop && m_StopTime != 0 && Now() - m_StopTime > source->clipLength()) {
        // It would have ended already.
        m_Finish = true;
        return;
    }
    source->Play();
    m_Playing = true;
}

void OVAudioManager::OVAudioObject::Play() {
    // A finished object was released for good: switching its kind back on does not revive it.
    if (m_Finish) return;
    if (m_SoundObj.Get() && m_AudioSource.Get()) {
        _Play();
        return;
    }
    // Still loading: it stays listed and unfinished; the load is asked for again with the same
    // callback and initialises the object when it arrives.
    if (m_TaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_TaskId, m_LoadAction, {}, {});
    m_TaskId = 0;
    if (!m_SoundObj.Get() && !m_SoundName.empty()) RequestLoad();
}

// A sound, or anything whose scene object has not arrived, is released at once, even music still
// loading. Playing music fades out instead, and `autoFinish` decides what follows: true finishes
// it at the end of the fade, false leaves it listed so that Play can fade it in again.
void OVAudioManager::OVAudioObject::Stop(bool autoFinish) {
    m_StopTime = Now();
    m_AutoFinish = autoFinish;
    if (m_Type == AudioType::Sound || !m_SoundObj.Get()) {
        m_Stopped = true;
        ReleaseResource();
        return;
    }
    if (!m_Playing && autoFinish) {
        m_Stopped = true;
        ReleaseResource();
    } else if (m_Playing && m_FadeState != FadeState::FadeOut) {
        m_FadeStarTime = Now();
        m_FadeState = FadeState::FadeOut;
        m_FadeByPauseOrUnpause = false;
    }
}

// A sound pauses immediately. Music fades out first, and the flag set here tells Update to pause
// the source at the end of the fade rather than treat it as stopped.
void OVAudioManager::OVAudioObject::Pause() {
    engine::AudioSource* source = m_AudioSource.Get();
    if (!source) return;
    if (m_Type == AudioType::Sound) {
        source->Pause();
    } else if (m_Playing && m_FadeState != FadeState::FadeOut) {
        m_FadeStarTime = Now();
        m_FadeState = FadeState::FadeOut;
        m_FadeByPauseOrUnpause = true;
    }
}

void OVAudioManager::OVAudioObject::UnPause() {
    engine::AudioSource* source = m_AudioSource.Get();
    if (!m_SoundObj.Get() || !source) return;
    if (m_Type == AudioType::Music) {
        if (!OVAudioManager::Instance().MusicOn) return;
        m_FadeStarTime = Now();
        m_FadeState = FadeState::FadeIn;
        m_FadeByPauseOrUnpause = true;
    } else {
        source->UnPause();
    }
}

// 1 loops, any other value from 0 up does not, and a negative one leaves the source as it is. The
// mode is kept, so a call made before the load arrives takes effect in InitSoundObject.
void OVAudioManager::OVAudioObject::SetLoop(std::int32_t loopMode) {
    m_LoopMode = loopMode;
    if (engine::AudioSource* source = m_AudioSource.Get(); source && m_SoundObj.Get() && loopMode >= 0)
        source->loop = loopMode == 1;
}

void OVAudioManager::OVAudioObject::Release() {
    m_Finish = true;
    m_Stopped = true;
    ReleaseResource();
}

// Withdraws a pending load and gives up the scene object, then marks the sound finished. The
// references and the task id are cleared, so a second call has nothing left to release.
void OVAudioManager::OVAudioObject::ReleaseResource() {
    if (m_TaskId != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_TaskId, m_LoadAction, {}, {});
        m_TaskId = 0;
    }
    if (engine::GameObject* go = m_SoundObj.Get()) {
        // When the pool does not take the object, the reference counted in InitSoundObject is
        // given back and the object destroyed.
        if (!OVGameObjectPoolManager::Instance().PutGameObject(go, m_SoundName)) {
            OVAssetsManager::Instance().DecAssetBundleRefCount(m_SoundName);
            OVObjectNameManager::Destroy(go);
        }
    }
    m_SoundObj.Reset();
    m_AudioSource.Reset();
    m_AudioContol.Reset();
    m_Finish = true;
    m_Playing = false;
}

bool OVAudioManager::OVAudioObject::isPlayingPlotSound() const {
    const engine::AudioSource* source = m_AudioSource.Get();
    return source && source->isPlaying() && m_SoundType == SoundType::Plot;
}

// Sounds with an OVAudioControl are left out because that component writes the same source volume
// every frame and applies the reduction itself. A base of 0.8 with a reduction of 0.25 plays at
// 0.6.
void OVAudioManager::OVAudioObject::SetBattleSoundVolume() {
    engine::AudioSource* source = m_AudioSource.Get();
    if (m_Type != AudioType::Sound || !source || m_AudioContol.Get() || m_SoundType != SoundType::Battle) return;
    source->volume = m_OriginVolume * (1 - OVAudioManager::Instance().BattleVolumeDown);
}

void OVAudioManager::OVAudioObject::PlaceObject() {
    if (engine::GameObject* go = m_SoundObj.Get()) go->GetTransform()->SetPosition(m_Pos);
}

// Runs one frame: looks for the end of the clip, moves a music fade on, places the object, applies
// the battle reduction and releases what has finished. While nothing is loaded the source steps
// are skipped, so a sound waiting for its load is not taken for an ended one.
void OVAudioManager::OVAudioObject::Update() {
    if (engine::AudioSource* source = m_AudioSource.Get()) {
        const float now = Now();
        // The natural end of a clip that does not loop.
        if (!source->loop) {
            // Music that is fading in may not have started yet, as it waits for FadeInWaitTime;
            // without this exception its silent source would look like a clip that has ended.
            const bool fadingIn = m_Type == AudioType::Music && m_FadeState == FadeState::FadeIn;
            if ((m_StopTime == 0 && !source->isPlaying() && !fadingIn) ||
                (m_StopTime != 0 && now - m_StopTime > source->clipLength()))
                m_Finish = true;
        }
        if (m_Type == AudioType::Music) {
            switch (m_FadeState) {
                case FadeState::Prohibit:
                    if (m_FadeByPauseOrUnpause) {
                        source->UnPause();
                    } else if (!source->isPlaying() && OVAudioManager::Instance().MusicOn) {
                        source->Play();
                        m_Playing = true;
                    }
                    break;
                case FadeState::FadeOut: {
                    // Falls in a straight line from MaxFadeParam: half of FadeTime after the start
                    // it has lost 0.5. The fade is over once it drops below MinFadeParam.
                    const float t = MaxFadeParam - (now - m_FadeStarTime) / FadeTime;
                    if (t < MinFadeParam) {
                        m_FadeStarTime = 0;
                        m_FadeState = FadeState::None;
                        if (m_FadeByPauseOrUnpause) {
                            source->Pause();
                        } else {
                            // Not stopped: a music faded out without a pause runs on silently.
                            if (m_AutoFinish) m_Finish = true;
                            m_Playing = false;
                        }
                        source->volume = 0;
                    } else {
                        source->volume = t * m_OriginVolume;
                    }
                    break;
                }
                case FadeState::FadeIn:
                    // Until the wait is over neither the source nor its volume is touched.
                    if (now - m_FadeStarTime > FadeInWaitTime) {
                        if (m_FadeByPauseOrUnpause) {
                            source->UnPause();
                        } else if (!source->isPlaying()) {
                            source->Play();
                            m_Playing = true;
                        }
                        // Time spent waiting does not count towards the rise: a quarter of
                        // FadeTime after the wait gives 0.25, unless MinFadeParam is higher.
                        const float t = std::max(MinFadeParam, (now - m_FadeStarTime - FadeInWaitTime) / FadeTime);
                        if (t > MaxFadeParam) {
                            // The last step writes the exact base volume, and state None then
                            // leaves the volume alone.
                            source->volume = m_OriginVolume;
                            m_FadeStarTime = 0;
                            m_FadeState = FadeState::None;
                        } else {
                            source->volume = t * m_OriginVolume;
                        }
                    }
                    break;
                case FadeState::None:
                    break;
            }
        }
    }
    PlaceObject();
    SetBattleSoundVolume();
    // Resources go before the script is called, so the callback finds the sound already released.
    // It is called only for an end noticed in this function: the manager drops objects that were
    // already finished, such as stopped ones, without updating them.
    if (m_Finish) {
        ReleaseResource();
        if (m_NeedFinishCallback) OVLuaScripteManager::Instance().CallLuaFunction(FinishCallback, m_id);
    }
}

// ---------------------------------------------------------------- OVCSAudioObject

OVAudioManager::OVCSAudioObject::OVCSAudioObject(const std::string& name, CasterType caster)
    : OVAudioObject(name, AudioType::Sound, caster, false, EUseFrequency::Default, true) {}

// Does not watch for the end of the clip, so such a sound stays listed until it is stopped,
// displaced or released, or its loading fails. It runs no finish callback and leaves the volume
// alone.
void OVAudioManager::OVCSAudioObject::Update() {
    if (!m_Finish)
        PlaceObject();
    else
        ReleaseResource();
}

// ---------------------------------------------------------------- OVAudioManager

OVAudioManager& OVAudioManager::Instance() {
    static OVAudioManager s_instance;
    return s_instance;
}

namespace {

// The speed flag outranks the caster, and a missing caster counts as Default. The result selects
// the configured volume and ranks the sound when equal ones compete.
OVAudioManager::CasterType CasterOf(const OVSoundCaster* caster, bool useSpeed1X) {
    using C = OVAudioManager::CasterType;
    if (useSpeed1X) return C::Speed1X;
    if (!caster) return C::Default;
    switch (caster->SoundCasterKind()) {
        case OVSoundCasterKind::LocalPlayer:
            return C::ActorMain;
        case OVSoundCasterKind::BossMonster:
            return C::Boss;
        case OVSoundCasterKind::CreateRole:
            return C::CreateRole;
        case OVSoundCasterKind::Other:
            break;
    }
    return C::Default;
}

// A template so that it serves both const and changeable lists; it gives the list's end when no
// object has the id.
template <class List>
auto FindId(List& list, std::int32_t id) {
    return std::find_if(list.begin(), list.end(), [id](const auto& o) { return o && o->Id() == id; });
}

}  // namespace

// Returns 0 when the sound is refused: an empty name, sound switched off, or a full same-name list
// with nothing to displace. Another id does not promise a successful load, since a failed one only
// finishes the object later.
std::int32_t OVAudioManager::PlaySound(const std::string& name, const OVSoundCaster* caster, bool bForCS,
                                       bool needFinishCallback, bool useSpeed1X, std::int32_t frequency,
                                       bool dontCareSame) {
    if (name.empty() || !SoundOn) return 0;
    std::vector<AudioObjectPtr>* same = nullptr;
    if (!dontCareSame) {
        // Only sounds entered in this list count towards the limit; one played with `dontCareSame`
        // is neither counted nor displaced.
        auto [it, made] = m_SameSoundDic.try_emplace(name);
        if (made) it->second.reserve(MaxSameSoundCount);
        same = &it->second;
    }
    const CasterType casterType = CasterOf(caster, useSpeed1X);
    // At the limit an older sound must make way: the oldest with a lower caster value, or else the
    // oldest with the same value. If all the listed ones rank higher, the new request is refused.
    if (same && same->size() >= static_cast<std::size_t>(MaxSameSoundCount)) {
        auto victim = std::find_if(same->begin(), same->end(), [&](const AudioObjectPtr& o) {
            return static_cast<int>(o->Caster()) < static_cast<int>(casterType);
        });
        if (victim == same->end())
            victim = std::find_if(same->begin(), same->end(),
                                  [&](const AudioObjectPtr& o) { return o->Caster() == casterType; });
        if (victim == same->end()) return 0;
        // A copy of the pointer keeps the sound alive while it is stopped and erased from both
        // lists. As it leaves the main list here, Update no longer sees it and no finish callback
        // runs.
        const AudioObjectPtr v = *victim;
        auto listed = FindId(m_SoundObjes, v->Id());
        if (listed == m_SoundObjes.end()) return 0;
        v->Stop(false);
        m_SoundObjes.erase(listed);
        same->erase(victim);
    }
    AudioObjectPtr obj;
    if (bForCS)
        obj = std::make_shared<OVCSAudioObject>(name, casterType);
    else
        obj = std::make_shared<OVAudioObject>(name, AudioType::Sound, casterType, needFinishCallback,
                                              static_cast<EUseFrequency>(frequency));
    if (caster) {
        obj->SetPos(caster->SoundCasterPos());
        obj->SetCasterId(caster->SoundCasterId());
    }
    // A load answered inside the construction may have stopped other sounds (a plot sound stops
    // the previous one) but never touches the same-name list taken above.
    if (!dontCareSame) m_SameSoundDic[name].push_back(obj);
    m_SoundObjes.push_back(obj);
    return obj->Id();
}

// Unlike PlaySound this does not refuse while music is switched off: the object loads and waits
// silently, so that SetMusic can start it later. Music already playing is not stopped.
std::int32_t OVAudioManager::PlayMusic(const std::string& name) {
    if (name.empty()) return 0;
    auto obj = std::make_shared<OVAudioObject>(name, AudioType::Music, CasterType::Default, false,
                                               EUseFrequency::Default);
    m_MusicObjes.push_back(obj);
    return obj->Id();
}

// Sounds and music draw their ids from one counter, so both lists are searched and at most one
// object matches.
void OVAudioManager::StopSound(std::int32_t id) {
    // Copies: a stop may run script-free code only, but the lists must not change under the walk.
    for (const AudioObjectPtr& o : std::vector<AudioObjectPtr>(m_SoundObjes))
        if (o->Id() == id) o->Stop(true);
    for (const AudioObjectPtr& o : std::vector<AudioObjectPtr>(m_MusicObjes))
        if (o->Id() == id) o->Stop(true);
}

void OVAudioManager::PauseSound(std::int32_t id) {
    for (const AudioObjectPtr& o : m_SoundObjes)
        if (o->Id() == id) o->Pause();
    for (const AudioObjectPtr& o : m_MusicObjes)
        if (o->Id() == id) o->Pause();
}

void OVAudioManager::UnPauseSound(std::int32_t id) {
    for (const AudioObjectPtr& o : m_SoundObjes)
        if (o->Id() == id) o->UnPause();
    for (const AudioObjectPtr& o : m_MusicObjes)
        if (o->Id() == id) o->UnPause();
}

void OVAudioManager::SetSoundPos(std::int32_t id, const engine::Vector3& pos) {
    for (const AudioObjectPtr& o : m_SoundObjes)
        if (o->Id() == id) o->SetPos(pos);
}

// The pointer is borrowed from the lists and is good only while the object stays in them.
OVAudioManager::OVAudioObject* OVAudioManager::GetSoundObject(std::int32_t id) const {
    if (auto it = FindId(m_SoundObjes, id); it != m_SoundObjes.end()) return it->get();
    if (auto it = FindId(m_MusicObjes, id); it != m_MusicObjes.end()) return it->get();
    return nullptr;
}

// Switching off releases every listed sound for good, so switching on again does not bring them
// back; whoever wants one must request it anew, as OVAudio does.
void OVAudioManager::SetSound(bool on) {
    if (SoundOn == on) return;
    SoundOn = on;
    for (const AudioObjectPtr& o : std::vector<AudioObjectPtr>(m_SoundObjes)) {
        if (on)
            o->Play();
        else
            o->Stop(false);
    }
}

// Music that is playing when switched off fades out but stays loaded and listed, which lets a
// looping piece fade in again later. Music still loading at that moment is released instead.
void OVAudioManager::SetMusic(bool on) {
    if (MusicOn == on) return;
    MusicOn = on;
    for (const AudioObjectPtr& o : std::vector<AudioObjectPtr>(m_MusicObjes)) {
        if (on)
            o->Play();
        else
            o->Stop(false);
    }
}

void OVAudioManager::SetMusicLoop(std::int32_t id, std::int32_t loopMode) {
    for (const AudioObjectPtr& o : m_MusicObjes)
        if (o->Id() == id) o->SetLoop(loopMode);
}

void OVAudioManager::SetMusicFadeState(std::int32_t id, std::int32_t fadeState) {
    // Unchecked, as the scripts hand it in.
    for (const AudioObjectPtr& o : m_MusicObjes)
        if (o->Id() == id) o->SetFadeState(static_cast<FadeState>(fadeState));
}

// The id is cleared even if the sound has already left the lists, so a stale one is looked up only
// once.
void OVAudioManager::StopCurPlotSound() {
    if (CurPlotSoundID == 0) return;
    if (OVAudioObject* o = GetSoundObject(CurPlotSoundID)) o->Stop(false);
    CurPlotSoundID = 0;
}

// Resumes the paused move sound as long as its scene object is held, and otherwise requests a new
// one. A refused request stores 0, so the next call tries again.
void OVAudioManager::PlayMainActorMoveSound() {
    if (m_moveSound > 0) {
        OVAudioObject* o = GetSoundObject(m_moveSound);
        if (o && o->SoundObj()) {
            UnPauseSound(m_moveSound);
            return;
        }
    }
    m_moveSound = PlaySound(MoveSound, nullptr, false, false, false, 0, false);
}

// Pausing instead of stopping keeps the object loaded for the next PlayMainActorMoveSound.
void OVAudioManager::PauseMainActorMoveSound() {
    if (m_moveSound != 0) PauseSound(m_moveSound);
}

// An object that finishes during its own update stays listed until the following pass, which
// removes it. The walk uses an index and a held pointer, so it survives a finish callback that
// adds sounds and makes the list reallocate.
void OVAudioManager::Update() {
    for (std::size_t i = 0; i < m_SoundObjes.size();) {
        const AudioObjectPtr o = m_SoundObjes[i];
        if (o->Finish()) {
            if (auto it = m_SameSoundDic.find(o->SoundName()); it != m_SameSoundDic.end()) {
                auto& same = it->second;
                // Walks backwards so that an erase does not shift entries still to be checked.
                for (std::size_t k = same.size(); k-- > 0;)
                    if (same[k]->Id() == o->Id()) same.erase(same.begin() + static_cast<std::ptrdiff_t>(k));
                if (same.empty()) m_SameSoundDic.erase(it);
            }
            // Released already, except in the few ways of finishing that do not release (a
            // sound whose clip would have ended before it started): nothing stays loaded.
            o->ReleaseHeld();
            m_SoundObjes.erase(m_SoundObjes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        o->Update();
        ++i;
    }
    for (std::size_t i = 0; i < m_MusicObjes.size();) {
        const AudioObjectPtr o = m_MusicObjes[i];
        if (o->Finish()) {
            o->ReleaseHeld();
            m_MusicObjes.erase(m_MusicObjes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        o->Update();
        ++i;
    }
    UpdateBattleSoundVolume();
}

// Looks at which plot sounds are really audible rather than at CurPlotSoundID, so one that is
// still loading lowers nothing. It runs after the objects have been updated, so they apply a
// change on the next frame.
void OVAudioManager::UpdateBattleSoundVolume() {
    const bool plot = std::any_of(m_SoundObjes.begin(), m_SoundObjes.end(), [](const AudioObjectPtr& o) {
        const engine::AudioSource* s = o->Source();
        return s && s->isPlaying() && o->GetSoundType() == SoundType::Plot;
    });
    BattleVolumeDown = plot ? FixBattleVolumeDown : 0;
}

void OVAudioManager::Release() {
    // The list is moved out first, so the manager's own lists are already empty while the sounds
    // are released. Music is not touched.
    const std::vector<AudioObjectPtr> sounds = std::move(m_SoundObjes);
    m_SoundObjes.clear();
    m_SameSoundDic.clear();
    for (const AudioObjectPtr& o : sounds) o->Release();
}

std::size_t OVAudioManager::SameSoundCount(const std::string& name) const {
    auto it = m_SameSoundDic.find(name);
    return it == m_SameSoundDic.end() ? 0 : it->second.size();
}

// Rebuilt on every call, so a reference kept from an earlier one shows the new contents. Stopped
// sounds are left out because they can stay listed until the next Update.
const std::map<std::int32_t, OVAudioManager::LiveSound>& OVAudioManager::LiveSounds() const {
    m_LiveView.clear();
    for (const AudioObjectPtr& o : m_SoundObjes)
        if (!o->Stopped()) m_LiveView[o->Id()] = LiveSound{o->SoundName(), o->Pos(), o->CasterId()};
    return m_LiveView;
}

// Asks only whether a listed sound has not been stopped, so it is also true while one is loading
// or paused. Music ids give false.
bool OVAudioManager::IsPlaying(std::int32_t id) const {
    auto it = FindId(m_SoundObjes, id);
    return it != m_SoundObjes.end() && !(*it)->Stopped();
}
