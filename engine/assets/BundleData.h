#pragma once
// A bundle file read and checked, before any object is made from it: the manifest's objects in
// order (each with the payload file it names, already read) and its scenes.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Prefab.h"

namespace engine {

struct BundleObject {
    std::string type;  // "prefab", "texture", "sprite", "material", "shader", "animation", "audio", "text", "font", "navmesh"
    std::string name;
    nlohmann::json desc;                // the manifest entry as written
    std::vector<std::uint8_t> payload;  // the file its "file" or "pixels" field names; empty without one
    PrefabNode root;                    // prefabs only
};

struct BundleScene {
    std::string name;
    std::vector<PrefabNode> roots;
    std::string navMesh;  // the `navmesh` object the scene installs when it loads, "" for none
    nlohmann::json navMeshBuild;  // the settings of a navigation mesh built when it loads, null for none
};

struct BundleData {
    std::string name;  // the manifest's "name", "" when absent
    std::vector<BundleObject> objects;
    std::vector<BundleScene> scenes;
    std::int64_t fileSize = 0;
};

}  // namespace engine
