#pragma once
// References from a component to a component on another object of the same tree, as bundles
// write them: a path of object names relative to the component's own object ("" for the object
// itself, ".." for its parent, "Viewport/Content", "../Group"). A reference read from a bundle
// is resolved on first use, once the whole tree exists; a path that starts with "/" names an
// active object from its scene root ("/UICamera") and reaches across trees; a reference that is set directly, or has
// been resolved, is a weak handle that reads null once its target is gone.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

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

private:
    ObjectPath() = delete;
};

template <class T>
class ObjectPathRef {
public:
    ObjectPathRef() = default;

    // The target, resolving a pending path from the owner's object first.
    T* Get(const Component& owner) const {
        if (m_HasPending) {
            if (Transform* t = ObjectPath::Resolve(owner.GetTransform(), m_Pending)) {
                if (T* found = t->GetGameObject()->template GetComponent<T>()) {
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

    // The field's serialised form: the path to the target, or null.
    nlohmann::json ToJson(const Component& owner) const {
        T* t = Get(owner);
        if (!t) return nullptr;
        auto path = ObjectPath::Between(owner.GetTransform(), t->GetTransform());
        return path ? nlohmann::json(*path) : nlohmann::json(nullptr);
    }
    void FromJson(const nlohmann::json& value) {
        if (value.is_string())
            SetPath(value.get<std::string>());
        else
            Set(nullptr);
    }

private:
    mutable Ref<T> m_Ref;
    mutable std::string m_Pending;
    mutable bool m_HasPending = false;
};

}  // namespace engine
