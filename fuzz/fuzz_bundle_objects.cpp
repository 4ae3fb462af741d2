// A bundle's manifest on hostile text, past the zip container: the input is the manifest
// itself, then (after a NUL byte, when there is one) the bytes every payload it names is made
// of; a texture's pixels are those bytes repeated to the size its width, height and format need.
// The engine's own writer writes the bundle; when it accepts it, the bundle is loaded, every
// object made, every prefab instantiated (and the copy copied again, through the components'
// field writers), every timeline played, every navigation mesh installed, every scene loaded
// (installing or building its mesh) and the engine stepped a few frames.
//
// Oracle: a bundle the writer accepts loads without a fault. It loads; its objects are made in
// the manifest's order under their names; a copy of an instance writes the same tree and fields
// as the instance; a navigation mesh it holds installs, also when a scene names it; no
// component's field reader, writer or callback throws (the engine would log it and go on).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleReader.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/JsonChecks.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAsset.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Every number in the value is finite (NaN and infinities are written as null).
bool AllFinite(const nlohmann::json& v) {
    if (v.is_number_float()) return std::isfinite(v.get<double>());
    if (v.is_structured())
        for (const auto& e : v)
            if (!AllFinite(e)) return false;
    return true;
}

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// What the engine logged during the input.
std::vector<std::string>& Logged() {
    static std::vector<std::string> lines;
    return lines;
}

// The most bytes of pixels made for one texture: larger ones are left without their payload
// (the writer then refuses the bundle for it).
constexpr std::size_t kMaxPixels = std::size_t(4) << 20;

// The payloads the manifest names, made of the pool.
std::map<std::string, Bytes> Payloads(const json& manifest, const Bytes& pool) {
    std::map<std::string, Bytes> out;
    const auto objects = manifest.is_object() ? manifest.find("objects") : manifest.end();
    if (!manifest.is_object() || objects == manifest.end() || !objects->is_array()) return out;
    for (const json& o : *objects) {
        if (!o.is_object()) continue;
        for (const char* key : {"file", "pixels", "floorMap"}) {
            const auto it = o.find(key);
            if (it == o.end() || !it->is_string()) continue;
            Bytes bytes = pool;
            if (std::strcmp(key, "pixels") == 0) {
                const auto w =
                    o.contains("width") ? engine::jsonchecks::Integer<int>(o["width"], 0, 16384) : std::nullopt;
                const auto h =
                    o.contains("height") ? engine::jsonchecks::Integer<int>(o["height"], 0, 16384) : std::nullopt;
                if (!w || !h) continue;
                engine::Texture probe("", *w, *h);
                if (o.contains("format") && o["format"].is_string()) probe.format = o["format"].get<std::string>();
                const std::size_t want = std::size_t(*w) * std::size_t(*h) * std::size_t(probe.BytesPerPixel());
                if (want > kMaxPixels) continue;
                bytes.resize(want);
                for (std::size_t i = pool.size(); i < want; ++i)
                    bytes[i] = pool.empty() ? std::uint8_t(i) : pool[i % pool.size()];
            }
            out[it->get<std::string>()] = std::move(bytes);
        }
    }
    return out;
}

std::string NameOf(const json& object) {
    const auto it = object.find("name");
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A line telling of an exception; a refused component type, whose name is the input's and may
// hold any text, is a documented refusal.
bool Threw(const std::string& line) {
    return line.find(" threw") != std::string::npos && line.find("is not registered") == std::string::npos;
}

void CheckLog() {
    for (const std::string& line : Logged()) {
        // A scene's mesh may be refused only for a concave polygon, which the reader cannot see.
        const bool meshRefused = line.find("cannot install its navigation mesh") != std::string::npos &&
                                 line.find("is not convex") == std::string::npos;
        if (Threw(line) || meshRefused) {
            std::fprintf(stderr, "engine log: %s\n", line.c_str());
            OVFUZZ_CHECK(!"a bundle the writer accepts loads without a fault");
        }
    }
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Step(0.1f);
}

void Load(const std::string& path, const json& manifest) {
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    OVFUZZ_CHECK(bundle != nullptr);
    const std::vector<std::shared_ptr<engine::Asset>> assets = bundle->LoadAllAssets();
    // Every object is made, in the manifest's order, under its name.
    const json& objects = manifest.contains("objects") ? manifest["objects"] : json::array();
    OVFUZZ_CHECK(assets.size() <= objects.size());
    const std::vector<std::string> names = bundle->GetAllAssetNames();
    for (std::size_t i = 0, j = 0; i < assets.size(); ++i) {
        OVFUZZ_CHECK(assets[i] != nullptr);
        // A kind's maker may leave an object out (logged); the others keep their order.
        while (j < objects.size() && NameOf(objects[j]) != assets[i]->GetName()) ++j;
        OVFUZZ_CHECK(j < objects.size());
        ++j;
    }

    std::vector<engine::GameObject*> made;
    for (const auto& asset : assets) {
        if (auto prefab = std::dynamic_pointer_cast<engine::Prefab>(asset)) {
            engine::GameObject* go = prefab->Instantiate();
            OVFUZZ_CHECK(go != nullptr);
            made.push_back(go);
        } else if (auto mesh = std::dynamic_pointer_cast<engine::NavMeshAsset>(asset)) {
            // Read mesh data installs unless it holds a concave polygon, which only Install refuses.
            std::string error;
            if (!engine::NavMesh::Install(mesh->data, error))
                OVFUZZ_CHECK(error.find("is not convex") != std::string::npos);
        } else if (auto timeline = std::dynamic_pointer_cast<engine::TimelineAsset>(asset)) {
            engine::GameObject* go = engine::GameObject::Create("director");
            auto* director = go->AddComponent<engine::PlayableDirector>();
            director->playableAsset = timeline;
            director->extrapolationMode = engine::DirectorWrapMode::Loop;
            director->Play();
        }
    }
    Frames(2);
    // Copies of the copies: every component is written by its field writer and read again, and
    // the copy, as it comes, writes what the original writes (its root aside, named "(Clone)").
    // A tree with a non-finite number (anchors far out of range make NaN positions) is left out:
    // NaN geometry has no place to agree on.
    for (engine::GameObject* go : made) {
        if (!go || !go->IsAlive()) continue;
        json original = engine::PrefabNode::Snapshot(*go).ToJson();
        if (!AllFinite(original)) continue;
        auto* copy = dynamic_cast<engine::GameObject*>(engine::Instantiate(go));
        OVFUZZ_CHECK(copy != nullptr);
        json again = engine::PrefabNode::Snapshot(*copy).ToJson();
        again["name"] = original["name"];
        if (original.dump() != again.dump()) {
            std::fprintf(stderr, "original: %s\ncopy:     %s\n", original.dump().c_str(), again.dump().c_str());
            OVFUZZ_CHECK(!"a copy writes what its original writes");
        }
    }
    Frames(2);
    CheckLog();

    for (const std::string& scene : bundle->GetAllScenePaths()) {
        engine::SceneManager::LoadScene(scene, engine::LoadSceneMode::Single);
        Frames(2);
        CheckLog();
    }
    bundle->Unload(true);
    Frames(1);
    CheckLog();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ovfuzz::RegisterBundleTypes();
    engine::Engine::Instance().SetLogHandler([](std::string_view line) {
        if (Logged().size() < 256) Logged().emplace_back(line);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::Scratch() + "/objects.bundle";
    const std::uint8_t* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::string text(reinterpret_cast<const char*>(data), end ? std::size_t(end - data) : size);
    const Bytes pool = end ? Bytes(end + 1, data + size) : Bytes();
    // Read as the reader reads it (bounded before it is parsed), to name the payloads.
    json manifest;
    std::string error;
    const bool parses = engine::BundleReader::ParseManifestText(text, manifest, error);
    Logged().clear();
    if (!engine::BundleWriter::WriteBundle(text, parses ? Payloads(manifest, pool) : std::map<std::string, Bytes>(),
                                           path, error)) {
        OVFUZZ_CHECK(!error.empty());
        return 0;
    }
    OVFUZZ_CHECK(parses && manifest.is_object());
    Load(path, manifest);
    ovfuzz::ClearWorld();
    engine::NavMesh::Clear();
    Logged().clear();
    return 0;
}
