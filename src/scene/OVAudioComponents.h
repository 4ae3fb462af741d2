#pragma once
// The audio manager's two engine components.
//
// OVAudio: a sound that follows a scene object. At creation it requests AudioName; every frame,
// while sound is on, it requests it again when it holds no id and moves the sound to the
// object's world position; while sound is off it stops its sound. A sound that ends by itself
// keeps its id and is not requested again.
//
// OVAudioControl: distance attenuation on sound templates. Every frame, while the camera manager
// has an audio listener, the volume is the template volume inside MinFadeOutDistance, 0 beyond
// MaxFadeOutDistance and linear between (a battle sound also turned down by the manager's
// BattleVolumeDown there); without a listener the volume is left as it is.

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "scene/OVAudioManager.h"

namespace engine {
class AudioSource;
}

class OVAudio final : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "OVAudio";

    std::string AudioName = "audio/audio_example.bundle";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Play();
    void Stop();
    std::int32_t SoundId() const { return m_SoundId; }

private:
    void Request();
    std::int32_t m_SoundId = 0;
};

class OVAudioControl final : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "OVAudioControl";

    float MinFadeOutDistance = 2;
    float MaxFadeOutDistance = 10;

    void Awake() override;
    void Update() override;
    // The volume the distance scales, and the sound's kind; silent until the next frame.
    void SetOriginVolume(float volume, SoundType soundType);
    float Volume() const { return m_Volume; }
    engine::AudioSource* source() const { return m_Source.Get(); }

private:
    engine::AudioSource* Source();
    float m_Volume = 0.6f;
    SoundType m_SoundType = SoundType::Default;
    engine::Ref<engine::AudioSource> m_Source;
};

// Registers "OVAudio", "OVAudioControl" and the engine's "AudioSource" for bundles (safe to call
// again).
void RegisterAudioComponentTypes();
