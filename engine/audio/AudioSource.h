#pragma once
// A sound source as state: the clip it holds (by name, and the clip itself when known), whether it
// plays when its object wakes, whether it loops, its volume and pitch, whether it is playing or
// paused, and its playback time. Nothing is heard.
//
// Time: every frame the engine advances the time of each playing source on an active object by
// the frame's game time × pitch (after the animation step, StepAll), unless all audio is paused
// (AudioListener::pause). A looping source wraps at its clip's length; a source that does not
// loop stops at its clip's length (time back to 0). A source whose clip length is not known (a
// name only) plays on until stopped.
//
// Pause keeps the time and makes the source read as not playing; UnPause resumes a paused
// source and does nothing to one that is not paused. Play starts from the beginning, also a
// paused source; Stop rewinds.

#include <memory>
#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource final : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    // The clip's name; "" for none.
    std::string clip;
    // The clip itself when the source was given one (its length bounds the playback).
    std::shared_ptr<AudioClip> clipAsset;
    bool playOnAwake = true;
    bool loop = false;
    float volume = 1;
    // Playback speed: time advances by dt × pitch; a pitch that is not positive holds it.
    float pitch = 1;
    // Seconds into the clip.
    float time = 0;

    // Sets both the clip and its name (null clears them).
    void SetClip(std::shared_ptr<AudioClip> c);
    // The clip's length in seconds; 0 when not known.
    float clipLength() const { return clipAsset ? clipAsset->length : 0.0f; }

    bool isPlaying() const { return m_Playing && !m_Paused; }
    bool isPaused() const { return m_Playing && m_Paused; }
    void Play();
    void Stop();
    void Pause();
    void UnPause();

    void Awake() override {
        if (playOnAwake && !clip.empty()) Play();
    }
    void OnDisable() override {
        m_Playing = false;
        m_Paused = false;
    }

    // Advances every playing source by dt (the engine's frame step).
    static void StepAll(float dt);

private:
    void Advance(float dt);

    bool m_Playing = false;
    bool m_Paused = false;
};

// Registers "AudioSource" for bundles (safe to call again).
void RegisterAudioSourceComponentType();

}  // namespace engine
