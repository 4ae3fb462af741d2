#pragma once
// One clip of a legacy Animation as it plays: its time, speed, layer, weight, wrap mode and
// whether it plays (enabled).

#include <memory>
#include <string>

#include "engine/assets/AnimationClip.h"

namespace engine {

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip)
        : m_Name(std::move(name)), m_Clip(std::move(clip)) {}

    const std::string& name() const { return m_Name; }
    const std::shared_ptr<AnimationClip>& clip() const { return m_Clip; }
    // The clip's length in seconds (0 without a clip).
    float length() const { return m_Clip ? m_Clip->length : 0; }

    float time = 0;  // seconds since the clip started (beyond the length for looping clips)
    float speed = 1;
    int layer = 0;
    float weight = 1;
    bool enabled = false;                   // playing
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's, else the animation's

    // time / length; 0 for a clip of no length.
    float normalizedTime() const;
    void SetNormalizedTime(float t);

private:
    friend class Animation;
    std::string m_Name;
    std::shared_ptr<AnimationClip> m_Clip;
    bool m_FiredStart = false;  // the events at time 0 of this play have fired
};

}  // namespace engine
