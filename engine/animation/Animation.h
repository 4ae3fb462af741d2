#pragma once
// The legacy clip animation: named clip states, a default clip, and playing states whose time
// advances with the scaled frame time in Update. Nothing is posed; what plays, for how long and
// the clip events that fire on the way are what the component keeps.
//
// Wrap modes (the state's, else the clip's, else the animation's): Default and Once stop the
// state at the clip's end and rewind it; Loop, PingPong and ClampForever keep it playing, its
// time growing past the length. A clip event fires once each time the play passes its time:
// the object's message of the event's function name, with its text parameter.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationState.h"
#include "engine/scene/Component.h"

namespace engine {

class Animation : public Behaviour {
public:
    enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

    Animation() = default;

    std::shared_ptr<AnimationClip> clip;  // the default clip
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    // Adds (or replaces) the state of that name. A null clip is refused.
    void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(m_States.size()); }
    // The state of that name, or null.
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return m_States; }

    // Plays the default clip (its state is made when missing); false without one.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    // Plays that state from where it is (a stopped state is at 0), stopping the others of its
    // layer (or all); false for a name the animation does not have.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // As Play: no blending in a headless engine.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Stops and rewinds every state, or the named one.
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    // Applies the current times at once (nothing to pose here; counted for tests).
    void Sample() { ++m_SampleCount; }
    int sampleCount() const { return m_SampleCount; }

    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void Start() override;
    void Update() override;

    // Advances every playing state by dt seconds (Update does it with the scaled frame time).
    void Advance(float dt);

private:
    AnimationState* Ensure(const std::shared_ptr<AnimationClip>& c, const std::string& name);
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void FireEvents(AnimationState& s, float from, float to);

    std::vector<std::unique_ptr<AnimationState>> m_States;
    int m_SampleCount = 0;
};

}  // namespace engine
