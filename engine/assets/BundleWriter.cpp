/*
 * Collects JSON entries and payload bytes, from Add calls or from a source folder, and turns them
 * into a zip archive. Both routes end in WriteBundle, which lets BundleReader parse the manifest
 * and fetch its payloads before the output path is touched, then writes the manifest and the
 * payloads that were fetched. The folder route first runs the registered packers, so
 * SetPayloadPacker has to be called before PackDirectory; Write does not consult them. That packer
 * table is shared by the whole process, while entries and payloads belong to one writer.
 */
#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/assets/BundleReader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

using nlohmann::json;

// The object name goes in unchanged, so a texture "ui/icon" is stored as "payload/ui/icon.raw".
// The extension keeps a texture and a text of the same name apart; two textures of one name share
// a single payload.
std::string PayloadName(const std::string& object, const char* ext) { return "payload/" + object + ext; }

// Replaces whatever out held. A missing path or a folder answers false, while an empty file
// answers true with no bytes.
bool ReadWhole(const std::filesystem::path& p, BundleWriter::Bytes& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A payload name stays inside the bundle's own tree.
bool SafeName(const std::string& file) {
    // Backslashes are refused outright because the loop below splits at '/' only, so "a\\..\\b"
    // would otherwise pass as one harmless part.
    if (file.empty() || file.front() == '/' || file.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The bound includes size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses. For "a/b" the parts are "a" and "b", then
    // start becomes 4 and the loop ends.
    while (start <= file.size()) {
        std::size_t end = file.find('/', start);
        if (end == std::string::npos) end = file.size();
        const std::string part = file.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

BundleWriter::BundleWriter(std::string name) : m_Name(std::move(name)) {}

BundleWriter& BundleWriter::AddPrefab(const std::string& name, const PrefabNode& root) {
    return AddObject({{"type", "prefab"}, {"name", name}, {"root", root.ToJson()}});
}

BundleWriter& BundleWriter::AddTexture(const std::string& name, int width, int height, Bytes pixels,
                                       const std::string& format) {
    json entry = {{"type", "texture"}, {"name", name}, {"width", width}, {"height", height}, {"format", format}};
    // Without pixels the entry gets no "pixels" key at all, so the manifest does not name a
    // payload that was never added.
    if (!pixels.empty()) {
        const std::string file = PayloadName(name, ".raw");
        entry["pixels"] = file;
        AddPayload(file, std::move(pixels));
    }
    return AddObject(std::move(entry));
}

BundleWriter& BundleWriter::AddSprite(const std::string& name, const std::string& texture, Sprite::Rect rect,
                                      float pivotX, float pivotY) {
    // The JSON library reads a braced list as an object only when each element is a pair starting
    // with a string. The outer list therefore becomes an object, while "rect" and "pivot" become
    // arrays of four and two numbers.
    return AddObject({{"type", "sprite"},
                      {"name", name},
                      {"texture", texture},
                      {"rect", {rect.x, rect.y, rect.width, rect.height}},
                      {"pivot", {pivotX, pivotY}}});
}

BundleWriter& BundleWriter::AddMaterial(const std::string& name, const std::string& shader, const json& properties) {
    json entry = {{"type", "material"}, {"name", name}, {"shader", shader}};
    // Properties land beside "type" and "name" at the top level of the entry, not in a nested
    // object, so a key such as "shader" in them replaces the argument. Anything but a JSON object
    // is ignored.
    if (properties.is_object())
        for (auto& [k, v] : properties.items()) entry[k] = v;
    return AddObject(std::move(entry));
}

BundleWriter& BundleWriter::AddMesh(const std::string& name, const std::vector<std::array<float, 3>>& vertices,
                                    const std::vector<std::vector<int>>& subMeshes, int bindposes) {
    nlohmann::json v = nlohmann::json::array();
    for (auto& p : vertices) v.push_back({p[0], p[1], p[2]});
    return AddObject({{"type", "mesh"}, {"name", name}, {"vertices", v}, {"subMeshes", subMeshes}, {"bindposes", bindposes}});
}

BundleWriter& BundleWriter::AddMesh(const Mesh& mesh) {
    json entry = {{"type", "mesh"}, {"name", mesh.GetName()}, {"bindposes", mesh.bindposeCount}};
    json v = json::array();
    for (const Vector3& p : mesh.vertices) v.push_back({p.x, p.y, p.z});
    entry["vertices"] = std::move(v);
    entry["subMeshes"] = mesh.subMeshes;
    // Adds one vertex channel as an array of rows, with row deciding how many numbers each holds:
    // two for uv, three for normals, four for colors and tangents. An empty channel leaves its key
    // out.
    auto channel = [&entry](const char* field, const auto& list, auto row) {
        if (list.empty()) return;
        json out = json::array();
        for (const auto& e : list) out.push_back(row(e));
        entry[field] = std::move(out);
    };
    channel("uv", mesh.uv, [](const Vector2& t) { return json{t.x, t.y}; });
    channel("uv2", mesh.uv2, [](const Vector2& t) { return json{t.x, t.y}; });
    channel("normals", mesh.normals, [](const Vector3& n) { return json{n.x, n.y, n.z}; });
    channel("colors", mesh.colors, [](const Color& c) { return json{c.r, c.g, c.b, c.a}; });
    channel("tangents", mesh.tangents, [](const std::array<float, 4>& t) { return json{t[0], t[1], t[2], t[3]}; });
    return AddObject(std::move(entry));
}

BundleWriter& BundleWriter::AddShader(const std::string& name) { return AddObject({{"type", "shader"}, {"name", name}}); }

BundleWriter& BundleWriter::AddAnimationClip(const std::string& name, float length, WrapMode wrapMode,
                                             const std::vector<AnimationEvent>& events,
                                             const std::vector<ClipCurve>& curves) {
    json evs = json::array();
    for (auto& e : events)
        evs.push_back({{"time", e.time},
                       {"function", e.functionName},
                       {"string", e.stringParameter},
                       {"float", e.floatParameter},
                       {"int", e.intParameter}});
    json entry{{"type", "animation"},
               {"name", name},
               {"length", length},
               {"wrapMode", AnimationClip::WrapModeName(wrapMode)},
               {"events", std::move(evs)}};
    // Curves are left out when there are none, whereas "events" is written even as an empty array.
    // Each key is a row in the fixed order time, value, in tangent, out tangent.
    if (!curves.empty()) {
        json list = json::array();
        for (auto& c : curves) {
            json keys = json::array();
            for (auto& k : c.curve.keys) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
            list.push_back({{"path", c.path}, {"property", AnimationClip::CurvePropertyName(c.property)}, {"keys", keys}});
        }
        entry["curves"] = std::move(list);
    }
    return AddObject(std::move(entry));
}

BundleWriter& BundleWriter::AddAudioClip(const std::string& name, float length, int channels, int frequency) {
    return AddObject(
        {{"type", "audio"}, {"name", name}, {"length", length}, {"channels", channels}, {"frequency", frequency}});
}

BundleWriter& BundleWriter::AddTextAsset(const std::string& name, const std::string& bytes) {
    // Unlike textures and fonts, a text gets its payload and "file" key even when it has no bytes.
    const std::string file = PayloadName(name, ".bytes");
    AddPayload(file, Bytes(bytes.begin(), bytes.end()));
    return AddObject({{"type", "text"}, {"name", name}, {"file", file}});
}

BundleWriter& BundleWriter::AddFont(const std::string& name, int fontSize, Bytes data) {
    json entry = {{"type", "font"}, {"name", name}, {"fontSize", fontSize}};
    if (!data.empty()) {
        const std::string file = PayloadName(name, ".font");
        entry["file"] = file;
        AddPayload(file, std::move(data));
    }
    return AddObject(std::move(entry));
}

BundleWriter& BundleWriter::AddScene(const std::string& name, const std::vector<PrefabNode>& roots,
                                     const std::string& navMesh) {
    // Scenes go into their own array, apart from the objects. The navmesh is recorded by name only
    // and is not looked up here, so its object may be added later.
    json rs = json::array();
    for (auto& r : roots) rs.push_back(r.ToJson());
    json scene = {{"name", name}, {"roots", std::move(rs)}};
    if (!navMesh.empty()) scene["navmesh"] = navMesh;
    m_Scenes.push_back(std::move(scene));
    return *this;
}

// Takes the entry without any check; faults surface when the bundle is written. The position in
// this array is the object's index in the manifest.
BundleWriter& BundleWriter::AddObject(json entry) {
    m_Objects.push_back(std::move(entry));
    return *this;
}

// A second call with the same name replaces the first bytes. A payload that no manifest entry
// names may be added, but WriteBundle leaves it out.
BundleWriter& BundleWriter::AddPayload(const std::string& file, Bytes bytes) {
    m_Payloads[file] = std::move(bytes);
    return *this;
}

// "objects" is present even when empty; "name" and "scenes" appear only when they hold something.
json BundleWriter::Manifest() const {
    json m = {{"format", BundleReader::FormatName}, {"version", BundleReader::FormatVersion}};
    if (!m_Name.empty()) m["name"] = m_Name;
    m["objects"] = m_Objects;
    if (!m_Scenes.empty()) m["scenes"] = m_Scenes;
    return m;
}

// The manifest is turned into text and parsed again by WriteBundle, so bundles built in code meet
// the same size and depth limits as packed folders. Strings must be valid UTF-8, since dump throws
// on other bytes.
bool BundleWriter::Write(const std::string& outPath, std::string& error) const {
    return WriteBundle(Manifest().dump(2), m_Payloads, outPath, error);
}

bool BundleWriter::WriteBundle(const std::string& manifestText, const std::map<std::string, Bytes>& payloads,
                               const std::string& outPath, std::string& error) {
    json manifest;
    if (!BundleReader::ParseManifestText(manifestText, manifest, error)) return false;
    for (auto& [file, bytes] : payloads) {
        // A payload called like the manifest would overwrite the manifest's own entry in the
        // archive, as entries are added with ZIP_FL_OVERWRITE. The check covers every payload
        // given, even those the manifest does not name.
        if (!SafeName(file) || file == BundleReader::ManifestName) {
            error = "payload name '" + file + "' is not a plain relative path";
            return false;
        }
    }
    BundleData check;
    std::set<std::string> named;
    // Serves the parse from memory and notes each name it hands out. With payloads "a.raw" and
    // "b.raw" and a manifest naming only "a.raw", named ends up holding "a.raw" alone, and this
    // set later decides what is archived. A payload of exactly limit bytes is accepted.
    auto fetch = [&payloads, &named](const std::string& file, std::size_t limit, Bytes& out) {
        auto it = payloads.find(file);
        if (it == payloads.end()) return BundleReader::Fetch::Missing;
        if (it->second.size() > limit) return BundleReader::Fetch::TooLarge;
        out = it->second;
        named.insert(file);
        return BundleReader::Fetch::Ok;
    };
    if (!BundleReader::Parse(manifest, fetch, check, error)) return false;

    std::error_code ec;
    // Every content check lies above this line, so a bundle that fails them leaves an existing
    // file untouched; from here on the old file is gone. The result is ignored because having
    // nothing to remove is normal.
    std::filesystem::remove(outPath, ec);
    int zerr = 0;
    zip_t* z = zip_open(outPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!z) {
        error = "cannot create the file";
        return false;
    }
    auto add = [&](const std::string& name, const void* data, std::size_t size) {
        // The last argument 0 means libzip neither copies nor frees the data. It reads the bytes
        // only in zip_close, so the manifest text and payloads must stay alive and unchanged until
        // then, which the caller's references ensure.
        zip_source_t* src = zip_source_buffer(z, data, size, 0);
        if (!src) return false;
        if (zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it
            // still has to be freed here.
            zip_source_free(src);
            return false;
        }
        return true;
    };
    bool ok = add(BundleReader::ManifestName, manifestText.data(), manifestText.size());
    for (auto& [file, bytes] : payloads) {
        // Only what the manifest names goes in.
        if (named.contains(file)) ok = ok && add(file, bytes.data(), bytes.size());
    }
    if (!ok) {
        // The message is read before zip_discard, which frees the archive that holds it.
        error = std::string("cannot add to the archive: ") + zip_strerror(z);
        zip_discard(z);
        std::filesystem::remove(outPath, ec);
        return false;
    }
    // This is where the archive is really written, so a full disk shows up here and not in the
    // adds. A failed close leaves the archive open, hence the discard before the partial file is
    // removed.
    if (zip_close(z) != 0) {
        error = std::string("cannot write the archive: ") + zip_strerror(z);
        zip_discard(z);
        std::filesystem::remove(outPath, ec);
        return false;
    }
    return true;
}

namespace {

// Being a local static, the table is built on first use, so packers can be registered even while
// other globals are being initialised. It has no lock: registration must not overlap with packing
// on another thread.
std::map<std::string, BundleWriter::PayloadPacker>& Packers() {
    static std::map<std::string, BundleWriter::PayloadPacker> s_packers;
    return s_packers;
}

// Runs the packers over the text objects that name a source-form file; the packed bytes go
// into `payloads` under the name the manifest gives, where the payload fetch finds them.
bool PackSourcePayloads(const json& manifest, const std::filesystem::path& srcDir,
                        std::map<std::string, BundleWriter::Bytes>& payloads, std::string& error) {
    // A manifest of the wrong shape is no failure here; there is nothing to pack, and
    // BundleReader::Parse judges it afterwards. The same holds for the entries skipped below.
    if (!manifest.is_object() || !manifest.contains("objects") || !manifest["objects"].is_array()) return true;
    const json& objects = manifest["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        if (!o.is_object() || !o.contains("type") || o["type"] != "text") continue;
        for (const auto& [field, packer] : Packers()) {
            const auto it = o.find(field);
            if (it == o.end() || !it->is_string()) continue;
            const std::string file = it->get<std::string>();
            const std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "";
            // Names the culprit in each message, for example "floorMap 'maps/a.txt' of object 2
            // ('Floor')".
            const std::string which = field + " '" + file + "' of object " + std::to_string(i) + " ('" + name + "')";
            BundleWriter::Bytes source, packed;
            // Must come before the read, so that no path leading out of the source folder is
            // opened.
            if (!SafeName(file)) {
                error = which + BundleReader::OutsideFolder;
                return false;
            }
            if (!ReadWhole(srcDir / file, source)) {
                error = "missing " + which;
                return false;
            }
            std::string fault;
            if (!packer(source, packed, fault)) {
                error = which + ": " + fault;
                return false;
            }
            // Stored under the source file's own name, which makes the fetch in PackDirectory find
            // the packed bytes before it looks on disk. The source is read from the folder each
            // time, so a file named twice is not packed from its own packed form.
            payloads[file] = std::move(packed);
        }
    }
    return true;
}

}  // namespace

void BundleWriter::SetPayloadPacker(const std::string& field, PayloadPacker packer) {
    // An empty function unregisters the field, and a second packer for a field replaces the first.
    if (packer) Packers()[field] = std::move(packer);
    else Packers().erase(field);
}

BundleWriter& BundleWriter::AddNavMesh(const std::string& name, const NavMeshData& mesh) {
    json entry = mesh.ToJson();
    // Set after ToJson, so these two keys win over any of the same name it produced.
    entry["type"] = "navmesh";
    entry["name"] = name;
    return AddObject(std::move(entry));
}

bool BundleWriter::PackDirectory(const std::string& srcDir, const std::string& outPath, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(srcDir, ec)) {
        error = "no such folder";
        return false;
    }
    Bytes manifestBytes;
    const fs::path manifestPath = fs::path(srcDir) / BundleReader::ManifestName;
    // Keeps an oversized manifest from being read into memory. The error code is tested first
    // because file_size returns the largest possible value on failure; a missing manifest thus
    // falls through to the message below.
    if (const auto size = fs::file_size(manifestPath, ec); !ec && size > BundleReader::MaxManifestBytes) {
        error = BundleReader::ManifestTooLarge();
        return false;
    }
    if (!ReadWhole(manifestPath, manifestBytes)) {
        error = std::string("no manifest (\"") + BundleReader::ManifestName + "\" is missing)";
        return false;
    }
    const std::string text(manifestBytes.begin(), manifestBytes.end());
    json manifest;
    if (!BundleReader::ParseManifestText(text, manifest, error)) return false;
    // Gather the payloads the manifest names from the folder.
    std::map<std::string, Bytes> payloads;
    if (!PackSourcePayloads(manifest, srcDir, payloads, error)) return false;
    std::string missing;
    auto fetch = [&](const std::string& file, std::size_t limit, Bytes& out) {
        if (!SafeName(file)) return BundleReader::Fetch::Outside;
        // Holds packed payloads and files fetched earlier, so a file named by two objects is read
        // from disk once. The limit is compared again because it depends on the type of the object
        // asking.
        if (auto it = payloads.find(file); it != payloads.end()) {
            if (it->second.size() > limit) return BundleReader::Fetch::TooLarge;
            out = it->second;
            return BundleReader::Fetch::Ok;
        }
        const fs::path path = fs::path(srcDir) / file;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return BundleReader::Fetch::Missing;
        if (const auto size = fs::file_size(path, ec); !ec && size > limit) return BundleReader::Fetch::TooLarge;
        if (!ReadWhole(path, out)) return BundleReader::Fetch::Unreadable;
        // Checked again on the bytes actually read, since the size query may have failed or the
        // file may have grown in between.
        if (out.size() > limit) return BundleReader::Fetch::TooLarge;
        payloads[file] = out;
        return BundleReader::Fetch::Ok;
    };
    BundleData check;
    // This parse is what fills payloads, through fetch. WriteBundle then parses once more against
    // the gathered bytes alone, and the manifest goes into the archive as the text read from the
    // folder, with its formatting kept.
    if (!BundleReader::Parse(manifest, fetch, check, error)) return false;
    return WriteBundle(text, payloads, outPath, error);
}

}  // namespace engine
