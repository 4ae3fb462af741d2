#pragma once
// Plays a timeline asset on a scene object. Bindings say which object each track drives;
// exposed references give control clips their source objects by name.
//
// Play builds the graph (a copy of every custom clip's template behaviour and a mixer per
// custom track) and raises `played` at once. Each frame, after the routines (LateUpdate), a
// playing director advances its time by the frame's game (or unscaled) time and evaluates:
// clip weights from their coverage and blends, each clip copy with its local time and
// duration, then each track's mixer; the engine's own kinds drive their bindings (animation
// curves on the animator's hierarchy, activation, control sources, audio state). Reaching the
// end with wrap mode None stops it: time 0, graph destroyed (every mixer's end step), `stopped`.
// Pause keeps the time and the graph; Stop destroys the graph and raises `stopped`, also for a
// director that never played. Handlers may destroy the director's object.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineTrackKinds.h"

namespace engine {

enum class PlayState { Paused = 0, Playing = 1 };
enum class DirectorUpdateMode { DSPClock = 0, GameTime = 1, UnscaledGameTime = 2, Manual = 3 };
enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };

class PlayableDirector : public Behaviour {
public:
    PlayableDirector();
    ~PlayableDirector() override;

    std::shared_ptr<TimelineAsset> playableAsset;
    bool playOnAwake = true;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    double initialTime = 0;
    double time = 0;

    MulticastDelegate<PlayableDirector&> played;
    MulticastDelegate<PlayableDirector&> paused;
    MulticastDelegate<PlayableDirector&> stopped;

    PlayState state() const { return m_State; }
    double duration() const { return playableAsset ? playableAsset->duration() : 0; }
    bool graphValid() const { return m_Graph != nullptr; }

    void Play();
    void Pause();
    void Resume() { Play(); }
    void Stop();
    // Evaluates the graph at the current time (building it when there is none).
    void Evaluate();

    void SetGenericBinding(const TimelineTrack* track, Object* value);
    Object* GetGenericBinding(const TimelineTrack* track) const;
    void ClearGenericBinding(const TimelineTrack* track);
    void SetReferenceValue(const std::string& name, Object* value);
    Object* GetReferenceValue(std::string_view name) const;

    // Audio tracks: the clip of each audible audio track in the last evaluation (for tests and
    // the scene dump), by track.
    const std::map<const TimelineTrack*, std::shared_ptr<AudioClip>>& audioPlaying() const { return m_AudioPlaying; }
    int evaluationCount() const { return m_Evaluations; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Graph;
    void BuildGraph();
    void DestroyGraph();
    void EvaluateGraph();
    void Raise(const MulticastDelegate<PlayableDirector&>& handlers);

    PlayState m_State = PlayState::Paused;
    std::unique_ptr<Graph> m_Graph;
    // A graph destroyed while it evaluates (a handler stopped the director) lives until the
    // evaluation has unwound, so the mixer or clip that called out is not freed under itself.
    std::vector<std::unique_ptr<Graph>> m_Retired;
    int m_Evaluating = 0;
    std::map<const TimelineTrack*, Ref<Object>> m_Bindings;
    std::map<std::string, Ref<Object>, std::less<>> m_References;
    std::map<const TimelineTrack*, std::shared_ptr<AudioClip>> m_AudioPlaying;
    int m_Evaluations = 0;
};

}  // namespace engine
