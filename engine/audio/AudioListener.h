#pragma once
// The one listener every sound is heard through: its master volume and whether all audio is
// paused. The audio layer obeys both; the scripts set them through the system API.

namespace engine {

class AudioListener {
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
