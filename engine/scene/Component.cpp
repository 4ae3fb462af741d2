/*
 * Drives a behaviour's Awake, OnEnable and OnDisable callbacks from its enabled flag and its
 * object's activation, and passes coroutines and named messages on. SetEnabled records the flag
 * and calls Sync, which compares the wanted state with what has already been called and makes up
 * the difference. Coroutines are handed to the engine's routine list with this behaviour as their
 * owner.
 */
#include "engine/scene/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

Transform* Component::GetTransform() const { return m_GameObject ? m_GameObject->GetTransform() : nullptr; }

void Component::DestroyNow() { GameObject::DestroyComponent(this); }

void Behaviour::SetEnabled(bool enabled) {
    if (m_Enabled == enabled || !IsAlive()) return;
    m_Enabled = enabled;
    if (m_GameObject) m_GameObject->GetTransform()->MarkLayoutDirty();
    Engine::DispatchScope scope;
    Sync();
}

bool Behaviour::IsActiveAndEnabled() const {
    return IsAlive() && m_Enabled && m_GameObject && m_GameObject->ActiveInHierarchy();
}

void Behaviour::Sync() {
    if (!IsAlive() || !m_GameObject) return;
    GameObject* go = m_GameObject;
    // A lambda, not a stored value, because Awake can deactivate or destroy the object and the
    // answer is needed again afterwards.
    auto activeHere = [&] { return !m_Destroying && !go->m_Destroying && go->ActiveInHierarchy(); };
    if (!m_Awoken && activeHere()) {
        // Set before the call, so a Sync started from inside Awake does not run it twice. Awake
        // needs an active object but not an enabled behaviour.
        m_Awoken = true;
        Ref<Behaviour> self(this);
        Engine::Guard("Awake", this, [&] { Awake(); });
        // Awake may have destroyed this behaviour; the Ref shows that without touching members.
        if (!self) return;
    }
    const bool want = m_Awoken && m_Enabled && activeHere();
    if (want && !m_EnableCalled) {
        m_EnableCalled = true;
        // m_EnableCalled pairs the callbacks: OnDisable runs only after an OnEnable, and neither
        // repeats while the state stays the same.
        Engine::Guard("OnEnable", this, [&] { OnEnable(); });
    } else if (!want && m_EnableCalled) {
        m_EnableCalled = false;
        Engine::Guard("OnDisable", this, [&] { OnDisable(); });
    }
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (!IsAlive() || m_Destroying || !m_GameObject || m_GameObject->m_Destroying) {
        Engine::LogError("Coroutine couldn't be started because its behaviour is being destroyed");
        return {};
    }
    if (!m_GameObject->ActiveInHierarchy()) {
        Engine::LogError("Coroutine couldn't be started because the game object '" + m_GameObject->GetName() +
                         "' is inactive!");
        return {};
    }
    Engine::DispatchScope scope;
    return Engine::Instance().m_Routines.Start(std::move(routine), this);
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    if (!handle) return;
    Engine::DispatchScope scope;
    Engine::Instance().m_Routines.Stop(handle, this);
}

void Behaviour::StopAllCoroutines() {
    Engine::DispatchScope scope;
    Engine::Instance().m_Routines.StopAll(this);
}

void Behaviour::RegisterMessage(std::string name, std::function<void(const std::string&)> handler) {
    if (!handler) {
        // An empty function counts as removal, so the map holds only handlers that can be called.
        UnregisterMessage(name);
        return;
    }
    if (!m_Messages) m_Messages = std::make_unique<Messages>();
    m_Messages->insert_or_assign(std::move(name), std::move(handler));
}

void Behaviour::UnregisterMessage(std::string_view name) {
    if (!m_Messages) return;
    auto it = m_Messages->find(name);
    if (it != m_Messages->end()) m_Messages->erase(it);
}

bool Behaviour::Receive(std::string_view name, const std::string& arg) {
    if (!m_Messages) return false;
    auto it = m_Messages->find(name);
    if (it == m_Messages->end()) return false;
    auto handler = it->second;  // the handler may replace or remove itself
    Engine::Guard(std::string("message ") + std::string(name), this, [&] { handler(arg); });
    // True means a handler was registered under the name.
    return true;
}

}  // namespace engine
