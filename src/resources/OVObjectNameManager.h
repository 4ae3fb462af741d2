#pragma once
// Creates and destroys the scene objects made from loaded resources, remembering which resource
// (normalised bundle path) each came from. Destroying an object through here drops the texture
// and shader bundle references of its resource and its memory record, so both stay exact; game
// code uses these instead of the engine's own Instantiate and Destroy.
//
// Objects are tracked by engine instance id (never reused), so a destroyed object never aliases
// a new one. Only scene objects are registered; other objects pass through Destroy without
// bookkeeping. All operations are static. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Transform.h"
#include "resources/AssetTypes.h"

class OVObjectNameManager {
public:
    static OVObjectNameManager& Instance();

    // The engine's copy of obj, registered under name, with one texture and one shader reference
    // taken for name and an instance record in the memory manager. Null (and no bookkeeping)
    // when the copy is not a scene object or obj is missing.
    static engine::Object* Instantiate(const std::string& name, engine::Object* obj, AssetType assetType);
    static engine::Object* Instantiate(const std::string& name, engine::Object* obj, const engine::Vector3& pos,
                                       const engine::Quaternion& quat, AssetType assetType);

    // Registration alone. A missing object or an empty name does nothing; an object registered
    // before is logged as a duplicate and takes the new name (it then stands in both lists).
    static void AddObjectName(engine::Object* obj, const std::string& name);

    // For a scene object: its texture and shader references dropped, unregistered, its memory
    // record removed; then the engine's destroy (end of frame). A missing or destroyed object
    // does nothing; other objects are only destroyed.
    static void Destroy(engine::Object* obj);
    // The same bookkeeping, then the engine's immediate destroy.
    static void DestroyImmediate(engine::Object* obj);
    static void DestroyImmediate(engine::Object* obj, bool allowDestroyingAssets);

    static void RemoveObjectName(engine::Object* obj);
    // The registered resource name, "" for a missing or unregistered object.
    static std::string GetName(const engine::Object* obj);
    // The resource's objects in registration order (destroyed ones read as null), or nullopt for
    // an empty or unregistered name.
    static std::optional<std::vector<engine::Ref<engine::Object>>> GetObjects(const std::string& name);

    // Registered objects (for tests and the debug panel).
    static std::size_t RegisteredCount();

private:
    OVObjectNameManager() = default;
    static void Bookkeep(engine::Object* obj);

    struct Entry {
        int id = 0;
        engine::Ref<engine::Object> obj;
    };
    std::map<std::string, std::vector<Entry>, std::less<>> m_dicNameObjects;
    std::map<int, std::string> m_dicObjectNames;  // by engine instance id
};
