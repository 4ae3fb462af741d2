/*
 * Turns a timeline asset into a running graph and writes its state at one moment into the bound
 * objects. Play and Evaluate build the graph when there is none, LateUpdate moves `time` on and
 * applies the wrap mode, and Evaluate and LateUpdate share one evaluation pass over the unmuted
 * tracks. That pass calls out to clip behaviours, mixers and scene objects, which may stop or
 * replay the director, so a graph dropped meanwhile is parked until the outermost pass has ended.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Tracks are plain pointers into `asset`, so the graph holds a share of it even if `playableAsset`
// is replaced. `copies` and `inputs` are indexed by clip position, so a track's clip list must not
// change while a graph uses it.
struct PlayableDirector::Graph {
    struct Track {
        const TimelineTrack* track = nullptr;
        std::vector<std::unique_ptr<ClipBehaviour>> copies;  // custom kinds, one per clip (may be null)
        // Declared after `copies`, so it is destroyed before the behaviours whose plain pointers
        // it was given.
        std::unique_ptr<TrackMixer> mixer;
        std::vector<MixerInput> inputs;
    };
    std::shared_ptr<TimelineAsset> asset;  // kept while the graph lives
    std::vector<Track> tracks;
};

PlayableDirector::PlayableDirector() = default;
PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::Raise(const MulticastDelegate<PlayableDirector&>& handlers) { handlers(*this); }

// An existing graph is torn down first, even when no asset is set. The new one reaches m_Graph
// only when complete, so the director has no graph while createMixer runs.
void PlayableDirector::BuildGraph() {
    DestroyGraph();
    if (!playableAsset) return;
    auto g = std::make_unique<Graph>();
    g->asset = playableAsset;
    for (TimelineTrack* t : playableAsset->GetOutputTracks()) {
        if (t->muted) continue;
        Graph::Track gt;
        gt.track = t;
        if (!TimelineTrackKinds::IsBuiltIn(t->type)) {
            const TimelineTrackKind* kind = TimelineTrackKinds::Find(t->type);
            std::vector<ClipBehaviour*> raw;
            for (const TimelineClip& c : t->clips) {
                // A clip without a template still adds a null entry, which keeps `copies` and
                // `raw` in step with the clip indexes.
                gt.copies.push_back(c.behaviour ? c.behaviour->Clone() : nullptr);
                raw.push_back(gt.copies.back().get());
            }
            if (kind && kind->createMixer) gt.mixer = kind->createMixer(*this, *t, raw);
        }
        gt.inputs.resize(t->clips.size());
        g->tracks.push_back(std::move(gt));
    }
    m_Graph = std::move(g);
}

// m_Graph is emptied before the mixers are told, so an OnDestroy that comes back here finds
// nothing to destroy. Outside an evaluation the graph is freed on return.
void PlayableDirector::DestroyGraph() {
    if (!m_Graph) return;
    std::unique_ptr<Graph> g = std::move(m_Graph);
    for (auto& t : g->tracks)
        if (t.mixer) t.mixer->OnDestroy(GetGenericBinding(t.track));
    m_AudioPlaying.clear();
    if (m_Evaluating > 0) m_Retired.push_back(std::move(g));
}

namespace {

// Σw·v + (1 − W)·current over the active clips of an animation track.
void ApplyCurves(const TimelineTrack& track, double time, GameObject& root) {
    struct Acc {
        Component* component = nullptr;
        const TimelineCurve* curve = nullptr;
        float sum = 0;
        float weight = 0;
    };
    std::vector<Acc> accs;
    for (const TimelineClip& clip : track.clips) {
        const float w = clip.WeightAt(time);
        if (w <= 0) continue;
        const float local = static_cast<float>(time - clip.start);
        for (const TimelineCurve& curve : clip.curves) {
            Transform* t = curve.path.empty() ? root.GetTransform() : root.GetTransform()->Find(curve.path);
            if (!t) continue;
            Component* c = TimelineAnimatedFields::FindComponent(*t->GetGameObject(), curve.component);
            if (!c) continue;
            Acc* acc = nullptr;
            for (Acc& a : accs)
                if (a.component == c && a.curve->field == curve.field && a.curve->component == curve.component)
                    acc = &a;
            if (!acc) {
                accs.push_back({c, &curve, 0, 0});
                acc = &accs.back();
            }
            acc->sum += w * curve.Evaluate(local);
            acc->weight += w;
        }
    }
    // With weight 0.25 on a value of 10 and a current value of 4, the field becomes 2.5 + 0.75 · 4
    // = 5.5. Overlapping weights can exceed 1; the cap keeps the current value's share from
    // turning negative.
    for (Acc& a : accs) {
        float current = 0;
        TimelineAnimatedFields::Get(*a.component, a.curve->component, a.curve->field, current);
        const float w = std::min(a.weight, 1.0f);
        TimelineAnimatedFields::Set(*a.component, a.curve->component, a.curve->field, a.sum + (1 - w) * current);
    }
}

bool Covered(const TimelineClip& c, double time) { return time >= c.start && time < c.end(); }

}  // namespace

void PlayableDirector::EvaluateGraph() {
    if (!m_Graph) return;
    ++m_Evaluations;
    Ref<PlayableDirector> self(this);
    // Read once, so a callback that changes `time` cannot give later tracks a different moment.
    const double t = time;
    ++m_Evaluating;
    struct Unwind {
        PlayableDirector* d;
        Ref<PlayableDirector> self;
        // Runs on every return path. Retired graphs are freed only when the outermost of nested
        // passes ends, since an outer one may still be working in them.
        ~Unwind() {
            if (!self) return;
            if (--d->m_Evaluating == 0) d->m_Retired.clear();
        }
    } unwind{this, self};
    Graph* const graph = m_Graph.get();
    // A handler that stops (or replays) the director ends this evaluation.
    for (std::size_t i = 0; i < graph->tracks.size() && m_Graph.get() == graph; ++i) {
        Graph::Track& gt = graph->tracks[i];
        const TimelineTrack& track = *gt.track;
        Object* binding = GetGenericBinding(&track);
        if (track.type == "Animation") {
            if (auto* animator = dynamic_cast<Animator*>(binding)) ApplyCurves(track, t, *animator->GetGameObject());
        } else if (track.type == "Activation") {
            if (auto* go = dynamic_cast<GameObject*>(binding)) {
                bool on = false;
                for (auto& c : track.clips) on = on || Covered(c, t);
                if (go->ActiveSelf() != on) go->SetActive(on);
            }
        } else if (track.type == "Control") {
            for (auto& c : track.clips) {
                auto* go = dynamic_cast<GameObject*>(GetReferenceValue(c.sourceGameObject));
                if (go && go->ActiveSelf() != Covered(c, t)) go->SetActive(Covered(c, t));
            }
        } else if (track.type == "Audio") {
            // Among overlapping clips the last in list order wins; one without audio does not
            // replace an earlier find.
            std::shared_ptr<AudioClip> playing;
            for (auto& c : track.clips)
                if (Covered(c, t) && c.audioClip) playing = c.audioClip;
            if (playing)
                m_AudioPlaying[&track] = playing;
            else
                m_AudioPlaying.erase(&track);
        } else if (track.type != "Group") {
            for (std::size_t k = 0; k < track.clips.size(); ++k) {
                const TimelineClip& c = track.clips[k];
                MixerInput& in = gt.inputs[k];
                in.weight = c.WeightAt(t);
                in.clip = &c;
                in.behaviour = gt.copies[k].get();
                // Clips are processed outside their span too, with weight 0 and the local time
                // held at the nearer end: a clip at 2 lasting 3 gets 0 at time 1 and 3 at time 7.
                in.localTime = std::clamp(t - c.start, 0.0, c.duration);
                if (in.behaviour) in.behaviour->ProcessFrame(in.localTime, c.duration, binding);
                if (!self) return;
            }
            // Runs after the clip loop so that every input is current. If a clip stopped the
            // director, this mixer has already had its end step and gets no further frame.
            if (gt.mixer && m_Graph.get() == graph) gt.mixer->ProcessFrame(gt.inputs, binding);
            if (!self) return;
        }
    }
}

// Resuming after Pause reuses the kept graph and time. Nothing is evaluated here; that is left to
// LateUpdate or Evaluate.
void PlayableDirector::Play() {
    if (!playableAsset) return;
    if (!m_Graph) BuildGraph();
    if (m_State == PlayState::Playing) return;
    m_State = PlayState::Playing;
    Raise(played);
}

void PlayableDirector::Pause() {
    if (m_State != PlayState::Playing) return;
    m_State = PlayState::Paused;
    Raise(paused);
}

// State and time are reset before the mixers' end step, so callbacks there see a paused director
// at 0. That step may destroy the director, hence the check before `stopped` is raised.
void PlayableDirector::Stop() {
    m_State = PlayState::Paused;
    time = 0;
    Ref<PlayableDirector> self(this);
    DestroyGraph();
    if (!self) return;
    Raise(stopped);
}

void PlayableDirector::Evaluate() {
    if (!m_Graph) BuildGraph();
    EvaluateGraph();
}

// Keyed by the track's address: bindings outlast Stop, but the tracks of a cloned asset need their
// own.
void PlayableDirector::SetGenericBinding(const TimelineTrack* track, Object* value) {
    if (!track) return;
    m_Bindings[track] = Ref<Object>(value);
}

Object* PlayableDirector::GetGenericBinding(const TimelineTrack* track) const {
    auto it = m_Bindings.find(track);
    return it == m_Bindings.end() ? nullptr : it->second.Get();
}

void PlayableDirector::ClearGenericBinding(const TimelineTrack* track) { m_Bindings.erase(track); }

void PlayableDirector::SetReferenceValue(const std::string& name, Object* value) {
    m_References[name] = Ref<Object>(value);
}

Object* PlayableDirector::GetReferenceValue(std::string_view name) const {
    auto it = m_References.find(name);
    return it == m_References.end() ? nullptr : it->second.Get();
}

void PlayableDirector::Start() {
    time = initialTime;
    if (playOnAwake) Play();
}

// In Manual mode dt stays 0, yet a playing director still evaluates each frame at whatever `time`
// holds.
void PlayableDirector::LateUpdate() {
    if (m_State != PlayState::Playing || !m_Graph) return;
    double dt = 0;
    if (timeUpdateMode == DirectorUpdateMode::GameTime)
        dt = Time::deltaTime();
    else if (timeUpdateMode == DirectorUpdateMode::UnscaledGameTime || timeUpdateMode == DirectorUpdateMode::DSPClock)
        dt = Time::unscaledDeltaTime();
    time += dt;
    const double d = duration();
    if (time >= d) {
        // With a duration of 4 and a time of 4.5, Loop goes on at 0.5 and Hold stays at 4. Loop
        // with a duration of 0 ends in Stop, because fmod by 0 gives NaN.
        if (extrapolationMode == DirectorWrapMode::Loop && d > 0) {
            time = std::fmod(time, d);
        } else if (extrapolationMode == DirectorWrapMode::Hold) {
            time = d;
        } else {
            Stop();
            return;
        }
    }
    EvaluateGraph();
}

void PlayableDirector::OnDestroy() {
    m_State = PlayState::Paused;
    DestroyGraph();
}

}  // namespace engine
