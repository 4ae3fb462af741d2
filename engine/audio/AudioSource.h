#pragma once
// A sound source as state: the clip it holds (by name), whether it plays when its object wakes,
// whether it loops, and whether it is playing. Nothing is heard.

#include <string>

#include "engine/scene/Component.h"

namespace engine {

class AudioSource final : public Behaviour {
public:
    std::string clip;
    bool playOnAwake = true;
    bool loop = false;
    float volume = 1;

    bool isPlaying() const { return m_Playing; }
    void Play() { m_Playing = true; }
    void Stop() { m_Playing = false; }

    void Awake() override {
        if (playOnAwake && !clip.empty()) m_Playing = true;
    }
    void OnDisable() override { m_Playing = false; }

private:
    bool m_Playing = false;
};

// Registers "AudioSource" for bundles (safe to call again).
void RegisterAudioSourceComponentType();

}  // namespace engine
