/*
 * Turns bundle entries into post-processing profiles and back, and registers the asset kinds and
 * components that use them. The Read helpers check one field each and pass a fault up as text.
 * FromJson gathers those checks per effect, and the registered kind runs it twice: once on a
 * throwaway profile to get the error text, once to build the asset. Volumes then hold a shared
 * profile and, after the first profile() call, a private copy that takes precedence in the dump.
 */
#include "engine/render/PostProcessVolume.h"

#include <cmath>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

namespace engine {

using json = nlohmann::json;

namespace {

// An absent key counts as success and leaves out untouched, so the caller's default stands. A
// wrong type returns false with a message such as "bloom.active must be true or false".
bool ReadBool(const json& o, const char* key, bool& out, std::string& error, const char* effect) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_boolean()) {
        error = std::string(effect) + "." + key + " must be true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}
// Integers pass as well, since is_number covers both forms: "focusDistance": 3 is read as 3.0f.
bool ReadFloat(const json& o, const char* key, float& out, std::string& error, const char* effect) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string(effect) + "." + key + " must be a finite number";
        return false;
    }
    out = it->get<float>();
    return true;
}
bool ReadColor(const json& o, const char* key, Color& out, std::string& error, const char* effect) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_array() || it->size() != 4) {
        error = std::string(effect) + "." + key + " must be [r, g, b, a]";
        return false;
    }
    // The size was checked first, so once this loop passes, the indices 0 to 3 below all exist and
    // hold numbers.
    for (auto& v : *it)
        if (!v.is_number()) {
            error = std::string(effect) + "." + key + " must be [r, g, b, a]";
            return false;
        }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
    return true;
}
// The braces build a JSON array of four numbers, in the same order ReadColor takes them.
json ColorJson(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// On failure out may be half filled: with a valid depthOfField and a faulty bloom, the first is
// already stored. Callers must discard the profile when this returns false.
bool PostProcessProfile::FromJson(const json& e, PostProcessProfile& out, std::string& error) {
    // Clears effects from an earlier use, so that one missing from the entry ends up absent
    // instead of keeping old settings.
    out.depthOfField.reset();
    out.bloom.reset();
    out.ambientOcclusion.reset();
    for (const char* key : {"depthOfField", "bloom", "ambientOcclusion"}) {
        // The contains test has to come first: operator[] on a const json must not be given a
        // missing key. A null effect is refused too, as it is not an object.
        if (e.contains(key) && !e[key].is_object()) {
            error = std::string(key) + " must be an object";
            return false;
        }
    }
    if (auto it = e.find("depthOfField"); it != e.end()) {
        DepthOfField d;
        // Starts from the struct's default, Medium (1), which stays when the key is absent;
        // "kernelSize": 2 gives Large.
        int kernel = static_cast<int>(d.kernelSize);
        if (auto k = it->find("kernelSize"); k != it->end()) {
            if (!k->is_number_integer() || k->get<int>() < 0 || k->get<int>() > 3) {
                error = "depthOfField.kernelSize must be an integer from 0 to 3";
                return false;
            }
            kernel = k->get<int>();
        }
        d.kernelSize = static_cast<KernelSize>(kernel);
        // The chain stops at the first failing field, so error names that one. The effect is built
        // in a local and stored only after every field has passed.
        if (!ReadBool(*it, "active", d.active, error, "depthOfField") ||
            !ReadBool(*it, "enabled", d.enabled, error, "depthOfField") ||
            !ReadFloat(*it, "focusDistance", d.focusDistance, error, "depthOfField") ||
            !ReadFloat(*it, "aperture", d.aperture, error, "depthOfField") ||
            !ReadFloat(*it, "focalLength", d.focalLength, error, "depthOfField"))
            return false;
        out.depthOfField = d;
    }
    if (auto it = e.find("bloom"); it != e.end()) {
        Bloom b;
        if (!ReadBool(*it, "active", b.active, error, "bloom") ||
            !ReadBool(*it, "enabled", b.enabled, error, "bloom") ||
            !ReadFloat(*it, "intensity", b.intensity, error, "bloom") ||
            !ReadFloat(*it, "threshold", b.threshold, error, "bloom") ||
            !ReadFloat(*it, "softKnee", b.softKnee, error, "bloom") ||
            !ReadColor(*it, "color", b.color, error, "bloom"))
            return false;
        out.bloom = b;
    }
    if (auto it = e.find("ambientOcclusion"); it != e.end()) {
        AmbientOcclusion a;
        if (!ReadBool(*it, "active", a.active, error, "ambientOcclusion") ||
            !ReadBool(*it, "enabled", a.enabled, error, "ambientOcclusion") ||
            !ReadFloat(*it, "intensity", a.intensity, error, "ambientOcclusion") ||
            !ReadFloat(*it, "thicknessModifier", a.thicknessModifier, error, "ambientOcclusion") ||
            !ReadColor(*it, "color", a.color, error, "ambientOcclusion"))
            return false;
        out.ambientOcclusion = a;
    }
    return true;
}

// Effects the profile lacks get no key at all, which FromJson reads back as absent. For a present
// effect every field is written, defaults included, and kernelSize goes out as its number.
json PostProcessProfile::ToJson() const {
    json j = json::object();
    if (depthOfField)
        j["depthOfField"] = {{"active", depthOfField->active},
                             {"enabled", depthOfField->enabled},
                             {"focusDistance", depthOfField->focusDistance},
                             {"aperture", depthOfField->aperture},
                             {"focalLength", depthOfField->focalLength},
                             {"kernelSize", static_cast<int>(depthOfField->kernelSize)}};
    if (bloom)
        j["bloom"] = {{"active", bloom->active},
                      {"enabled", bloom->enabled},
                      {"intensity", bloom->intensity},
                      {"threshold", bloom->threshold},
                      {"softKnee", bloom->softKnee},
                      {"color", ColorJson(bloom->color)}};
    if (ambientOcclusion)
        j["ambientOcclusion"] = {{"active", ambientOcclusion->active},
                                 {"enabled", ambientOcclusion->enabled},
                                 {"intensity", ambientOcclusion->intensity},
                                 {"thicknessModifier", ambientOcclusion->thicknessModifier},
                                 {"color", ColorJson(ambientOcclusion->color)}};
    return j;
}

// The optionals hold their settings by value, so changing an effect in the copy leaves the source
// as it was.
std::shared_ptr<Asset> PostProcessProfile::CloneAsset() const {
    auto c = std::make_shared<PostProcessProfile>(GetName());
    c->depthOfField = depthOfField;
    c->bloom = bloom;
    c->ambientOcclusion = ambientOcclusion;
    return c;
}

// The copy is made once and then kept: assigning another sharedProfile later does not change what
// this returns. The volume owns the result, so the pointer must not outlive it. Code that only
// wants to look should use ownProfile(), which creates nothing.
PostProcessProfile* PostProcessVolume::profile() {
    if (!m_Profile) {
        m_Profile = sharedProfile ? std::static_pointer_cast<PostProcessProfile>(sharedProfile->Clone())
                                  : std::make_shared<PostProcessProfile>("profile");
    }
    return m_Profile.get();
}

void RegisterPostProcessTypes() {
    AssetKinds::Register(
        "postprocessprofile",
        [](const json& e) {
            // Validation parses into a profile that is thrown away; the returned text stays empty
            // when the entry is well formed.
            PostProcessProfile probe;
            std::string error;
            PostProcessProfile::FromJson(e, probe, error);
            return error;
        },
        [](const std::string& name, const json& e, const AssetKinds::Finder&) -> std::shared_ptr<Asset> {
            auto p = std::make_shared<PostProcessProfile>(name);
            std::string error;
            // Parses the entry again, this time into the named asset. A fault gives null, so the
            // half-filled profile is dropped, and its text is not passed on from here.
            if (!PostProcessProfile::FromJson(e, *p, error)) return nullptr;
            return p;
        });
    // Any entry is accepted, and nothing but its name is used.
    AssetKinds::Register(
        "postprocessresources", [](const json&) { return std::string(); },
        [](const std::string& name, const json&, const AssetKinds::Finder&) -> std::shared_ptr<Asset> {
            return std::make_shared<PostProcessResources>(name);
        });
    // The empty reader makes resources and volumeTrigger dump-only: keys of those names in a
    // bundle are ignored here, and code sets them through Init and the public field. The writer
    // gives names, or null when there is no resources asset, no trigger or no object behind it.
    fieldjson::FieldTable<PostProcessLayer>()
        .Enabled()
        .Member("volumeLayer", &PostProcessLayer::volumeLayer)
        .Custom([](PostProcessLayer&, const json&, const ComponentContext&) {},
                [](const PostProcessLayer& l, json& j) {
                    j["resources"] = l.resources() ? json(l.resources()->GetName()) : json(nullptr);
                    const Transform* t = l.volumeTrigger.Get();
                    j["volumeTrigger"] = t && t->GetGameObject() ? json(t->GetGameObject()->GetName()) : json(nullptr);
                })
        .Register("PostProcessLayer");
    fieldjson::FieldTable<PostProcessVolume>()
        .Enabled()
        .AssetRefMember("sharedProfile", &PostProcessVolume::sharedProfile)
        .Member("isGlobal", &PostProcessVolume::isGlobal)
        .Member("weight", &PostProcessVolume::weight)
        .Member("priority", &PostProcessVolume::priority)
        // The settings in force (the volume's own copy once made), for the scene dump.
        .Custom([](PostProcessVolume&, const json&, const ComponentContext&) {},
                [](const PostProcessVolume& v, json& j) {
                    // Reads ownProfile() because profile() would create a copy, and a dump must
                    // not change the volume. Without an own copy the shared profile is shown, and
                    // with neither the value is null.
                    const PostProcessProfile* p = v.ownProfile() ? v.ownProfile() : v.sharedProfile.get();
                    j["profile"] = p ? p->ToJson() : json(nullptr);
                })
        .Register("PostProcessVolume");
}

namespace {
// Runs the registration during static initialisation; the comma expression supplies the true that
// the constant needs.
const bool s_registered = (RegisterPostProcessTypes(), true);
}

}  // namespace engine
