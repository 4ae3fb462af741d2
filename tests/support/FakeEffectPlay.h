#pragma once
// A recording stand-in for the effect manager's position play, as the voxel nodes call it: every
// play is kept with the frame it came in, and answered with a running instance id (or -1 when
// told to refuse). Installed for the lifetime of the object.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace ovtest {

class FakeEffectPlay {
public:
    struct Play {
        std::int32_t id = 0;
        std::uint32_t casterId = 0;
        engine::Vector3 pos;
        float scale = 0;
        bool force = false;
        float angle = 0;
        float gameTime = 0;  // Time::time() when it was played
    };

    FakeEffectPlay();
    ~FakeEffectPlay();
    FakeEffectPlay(const FakeEffectPlay&) = delete;
    FakeEffectPlay& operator=(const FakeEffectPlay&) = delete;

    const std::vector<Play>& plays() const { return m_Plays; }
    void SetRefuse(bool refuse) { m_Refuse = refuse; }

private:
    std::vector<Play> m_Plays;
    bool m_Refuse = false;
    std::int32_t m_Next = 0;
};

}  // namespace ovtest
