#include "engine/audio/AudioListener.h"

#include <cmath>

#include "engine/ui/FieldJson.h"

namespace engine {

namespace {

// The listener travels in bundles whenever this layer is linked in.
const bool s_registered = (fieldjson::FieldTable<AudioListener>().Enabled().Register("AudioListener"), true);

struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};

ListenerState& State() {
    static ListenerState s_state;
    return s_state;
}

}  // namespace

float AudioListener::volume() { return State().volume; }

void AudioListener::SetVolume(float value) {
    // NaN would pass any clamp (it compares false both ways), so it is dropped first.
    if (std::isnan(value)) return;
    State().volume = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

bool AudioListener::pause() { return State().paused; }
void AudioListener::SetPause(bool paused) { State().paused = paused; }

void AudioListener::ResetForTests() { State() = ListenerState{}; }

}  // namespace engine
