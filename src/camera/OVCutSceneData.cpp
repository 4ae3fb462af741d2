/*
 * Turns the JSON entry of a cutscene's configuration into a TimelineData asset and registers it,
 * with the track kinds and components a cutscene needs, at the asset registry. One function, Read,
 * does both the checking and the filling, so the two cannot drift apart: the check runs it without
 * a target, the factory with one. Faults come back as text that names the key, and an empty text
 * means the entry is well formed. Missing keys keep the defaults of the structs.
 */
#include "camera/OVCutSceneData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "camera/OVCutSceneComponents.h"
#include "camera/OVCutSceneTracks.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/JsonChecks.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/timeline/TimelineAsset.h"

using json = nlohmann::json;

// Copies field by field, so a field added to TimelineData must be added here or clones lose it.
// The binding list is copied in depth, while the shadow projector prefab stays shared between the
// clone and its source.
std::shared_ptr<engine::Asset> TimelineData::CloneAsset() const {
    auto c = std::make_shared<TimelineData>(GetName());
    c->ShowSkip = ShowSkip;
    c->ShowSkipFrame = ShowSkipFrame;
    c->SkipType = SkipType;
    c->ShadowProjector = ShadowProjector;
    c->TimeToPlayMusic = TimeToPlayMusic;
    c->MusicName = MusicName;
    c->HideActor = HideActor;
    c->BindingDatas = BindingDatas;
    return c;
}

namespace {

// Reads the entry into `out` (when given); "" when it is well formed, else the fault.
std::string Read(const json& e, TimelineData* out, const engine::AssetKinds::Finder& find) {
    // When checking alone, values land in a throwaway object, which spares the rest of the
    // function a test for a missing target.
    TimelineData probe;
    TimelineData& d = out ? *out : probe;
    auto boolean = [](const json& o, const char* key, bool& v) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return "";
        if (!it->is_boolean()) return std::string(key) + " must be true or false";
        v = it->get<bool>();
        return "";
    };
    auto text = [](const json& o, const char* key, std::string& v) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return "";
        if (!it->is_string()) return std::string(key) + " must be a text";
        v = it->get<std::string>();
        return "";
    };
    // The range is checked on 64 bits before the cast, so callers must pass limits that fit the
    // target. InstanceID is unsigned and accepts 0 to 4294967295; -1 is refused instead of
    // wrapping round.
    auto integer = [](const json& o, const char* key, auto& v, std::int64_t lo, std::int64_t hi) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return "";
        auto n = engine::jsonchecks::Integer<std::int64_t>(*it, lo, hi);
        if (!n)
            return std::string(key) + " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        v = static_cast<std::remove_reference_t<decltype(v)>>(*n);
        return "";
    };
    auto vec = [](const json& o, const char* key, engine::Vector3& v) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return "";
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number())
            return std::string(key) + " must be [x, y, z]";
        v = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return "";
    };
    constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
    std::string err;
    std::int32_t skip = 0;
    if (!(err = boolean(e, "ShowSkip", d.ShowSkip)).empty() ||
        !(err = boolean(e, "ShowSkipFrame", d.ShowSkipFrame)).empty() ||
        !(err = integer(e, "SkipType", skip, 0, 2)).empty() || !(err = text(e, "MusicName", d.MusicName)).empty() ||
        !(err = boolean(e, "HideActor", d.HideActor)).empty())
        return err;
    // The enum is set through a plain integer limited to 0 to 2, so the cast yields a declared
    // value; a missing key gives 0, which is JustSkip.
    d.SkipType = static_cast<ESkipType>(skip);
    if (auto it = e.find("TimeToPlayMusic"); it != e.end()) {
        if (!it->is_number() || !std::isfinite(it->get<double>())) return "TimeToPlayMusic must be a finite number";
        d.TimeToPlayMusic = it->get<float>();
    }
    if (auto it = e.find("ShadowProjector"); it != e.end() && !it->is_null()) {
        std::string name;
        if (it->is_string())
            name = it->get<std::string>();
        else if (it->is_object() && it->contains("$ref") && (*it)["$ref"].is_string())
            name = (*it)["$ref"].get<std::string>();
        else
            return "ShadowProjector must be a reference";
        // The check passes an empty finder, so the reference is resolved just when the asset is
        // built. A name that resolves to nothing, or to something other than a prefab, leaves the
        // projector null and is no fault.
        if (find) d.ShadowProjector = std::dynamic_pointer_cast<engine::Prefab>(find(name));
    }
    auto list = e.find("BindingDatas");
    if (list == e.end()) return "";
    if (!list->is_array()) return "BindingDatas must be a list";
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& b = (*list)[i];
        // Faults inside the list carry the index of the entry, counted from 0: a bad CsvID in the
        // third binding is reported as starting with "BindingDatas 2: ".
        const std::string where = "BindingDatas " + std::to_string(i) + ": ";
        if (!b.is_object()) return where + "must be an object";
        TimelineBindingData bd;
        std::int32_t type = 0;
        if (!(err = text(b, "TrackGroup", bd.TrackGroup)).empty() ||
            !(err = integer(b, "ObjectType", type, kIntMin, kIntMax)).empty() ||
            !(err = integer(b, "CsvID", bd.CsvID, kIntMin, kIntMax)).empty() ||
            !(err = integer(b, "InstanceID", bd.InstanceID, 0, std::numeric_limits<std::uint32_t>::max())).empty() ||
            !(err = text(b, "ObjectPath", bd.ObjectPath)).empty() ||
            !(err = vec(b, "ObjectPos", bd.ObjectPos)).empty() || !(err = vec(b, "ObjectDir", bd.ObjectDir)).empty() ||
            !(err = text(b, "BindTrack", bd.BindTrack)).empty() ||
            !(err = text(b, "BindTargetPath", bd.BindTargetPath)).empty() ||
            !(err = integer(b, "BindAvatarPart", bd.BindAvatarPart, kIntMin, kIntMax)).empty())
            return where + err;
        // The number is limited to 32 bits but not to the declared kinds. An unknown kind passes
        // here and fails the cutscene later, in OVCutSceneManager::MakeGroupObject.
        bd.ObjectType = static_cast<EBindingObjectType>(type);
        if (auto t = b.find("TrackDatas"); t != b.end()) {
            if (!t->is_array()) return where + "TrackDatas must be a list";
            for (const json& td : *t) {
                if (!td.is_object()) return where + "every TrackDatas entry must be an object";
                TimelineTrackData tr;
                if (!(err = text(td, "TrackName", tr.TrackName)).empty() ||
                    !(err = text(td, "TrackType", tr.TrackType)).empty() ||
                    !(err = text(td, "Assets", tr.Assets)).empty())
                    return where + err;
                bd.TrackDatas.push_back(std::move(tr));
            }
        }
        d.BindingDatas.push_back(std::move(bd));
    }
    return "";
}

}  // namespace

void RegisterCutSceneTypes() {
    static bool s_done = false;
    if (s_done) return;
    // Set before the registrations run, so a nested call returns at once instead of registering
    // twice.
    s_done = true;
    // The engine's own kinds register when their files are linked; a static build may leave a
    // file out that nothing else references, so they are registered here as well.
    engine::RegisterTimelineAssetKind();
    engine::RegisterPostProcessTypes();
    engine::RegisterLightComponentType();
    engine::AssetKinds::Register(
        "TimelineData", [](const json& e) { return Read(e, nullptr, {}); },
        [](const std::string& name, const json& e,
           const engine::AssetKinds::Finder& find) -> std::shared_ptr<engine::Asset> {
            auto d = std::make_shared<TimelineData>(name);
            // Read may have filled part of the object before it met a fault, so the object is
            // dropped and null returned.
            if (!Read(e, d.get(), find).empty()) return nullptr;
            return d;
        });
    RegisterCutSceneTrackKinds();
    RegisterCutSceneComponents();
}
