/*
 * Reads timelines from JSON, answers questions about them in time and copies them. FromJson hands
 * each track to ReadTrack, which recurses into groups and builds clips, curves and template
 * behaviours, stopping at the first fault with a text that says where it lies. The finished tree
 * is then only queried: for curve values, clip weights, end times and the flat list of playable
 * tracks. A static initialiser registers the asset kind, whose two callbacks both go through
 * FromJson, once to check an entry and once to load it.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetKinds.h"
#include "engine/timeline/TimelineTrackKinds.h"

namespace engine {

using json = nlohmann::json;

// Holds the first value before the first key and the last value after the last, and gives 0
// without keys. In between, the first key not earlier than t closes the segment: with keys (0, 0)
// and (2, 10), t = 0.5 gives 0 + 10 · 0.25 = 2.5. The keys must be in ascending time order.
float TimelineCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (t > t1) continue;
        const auto& [t0, v0] = keys[i - 1];
        const float span = t1 - t0;
        return span <= 0 ? v1 : v0 + (v1 - v0) * ((t - t0) / span);
    }
    return keys.back().second;
}

// For a clip from 2 to 6 with blendIn 1 and blendOut 2, time 2.25 gives 0.25 and time 5.5 gives
// 0.5 / 2 = 0.25. A blend of 0 skips its ramp, which also avoids dividing by zero. With a blend-in
// the weight at the very start is 0.
float TimelineClip::WeightAt(double t) const {
    if (!(t >= start && t < end())) return 0;
    double w = 1;
    if (blendIn > 0 && t - start < blendIn) w = std::min(w, (t - start) / blendIn);
    if (blendOut > 0 && end() - t < blendOut) w = std::min(w, (end() - t) / blendOut);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

double TimelineTrack::End() const {
    double e = 0;
    for (auto& c : clips) e = std::max(e, c.end());
    for (auto& ch : children) e = std::max(e, ch->End());
    return e;
}

double TimelineAsset::duration() const {
    double e = 0;
    for (auto& t : tracks) e = std::max(e, t->End());
    return e;
}

namespace {

// Groups contribute only their children. Muted tracks are listed too; leaving them out is up to
// the caller.
void Collect(const std::vector<std::shared_ptr<TimelineTrack>>& tracks, std::vector<TimelineTrack*>& out) {
    for (auto& t : tracks) {
        if (t->IsGroup())
            Collect(t->children, out);
        else
            out.push_back(t.get());
    }
}

// A track is tested before its children, and its whole subtree before its next sibling, which
// decides the winner among equal names.
TimelineTrack* FindIn(const std::vector<std::shared_ptr<TimelineTrack>>& tracks, std::string_view name) {
    for (auto& t : tracks) {
        if (t->name == name) return t.get();
        if (TimelineTrack* c = FindIn(t->children, name)) return c;
    }
    return nullptr;
}

// An empty result stands for no usable reference, whatever form the value had.
std::string RefName(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object() && v.contains("$ref") && v["$ref"].is_string()) return v["$ref"].get<std::string>();
    return {};
}

// A missing key counts as success and leaves `out` alone, so the caller's default stays: a clip
// without "duration" keeps 1. A key that is present with another type, null included, is a fault.
bool Number(const json& o, const char* key, double& out, std::string& error, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = where + ": " + key + " must be a finite number";
        return false;
    }
    out = it->get<double>();
    return true;
}

// Fills `t` in place, so after a false return it may be half read and should be dropped. `where`
// grows with the depth: the third child of the first track is "track 0.2", and its second clip
// "track 0.2 clip 1".
bool ReadTrack(const json& j, const TimelineAsset::Finder& find, TimelineTrack& t, std::string& error,
               const std::string& where) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        error = where + " needs a type";
        return false;
    }
    t.type = j["type"].get<std::string>();
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            error = where + ": name must be a text";
            return false;
        }
        t.name = it->get<std::string>();
    }
    if (auto it = j.find("muted"); it != j.end()) {
        if (!it->is_boolean()) {
            error = where + ": muted must be true or false";
            return false;
        }
        t.muted = it->get<bool>();
    }
    const TimelineTrackKind* kind = nullptr;
    // A custom kind has to be registered before a timeline using it is read, otherwise the whole
    // read fails here.
    if (!t.IsGroup() && !TimelineTrackKinds::IsBuiltIn(t.type)) {
        kind = TimelineTrackKinds::Find(t.type);
        if (!kind) {
            error = where + " ('" + t.name + "') has the unknown track type '" + t.type + "'";
            return false;
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!t.IsGroup() || !it->is_array()) {
            error = where + ": only a group has children, as a list";
            return false;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto child = std::make_shared<TimelineTrack>();
            if (!ReadTrack((*it)[i], find, *child, error, where + "." + std::to_string(i))) return false;
            t.children.push_back(std::move(child));
        }
    }
    if (auto it = j.find("clips"); it != j.end()) {
        if (t.IsGroup() || !it->is_array()) {
            error = where + ": clips must be a list, on a track that is not a group";
            return false;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            const std::string cw = where + " clip " + std::to_string(i);
            if (!c.is_object()) {
                error = cw + " must be an object";
                return false;
            }
            TimelineClip clip;
            if (!Number(c, "start", clip.start, error, cw) || !Number(c, "duration", clip.duration, error, cw) ||
                !Number(c, "blendIn", clip.blendIn, error, cw) || !Number(c, "blendOut", clip.blendOut, error, cw))
                return false;
            // Number accepts any finite value, so the sign has to be checked separately.
            if (clip.start < 0 || clip.duration < 0 || clip.blendIn < 0 || clip.blendOut < 0) {
                error = cw + ": start, duration and blends may not be negative";
                return false;
            }
            if (auto n = c.find("displayName"); n != c.end() && n->is_string())
                clip.displayName = n->get<std::string>();
            if (auto n = c.find("sourceGameObject"); n != c.end() && n->is_string())
                clip.sourceGameObject = n->get<std::string>();
            if (auto n = c.find("clip"); n != c.end()) {
                const std::string name = RefName(*n);
                // An empty name, an empty finder, an unknown asset or one of the wrong type all
                // end as a null clip pointer and not as a fault. This lets an entry be checked
                // before its assets can be looked up.
                std::shared_ptr<Asset> a = name.empty() || !find ? nullptr : find(name);
                if (t.type == "Audio")
                    clip.audioClip = std::dynamic_pointer_cast<AudioClip>(a);
                else
                    clip.animationClip = std::dynamic_pointer_cast<AnimationClip>(a);
            }
            if (auto n = c.find("curves"); n != c.end()) {
                if (!n->is_array()) {
                    error = cw + ": curves must be a list";
                    return false;
                }
                for (const json& cv : *n) {
                    TimelineCurve curve;
                    if (!cv.is_object() || !cv.contains("component") || !cv["component"].is_string() ||
                        !cv.contains("field") || !cv["field"].is_string() || !cv.contains("keys") ||
                        !cv["keys"].is_array()) {
                        error = cw + ": a curve needs a component, a field and keys";
                        return false;
                    }
                    curve.component = cv["component"].get<std::string>();
                    curve.field = cv["field"].get<std::string>();
                    if (cv.contains("path") && cv["path"].is_string()) curve.path = cv["path"].get<std::string>();
                    for (const json& k : cv["keys"]) {
                        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                            error = cw + ": a key is [time, value]";
                            return false;
                        }
                        curve.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
                    }
                    // Evaluate treats the first key as the earliest and searches upwards, so keys
                    // may be authored in any order but must be stored by time.
                    std::sort(curve.keys.begin(), curve.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
                    clip.curves.push_back(std::move(curve));
                }
            }
            if (kind && kind->readTemplate) {
                // A clip without a "fields" object still gets a template, read from an empty
                // object. Being static, that object can be passed by reference without copying the
                // authored one.
                static const json kEmpty = json::object();
                auto f = c.find("fields");
                clip.behaviour = kind->readTemplate(f != c.end() && f->is_object() ? *f : kEmpty, find);
            }
            t.clips.push_back(std::move(clip));
        }
    }
    return true;
}

}  // namespace

std::vector<TimelineTrack*> TimelineAsset::GetOutputTracks() const {
    std::vector<TimelineTrack*> out;
    Collect(tracks, out);
    return out;
}

TimelineTrack* TimelineAsset::FindTrack(std::string_view name) const { return FindIn(tracks, name); }

// Earlier tracks in `out` are dropped first. A description without "tracks" is a valid, empty
// timeline. On a fault, the tracks read before the bad one stay in `out`, so the result is usable
// only when this returns true.
bool TimelineAsset::FromJson(const json& desc, const Finder& find, TimelineAsset& out, std::string& error) {
    out.tracks.clear();
    auto it = desc.find("tracks");
    if (it == desc.end()) return true;
    if (!it->is_array()) {
        error = "tracks must be a list";
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto t = std::make_shared<TimelineTrack>();
        if (!ReadTrack((*it)[i], find, *t, error, "track " + std::to_string(i))) return false;
        out.tracks.push_back(std::move(t));
    }
    return true;
}

std::shared_ptr<Asset> TimelineAsset::CloneAsset() const {
    auto copy = std::make_shared<TimelineAsset>(GetName());
    // Tracks are copied deep so that a copy's clips can be filled in without touching the original.
    std::function<std::shared_ptr<TimelineTrack>(const TimelineTrack&)> deep = [&](const TimelineTrack& t) {
        // The copy constructor duplicates the clips but only shares what their pointers and the
        // child pointers refer to. Children and template behaviours are therefore replaced by
        // copies of their own, while audio and animation clips stay shared.
        auto c = std::make_shared<TimelineTrack>(t);
        for (auto& ch : c->children) ch = deep(*ch);
        for (auto& clip : c->clips)
            if (clip.behaviour) clip.behaviour = std::shared_ptr<ClipBehaviour>(clip.behaviour->Clone());
        return c;
    };
    for (auto& t : tracks) copy->tracks.push_back(deep(*t));
    return copy;
}

void RegisterTimelineAssetKind() {
    AssetKinds::Register(
        "timeline",
        [](const json& entry) -> std::string {
            // The check reads the entry into a throwaway asset with an empty finder, so only its
            // structure is judged and missing clips pass. An empty text means no fault.
            TimelineAsset probe;
            std::string error;
            TimelineAsset::FromJson(entry, {}, probe, error);
            return error;
        },
        [](const std::string& name, const json& entry, const AssetKinds::Finder& find) -> std::shared_ptr<Asset> {
            auto t = std::make_shared<TimelineAsset>(name);
            std::string error;
            // The error text is dropped here; the caller learns of a fault only through the null
            // result.
            if (!TimelineAsset::FromJson(entry, find, *t, error)) return nullptr;
            return t;
        });
}

namespace {
// Initialising this constant runs the registration during static initialisation; the comma
// expression merely supplies a value to store.
const bool s_registered = (RegisterTimelineAssetKind(), true);
}

}  // namespace engine
