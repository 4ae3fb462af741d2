#pragma once
// Music and sound effects.
// Holds the entry points the boot and the main loop call. Sound effects are, so far, their
// least form: a played sound is an id with a name, a position and a caster; nothing is heard.

#include <cstdint>
#include <map>
#include <string>

#include "engine/math/Vector3.h"

class OVSoundCaster;

class OVAudioManager {
public:
    static OVAudioManager& Instance();
    void Update();

    // Sound effects switched on (cutscenes mute their audio tracks while off).
    bool SoundOn = true;

    struct LiveSound {
        std::string name;
        engine::Vector3 pos;
        std::uint32_t casterId = 0;
        std::int32_t frequency = 0;
    };

    // 0 for an empty name; otherwise a new id (from 1, never reused while the process lives).
    std::int32_t PlaySound(const std::string& name, const OVSoundCaster* caster, bool bForCS = false,
                           bool needFinishCallback = false, bool useSpeed1X = false, std::int32_t frequency = 0,
                           bool dontCareSame = false);
    // Unknown ids do nothing.
    void SetSoundPos(std::int32_t id, const engine::Vector3& pos);
    void StopSound(std::int32_t id);
    void StopAllSounds() { m_Sounds.clear(); }

    // The sounds playing now (tests and diagnostics).
    const std::map<std::int32_t, LiveSound>& LiveSounds() const { return m_Sounds; }
    bool IsPlaying(std::int32_t id) const { return m_Sounds.contains(id); }

private:
    std::map<std::int32_t, LiveSound> m_Sounds;
    std::int32_t m_NextId = 0;
};
