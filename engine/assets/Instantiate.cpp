/*
 * Copies an object according to its dynamic type. The four public overloads all lead to Copy,
 * passing null for whatever parent, position or rotation was not given. A game object is
 * snapshotted into a node tree and rebuilt from it, a component is copied along with its whole
 * game object, and an asset clones itself.
 */
#include "engine/assets/Instantiate.h"

#include "engine/assets/Asset.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

namespace {

Object* Copy(const Object* original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    if (!original || !original->IsAlive()) return nullptr;
    // Has to come before the general asset branch, which would clone the prefab instead of
    // building game objects from it.
    if (auto* prefab = dynamic_cast<const Prefab*>(original)) {
        GameObject* go = prefab->Instantiate(parent, position, rotation);
        if (go) go->SetName(prefab->root().name + "(Clone)");
        return go;
    }
    if (auto* go = dynamic_cast<const GameObject*>(original)) {
        // References into the copied tree lead to the copy's objects; those leaving it keep
        // their targets (see ObjectPath).
        ObjectPath::CopyScope scope(go->GetTransform());
        // The scope above lives until this branch returns, so it covers both the snapshot and the
        // build.
        PrefabNode tree = PrefabNode::Snapshot(*go);
        tree.name += "(Clone)";
        // A copy keeps the original's references to the very same assets.
        GameObject* copy = tree.Build(parent, ComponentContext{}, position, rotation);
        return copy;
    }
    if (auto* c = dynamic_cast<const Component*>(original)) {
        const GameObject* owner = c->GetGameObject();
        // The owner is a game object, so this call ends in the branch above and the cast holds. A
        // component without an owner gives null here, and the next line returns before owner is
        // used.
        auto* copy = static_cast<GameObject*>(Copy(owner, parent, position, rotation));
        if (!copy) return nullptr;
        // The copy's component at the same place among those of the same exact type.
        std::size_t rank = 0;
        // With components A, B, A and c the second A, rank ends as 1. In the copy the first A
        // finds rank 1 and lowers it to 0, and the second A is returned. The type test stands
        // first so that other types do not lower rank.
        for (Component* other : owner->GetAllComponents()) {
            if (other == c) break;
            if (typeid(*other) == typeid(*c)) ++rank;
        }
        for (Component* other : copy->GetAllComponents())
            if (typeid(*other) == typeid(*c) && rank-- == 0) return other;
        // Reached when the copy has no counterpart, as when the component's type has no writer and
        // was left out.
        return copy->GetTransform();
    }
    if (auto* asset = dynamic_cast<const Asset*>(original)) {
        std::shared_ptr<Asset> copy = asset->Clone();
        return copy ? copy.get() : nullptr;  // the store holds it
    }
    Engine::LogError("Instantiate: objects of this kind cannot be copied ('" + original->GetName() + "')");
    return nullptr;
}

}  // namespace

Object* Instantiate(const Object* original) { return Copy(original, nullptr, nullptr, nullptr); }

Object* Instantiate(const Object* original, Transform* parent) { return Copy(original, parent, nullptr, nullptr); }

Object* Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation) {
    return Copy(original, nullptr, &position, &rotation);
}

Object* Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return Copy(original, parent, &position, &rotation);
}

}  // namespace engine
