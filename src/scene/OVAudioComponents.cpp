/*
 * Keeps two per-frame behaviours in step with the audio manager. One holds a sound id and passes
 * its object's position to the manager under that id; the other rewrites an audio source's volume
 * from the listener's distance, scaling a base volume the manager hands it once a sound is loaded.
 * Both are registered for bundles during static initialisation.
 */
#include "scene/OVAudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "world/OVWorld.h"

namespace {
// The types travel in bundles whenever the framework is linked in.
const bool s_registered = (RegisterAudioComponentTypes(), true);
}  // namespace

// ---------------------------------------------------------------- OVAudio

void OVAudio::Request() { m_SoundId = OVAudioManager::Instance().PlaySound(AudioName, nullptr); }

void OVAudio::Awake() { Request(); }

void OVAudio::Update() {
    OVAudioManager& audio = OVAudioManager::Instance();
    if (audio.SoundOn) {
        // PlaySound answers 0 when it refuses, so a refused request is made again every frame. The
        // position call below is harmless with 0, as ids start at 1 and nothing matches.
        if (m_SoundId == 0) Request();
        audio.SetSoundPos(m_SoundId, GetTransform()->position());
    } else if (m_SoundId != 0) {
        Stop();
    }
}

void OVAudio::OnDestroy() { Stop(); }

void OVAudio::Stop() {
    if (m_SoundId == 0) return;
    OVAudioManager::Instance().StopSound(m_SoundId);
    m_SoundId = 0;
}

void OVAudio::Play() {
    Stop();
    Request();
}

// ---------------------------------------------------------------- OVAudioControl

engine::AudioSource* OVAudioControl::Source() {
    if (!m_Source.Get()) {
        engine::AudioSource* s = GetComponent<engine::AudioSource>();
        // A source added here starts with pitch 1; one already on the object keeps its own
        // settings.
        if (!s) {
            s = GetGameObject()->AddComponent<engine::AudioSource>();
            s->pitch = 1;
        }
        m_Source = engine::Ref<engine::AudioSource>(s);
    }
    return m_Source.Get();
}

void OVAudioControl::Awake() {
    if (engine::AudioSource* s = Source()) m_Volume = s->volume;
}

void OVAudioControl::SetOriginVolume(float volume, SoundType soundType) {
    m_Volume = volume;
    m_SoundType = soundType;
    if (engine::AudioSource* s = Source()) s->volume = 0;
}

void OVAudioControl::Update() {
    engine::Transform* listener = OVWorld::Camera().AudioListenerTransform();
    engine::AudioSource* s = m_Source.Get();
    if (!listener || !s) return;
    const float d = engine::Vector3::Distance(listener->position(), GetTransform()->position());
    if (d < MinFadeOutDistance) {
        s->volume = m_Volume;
    } else if (d > MaxFadeOutDistance) {
        s->volume = 0;
    } else {
        // Equal limits leave no range to scale over: at the limit the sound is silent.
        const float range = MaxFadeOutDistance - MinFadeOutDistance;
        // With the default limits 2 and 10, a distance of 6 and a volume of 0.6 this gives 0.6 *
        // (1 - 4 / 8) = 0.3.
        float v = range > 0 ? m_Volume * (1 - (d - MinFadeOutDistance) / range) : 0.0f;
        if (m_SoundType == SoundType::Battle) v *= 1 - OVAudioManager::Instance().BattleVolumeDown;
        s->volume = v;
    }
}

void RegisterAudioComponentTypes() {
    using engine::fieldjson::FieldTable;
    // The base volume and the sound kind are not registered: they are set at run time by Awake and
    // SetOriginVolume.
    engine::RegisterAudioSourceComponentType();
    FieldTable<OVAudio>().Enabled().Member("AudioName", &OVAudio::AudioName).Register(OVAudio::TypeName);
    FieldTable<OVAudioControl>()
        .Enabled()
        .Member("MinFadeOutDistance", &OVAudioControl::MinFadeOutDistance)
        .Member("MaxFadeOutDistance", &OVAudioControl::MaxFadeOutDistance)
        .Register(OVAudioControl::TypeName);
}
