#pragma once
// Components live on a GameObject, which owns them. Behaviour adds the enabled flag,
// the lifecycle callbacks, routines and message handlers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/ComponentType.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* GetGameObject() const { return m_GameObject; }
    Transform* GetTransform() const;

    // Shorthands for the same calls on the GameObject (the extra parameter only defers the lookup).
    template <class T, class G = GameObject>
    T* GetComponent() const {
        return m_GameObject ? static_cast<G*>(m_GameObject)->template GetComponent<T>() : nullptr;
    }

    // This component as a T, or null; derived types match, as with dynamic_cast, whose answer is
    // kept per pair of types (see ComponentType.h).
    template <class T>
    T* As() {
        if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
            if (m_TypeId >= 0) return m_TypeId == componenttype::Id<T>() ? static_cast<T*>(this) : nullptr;
            return dynamic_cast<T*>(this);
        } else {
            const std::int32_t at = Locate(componenttype::Id<T>(), &componenttype::ProbeFor<T>);
            if (at == componenttype::kNotA) return nullptr;
            if constexpr (std::is_base_of_v<Component, T>)
                return static_cast<T*>(this);
            else
                return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + at);
        }
    }
    template <class T>
    const T* As() const {
        return const_cast<Component*>(this)->template As<T>();
    }

protected:
    Component() = default;
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Engine;

    std::int32_t Locate(int query, componenttype::Probe probe) const {
        if (m_TypeId < 0) return probe(this);
        const componenttype::Row& row = componenttype::g_Table[static_cast<std::size_t>(m_TypeId)];
        const auto at = static_cast<std::size_t>(query);
        if (at < row.size() && row[at] != componenttype::kUnknown) return row[at];
        return componenttype::Learn(this, m_TypeId, query, probe);
    }

    GameObject* m_GameObject = nullptr;
    int m_TypeId = -1;  // of its own type, once attached
    bool m_Destroying = false;
};

class Behaviour : public Component {
public:
    // A place in one of the engine's lists of behaviours; kNoIndex while in none. 32 bits, as
    // every behaviour is asked about its places each frame and the kind's own fields follow them.
    using Index = std::uint32_t;
    static constexpr Index kNoIndex = static_cast<Index>(-1);

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, alive and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // Trigger contact, from the physics step (Physics::StepTriggers): the other collider began or
    // stopped overlapping a collider of this object.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

    // Runs the routine up to its first wait. Refused (empty handle, logged) when the behaviour is
    // destroyed or its object inactive. Routines stop when the behaviour is destroyed or its object
    // deactivated; disabling the behaviour leaves them running.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Whether a handler is registered under that name.
    bool HasMessage(std::string_view name) const { return m_Messages && m_Messages->find(name) != m_Messages->end(); }

protected:
    // The target of GameObject::SendMessage; a second registration under a name replaces the first.
    void RegisterMessage(std::string name, std::function<void(const std::string&)> handler);
    void UnregisterMessage(std::string_view name);

private:
    friend class GameObject;
    friend class Engine;

    // Brings Awake/OnEnable/OnDisable in line with the current enabled and activation state.
    void Sync();
    bool Receive(std::string_view name, const std::string& arg);

    // The per-frame callbacks, as bits of m_Callbacks and indices of the engine's per-callback lists.
    enum Callback : std::uint8_t { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2, kCallbackCount = 3 };
    // Whether T (or a class between it and Behaviour) declares the callback; a declaration out of
    // reach counts as one.
    template <class T>
    static constexpr std::uint8_t CallbacksOf() {
        using Own = void (Behaviour::*)();
        std::uint8_t bits = 0;
        if constexpr (requires { &T::FixedUpdate; }) {
            if (!std::is_same_v<decltype(&T::FixedUpdate), Own>) bits |= 1u << kFixedUpdate;
        } else {
            bits |= 1u << kFixedUpdate;
        }
        if constexpr (requires { &T::Update; }) {
            if (!std::is_same_v<decltype(&T::Update), Own>) bits |= 1u << kUpdate;
        } else {
            bits |= 1u << kUpdate;
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if (!std::is_same_v<decltype(&T::LateUpdate), Own>) bits |= 1u << kLateUpdate;
        } else {
            bits |= 1u << kLateUpdate;
        }
        return bits;
    }

    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_EnableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_Started = false;
    // The engine calls only the callbacks a behaviour's type has of its own (an empty one has
    // nothing to do); every one unless the type was known when it was added.
    std::uint8_t m_Callbacks = (1u << kCallbackCount) - 1;
    Index m_RegistryIndex = kNoIndex;
    Index m_UnstartedIndex = kNoIndex;
    Index m_PassIndex[kCallbackCount] = {kNoIndex, kNoIndex, kNoIndex};
    // The SendMessage targets, made on the first registration (few behaviours have any).
    using Messages = std::map<std::string, std::function<void(const std::string&)>, std::less<>>;
    std::unique_ptr<Messages> m_Messages;
};

}  // namespace engine
