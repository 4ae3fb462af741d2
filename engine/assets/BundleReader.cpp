/*
 * Turns a zip archive, or a manifest already in memory, into checked BundleData without
 * registering any asset. Read opens the archive, inflates the manifest under a size limit, passes
 * it through ParseManifestText and calls Parse with a fetch function that draws payloads from the
 * same archive. Parse wraps ParseChecked, which takes all objects before the scenes, because a
 * scene may name a navmesh object of the bundle. The first fault ends the work with a message and
 * false; the output may then hold the objects accepted so far, so callers must go by the result.
 */
#include "engine/assets/BundleReader.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/JsonChecks.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture.h"
#include "engine/core/ScriptFile.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace engine {

namespace {

using nlohmann::json;

// Discarding closes the archive without writing anything back, which suits one opened for reading
// only. As the deleter of the pointer in Read it runs on every return path there.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// One entry, at most limit bytes. The buffer grows with what is inflated: a header declaring
// gigabytes for a few bytes of data costs nothing but the refusal.
BundleReader::Fetch ReadEntry(zip_t* z, zip_int64_t index, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    using Fetch = BundleReader::Fetch;
    bytes.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size must be known, since it is used twice: to refuse a large entry before
    // inflating anything, and at the end to compare with what really came out.
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Fetch::Unreadable;
    if (st.size > limit) return Fetch::TooLarge;
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f) return Fetch::Unreadable;
    // One byte more than a small limit, so that a single read can show the excess: with a limit of
    // 10 the chunk is 11 bytes. It also keeps the chunk from being empty when the limit is 0,
    // where a read could not tell an empty entry from a full one.
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(limit + 1, 64 * 1024));
    Fetch result = Fetch::Ok;
    for (;;) {
        const zip_int64_t got = zip_fread(f, chunk.data(), chunk.size());
        if (got < 0) {
            result = Fetch::Unreadable;
            break;
        }
        if (got == 0) break;
        // Tested before appending, so bytes never grows past limit and the subtraction cannot wrap
        // below zero. With a limit of 100000, a first read of 65536 bytes leaves 34464; a second
        // read of 40000 is then refused as too large.
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            result = Fetch::TooLarge;
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    zip_fclose(f);
    // An entry that holds other than its header declares is damaged.
    if (result == Fetch::Ok && bytes.size() != st.size) result = Fetch::Unreadable;
    // Whatever was inflated before the failure is dropped, so the caller never gets part of an
    // entry.
    if (result != Fetch::Ok) bytes = {};
    return result;
}

std::string Megabytes(std::size_t bytes) { return std::to_string(bytes / BundleReader::MiB) + " MiB"; }

// Whose payload a limit bounds, as the fault names it.
std::string PayloadOwner(const std::string& type) {
    // The types named here are those with a limit of their own in PayloadLimit; the two must be
    // kept in step, or a fault would describe the limit in the wrong terms.
    if (type == "text") return "a text asset's payload";
    if (type == "texture") return "a texture's payload";
    if (type == "audio") return "an audio clip's payload";
    if (type == "font") return "a font's payload";
    return "the payload of an object of type '" + type + "'";
}

bool FreeValueWithinBound(const json& v) { return jsonchecks::DepthAtMost(v, BundleReader::MaxValueDepth); }

// A tree, walked without recursion: no deeper than PrefabNode::MaxDepth nodes, and the values
// in it the format does not shape (component fields, unknown keys) within their bound. Parts of
// the wrong form are judged as free values here and refused by the reader afterwards.
bool TreeWithinBounds(const json& root) {
    // Pointers into the manifest with their level, the root being level 1. A chain of exactly
    // MaxDepth nodes passes, and one more child makes it fail. The work list lives on the heap, so
    // a hostile depth costs no call stack.
    std::vector<std::pair<const json*, std::size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        // Comes before the form of the node is looked at, so a child that is no object is also
        // refused when it lies too deep.
        if (level > PrefabNode::MaxDepth) return false;
        if (!node->is_object()) {
            if (!FreeValueWithinBound(*node)) return false;
            continue;
        }
        for (auto& [key, value] : node->items()) {
            if (key == "children" && value.is_array()) {
                for (const json& child : value) pending.emplace_back(&child, level + 1);
            } else if (key == "components" && value.is_array()) {
                for (const json& component : value) {
                    if (!component.is_object()) {
                        if (!FreeValueWithinBound(component)) return false;
                        continue;
                    }
                    // Each field value is measured from itself: neither the component around it
                    // nor the level of its node counts towards the bound for free values.
                    for (const json& part : component)
                        if (!FreeValueWithinBound(part)) return false;
                }
            } else if (!FreeValueWithinBound(value)) {
                return false;
            }
        }
    }
    return true;
}

// The whole manifest within its bounds, checked before any of it is copied or walked recursively.
bool ManifestWithinBounds(const json& m) {
    // A manifest that is no object is only measured here; ParseChecked refuses it afterwards with
    // a message about its form.
    if (!m.is_object()) return FreeValueWithinBound(m);
    for (auto& [key, value] : m.items()) {
        if (key == "objects" && value.is_array()) {
            for (const json& entry : value) {
                if (!entry.is_object()) {
                    if (!FreeValueWithinBound(entry)) return false;
                    continue;
                }
                // Goes by the key alone, as the type of the entry has not been checked yet: a
                // "root" in any object entry is measured as a tree, and each other field as a free
                // value.
                for (auto& [k, v] : entry.items())
                    if (!(k == "root" ? TreeWithinBounds(v) : FreeValueWithinBound(v))) return false;
            }
        } else if (key == "scenes" && value.is_array()) {
            for (const json& scene : value) {
                if (!scene.is_object()) {
                    if (!FreeValueWithinBound(scene)) return false;
                    continue;
                }
                for (auto& [k, v] : scene.items()) {
                    if (k == "roots" && v.is_array()) {
                        for (const json& root : v)
                            if (!TreeWithinBounds(root)) return false;
                    } else if (!FreeValueWithinBound(v)) {
                        return false;
                    }
                }
            }
        } else if (!FreeValueWithinBound(value)) {
            return false;
        }
    }
    return true;
}

// Takes exactly n elements, whole or fractional numbers alike: for n = 2, [1, 0.5] passes while
// [1] and [1, "2"] do not.
bool IsNumberList(const json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    return std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
}

// Checks the fields of one object beyond type and name; "" when they are sound.
std::string CheckObject(const std::string& type, const json& o) {
    // This and the two helpers below answer "" for a sound field and the fault otherwise. The
    // required flag matters only when the key is absent; a key written with null is present and
    // fails the type test. Callers store the answer in e and test it at once, so that chained
    // checks stop at the first fault.
    auto number = [&](const char* key, bool required) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return required ? std::string(key) + " is missing" : "";
        return it->is_number() ? "" : std::string(key) + " must be a number";
    };
    auto integer = [&](const char* key, bool required, int lo, int hi) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return required ? std::string(key) + " is missing" : "";
        if (jsonchecks::Integer<int>(*it, lo, hi)) return "";
        return std::string(key) + " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    };
    constexpr int kIntMax = std::numeric_limits<int>::max();
    auto text = [&](const char* key, bool required) -> std::string {
        auto it = o.find(key);
        if (it == o.end()) return required ? std::string(key) + " is missing" : "";
        return it->is_string() ? "" : std::string(key) + " must be a text";
    };
    std::string e;
    if (type == "texture") {
        if (!(e = integer("width", true, 0, BundleReader::MaxTextureSide)).empty() ||
            !(e = integer("height", true, 0, BundleReader::MaxTextureSide)).empty())
            return e;
        if (!(e = text("format", false)).empty() || !(e = text("pixels", false)).empty()) return e;
    } else if (type == "sprite") {
        if (!(e = text("texture", true)).empty()) return e;
        // The contains test must stay in front: operator[] on a const JSON object requires that
        // the key exists.
        if (o.contains("rect") && !IsNumberList(o["rect"], 4)) return "rect must be [x, y, width, height]";
        if (o.contains("pivot") && !IsNumberList(o["pivot"], 2)) return "pivot must be [x, y]";
        if (!(e = number("pixelsPerUnit", false)).empty()) return e;
    } else if (type == "material") {
        if (!(e = text("shader", false)).empty()) return e;
        for (const char* key : {"floats", "colors", "vectors", "textures"}) {
            auto it = o.find(key);
            if (it == o.end()) continue;
            if (!it->is_object()) return std::string(key) + " must be an object";
            for (auto& [k, v] : it->items()) {
                // Colors and vectors share the last branch. A color "tint" of [1, 0, 0, 1] passes,
                // while [1, 0, 0] gives "colors.tint has the wrong form". Textures are given by
                // name, so they are texts.
                const bool ok = std::string(key) == "floats"     ? v.is_number()
                                : std::string(key) == "textures" ? v.is_string()
                                                                 : IsNumberList(v, 4);
                if (!ok) return std::string(key) + "." + k + " has the wrong form";
            }
        }
        for (const char* key : {"textureScales", "textureOffsets"}) {
            auto it = o.find(key);
            if (it == o.end()) continue;
            if (!it->is_object()) return std::string(key) + " must be an object";
            for (auto& [k, v] : it->items())
                if (!IsNumberList(v, 2)) return std::string(key) + "." + k + " must be [x, y]";
        }
        // The lower bound differs from that of a shader below: a material may give -1, a shader
        // starts at 0.
        if (!(e = integer("renderQueue", false, -1, 5000)).empty()) return e;
        if (auto it = o.find("disabledPasses"); it != o.end()) {
            if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_string(); }))
                return "disabledPasses must be a list of pass names";
        }
    } else if (type == "shader") {
        if (!(e = integer("renderQueue", false, 0, 5000)).empty()) return e;
        if (auto it = o.find("properties"); it != o.end()) {
            if (!it->is_array()) return "properties must be a list";
            for (auto& p : *it) {
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                    return "every shader property needs a name";
                const std::string name = p["name"].get<std::string>();
                // A property without a type counts as Float, so its default must be a number. A
                // default of [1, 1, 1, 1] is therefore refused with no type given, and accepted
                // once the type is Color or Vector.
                ShaderPropertyType t = ShaderPropertyType::Float;
                if (p.contains("type") && (!p["type"].is_string() || !Shader::ParsePropertyType(p["type"].get<std::string>(), t)))
                    return "property " + name + ": type must be Color, Vector, Float, Range or Texture";
                if (auto d = p.find("default"); d != p.end()) {
                    const bool ok = t == ShaderPropertyType::Texture ? d->is_string()
                                    : (t == ShaderPropertyType::Color || t == ShaderPropertyType::Vector)
                                        ? IsNumberList(*d, 4)
                                        : d->is_number();
                    if (!ok) return "property " + name + ": the default does not fit its type";
                }
            }
        }
        if (auto it = o.find("passes"); it != o.end()) {
            if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_string(); }))
                return "passes must be a list of pass names";
        }
    } else if (type == "animation") {
        if (!(e = number("length", true)).empty() || !(e = number("frameRate", false)).empty()) return e;
        if (!(e = text("wrapMode", false)).empty()) return e;
        if (o.contains("wrapMode")) {
            WrapMode m;
            // The text check above has already passed, so get cannot throw here; the parsed mode
            // is dropped, as only its validity matters.
            if (!AnimationClip::ParseWrapMode(o["wrapMode"].get<std::string>(), m))
                return "wrapMode '" + o["wrapMode"].get<std::string>() + "' is unknown";
        }
        if (auto it = o.find("events"); it != o.end()) {
            if (!it->is_array()) return "events must be a list";
            for (auto& ev : *it) {
                if (!ev.is_object() || !ev.contains("time") || !ev["time"].is_number() || !ev.contains("function") ||
                    !ev["function"].is_string())
                    return "every event needs a time and a function";
                // The optional int is held to the range of int here, so that a larger value is
                // refused with a message instead of being cut when it is converted.
                if (auto n = ev.find("int"); n != ev.end() && !jsonchecks::Integer<int>(*n))
                    return "the int of an event must be an integer within the range of int";
            }
        }
        if (auto it = o.find("curves"); it != o.end()) {
            if (!it->is_array()) return "curves must be a list";
            for (auto& c : *it) {
                if (!c.is_object()) return "every curve must be an object";
                if (c.contains("path") && !c["path"].is_string()) return "the path of a curve must be a text";
                CurveProperty prop;
                if (!c.contains("property") || !c["property"].is_string() ||
                    !AnimationClip::ParseCurveProperty(c["property"].get<std::string>(), prop))
                    return "every curve needs a property such as localPosition.x";
                auto keys = c.find("keys");
                if (keys == c.end() || !keys->is_array() || keys->empty()) return "every curve needs a list of keys";
                // Starting from minus infinity lets the first key have any time, negative ones
                // included. Equal times pass, since only a step back is refused: 0, 1, 1 is sound,
                // 0, 1, 0.5 is not.
                double last = -std::numeric_limits<double>::infinity();
                for (auto& k : *keys) {
                    if (!(IsNumberList(k, 2) || IsNumberList(k, 4)))
                        return "a key is [time, value] or [time, value, inTangent, outTangent]";
                    if (k[0].get<double>() < last) return "the keys of a curve must be in time order";
                    last = k[0].get<double>();
                }
            }
        }
    } else if (type == "audio") {
        // The length only has to be a number; AudioClip::samples answers 0 for one that is not
        // positive. Channels and frequency may be left out, but a given value must be at least 1.
        if (!(e = number("length", true)).empty() || !(e = integer("channels", false, 1, kIntMax)).empty() ||
            !(e = integer("frequency", false, 1, kIntMax)).empty())
            return e;
    } else if (type == "mesh") {
        // Meshes: vertices [x, y, z], sub-meshes as index lists into them, a bind-pose count.
        std::size_t vertexCount = 0;
        // The count taken here bounds the sub-mesh indices and the channel lengths below, so the
        // vertices must be checked first. Without the field it stays 0.
        if (auto it = o.find("vertices"); it != o.end()) {
            if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const json& v) { return IsNumberList(v, 3); }))
                return "vertices must be a list of [x, y, z]";
            vertexCount = it->size();
        }
        if (auto it = o.find("subMeshes"); it != o.end()) {
            if (!it->is_array()) return "subMeshes must be a list of index lists";
            for (auto& sub : *it) {
                if (!sub.is_array()) return "subMeshes must be a list of index lists";
                // With 4 vertices the indices run from 0 to 3. With none, the range from 0 to -1
                // holds no value, so only empty index lists can pass.
                for (auto& i : sub)
                    if (!jsonchecks::Integer<int>(i, 0, static_cast<int>(vertexCount) - 1))
                        return "every sub-mesh index must name one of the " + std::to_string(vertexCount) + " vertices";
            }
        }
        if (!(e = integer("bindposes", false, 0, BundleReader::MaxBindposes)).empty()) return e;
        // The vertex channels: absent or one entry per vertex.
        static constexpr std::pair<const char*, std::size_t> kChannels[] = {
            {"uv", 2}, {"uv2", 2}, {"normals", 3}, {"colors", 4}, {"tangents", 4}};
        // Parallel to kChannels and read with the same index: a channel added to one needs its
        // form at the same place in the other.
        static constexpr const char* kForms[] = {"[u, v]", "[u, v]", "[x, y, z]", "[r, g, b, a]", "[x, y, z, w]"};
        for (std::size_t c = 0; c < std::size(kChannels); ++c) {
            const auto& [field, width] = kChannels[c];
            auto it = o.find(field);
            if (it == o.end()) continue;
            // The width is copied into w because C++17 does not let a lambda capture a structured
            // binding by its own name.
            if (!it->is_array() || !std::all_of(it->begin(), it->end(), [w = width](const json& v) { return IsNumberList(v, w); }))
                return std::string(field) + " must be a list of " + kForms[c];
            // An empty list passes like an absent one. For 4 vertices, uv must hold 4 pairs or
            // none; 3 pairs are refused with both counts in the message.
            if (!it->empty() && it->size() != vertexCount)
                return std::string(field) + " must hold one entry per vertex (" + std::to_string(vertexCount) +
                       "), not " + std::to_string(it->size());
        }
    } else if (type == "text" || type == "font") {
        if (o.contains("text") && !o["text"].is_string()) return "text must be a text";
        if (!(e = text("file", false)).empty()) return e;
        // A floor map: the packer turned the JSON file it names into the map's MS-NRBF bytes.
        if (type == "text" && (!(e = text("floorMap", false)).empty())) return e;
        // ParseChecked fetches each of these fields into the same payload, so with both given one
        // file would replace the other.
        if (type == "text" && o.contains("floorMap") && o.contains("file")) return "a text asset takes file or floorMap, not both";
        if (type == "font" && !(e = integer("fontSize", false, 0, kIntMax)).empty()) return e;
    } else if (type == "navmesh") {
        // Parsed only to learn whether it is sound. The probe is thrown away, and the object keeps
        // its description as JSON.
        NavMeshData probe;
        if (!NavMeshData::FromJson(o, probe, e)) return e;
    }
    // A type without a branch above also ends here without a fault. Among them is prefab, whose
    // tree ParseChecked checks on its own, and kinds registered under new names, which bring their
    // own check.
    return "";
}

}  // namespace

// Built on first use and kept, so the reference stays valid. ParseChecked consults the list for
// types that no registered kind claims; a type added here also needs a branch in CheckObject if
// its fields are to be checked.
const std::vector<std::string>& BundleReader::ObjectTypes() {
    static const std::vector<std::string> kTypes = {"prefab", "texture", "sprite", "material", "shader",
                                                    "animation", "audio", "text", "font", "mesh", "navmesh"};
    return kTypes;
}

// Handed to the fetch function before a payload is read, so the limit can stop the reading itself.
// Types not named here, registered kinds included, share the last limit.
std::size_t BundleReader::PayloadLimit(std::string_view type) {
    if (type == "text") return MaxTextBytes;
    if (type == "texture") return MaxTextureBytes;
    if (type == "audio") return MaxClipBytes;
    if (type == "font") return MaxFontBytes;
    return MaxOtherBytes;
}

// Shared by Read, where the limit is hit while inflating, and ParseManifestText, where the text is
// already in memory, so both report the same fault.
std::string BundleReader::ManifestTooLarge() {
    return "the manifest is larger than " + Megabytes(MaxManifestBytes) + ", the most a manifest may hold";
}

// Goes from cheap to costly: the size first, then the nesting measured on the raw text, and only
// then the parse. The document-wide depth keeps a deeply nested text from becoming a value at all;
// ManifestWithinBounds then applies the tighter rules for each part. On failure out stays null.
bool BundleReader::ParseManifestText(std::string_view text, json& out, std::string& error) {
    out = json();
    if (text.size() > MaxManifestBytes) {
        error = ManifestTooLarge();
        return false;
    }
    if (jsonchecks::NestingDepth(text, MaxDocumentDepth) > MaxDocumentDepth) {
        error = TooDeep;
        return false;
    }
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value and not
    // as a throw.
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        error = "malformed manifest: not valid JSON";
        return false;
    }
    if (!ManifestWithinBounds(parsed)) {
        error = TooDeep;
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool BundleReader::Parse(const json& m, const PayloadFetch& fetch, BundleData& out, std::string& error) {
    // The kinds other layers register check their entries with code of their own: an exception
    // of the JSON library raised anywhere in the walk is a malformed manifest like any other.
    try {
        return ParseChecked(m, fetch, out, error);
    } catch (const json::exception& e) {
        // ParseChecked may have added objects before the exception, so the output is emptied.
        // Exceptions of other types are not caught here and pass on to the caller.
        out = BundleData{};
        error = "malformed manifest: " + scriptfile::Reason(e);
        return false;
    }
}

bool BundleReader::ParseChecked(const json& m, const PayloadFetch& fetch, BundleData& out, std::string& error) {
    out = BundleData{};
    // Before anything copies the manifest's values or walks its trees (a manifest parsed by
    // ParseManifestText has passed this already; one built in code may not have).
    if (!ManifestWithinBounds(m)) {
        error = TooDeep;
        return false;
    }
    if (!m.is_object()) {
        error = "malformed manifest: the manifest must be a JSON object";
        return false;
    }
    // A format that is not a text simply compares unequal, so it needs no type check of its own.
    if (!m.contains("format") || m["format"] != FormatName) {
        error = std::string("malformed manifest: \"format\" must be \"") + FormatName + "\"";
        return false;
    }
    // Integer yields an empty result for a value it does not accept, and an empty result never
    // equals FormatVersion; a version written as a text thus ends in the same fault as an unknown
    // number.
    if (!m.contains("version") || jsonchecks::Integer<int>(m["version"]) != FormatVersion) {
        error = "malformed manifest: unsupported \"version\" (this reader knows version 1)";
        return false;
    }
    if (m.contains("name")) {
        if (!m["name"].is_string()) {
            error = "malformed manifest: \"name\" must be a text";
            return false;
        }
        out.name = m["name"].get<std::string>();
    }
    // Stands in for a missing "objects". It has to be a named value that outlives the loop, since
    // the reference below binds to it or to the manifest's own list without a copy.
    const json empty = json::array();
    const json& objects = m.contains("objects") ? m["objects"] : empty;
    if (!objects.is_array()) {
        error = "malformed manifest: \"objects\" must be a list";
        return false;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        const std::string where = "object " + std::to_string(i);
        if (!o.is_object() || !o.contains("type") || !o["type"].is_string() || !o.contains("name") ||
            !o["name"].is_string()) {
            error = "malformed manifest: " + where + " needs a type and a name";
            return false;
        }
        BundleObject obj;
        obj.type = o["type"].get<std::string>();
        obj.name = o["name"].get<std::string>();
        // A full copy, so the result does not depend on the manifest, which in Read is gone once
        // the call returns.
        obj.desc = o;
        const auto& types = ObjectTypes();
        // Kinds registered by other layers (timelines, profiles, framework assets) check their own entries.
        const AssetKinds::Entry* kind = AssetKinds::Find(obj.type);
        // A kind registered without a check function is accepted at this point. One registered
        // under a built-in name does not switch off the built-in rules: its own check runs first,
        // then CheckObject.
        if (kind && kind->check) {
            if (std::string e = kind->check(o); !e.empty()) {
                error = "malformed manifest: " + where + " ('" + obj.name + "'): " + e;
                return false;
            }
        }
        if (!kind && std::find(types.begin(), types.end(), obj.type) == types.end()) {
            error = "malformed manifest: " + where + " ('" + obj.name + "') has the unknown type '" + obj.type + "'";
            return false;
        }
        if (std::string e = CheckObject(obj.type, o); !e.empty()) {
            error = "malformed manifest: " + where + " ('" + obj.name + "'): " + e;
            return false;
        }
        if (obj.type == "prefab") {
            if (!o.contains("root")) {
                error = "malformed manifest: " + where + " ('" + obj.name + "'): root is missing";
                return false;
            }
            std::string e;
            if (!PrefabNode::FromJson(o["root"], obj.root, e)) {
                // The depth fault is passed on in the same words the bounds check uses for the
                // whole manifest; any other fault gets the object's place and name in front.
                error = e == PrefabNode::TooDeep ? std::string(TooDeep)
                                                 : "malformed manifest: " + where + " ('" + obj.name + "'): " + e;
                return false;
            }
        }
        // Runs after CheckObject, so the fields it covers have their proper form by now. Other
        // types may use these keys for something else, hence a value that is no text is passed
        // over, and floorMap counts for text assets alone.
        for (const char* key : {"file", "pixels", "floorMap"}) {
            // Wrapped in a string_view to compare the characters; two plain char pointers would
            // compare by address.
            if (key == std::string_view("floorMap") && obj.type != "text") continue;
            auto it = o.find(key);
            if (it == o.end() || !it->is_string()) continue;
            const std::string file = it->get<std::string>();
            const std::size_t limit = PayloadLimit(obj.type);
            // Without a fetch function each named payload counts as missing, so such a call suits
            // only manifests that name none.
            const Fetch got = fetch ? fetch(file, limit, obj.payload) : Fetch::Missing;
            const std::string which = "payload '" + file + "' of " + where + " ('" + obj.name + "')";
            if (got == Fetch::Missing) {
                error = "missing " + which;
                return false;
            }
            // The fetch function made in Read never gives this answer; the case is there for other
            // functions passed to Parse.
            if (got == Fetch::Outside) {
                error = which + OutsideFolder;
                return false;
            }
            if (got == Fetch::TooLarge) {
                error = which + " is larger than " + Megabytes(limit) + ", the most " + PayloadOwner(obj.type) +
                        " may hold";
                return false;
            }
            if (got != Fetch::Ok) {
                error = which + " cannot be read";
                return false;
            }
        }
        // CheckObject has accepted width and height, so both results can be dereferenced. The
        // probe exists to ask Texture for the bytes per pixel of the format, with its default
        // format when none is given.
        if (obj.type == "texture" && !obj.payload.empty()) {
            Texture probe("", *jsonchecks::Integer<int>(o["width"]), *jsonchecks::Integer<int>(o["height"]));
            if (o.contains("format")) probe.format = o["format"].get<std::string>();
            // The cast comes first so that the whole product is computed in size_t and not in int.
            // At 4 bytes per pixel a 4 by 2 texture needs 32 bytes, and a payload of 31 or 33 is
            // refused.
            const std::size_t want = static_cast<std::size_t>(probe.width) * probe.height * probe.BytesPerPixel();
            if (obj.payload.size() != want) {
                error = "payload of " + where + " ('" + obj.name + "') holds " + std::to_string(obj.payload.size()) +
                        " bytes, its size and format need " + std::to_string(want);
                return false;
            }
        }
        // Added only after every check of the object has passed, and in manifest order.
        out.objects.push_back(std::move(obj));
    }
    if (m.contains("scenes")) {
        if (!m["scenes"].is_array()) {
            error = "malformed manifest: \"scenes\" must be a list";
            return false;
        }
        for (std::size_t i = 0; i < m["scenes"].size(); ++i) {
            const json& s = m["scenes"][i];
            const std::string where = "scene " + std::to_string(i);
            // A scene must have a name that is not empty, whereas an object only needs its name to
            // be a text.
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
                error = "malformed manifest: " + where + " needs a name";
                return false;
            }
            BundleScene scene;
            scene.name = s["name"].get<std::string>();
            if (s.contains("roots")) {
                if (!s["roots"].is_array()) {
                    error = "malformed manifest: " + where + ": roots must be a list";
                    return false;
                }
                for (const json& r : s["roots"]) {
                    PrefabNode node;
                    std::string e;
                    // Each root is a tree of its own and counts its depth from itself, so the
                    // number of roots does not add to it.
                    if (!PrefabNode::FromJson(r, node, e)) {
                        error = e == PrefabNode::TooDeep
                                    ? std::string(TooDeep)
                                    : "malformed manifest: " + where + " ('" + scene.name + "'): " + e;
                        return false;
                    }
                    scene.roots.push_back(std::move(node));
                }
            }
            // The scene's navigation mesh: a `navmesh` object of this bundle.
            if (s.contains("navmesh") && s["navmesh"].is_object()) {
                // Or built when the scene loads: {"build": {settings}}.
                const json& n = s["navmesh"];
                NavMeshBuildSettings settings;
                std::string e;
                // Exactly one key is allowed, so {"build": {}, "agent": 1} is refused instead of
                // having its second key ignored.
                if (!n.contains("build") || n.size() != 1) {
                    error = "malformed manifest: " + where + " ('" + scene.name +
                            "'): navmesh must name a navmesh object of the bundle or be {\"build\": {...}}";
                    return false;
                }
                if (!NavMeshBuildSettings::FromJson(n["build"], settings, e)) {
                    error = "malformed manifest: " + where + " ('" + scene.name + "'): navmesh: " + e;
                    return false;
                }
                // The settings were parsed only as a check; the scene keeps the JSON they came
                // from.
                scene.navMeshBuild = n["build"];
            } else if (s.contains("navmesh")) {
                const json& n = s["navmesh"];
                // All objects have been read by now, so their order in the manifest does not
                // matter. Both type and name must match: for "ground", a mesh called ground is not
                // enough. The is_string test guards the get inside the lambda.
                const bool found = n.is_string() && std::any_of(out.objects.begin(), out.objects.end(), [&](const BundleObject& o) {
                                       return o.type == "navmesh" && o.name == n.get<std::string>();
                                   });
                if (!found) {
                    error = "malformed manifest: " + where + " ('" + scene.name + "'): navmesh must name a navmesh object of the bundle";
                    return false;
                }
                scene.navMesh = n.get<std::string>();
            }
            out.scenes.push_back(std::move(scene));
        }
    }
    return true;
}

bool BundleReader::Read(const std::string& path, BundleData& out, std::string& error) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined gives the same answer
    // as a missing file, and so does a folder.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    int zerr = 0;
    // The consistency flag makes libzip run stricter checks on the archive while opening it; a
    // failure shows up as ZIP_ER_INCONS and is reported below like a file that is no zip at all.
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!z) {
        if (zerr == ZIP_ER_NOZIP || zerr == ZIP_ER_INCONS) {
            error = "not a zip archive";
        } else {
            zip_error_t ze;
            zip_error_init_with_code(&ze, zerr);
            // The message belongs to the error object, so it must be copied into the string before
            // zip_error_fini releases it.
            error = std::string("cannot open the archive: ") + zip_error_strerror(&ze);
            zip_error_fini(&ze);
        }
        return false;
    }
    const zip_int64_t manifestIndex = zip_name_locate(z.get(), ManifestName, 0);
    if (manifestIndex < 0) {
        error = std::string("no manifest (\"") + ManifestName + "\" is missing)";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    const Fetch got = ReadEntry(z.get(), manifestIndex, MaxManifestBytes, bytes);
    if (got != Fetch::Ok) {
        error = got == Fetch::TooLarge ? ManifestTooLarge() : "the manifest cannot be read";
        return false;
    }
    // A view into bytes, not a copy; bytes must stay unchanged until the text has been parsed.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    json manifest;
    if (!ParseManifestText(text, manifest, error)) return false;
    zip_t* raw = z.get();
    // Borrows the archive from z without owning it. That holds because the function is used only
    // by the Parse call below, while z is still open.
    PayloadFetch fetch = [raw](const std::string& file, std::size_t limit, std::vector<std::uint8_t>& payload) {
        // The manifest is not accepted as a payload of its own bundle, and an empty name is
        // answered without a lookup.
        if (file.empty() || file == ManifestName) return Fetch::Missing;
        const zip_int64_t index = zip_name_locate(raw, file.c_str(), 0);
        return index < 0 ? Fetch::Missing : ReadEntry(raw, index, limit, payload);
    };
    if (!Parse(manifest, fetch, out, error)) return false;
    // Set after Parse, which resets the whole output when it starts. It is the size of the archive
    // on disk, not of the inflated contents.
    out.fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    return true;
}

}  // namespace engine
