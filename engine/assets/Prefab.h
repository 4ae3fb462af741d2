#pragma once
// An object tree held by a bundle: each node has a name, an active flag, a layer, a tag, its
// local transform, components with their serialised fields, and children. A prefab is not in any
// scene; Instantiate turns it into game objects, resolving its asset references then.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/ComponentContext.h"
#include "engine/scene/Transform.h"

namespace engine {

class GameObject;

struct PrefabComponent {
    std::string type;
    nlohmann::json fields = nlohmann::json::object();
};

struct PrefabNode {
    std::string name;
    bool active = true;
    int layer = 0;
    std::string tag = "Untagged";
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    std::vector<PrefabComponent> components;
    std::vector<PrefabNode> children;

    // The deepest tree a bundle may hold, in node levels (the root is level 1); FromJson refuses
    // a deeper one, so that nothing walking a tree read from a bundle recurses further.
    static constexpr std::size_t MaxDepth = 64;
    static constexpr const char* TooDeep = "nested too deeply";

    std::size_t NodeCount() const;

    // The manifest form (docs/bundle-format.md); defaults are written too.
    nlohmann::json ToJson() const;
    // False with a message naming the faulty node and field ("root/arm: layer must be 0..31"),
    // or TooDeep alone for a tree deeper than MaxDepth or component fields deeper than
    // BundleReader::MaxValueDepth.
    static bool FromJson(const nlohmann::json& value, PrefabNode& out, std::string& error, const std::string& where = "");

    // The tree of a live object: its state and every component whose type has a field writer.
    static PrefabNode Snapshot(const GameObject& go);

    // Makes the game objects: under parent (or as a root of the active scene), with the root's
    // local position and rotation replaced when given. Every node is built inactive and the fields
    // of its components read before the tree is activated, so Awake and OnEnable see the fields.
    GameObject* Build(Transform* parent, const ComponentContext& ctx, const Vector3* position = nullptr,
                      const Quaternion* rotation = nullptr) const;

private:
    static bool FromJsonAt(const nlohmann::json& value, PrefabNode& out, std::string& error, const std::string& where,
                           std::size_t level);
};

class Prefab final : public Asset {
public:
    Prefab(std::string name, PrefabNode root) : Asset(std::move(name)), m_Root(std::move(root)) {}

    const PrefabNode& root() const { return m_Root; }

    // A new root game object (or a child of parent), named as the tree's root.
    GameObject* Instantiate(Transform* parent = nullptr, const Vector3* position = nullptr,
                            const Quaternion* rotation = nullptr) const;

protected:
    bool IsSceneObjectKind() const override { return true; }
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;

private:
    friend class AssetBundle;
    PrefabNode m_Root;
    // The other objects of the bundle it came from, where its references are looked up first.
    std::vector<std::weak_ptr<Asset>> m_Siblings;
};

}  // namespace engine
