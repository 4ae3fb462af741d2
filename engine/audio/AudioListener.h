#pragma once
// The listener sounds are heard through: a component on the object that stands for the ears
// (enabled or not), and, for all listeners together, the master volume and whether all audio
// is paused. The audio layer obeys both; the scripts set them through the system API.

#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    // Master volume from 0 to 1 (1 at start). Values outside are clamped; NaN is ignored and
    // keeps the volume as it was.
    static float volume();
    static void SetVolume(float value);

    // True while all audio is paused (false at start).
    static bool pause();
    static void SetPause(bool paused);

    static void ResetForTests();
};

}  // namespace engine
