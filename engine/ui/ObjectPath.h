#pragma once
// References from a component to another object of the same tree (a transform, a game object or
// a component on it), as bundles write them: a path of object names relative to the component's
// own object ("" for the object itself, ".." for its parent, "Viewport/Content", "../Group"); a
// name shared by several children picks the k-th of them (from 0) as "name#k" when no child has
// the whole text as its name. A reference read from a bundle is resolved on first use, once the
// whole tree exists; a path that starts with "/" names an active object from its scene root
// ("/UICamera") and reaches across trees; a reference that is set directly, or has been resolved,
// is a weak handle that reads null once its target is gone.
//
// Copies made by Instantiate write each reference again from the original: one into the copied
// tree becomes a path, so the copy's reference leads to the copy's own object; one to an object
// outside the copied tree is written as that object itself ({"$object": instance id}, known only
// during the copy), so the copy keeps the very same target.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

class ObjectPath {
public:
    // The object the path leads to from `from`, or null.
    static Transform* Resolve(Transform* from, std::string_view path);
    // The path from `from` to `to` (from the scene root when they are not in one tree); none for null.
    static std::optional<std::string> Between(const Transform* from, const Transform* to);
    // The serialised form of a reference from `from` to `to`: its path, the object itself while a
    // copy of a tree holding `from` but not `to` is written, or null.
    static nlohmann::json Describe(const Transform* from, const Transform* to);
    // The object a {"$object": id} form names during the copy that wrote it; null otherwise.
    static Transform* Copied(const nlohmann::json& value);

    // Marks the tree under root as being copied while it lives (Instantiate); scopes nest.
    class CopyScope {
    public:
        explicit CopyScope(const Transform* root);
        ~CopyScope();
        CopyScope(const CopyScope&) = delete;
        CopyScope& operator=(const CopyScope&) = delete;

    private:
        friend class ObjectPath;
        const Transform* m_Root;
        CopyScope* m_Outer;
        std::vector<Ref<Transform>> m_Outside;
    };

private:
    ObjectPath() = delete;
};

namespace objectpath {
// What a reference of type T finds on an object: its transform, its game object or a component.
template <class T>
T* TargetOn(Transform* t) {
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, Transform>)
        return t;
    else if constexpr (std::is_same_v<T, GameObject>)
        return t->GetGameObject();
    else
        return t->GetGameObject()->template GetComponent<T>();
}
template <class T>
const Transform* TransformOf(const T* target) {
    if constexpr (std::is_same_v<T, Transform>)
        return target;
    else
        return target->GetTransform();
}
}  // namespace objectpath

template <class T>
class ObjectPathRef {
public:
    ObjectPathRef() = default;
    // A reference set directly (null for an empty slot).
    ObjectPathRef(T* target) { Set(target); }

    // The target, resolving a pending path from the owner's object first.
    T* Get(const Component& owner) const {
        if (m_HasPending) {
            if (Transform* t = ObjectPath::Resolve(owner.GetTransform(), m_Pending)) {
                if (T* found = objectpath::TargetOn<T>(t)) {
                    m_Ref = Ref<T>(found);
                    m_Pending.clear();
                    m_HasPending = false;
                }
            }
        }
        return m_Ref.Get();
    }
    void Set(T* target) {
        m_Ref = Ref<T>(target);
        m_Pending.clear();
        m_HasPending = false;
    }
    void SetPath(std::string path) {
        m_Ref.Reset();
        m_Pending = std::move(path);
        m_HasPending = true;
    }

    // The field's serialised form (see ObjectPath::Describe).
    nlohmann::json ToJson(const Component& owner) const {
        T* t = Get(owner);
        if (!t) return nullptr;
        return ObjectPath::Describe(owner.GetTransform(), objectpath::TransformOf(t));
    }
    void FromJson(const nlohmann::json& value) {
        if (value.is_string())
            SetPath(value.get<std::string>());
        else
            Set(objectpath::TargetOn<T>(ObjectPath::Copied(value)));
    }

    // A list field: one entry per element (null for an empty slot); a value that is no list
    // gives an empty list.
    static nlohmann::json ToJsonList(const std::vector<ObjectPathRef>& refs, const Component& owner) {
        nlohmann::json out = nlohmann::json::array();
        for (const ObjectPathRef& r : refs) out.push_back(r.ToJson(owner));
        return out;
    }
    static std::vector<ObjectPathRef> FromJsonList(const nlohmann::json& value) {
        std::vector<ObjectPathRef> out;
        if (!value.is_array()) return out;
        out.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) out[i].FromJson(value[i]);
        return out;
    }

private:
    mutable Ref<T> m_Ref;
    mutable std::string m_Pending;
    mutable bool m_HasPending = false;
};

}  // namespace engine
