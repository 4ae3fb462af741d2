#pragma once
// One clip of a legacy Animation as it plays: its time, speed, layer, weight, wrap mode and
// whether it plays (enabled). A cross-fade moves the weight towards a target over a time.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;

// Line-aligned, with what a frame's step and a look-up by name read (the play fields, the flags,
// the name, the clip) in its first line: an actor's states are read by every frame of it.
class alignas(64) AnimationState {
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
    // Its share of its layer: 0 while stopped, 1 once played; a cross-fade moves it from where it is.
    float weight = 0;
    bool enabled = false;  // playing

private:
    friend class Animation;
    bool m_FiredStart = false;  // the events at time 0 of this play have fired
    // Cross-fade: the weight moves to m_FadeTarget at m_FadeSpeed per second; a state fading to
    // 0 stops when it gets there.
    bool m_Fading = false;

public:
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's, else the animation's

    // time / length; 0 for a clip of no length.
    float normalizedTime() const;
    void SetNormalizedTime(float t);
    // The clip time the pose is taken at: the time wrapped, reflected or clamped by the mode.
    float WrappedTime(WrapMode effective) const;
    bool fading() const { return m_Fading; }

private:
    std::string m_Name;
    std::shared_ptr<AnimationClip> m_Clip;
    float m_FadeTarget = 1;
    float m_FadeSpeed = 0;
    // The transforms the clip's curves drive, found on first use below the animated object
    // (null where the path finds nothing); found again after a bound transform is gone.
    std::vector<Ref<Transform>> m_Bound;  // one per curve; null where the path finds nothing
    std::vector<bool> m_BoundFound;
    bool m_BindingsMade = false;
};

}  // namespace engine
