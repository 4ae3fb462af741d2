#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class OVActorBase;
// Music and sound effects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVAudioManager {
public:
    static OVAudioManager& Instance();
    void Update();

    // Sound effects switched on (cutscenes mute their audio tracks while off).
    bool SoundOn = true;

    // ---- sounds at actors (actor life) ----
    // Until the sound work is built a request is recorded and answered with a new instance id
    // (from 1), so callers can stop and place what they started.
    enum class Frequency : std::int32_t { Default = 0 };
    struct SoundRequest {
        std::int32_t id = 0;
        std::string name;
        const OVActorBase* actor = nullptr;
        bool useSpeed1X = false;
        bool dontCareSame = false;
        bool stopped = false;
        engine::Vector3 pos;
    };
    std::int32_t PlaySound(const std::string& name, const OVActorBase* actor, bool bForCS, bool needFinishCallback,
                           bool useSpeed1X, Frequency frequency, bool dontCareSame);
    void StopSound(std::int32_t id);
    void SetSoundPos(std::int32_t id, const engine::Vector3& pos);
    const std::vector<SoundRequest>& SoundRequests() const { return m_SoundRequests; }
    void ClearSoundRequests() { m_SoundRequests.clear(); }

private:
    std::vector<SoundRequest> m_SoundRequests;
    std::int32_t m_NextSoundId = 0;
};
