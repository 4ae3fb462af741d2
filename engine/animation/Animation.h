#pragma once
// The legacy clip animation: named clip states in component order, a default clip, and playing
// states whose time advances by the scaled frame time times their speed in the engine's one
// animation step (after the routines and tweens, before LateUpdate). The clips' curves pose the
// transforms below the object each step.
//
// Wrap modes (the state's, else the clip's, else the animation's; Default at the end of that
// chain acts as Once): Once stops the state and rewinds it once the play passes either end;
// Loop wraps, PingPong reflects, ClampForever holds the last pose and stays playing; the time of
// those three grows past the length. A clip event fires once each time the play passes its time:
// the object's message of the event's function name, with its text parameter.
//
// Blending: layers are applied highest first; within a layer each playing state adds its weight
// (a layer whose weights sum above 1 is normalised), and the weight a layer leaves goes to the
// lower layers, the rest to the property's present value. A property that no playing state drives
// keeps its value.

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
    enum class CullingType { AlwaysAnimate = 0, BasedOnRenderers = 1, BasedOnClipBounds = 2, BasedOnUserBounds = 3 };

    Animation();
    ~Animation() override;

    std::shared_ptr<AnimationClip> clip;  // the default clip
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;
    // Stored; nothing is culled in a headless engine.
    CullingType cullingType = CullingType::BasedOnRenderers;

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
    // Plays that state from where it is (a stopped state is at 0) at full weight, stopping the
    // others of its layer (or all); false for a name the animation does not have.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades that state in from its weight (0 once stopped) to full weight over fadeLength seconds
    // and the others of its layer (or all) out, stopping each when its weight reaches 0; a length
    // of 0 or less plays at once.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Stops and rewinds every state, or the named one.
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    // Poses the transforms at the states' present times and weights, at once.
    void Sample();
    int sampleCount() const { return m_SampleCount; }

    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void Start() override;

    // Advances every playing state by dt seconds, moves the cross-fades, fires the clip events
    // and poses the transforms (the engine's animation step does it with the scaled frame time).
    void Advance(float dt);

    // The engine's animation step: every live animation that is active and enabled, in the order
    // they were made.
    static void StepAll(float dt);

private:
    AnimationState* Ensure(const std::shared_ptr<AnimationClip>& c, const std::string& name);
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void FireEvents(AnimationState& s, float from, float to);
    void Bind(AnimationState& s);
    // Poses at the playing states' times and weights.
    void Pose();
    // The pose itself, once some state drives a curve.
    void PoseDriven();

    // The state of that name (the last one found is asked first), or null.
    AnimationState* Find(std::string_view name) const;

    std::vector<std::unique_ptr<AnimationState>> m_States;
    // The state the last look-up found: a moving actor asks for the same clip several times a
    // frame, and going straight to it spares reading the list and the states before it. Dropped
    // whenever a state is removed or replaced.
    mutable AnimationState* m_Hint = nullptr;
    int m_SampleCount = 0;
};

}  // namespace engine
