#pragma once
// A timeline: top-level tracks (groups holding child tracks, or tracks of their own), each
// track a list of clips laid on the time axis. A clip covers [start, start + duration); its
// weight rises over its blend-in and falls over its blend-out, so two overlapping clips
// cross-fade. The timeline lasts until the end of its last clip.
//
// Track kinds: "Group", the engine's own "Animation", "Audio", "Activation" and "Control",
// and any custom kind registered by name (TimelineTrackKinds). A clip of a custom kind holds
// a template behaviour read from its authored fields; the director gives every clip its own
// copy when it builds its graph.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"

namespace engine {

class Object;
class PlayableDirector;

// The per-clip behaviour of a custom track kind (template and its copies).
class ClipBehaviour {
public:
    virtual ~ClipBehaviour() = default;
    virtual std::unique_ptr<ClipBehaviour> Clone() const = 0;
    // Each evaluation while the graph lives, before the track's mixer runs: the clip's local
    // time and duration and the object bound to its track (may be null).
    virtual void ProcessFrame(double localTime, double duration, Object* binding) {
        (void)localTime;
        (void)duration;
        (void)binding;
    }
};

// A float field of a component animated by an animation clip of the timeline: the child at
// `path` below the bound animator's object (empty: the object itself), the component type name
// as registered with the component registry, the field name, keys (time, value), linear.
struct TimelineCurve {
    std::string path;
    std::string component;
    std::string field;
    std::vector<std::pair<float, float>> keys;
    float Evaluate(float t) const;
};

struct TimelineClip {
    std::string displayName;
    double start = 0;
    double duration = 1;
    double blendIn = 0;
    double blendOut = 0;
    // Custom kinds: the template behaviour.
    std::shared_ptr<ClipBehaviour> behaviour;
    // Animation tracks: the clip played and the float fields it animates.
    std::shared_ptr<AnimationClip> animationClip;
    std::vector<TimelineCurve> curves;
    // Audio tracks.
    std::shared_ptr<AudioClip> audioClip;
    // Control tracks: the name of the exposed reference that gives the object it drives.
    std::string sourceGameObject;

    double end() const { return start + duration; }
    // 0 outside [start, end); inside, the lesser of the blend-in and blend-out ramps.
    float WeightAt(double time) const;
};

struct TimelineTrack {
    std::string type;  // "Group", "Animation", "Audio", "Activation", "Control" or a custom kind
    std::string name;
    bool muted = false;
    std::vector<TimelineClip> clips;
    std::vector<std::shared_ptr<TimelineTrack>> children;  // groups only

    bool IsGroup() const { return type == "Group"; }
    // The end of the last clip of this track and its children.
    double End() const;
};

class TimelineAsset final : public Asset {
public:
    explicit TimelineAsset(std::string name = {}) : Asset(std::move(name)) {}

    std::vector<std::shared_ptr<TimelineTrack>> tracks;

    // The end of the last clip; 0 for a timeline without clips.
    double duration() const;
    // Every track that is not a group, depth first in order.
    std::vector<TimelineTrack*> GetOutputTracks() const;
    // The first track of that name at any depth, or null.
    TimelineTrack* FindTrack(std::string_view name) const;

    // Reads a manifest entry of kind "timeline" ({"tracks": [...]}); references to animation and
    // audio clips ({"$ref": name} or a name) go through `find`. False with the fault.
    using Finder = std::function<std::shared_ptr<Asset>(const std::string& name)>;
    static bool FromJson(const nlohmann::json& desc, const Finder& find, TimelineAsset& out, std::string& error);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

// Registers the "timeline" bundle kind (once; safe to call again).
void RegisterTimelineAssetKind();

}  // namespace engine
