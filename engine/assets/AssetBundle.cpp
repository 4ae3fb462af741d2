/*
 * Loads bundle files, turns their descriptions into live assets and feeds bundled scenes to the
 * SceneManager. Both load paths end in Open, which refuses a file that is already loaded, reads it
 * and stores the bundle in the shared State; asynchronous requests wait there until Pump, run at
 * each frame start, counts them down and completes them. Objects are made together on first demand
 * by MakeObjects and then served from m_Loaded. Unload only parks the bundle, and the next Pump
 * frees it, so raw bundle pointers stay usable until that frame start.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/JsonChecks.h"
#include "engine/assets/Material.h"
#include "engine/render/Mesh.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

using nlohmann::json;

// An asynchronous file load in waiting. The fail flag is copied from the hook when the request is
// made, whereas hold is looked up again on each frame.
struct PendingBundle {
    std::shared_ptr<AssetBundleCreateRequest> op;
    int remaining = 1;
    bool fail = false;
};

// An asynchronous object load in waiting. The bundle is held by a weak handle, so unloading it
// meanwhile leaves a null handle here and not a dangling pointer.
struct PendingObjects {
    std::shared_ptr<AssetBundleRequest> op;
    Ref<AssetBundle> bundle;
    int remaining = 1;
};

// The state shared by all bundles. Entries are unique_ptrs, so the raw pointers handed to callers
// stay valid when the vectors grow or a bundle moves from loaded to unloaded.
struct State {
    std::vector<std::unique_ptr<AssetBundle>> loaded;
    std::vector<std::unique_ptr<AssetBundle>> unloaded;  // freed at the next frame's start
    std::vector<PendingBundle> pendingBundles;
    std::vector<PendingObjects> pendingObjects;
    std::map<std::string, AssetBundle::LoadHook, std::less<>> hooks;
    int objectFrames = 1;
    bool pumping = false;
    bool sceneProvider = false;
};

State& S() {
    static State s;
    return s;
}

// Gives different spellings of one file the same key, so "x/../a.bundle" and "a.bundle" count as
// one load. If the path cannot be resolved, its text as given is the key.
std::string KeyOf(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// Matches the path text exactly, not the canonical key, so a hook applies only to loads that spell
// the path as it was registered. Without a hook the default one comes back: one frame of delay and
// no failure.
AssetBundle::LoadHook HookFor(const std::string& path) {
    auto it = S().hooks.find(path);
    return it == S().hooks.end() ? AssetBundle::LoadHook{} : it->second;
}

// A value of the wrong type is treated like an absent one and gives the fallback.
float Number(const json& o, const char* key, float fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Text(const json& o, const char* key, const std::string& fallback = "") {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// An integer the reader has checked already, or the default when absent.
int Integer(const json& o, const char* key, int fallback) {
    auto it = o.find(key);
    return it == o.end() ? fallback : jsonchecks::Integer<int>(*it).value_or(fallback);
}

// Does no checking of its own: v must be an array of at least four numbers.
Material::Vector4 Vec4(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()}; }

}  // namespace

// Fills a scene from the first live bundle, in load order, that has a scene of that name; later
// bundles with the same name are not consulted. If none has it, the scene is left as it is.
void BuildSceneFromBundles(Scene& scene) {
    for (auto& b : S().loaded) {
        if (!b->IsAlive()) continue;
        for (const BundleScene& s : b->m_Data.scenes) {
            if (s.name != scene.name) continue;
            // The lambda captures a weak handle, so a lookup made after the bundle is gone yields
            // null.
            ComponentContext ctx([bundle = Ref<AssetBundle>(b.get())](std::string_view name) -> std::shared_ptr<Asset> {
                return bundle ? bundle->LoadAsset(name) : nullptr;
            });
            for (const PrefabNode& root : s.roots) root.Build(nullptr, ctx);
            if (!s.navMesh.empty()) {
                // A name that finds no asset, or one that is not a navmesh, gives null here and is
                // skipped without a log line; only a failed install is logged.
                const auto mesh = std::dynamic_pointer_cast<NavMeshAsset>(b->LoadAsset(s.navMesh));
                std::string error;
                if (mesh && !NavMesh::Install(mesh->data, error))
                    Engine::LogError("the scene '" + s.name + "' cannot install its navigation mesh: " + error);
            }
            if (!s.navMeshBuild.is_null()) {
                // Built from the scene's colliders now that its objects exist; a failure leaves
                // the scene without a mesh of its own.
                NavMeshBuildSettings settings;
                std::string error;
                if (!NavMeshBuildSettings::FromJson(s.navMeshBuild, settings, error) ||
                    !NavMeshBuilder::BuildScene(scene, settings, error))
                    Engine::LogError("the scene '" + s.name + "' cannot build its navigation mesh: " + error);
            }
            return;
        }
    }
}

// The Object base is initialised before the members, so it reads path before m_Path moves from it.
// A manifest without a name leaves the file name as the bundle's name: "data/ui.bundle" becomes
// "ui.bundle".
AssetBundle::AssetBundle(std::string path, std::string key, BundleData data)
    : Object(std::filesystem::path(path).filename().string()),
      m_Path(std::move(path)),
      m_Key(std::move(key)),
      m_Data(std::move(data)) {
    m_Name = m_Data.name.empty() ? GetName() : m_Data.name;
}

AssetBundle::~AssetBundle() = default;

const std::string& AssetBundle::GetBundleName() const { return m_Name; }

// The common end of both load paths; what is the caller's name, used to start the log lines. The
// key check comes before the read, so a repeated load costs no file access, and a failed read
// leaves the shared state unchanged.
AssetBundle* AssetBundle::Open(const std::string& path, const char* what) {
    const std::string key = KeyOf(path);
    for (auto& b : S().loaded) {
        if (b->IsAlive() && b->m_Key == key) {
            Engine::LogError(std::string(what) + ": the bundle '" + path +
                             "' cannot be loaded because it is already loaded");
            return nullptr;
        }
    }
    BundleData data;
    std::string error;
    if (!BundleReader::Read(path, data, error)) {
        Engine::LogError(std::string(what) + ": cannot load the bundle '" + path + "': " + error);
        return nullptr;
    }
    // Installed once, after the first successful read. Both callbacks walk the current list of
    // bundles on each call, so bundles loaded or unloaded later need no further registration.
    if (!S().sceneProvider) {
        S().sceneProvider = true;
        SceneManager::SetSceneContentProvider([](Scene& scene) { BuildSceneFromBundles(scene); });
        SceneManager::SetSceneNameCheck([](const std::string& name) {
            for (auto& b : S().loaded)
                if (b->IsAlive())
                    for (const BundleScene& s : b->m_Data.scenes)
                        if (s.name == name) return true;
            return false;
        });
    }
    // Needed for synchronous loads too, since the pump is what frees a bundle after Unload.
    EnsurePump();
    // The constructor is private, so std::make_unique could not call it. State keeps ownership;
    // callers get a plain pointer that must not be deleted.
    S().loaded.push_back(std::unique_ptr<AssetBundle>(new AssetBundle(path, key, std::move(data))));
    return S().loaded.back().get();
}

// Of the test hook only fail matters here; delays, holds and failAtStart concern the asynchronous
// load.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    if (HookFor(path).fail) {
        Engine::LogError("AssetBundle.LoadFromFile: cannot load the bundle '" + path + "': failed by a test hook");
        return nullptr;
    }
    return Open(path, "AssetBundle.LoadFromFile");
}

// The file is not touched yet: Open runs in Pump when the delay is over. A bad or already loaded
// file therefore shows up as a completed request without a bundle, not as an exception. A delay of
// 0 or less is raised to 1, so the request cannot finish within this call.
std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    const LoadHook hook = HookFor(path);
    if (hook.failAtStart) throw std::runtime_error("AssetBundle.LoadFromFileAsync: cannot start loading '" + path + "'");
    EnsurePump();
    auto op = std::make_shared<AssetBundleCreateRequest>(path);
    S().pendingBundles.push_back({op, std::max(1, hook.delayFrames), hook.fail});
    return op;
}

// Subscribes Pump to the frame start once; without the flag each load would add another handler
// and the countdowns would run several times per frame.
void AssetBundle::EnsurePump() {
    AssetStore::InstallEngineHooks();
    if (S().pumping) return;
    S().pumping = true;
    Engine::Instance().onFrameStart() += MulticastDelegate<>::Handler([] { Pump(); });
}

void AssetBundle::Pump() {
    State& s = S();
    // The bundles unloaded since the last frame start are destroyed here, which ends the life of
    // any raw pointer still held to them.
    s.unloaded.clear();
    AssetStore::Sweep();
    // Completions may start further loads; those wait for the next frame.
    auto bundles = std::move(s.pendingBundles);
    // A moved-from vector has no guaranteed content, so it is emptied before new requests can be
    // added to it.
    s.pendingBundles.clear();
    std::vector<PendingBundle> keep;
    std::vector<std::shared_ptr<AsyncOperation>> done;
    for (auto& p : bundles) {
        // The hold test comes first and short-circuits, so a held request does not count down.
        // With a delay of 3, remaining goes 2, 1, 0 and the load finishes at the third frame
        // start.
        if (HookFor(p.op->m_Path).hold || --p.remaining > 0) {
            keep.push_back(std::move(p));
            continue;
        }
        // Each request that is due completes, whether or not the load worked; on failure m_Bundle
        // is simply not set. Of two requests for one file due in the same frame, the first gets
        // the bundle and Open refuses the second.
        if (p.fail) {
            Engine::LogError("AssetBundle.LoadFromFileAsync: cannot load the bundle '" + p.op->m_Path +
                             "': failed by a test hook");
        } else if (AssetBundle* b = Open(p.op->m_Path, "AssetBundle.LoadFromFileAsync")) {
            p.op->m_Bundle = Ref<AssetBundle>(b);
        }
        done.push_back(p.op);
    }
    // The waiting requests go back before any completion runs, so those started by completions
    // line up behind them.
    for (auto& p : keep) s.pendingBundles.push_back(std::move(p));

    auto objects = std::move(s.pendingObjects);
    s.pendingObjects.clear();
    std::vector<PendingObjects> keepObjects;
    for (auto& p : objects) {
        if (--p.remaining > 0) {
            keepObjects.push_back(std::move(p));
            continue;
        }
        // If the bundle was unloaded while the request waited, the handle is null and the request
        // completes without assets being set.
        if (AssetBundle* b = p.bundle.Get()) p.op->m_Assets = b->LoadAllAssets();
        done.push_back(p.op);
    }
    for (auto& p : keepObjects) s.pendingObjects.push_back(std::move(p));
    // Completions run last, when both queues are whole again, because their callbacks may load or
    // unload bundles and so change the shared state.
    for (auto& op : done) Engine::Guard("asset bundle load completed", [&] { op->Complete(); });
}

// Works in three passes: make each object in manifest order, resolve the references between them,
// then register them all. m_Made is set before the work, so a nested call returns at once and does
// not make a second set.
void AssetBundle::MakeObjects() {
    if (m_Made) return;
    m_Made = true;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> byName;
    std::vector<std::pair<const BundleObject*, std::shared_ptr<Asset>>> made;
    for (const BundleObject& o : m_Data.objects) {
        const json& d = o.desc;
        std::shared_ptr<Asset> a;
        if (o.type == "prefab") {
            a = std::make_shared<Prefab>(o.name, o.root);
        } else if (o.type == "texture") {
            // Missing fields fall back to defaults throughout this chain, while the direct [] and
            // get calls rely on the description having the right shape.
            auto t = std::make_shared<Texture>(o.name, Integer(d, "width", 0), Integer(d, "height", 0));
            t->format = Text(d, "format", "RGBA32");
            t->pixels = o.payload;
            a = t;
        } else if (o.type == "sprite") {
            auto sp = std::make_shared<Sprite>(o.name);
            if (d.contains("rect"))
                sp->rect = {d["rect"][0].get<float>(), d["rect"][1].get<float>(), d["rect"][2].get<float>(),
                            d["rect"][3].get<float>()};
            if (d.contains("pivot")) {
                sp->pivotX = d["pivot"][0].get<float>();
                sp->pivotY = d["pivot"][1].get<float>();
            }
            sp->pixelsPerUnit = Number(d, "pixelsPerUnit", 100.0f);
            a = sp;
        } else if (o.type == "material") {
            auto m = std::make_shared<Material>(o.name);
            m->shaderName = Text(d, "shader");
            if (d.contains("floats"))
                for (auto& [k, v] : d["floats"].items()) m->floats[k] = v.get<float>();
            if (d.contains("colors"))
                for (auto& [k, v] : d["colors"].items()) m->colors[k] = Vec4(v);
            if (d.contains("vectors"))
                for (auto& [k, v] : d["vectors"].items()) m->vectors[k] = Vec4(v);
            if (d.contains("textureScales"))
                for (auto& [k, v] : d["textureScales"].items()) m->textureScales[k] = {v[0].get<float>(), v[1].get<float>()};
            if (d.contains("textureOffsets"))
                for (auto& [k, v] : d["textureOffsets"].items())
                    m->textureOffsets[k] = {v[0].get<float>(), v[1].get<float>()};
            if (d.contains("disabledPasses"))
                for (auto& v : d["disabledPasses"]) m->disabledPasses.insert(v.get<std::string>());
            // Set only when the description has it, so a material without one keeps its own
            // default queue.
            if (d.contains("renderQueue")) m->SetRenderQueue(d["renderQueue"].get<int>());
            a = m;
        } else if (o.type == "shader") {
            auto sh = std::make_shared<Shader>(o.name);
            if (d.contains("properties")) {
                for (auto& p : d["properties"]) {
                    ShaderProperty prop;
                    prop.name = p["name"].get<std::string>();
                    Shader::ParsePropertyType(Text(p, "type", "Float"), prop.type);
                    // The default takes one of three forms: a number fills the first component, a
                    // string names a texture, and anything else is read as four numbers.
                    if (auto it = p.find("default"); it != p.end()) {
                        if (it->is_number()) prop.defaultValue[0] = it->get<float>();
                        else if (it->is_string()) prop.defaultTexture = it->get<std::string>();
                        else prop.defaultValue = Vec4(*it);
                    }
                    sh->properties.push_back(std::move(prop));
                }
            }
            if (d.contains("passes"))
                for (auto& v : d["passes"]) sh->passes.push_back(v.get<std::string>());
            if (d.contains("renderQueue")) sh->renderQueue = d["renderQueue"].get<int>();
            a = sh;
        } else if (o.type == "animation") {
            auto c = std::make_shared<AnimationClip>(o.name);
            c->length = Number(d, "length", 0);
            c->frameRate = Number(d, "frameRate", 30);
            // An unknown mode leaves the clip's initial WrapMode::Default, since the parser writes
            // only on a match.
            AnimationClip::ParseWrapMode(Text(d, "wrapMode", "Default"), c->wrapMode);
            if (d.contains("events"))
                for (auto& e : d["events"])
                    c->events.push_back({e["time"].get<float>(), e["function"].get<std::string>(), Text(e, "string"),
                                         Number(e, "float", 0), Integer(e, "int", 0)});
            if (d.contains("curves"))
                for (auto& j : d["curves"]) {
                    ClipCurve curve;
                    curve.path = Text(j, "path");
                    AnimationClip::ParseCurveProperty(Text(j, "property"), curve.property);
                    for (auto& k : j["keys"]) {
                        // A key has two numbers or four: [0, 1] is time 0, value 1 with flat
                        // tangents, and [0, 1, 2, 3] adds an inTangent of 2 and an outTangent of
                        // 3.
                        Keyframe key{k[0].get<float>(), k[1].get<float>()};
                        if (k.size() == 4) {
                            key.inTangent = k[2].get<float>();
                            key.outTangent = k[3].get<float>();
                        }
                        curve.curve.keys.push_back(key);
                    }
                    c->curves.push_back(std::move(curve));
                }
            a = c;
        } else if (o.type == "audio") {
            auto c = std::make_shared<AudioClip>(o.name);
            c->length = Number(d, "length", 0);
            c->channels = Integer(d, "channels", 2);
            c->frequency = Integer(d, "frequency", 44100);
            c->data = o.payload;
            a = c;
        } else if (o.type == "text") {
            auto t = std::make_shared<TextAsset>(o.name);
            // A payload takes precedence over inline text; with neither, the asset has no bytes.
            if (!o.payload.empty()) {
                t->bytes = o.payload;
            } else {
                const std::string inline_ = Text(d, "text");
                t->bytes.assign(inline_.begin(), inline_.end());
            }
            a = t;
        } else if (o.type == "mesh") {
            auto mesh = std::make_shared<Mesh>(o.name);
            if (d.contains("vertices"))
                for (auto& v : d["vertices"]) mesh->vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            if (d.contains("subMeshes"))
                for (auto& sub : d["subMeshes"]) {
                    auto& list = mesh->subMeshes.emplace_back();
                    for (auto& i : sub) list.push_back(i.get<std::int32_t>());
                }
            mesh->bindposeCount = Integer(d, "bindposes", 0);
            // The vertex channels, checked to hold one entry per vertex when the bundle was read.
            auto floats = [&d](const char* field, auto each) {
                if (auto it = d.find(field); it != d.end() && it->is_array())
                    for (auto& v : *it) each(v);
            };
            floats("uv", [&](const json& v) { mesh->uv.push_back({v[0].get<float>(), v[1].get<float>()}); });
            floats("uv2", [&](const json& v) { mesh->uv2.push_back({v[0].get<float>(), v[1].get<float>()}); });
            floats("normals", [&](const json& v) {
                mesh->normals.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            });
            floats("colors", [&](const json& v) {
                mesh->colors.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()});
            });
            floats("tangents", [&](const json& v) {
                mesh->tangents.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()});
            });
            a = mesh;
        } else if (o.type == "navmesh") {
            auto n = std::make_shared<NavMeshAsset>(o.name);
            std::string error;
            NavMeshData::FromJson(d, n->data, error);  // checked when the bundle was read
            a = n;
        } else if (o.type == "font") {
            auto f = std::make_shared<Font>(o.name);
            f->fontSize = Integer(d, "fontSize", 16);
            f->data = o.payload;
            if (d.contains("fontNames") && d["fontNames"].is_array())
                for (auto& n : d["fontNames"])
                    if (n.is_string()) f->fontNames.push_back(n.get<std::string>());
            // Entries that are not strings were skipped above; if no name is left, the font's own
            // name stands in, so the list is not empty.
            if (f->fontNames.empty()) f->fontNames.push_back(o.name);
            a = f;
        } else if (const AssetKinds::Entry* kind = AssetKinds::Find(o.type); kind && kind->make) {
            // A registered kind: references resolve among this bundle's objects made so far, then the live assets.
            a = kind->make(o.name, d, [&](const std::string& name) -> std::shared_ptr<Asset> {
                if (auto it = byName.find(name); it != byName.end()) return it->second;
                return AssetStore::FindByName(name);
            });
            if (!a) Engine::LogError("AssetBundle '" + m_Path + "': " + o.type + " '" + o.name + "' could not be made");
        }
        // An object of an unknown type, or one that could not be made, is dropped and the rest go
        // on. It remains in m_Data, so Contains and GetAllAssetNames still report it.
        if (!a) continue;
        a->MarkLoaded(m_Path);
        // try_emplace keeps the first object of a repeated name, so references go to the earliest
        // one; the later ones are still made and returned by LoadAllAssets.
        byName.try_emplace(o.name, a);
        made.emplace_back(&o, a);
    }
    // References inside the bundle first, then among the live assets.
    auto find = [&](const std::string& name) -> std::shared_ptr<Asset> {
        if (auto it = byName.find(name); it != byName.end()) return it->second;
        return AssetStore::FindByName(name);
    };
    // A separate pass, because a sprite or material may stand before the texture or shader it
    // names in the manifest.
    for (auto& [o, a] : made) {
        if (auto* sp = dynamic_cast<Sprite*>(a.get())) {
            // The cast gives null when the name belongs to another kind of asset, which is logged
            // like a missing texture.
            sp->texture = std::dynamic_pointer_cast<Texture>(find(Text(o->desc, "texture")));
            if (!sp->texture)
                Engine::LogError("AssetBundle '" + m_Path + "': sprite '" + o->name + "' finds no texture '" +
                                 Text(o->desc, "texture") + "'");
        } else if (auto* m = dynamic_cast<Material*>(a.get())) {
            if (!m->shaderName.empty()) {
                // The bundle's own objects take precedence, and Shader::Find is asked only when
                // none has the name. If the name belongs to an object that is not a shader, the
                // result is null with no further search.
                auto it = byName.find(m->shaderName);
                m->shader = it != byName.end() ? std::dynamic_pointer_cast<Shader>(it->second) : Shader::Find(m->shaderName);
            }
            if (o->desc.contains("textures"))
                for (auto& [k, v] : o->desc["textures"].items())
                    m->textures[k] = std::dynamic_pointer_cast<Texture>(find(v.get<std::string>()));
        }
    }
    // Weak pointers, because the list includes the prefab that stores it: shared ones would form a
    // cycle and keep the objects alive for good.
    std::vector<std::weak_ptr<Asset>> siblings;
    for (auto& [o, a] : made) siblings.push_back(a);
    for (auto& [o, a] : made) {
        if (auto* p = dynamic_cast<Prefab*>(a.get())) p->m_Siblings = siblings;
        // Registered only now, when references are set, so the store lookups above could not
        // return this bundle's half-finished objects.
        AssetStore::Add(a);
        m_Loaded.push_back(a);
    }
}

// Leaves out objects destroyed since they were made; they are not made again while this bundle
// stays loaded. An unloaded bundle gives an empty list.
std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets() {
    if (!IsAlive()) return {};
    MakeObjects();
    std::vector<std::shared_ptr<Asset>> out;
    for (auto& a : m_Loaded)
        if (a->IsAlive()) out.push_back(a);
    return out;
}

// On an unloaded bundle the request is already complete when returned. Otherwise nothing is made
// until Pump calls LoadAllAssets, so the objects need not exist yet after this call.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync() {
    auto op = std::make_shared<AssetBundleRequest>();
    if (!IsAlive()) {
        op->Complete();
        return op;
    }
    EnsurePump();
    S().pendingObjects.push_back({op, Ref<AssetBundle>(this), std::max(1, S().objectFrames)});
    return op;
}

// The first call makes every object in the bundle, not just the one asked for, so it carries the
// cost of them all.
std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
    if (!IsAlive()) return nullptr;
    MakeObjects();
    return FindLoadedAsset(name);
}

std::shared_ptr<Asset> AssetBundle::FindLoadedAsset(std::string_view name) const {
    for (auto& a : m_Loaded)
        if (a->IsAlive() && a->GetName() == name) return a;
    return nullptr;
}

// Answers from the manifest data without making anything, so true does not promise that LoadAsset
// will return an object.
bool AssetBundle::Contains(std::string_view name) const {
    return std::any_of(m_Data.objects.begin(), m_Data.objects.end(), [&](const BundleObject& o) { return o.name == name; });
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (auto& o : m_Data.objects) out.push_back(o.name);
    return out;
}

// The entries are the scenes' names, the same text BuildSceneFromBundles compares with.
std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    for (auto& s : m_Data.scenes) out.push_back(s.name);
    return out;
}

// With false, the bundle only gives up its share of the objects. MarkDead comes before the move,
// so the handles read null and the file can be loaded again at once. The bundle itself stays in
// memory until the next Pump, which lets this method and its callers finish safely using it. A
// second call does nothing, so Unload(true) after Unload(false) destroys no objects.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!IsAlive()) return;
    if (unloadAllLoadedObjects)
        for (auto& a : m_Loaded) Object::DestroyImmediate(a.get(), true);
    m_Loaded.clear();
    MarkDead();
    auto& loaded = S().loaded;
    auto it = std::find_if(loaded.begin(), loaded.end(), [this](const auto& p) { return p.get() == this; });
    if (it != loaded.end()) {
        S().unloaded.push_back(std::move(*it));
        loaded.erase(it);
    }
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& b : S().loaded)
        if (b->IsAlive()) out.push_back(b.get());
    return out;
}

// Walks a copied list, because Unload erases from the shared one. A bundle unloaded on the way by
// another's teardown is still in memory, and its own Unload returns at once.
void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    for (AssetBundle* b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

std::size_t AssetBundle::LoadedCount() { return GetAllLoadedAssetBundles().size(); }

std::int64_t AssetBundle::GetRuntimeMemorySize() const { return Object::GetRuntimeMemorySize() + m_Data.fileSize; }

// Replaces any earlier hook for the path. For requests already waiting only hold has an effect;
// their delay and failure were fixed at the start.
void AssetBundle::SetLoadHook(const std::string& path, LoadHook hook) { S().hooks[path] = hook; }
// Also releases held requests, which resume their countdown at the next frame start.
void AssetBundle::ClearLoadHooks() { S().hooks.clear(); }
// Applies to requests made afterwards; those waiting keep their count. A value of 0 or less
// becomes 1.
void AssetBundle::SetObjectLoadFrames(int frames) { S().objectFrames = std::max(1, frames); }

}  // namespace engine
