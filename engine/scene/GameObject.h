#pragma once
// A named node of the scene graph: active flag, layer, tag, a Transform and an
// ordered list of components it owns. GameObjects are owned by the engine and
// reached through Refs; Create is the only way to make one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

struct Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A root of the active scene without parent, else the last child of parent; local values identity.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    Transform* GetTransform() const { return m_Transform; }
    // The scene of this object's root.
    Scene& GetScene() const;

    // Awake at once when the object is active in the hierarchy (else on its first activation), OnEnable
    // at once when also enabled, Start before the first Update. Null when the object is destroyed or the
    // component destroyed itself while being added.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
        if (!IsAlive() || m_Destroying) return nullptr;
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        if constexpr (std::is_base_of_v<Behaviour, T>) raw->Behaviour::m_Callbacks = Behaviour::CallbacksOf<T>();
        return Attach(std::move(owned)) ? raw : nullptr;
    }

    // Changes whenever a component is added to or taken off this object, so that a look-up
    // remembered with it (CachedComponent) knows when to look again.
    std::uint32_t ComponentsVersion() const { return m_ComponentsVersion; }

    // Derived types match.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (T* t = c->template As<T>()) return t;
        return nullptr;
    }
    // Calls visit with every component of that type, in order.
    template <class T, class F>
    void ForEachComponent(F&& visit) const {
        for (auto& c : m_Components)
            if (T* t = c->template As<T>()) visit(t);
    }
    // The first component of that type the predicate accepts.
    template <class T, class P>
    T* FindComponent(P&& accept) const {
        for (auto& c : m_Components)
            if (T* t = c->template As<T>(); t && accept(t)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (T* t = c->template As<T>()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_Transform->m_Children) {
            GameObject* go = child->GetGameObject();
            if (!includeInactive && !go->ActiveSelf()) continue;
            if (T* t = go->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || ActiveInHierarchy()) CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors; inactive objects only when asked.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->Parent()) {
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // Every component in order, the Transform first.
    std::vector<Component*> GetAllComponents() const;

    bool ActiveSelf() const { return m_ActiveSelf; }
    // Active itself and every ancestor active: kept up to date by activation and re-parenting, so
    // asking touches this object alone.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);  // 0..31; others are refused
    const std::string& GetTag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

    // Active objects of the loaded scenes only. A name matches any object; "a/b/c" matches c whose parent
    // is b whose parent is a; "/a/b" also needs a to be a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Calls the handler registered under that name on every enabled Behaviour of this object, in
    // component order. Answers whether any handler received it.
    bool SendMessage(std::string_view method, const std::string& arg);

private:
    friend class Engine;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class SceneManager;
    friend class Object;

    explicit GameObject(std::string name);

    GameObject* Parent() const;
    // Brings the kept activity in the hierarchy of this object, and of the objects below it whose
    // activity follows, in line after its own activity or its parent changed.
    void RefreshActiveInHierarchy();
    Component* Attach(std::unique_ptr<Component> component);
    void DestroyNow() override;
    static void DestroyComponent(Component* c);
    // Runs the enable/disable callbacks below this object after its activity in the hierarchy changed.
    void PropagateActivation(bool active);
    void CollectBehaviours(std::vector<Ref<Behaviour>>& out, bool throughInactive) const;
    // Live active objects of the loaded scenes, roots in scene order, parents first, until visit answers true.
    template <class F>
    static bool VisitActiveObjects(F&& visit);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : m_Components)
            if (T* t = c->template As<T>()) out.push_back(t);
        for (Transform* child : m_Transform->m_Children) {
            GameObject* go = child->GetGameObject();
            if (includeInactive || go->ActiveSelf()) go->CollectInChildren(out, includeInactive);
        }
    }

    // What a frame asks of an object (its transform, activity, layer, scene) comes first, next to
    // the object's own header; the list of components follows, and the tag, seldom read, last.
    Transform* m_Transform = nullptr;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Destroying = false;
    int m_Layer = 0;
    int m_SceneHandle = 0;  // meaningful for roots
    std::uint32_t m_ComponentsVersion = 0;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::string m_Tag = "Untagged";
};

// The first component of type T on an object, remembered for frames that ask the same object
// again: looked up anew when asked about another object, when the object's components changed or
// when the remembered one died. An answer of none is remembered too, until the components change.
template <class T>
class CachedComponent {
public:
    T* Get(GameObject* go) {
        if (!go) return nullptr;
        if (m_Object.Get() != go || m_Version != go->ComponentsVersion()) {
            m_Object = go;
            m_Version = go->ComponentsVersion();
            m_Component = go->GetComponent<T>();
        }
        return m_Component.Get();
    }
    void Reset() {
        m_Object.Reset();
        m_Component.Reset();
    }

private:
    Ref<GameObject> m_Object;
    std::uint32_t m_Version = 0;
    Ref<T> m_Component;
};

}  // namespace engine
