/*
 * Writes the state of the scenes as JSON and decides which requested dumps are due. All gathers
 * the frame, the scenes and the global render state; for each scene SceneObjects walks the roots,
 * AddObjects flattens the tree into a list, and Object and Component describe one entry each.
 * Registered dumpers see each component's JSON last and may change it. ParseSceneDumpRequest turns
 * text into a request, and RunSceneDumps and RunEndSceneDumps pass the due ones to WriteFile. The
 * list of dumpers is the only state kept here between calls.
 */
#include "engine/scene/SceneDump.h"

#include <cxxabi.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Lightmap.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace scenedump {

namespace {

// Being local to the function, the list is built on first use, so a dumper can be added even while
// other static objects are still being set up.
std::vector<ComponentDumper>& Dumpers() {
    static std::vector<ComponentDumper> s_dumpers;
    return s_dumpers;
}

// -0 and 0 read the same in a dump, so two runs that differ only there compare equal.
float Plain(float v) { return v == 0.0f ? 0.0f : v; }
nlohmann::json Vec(const Vector3& v) { return {Plain(v.x), Plain(v.y), Plain(v.z)}; }
nlohmann::json Quat(const Quaternion& q) { return {Plain(q.x), Plain(q.y), Plain(q.z), Plain(q.w)}; }
nlohmann::json Vec4(const engine::Material::Vector4& v) { return {Plain(v[0]), Plain(v[1]), Plain(v[2]), Plain(v[3])}; }
nlohmann::json Vec2(const Vector2& v) { return {Plain(v.x), Plain(v.y)}; }

// The registered name, else the C++ name of the type (components only code adds).
std::string TypeName(const engine::Component& c) {
    if (const ComponentRegistry::Entry* e = ComponentRegistry::FindFor(c)) return e->typeName;
    const char* raw = typeid(c).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it is released with free, not delete. If it
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

// Adds the object before its children, so the tree becomes a flat list in depth-first order: A,
// A/B, A/B/C, A/D. Inactive objects are listed too. Siblings with the same name get the same path,
// so a path is no unique key.
void AddObjects(const GameObject& go, const std::string& path, nlohmann::json& out) {
    out.push_back(scenedump::Object(go, path));
    const Transform* t = go.GetTransform();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->GetGameObject();
        if (child && child->IsAlive()) AddObjects(*child, path + "/" + child->GetName(), out);
    }
}

}  // namespace

// Dumpers run in the order they were added, for every component dumped, until
// ClearComponentDumpers.
void AddComponentDumper(ComponentDumper dumper) { Dumpers().push_back(std::move(dumper)); }
void ClearComponentDumpers() { Dumpers().clear(); }

// Floats, colours, vectors and textures share one "properties" object. If a name occurs in two of
// the maps, the later one written wins, textures last.
nlohmann::json Material(const engine::Material& m) {
    nlohmann::json j;
    j["name"] = m.GetName();
    j["shader"] = m.shaderName;
    j["renderQueue"] = m.renderQueue();
    nlohmann::json props = nlohmann::json::object();
    for (const auto& [k, v] : m.floats) props[k] = Plain(v);
    for (const auto& [k, v] : m.colors) props[k] = Vec4(v);
    for (const auto& [k, v] : m.vectors) props[k] = Vec4(v);
    // An unset texture keeps its key with null, which tells it apart from a property the material
    // doesn't have.
    for (const auto& [k, v] : m.textures) props[k] = v ? nlohmann::json(v->GetName()) : nlohmann::json(nullptr);
    j["properties"] = std::move(props);
    nlohmann::json st = nlohmann::json::object();
    // Indexing creates the entry when needed, so a texture with only a scale gets no "offset", and
    // one with both gets them in the same object.
    for (const auto& [k, v] : m.textureScales) st[k]["scale"] = Vec2(v);
    for (const auto& [k, v] : m.textureOffsets) st[k]["offset"] = Vec2(v);
    // The key is left out when there is nothing to say, unlike "disabledPasses", which is written
    // even when empty.
    if (!st.empty()) j["textureTransforms"] = std::move(st);
    j["disabledPasses"] = nlohmann::json::array();
    for (const std::string& p : m.disabledPasses) j["disabledPasses"].push_back(p);
    return j;
}

// The fields come from the first case that fits: an inert component's stored fields, a Transform's
// local values, or the registered writer. Without any of them they start empty. The blocks after
// that add to the fields by base type, so a component can pass through several, and they overwrite
// equal keys except "enabled".
nlohmann::json Component(const engine::Component& c) {
    nlohmann::json j;
    j["type"] = TypeName(c);
    nlohmann::json fields = nlohmann::json::object();
    // An inert component carries the type name and fields it stands for, so those replace the C++
    // type found above; "inert" marks the entry as such.
    if (const auto* inert = c.As<InertComponent>()) {
        j["type"] = inert->typeName;
        fields = inert->fields;
        fields["inert"] = true;
    } else if (const auto* t = c.As<Transform>()) {
        j["type"] = "Transform";
        fields["localPosition"] = Vec(t->localPosition());
        fields["localRotation"] = Quat(t->localRotation());
        fields["localScale"] = Vec(t->localScale());
    } else if (const ComponentRegistry::Entry* e = ComponentRegistry::FindFor(c); e && e->writer) {
        // A writer that throws costs only its own fields: the error text takes their place and the
        // dump goes on.
        try {
            fields = e->writer(c);
        } catch (const std::exception& ex) {
            fields = nlohmann::json::object();
            fields["error"] = std::string("cannot write the fields: ") + ex.what();
        }
        // Keys are added below, and the JSON library throws when a key is set on a number or an
        // array. A writer that answers 7 therefore becomes {"value": 7}.
        if (!fields.is_object()) fields = nlohmann::json::object({{"value", fields}});
    }
    const engine::Component& any = c;
    // A writer's own "enabled" is kept; the flag is added only where it is missing.
    if (const auto* b = any.As<Behaviour>(); b && !fields.contains("enabled")) fields["enabled"] = b->IsEnabled();
    if (const auto* r = any.As<Renderer>()) {
        nlohmann::json mats = nlohmann::json::array();
        // An empty slot is written as null rather than skipped, so position i here, in
        // "materialIds" and in the renderer's list is the same slot.
        for (const auto& m : r->sharedMaterials()) mats.push_back(m ? Material(*m) : nlohmann::json(nullptr));
        fields["materials"] = std::move(mats);
        // The material objects themselves, so a dump shows which renderers share one.
        nlohmann::json ids = nlohmann::json::array();
        for (const auto& m : r->sharedMaterials())
            ids.push_back(m ? nlohmann::json(m->GetInstanceID()) : nlohmann::json(nullptr));
        fields["materialIds"] = std::move(ids);
        if (const auto* smr = any.As<SkinnedMeshRenderer>())
            fields["subMeshCount"] = smr->GetSharedMesh() ? smr->GetSharedMesh()->subMeshCount() : 0;
    }
    // What a UI draw would take: the renderer's vertices and colour, and a graphic's vertex count.
    if (const auto* cr = any.As<CanvasRenderer>()) {
        j["type"] = "CanvasRenderer";
        const Color c = cr->GetColor();
        fields["vertexCount"] = cr->vertexCount();
        fields["color"] = {Plain(c.r), Plain(c.g), Plain(c.b), Plain(c.a)};
        fields["materialCount"] = cr->materialCount();
    }
    // The count is read from the first CanvasRenderer on the graphic's own object. Without one, no
    // count is added here.
    if (const auto* g = any.As<Graphic>())
        if (const auto* cr = g->GetGameObject()->GetComponent<CanvasRenderer>())
            fields["vertexCount"] = cr->vertexCount();
    // What a camera drew into last: its target's size (null: the screen), its renders, its fog.
    if (const auto* cam = any.As<Camera>()) {
        fields["targetTextureSize"] = cam->targetTexture ? nlohmann::json{cam->targetTexture->width(), cam->targetTexture->height()}
                                                         : nlohmann::json(nullptr);
        fields["renderCount"] = cam->renderCount();
        fields["lastRenderFog"] = cam->lastRenderFog();
    }
    if (const auto* col = any.As<Collider>()) {
        const Bounds b = col->bounds();
        fields["bounds"] = {{"center", Vec(b.center)}, {"size", Vec(b.size())}};
    }
    j["fields"] = std::move(fields);
    // Runs after "fields" is in place, so a dumper gets the full entry, including what earlier
    // dumpers changed. The guard is entered separately for each dumper.
    for (const ComponentDumper& d : Dumpers()) {
        Engine::Guard("scene dump", &c, [&] { d(c, j); });
    }
    return j;
}

// Position, rotation and scale here are those in the world; the local ones stand in the
// Transform's entry under "components".
nlohmann::json Object(const GameObject& go, const std::string& path) {
    nlohmann::json j;
    j["path"] = path;
    j["activeSelf"] = go.ActiveSelf();
    j["activeInHierarchy"] = go.ActiveInHierarchy();
    j["layer"] = go.GetLayer();
    j["tag"] = go.GetTag();
    const Transform* t = go.GetTransform();
    j["position"] = Vec(t->position());
    j["rotation"] = Quat(t->rotation());
    j["lossyScale"] = Vec(t->lossyScale());
    nlohmann::json comps = nlohmann::json::array();
    for (const engine::Component* c : go.GetAllComponents())
        if (c && c->IsAlive()) comps.push_back(Component(*c));
    j["components"] = std::move(comps);
    return j;
}

// Each root starts its own path with its bare name, without the scene's name or a leading slash.
nlohmann::json SceneObjects(const Scene& scene) {
    nlohmann::json j;
    j["name"] = scene.name;
    nlohmann::json objects = nlohmann::json::array();
    for (const GameObject* root : scene.GetRootGameObjects())
        if (root && root->IsAlive()) AddObjects(*root, root->GetName(), objects);
    j["objects"] = std::move(objects);
    return j;
}

nlohmann::json All() {
    nlohmann::json j;
    j["frame"] = Time::frameCount();
    nlohmann::json scenes = nlohmann::json::array();
    for (int i = 0; i < SceneManager::sceneCount(); ++i) scenes.push_back(SceneObjects(SceneManager::GetSceneAt(i)));
    // The scene of kept objects is asked for separately and comes last, if there is one.
    if (const Scene* kept = SceneManager::GetDontDestroyOnLoadScene()) scenes.push_back(SceneObjects(*kept));
    j["scenes"] = std::move(scenes);
    nlohmann::json globals = nlohmann::json::object();
    for (const auto& [name, value] : Shader::GlobalFloats()) globals[name] = Plain(value);
    j["shaderGlobalFloats"] = std::move(globals);
    nlohmann::json colors = nlohmann::json::object();
    for (const auto& [name, value] : Shader::GlobalColors()) colors[name] = Vec4(value);
    j["shaderGlobalColors"] = std::move(colors);
    nlohmann::json vectors = nlohmann::json::object();
    for (const auto& [name, value] : Shader::GlobalVectors()) vectors[name] = Vec4(value);
    j["shaderGlobalVectors"] = std::move(vectors);
    const Color fogColor = RenderSettings::fogColor();
    // A braced list of name and value pairs becomes a JSON object, while a plain list of numbers,
    // as for the colour, becomes an array.
    j["fog"] = {{"on", RenderSettings::fog()},
                {"color", {Plain(fogColor.r), Plain(fogColor.g), Plain(fogColor.b), Plain(fogColor.a)}},
                {"start", Plain(RenderSettings::fogStartDistance())},
                {"end", Plain(RenderSettings::fogEndDistance())}};
    nlohmann::json lines = nlohmann::json::array();
    for (const DebugLine& l : DebugDraw::Lines())
        lines.push_back({{"start", Vec(l.start)},
                         {"end", Vec(l.end)},
                         {"color", {Plain(l.color.r), Plain(l.color.g), Plain(l.color.b), Plain(l.color.a)}},
                         {"duration", Plain(l.duration)},
                         {"startTime", Plain(l.startTime)},
                         {"frame", l.frame}});
    j["debugLines"] = std::move(lines);
    j["lightmapSettings"] = LightmapSettings::ToJson();
    return j;
}

// Writes a neighbouring .tmp file and renames it over the target, so a failed write leaves an
// earlier dump as it was. On failure the reason goes to error, which must not be null.
bool WriteFile(const std::string& path, std::string* error) {
    const std::string text = All().dump(2) + "\n";
    const std::string tmp = path + ".tmp";
    {
        // The block closes the stream before the rename; some platforms refuse to move an open
        // file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = "cannot write " + tmp;
            return false;
        }
        out << text;
        // Output may sit in the buffer until now, so a full disk may show only after the flush;
        // the check has to follow it.
        out.flush();
        if (!out) {
            *error = "cannot write " + tmp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The leftover .tmp is removed; this call reuses ec, so the rename's own error code is
        // gone afterwards.
        std::filesystem::remove(tmp, ec);
        *error = "cannot replace " + path;
        return false;
    }
    return true;
}

}  // namespace scenedump

// Splits at the first colon, so the file name may hold more of them: "120:a:b.json" means frame
// 120 and file "a:b.json". "end:last.json" asks for the dump at the end. On failure only error is
// written and out stays untouched.
bool ParseSceneDumpRequest(const std::string& text, SceneDumpRequest* out, std::string* error) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        *error = "needs FRAME:FILE, not '" + text + "'";
        return false;
    }
    if (text.compare(0, colon, "end") == 0 && colon + 1 < text.size()) {
        out->frame = 0;
        out->atEnd = true;
        out->file = text.substr(colon + 1);
        return true;
    }
    long long frame = 0;
    const char* b = text.data();
    const char* e = text.data() + colon;
    auto [p, ec] = std::from_chars(b, e, frame);
    // from_chars stops at the first character that is no digit, so p must have reached the colon:
    // "12x:f" is refused. It also reports a number too large for long long, and takes neither
    // leading spaces nor a plus sign.
    if (colon == 0 || ec != std::errc() || p != e || frame < 1) {
        *error = "needs a frame number of 1 or more or \"end\" before ':', not '" + text.substr(0, colon) + "'";
        return false;
    }
    if (colon + 1 >= text.size()) {
        *error = "needs a file name after ':' in '" + text + "'";
        return false;
    }
    out->frame = frame;
    out->atEnd = false;
    out->file = text.substr(colon + 1);
    return true;
}

namespace {
// Writes the requests `due` picks; a failed write is reported through report.
template <class Due>
void WriteDue(const std::vector<SceneDumpRequest>& requests, Due&& due,
              const std::function<void(const std::string&)>& report) {
    for (const SceneDumpRequest& r : requests) {
        if (!due(r)) continue;
        std::string error;
        // The file is written whether or not there is a report function, and a failure doesn't
        // keep the remaining requests from being tried.
        if (!scenedump::WriteFile(r.file, &error) && report) report(error);
    }
}
}  // namespace

// The frame must match exactly: a request for frame 10 is written only by a call with 10, and one
// whose frame was passed over isn't made up later. Several requests for one frame are each
// written.
void RunSceneDumps(const std::vector<SceneDumpRequest>& requests, long long frameEnded,
                   const std::function<void(const std::string&)>& report) {
    WriteDue(requests, [frameEnded](const SceneDumpRequest& r) { return !r.atEnd && r.frame == frameEnded; }, report);
}

// Takes just the "end" requests, which RunSceneDumps leaves alone, so no request is due in both.
void RunEndSceneDumps(const std::vector<SceneDumpRequest>& requests,
                      const std::function<void(const std::string&)>& report) {
    WriteDue(requests, [](const SceneDumpRequest& r) { return r.atEnd; }, report);
}

}  // namespace engine
