#pragma once
// Custom track kinds by name. A kind reads the template behaviour of each clip from its authored
// fields (when a timeline is read from a bundle) and makes the track's mixer when a director
// builds its graph. The mixer runs after the clip copies, once per evaluation, with the inputs
// in clip order, and ends when the graph is destroyed.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

struct MixerInput {
    float weight = 0;
    ClipBehaviour* behaviour = nullptr;  // the clip's copy
    const TimelineClip* clip = nullptr;
    double localTime = 0;
};

class TrackMixer {
public:
    virtual ~TrackMixer() = default;
    virtual void ProcessFrame(const std::vector<MixerInput>& inputs, Object* binding) = 0;
    // The graph is destroyed (the director stopped); the binding may be null.
    virtual void OnDestroy(Object* binding) { (void)binding; }
};

struct TimelineTrackKind {
    // The template of a clip from its "fields" (may be null for a kind without one); asset
    // references go through `find` (null when the timeline is only being checked).
    std::function<std::shared_ptr<ClipBehaviour>(const nlohmann::json& fields, const TimelineAsset::Finder& find)>
        readTemplate;
    // The mixer of a track, with the clip copies already made (in clip order).
    std::function<std::unique_ptr<TrackMixer>(PlayableDirector& director, const TimelineTrack& track,
                                              const std::vector<ClipBehaviour*>& copies)>
        createMixer;
};

class TimelineTrackKinds {
public:
    // A later registration under the same name replaces the earlier one.
    static void Register(std::string name, TimelineTrackKind kind);
    static const TimelineTrackKind* Find(std::string_view name);
    // The engine's own kinds.
    static bool IsBuiltIn(std::string_view name);
};

// Float fields the animation track can animate: a setter per (component type name, field).
class TimelineAnimatedFields {
public:
    using Setter = std::function<void(Component& component, float value)>;
    using Getter = std::function<float(const Component& component)>;
    static void Register(std::string component, std::string field, Getter get, Setter set);
    // The component of that registered type name on the object, or null.
    static Component* FindComponent(const GameObject& go, std::string_view component);
    static bool Get(const Component& c, std::string_view component, std::string_view field, float& out);
    static bool Set(Component& c, std::string_view component, std::string_view field, float value);
};

}  // namespace engine
