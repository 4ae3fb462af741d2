/*
 * Builds the nodes of the scene graph, attaches and destroys their components, passes activity
 * changes down the tree and searches it by path or tag. The engine's m_Objects map owns the nodes,
 * while the links run through the Transforms: a child stands in its parent's m_Children, a root in
 * its scene's m_Roots. Activity flags are settled before any Behaviour is synced, so callbacks
 * read the new state. Callbacks may destroy things, so the loops that run them work on Refs
 * collected beforehand. Destruction marks, runs callbacks, unlinks, and only then passes the
 * objects to Engine::Bury.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// The Transform is wired by hand because Attach already dereferences m_Transform. Being pushed
// first also keeps it at the front of m_Components.
GameObject::GameObject(std::string name) : Object(std::move(name)) {
    std::unique_ptr<Transform> t(new Transform());
    t->m_GameObject = this;
    t->m_TypeId = componenttype::Id<Transform>();
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Last added first, the Transform last, so component destructors still find it.
    while (!m_Components.empty()) m_Components.pop_back();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Engine& e = Engine::Instance();
    auto* go = new GameObject(std::move(name));
    // The map takes ownership here; the pointer handed back to the caller owns nothing.
    e.m_Objects.emplace(go, std::unique_ptr<GameObject>(go));
    // A dead parent, or one being destroyed, counts as none: the new object becomes a root of the
    // active scene.
    if (parent && parent->IsAlive() && !parent->m_Destroying) {
        go->m_Transform->m_Parent = parent->m_Transform;
        parent->m_Transform->m_Children.push_back(go->m_Transform);
        go->m_Transform->MarkLayoutDirty();
        // The new object starts with both flags true, so under an inactive parent this turns
        // m_ActiveInHierarchy false.
        go->RefreshActiveInHierarchy();
    } else {
        Scene& scene = e.ActiveScene();
        go->m_SceneHandle = scene.handle;
        scene.m_Roots.push_back(go);
    }
    return go;
}

GameObject* GameObject::Parent() const {
    return m_Transform->m_Parent ? m_Transform->m_Parent->GetGameObject() : nullptr;
}

// Walks up to the root because a child made under a parent gets no scene handle of its own. A
// handle that matches no scene falls back to the active one.
Scene& GameObject::GetScene() const {
    const GameObject* root = this;
    while (GameObject* p = root->Parent()) root = p;
    Engine& e = Engine::Instance();
    Scene* s = e.SceneByHandle(root->m_SceneHandle);
    return s ? *s : e.ActiveScene();
}

std::vector<Component*> GameObject::GetAllComponents() const {
    std::vector<Component*> out;
    out.reserve(m_Components.size());
    for (auto& c : m_Components) out.push_back(c.get());
    return out;
}

void GameObject::RefreshActiveInHierarchy() {
    const GameObject* parent = Parent();
    const bool now = m_ActiveSelf && (!parent || parent->m_ActiveInHierarchy);
    // Below an object whose value stays, every value stays.
    if (now == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = now;
    for (Transform* child : m_Transform->m_Children) child->GetGameObject()->RefreshActiveInHierarchy();
}

// The flags of the whole subtree change before any callback runs. With an inactive parent, turning
// this object on leaves ActiveInHierarchy false before and after, so m_ActiveSelf is stored but no
// callback follows.
void GameObject::SetActive(bool active) {
    if (!IsAlive() || m_Destroying || m_ActiveSelf == active) return;
    const bool before = ActiveInHierarchy();
    m_ActiveSelf = active;
    RefreshActiveInHierarchy();
    m_Transform->MarkLayoutDirty();
    if (before != ActiveInHierarchy()) PropagateActivation(!before);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Engine::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
}

void GameObject::CollectBehaviours(std::vector<Ref<Behaviour>>& out, bool throughInactive) const {
    for (auto& c : m_Components)
        if (auto* b = c->As<Behaviour>()) out.emplace_back(b);
    for (Transform* child : m_Transform->m_Children) {
        GameObject* go = child->GetGameObject();
        if (throughInactive || go->m_ActiveSelf) go->CollectBehaviours(out, throughInactive);
    }
}

void GameObject::PropagateActivation(bool active) {
    Engine& e = Engine::Instance();
    Engine::DispatchScope scope;
    // Children that are inactive themselves see no change.
    std::vector<Ref<Behaviour>> behaviours;
    // The list is complete before the first Sync, so components or children changed by a callback
    // can't disturb the walk over the tree.
    CollectBehaviours(behaviours, false);
    for (auto& ref : behaviours) {
        Behaviour* b = ref.Get();
        if (!b) continue;
        b->Sync();
        // Sync can run user code, so both facts are asked again: the Behaviour may be gone, or its
        // object may have been switched back on, in which case its routines keep running.
        if (!active && ref && !b->GetGameObject()->ActiveInHierarchy()) e.m_Routines.StopAll(b);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Engine& e = Engine::Instance();
    Engine::DispatchScope scope;
    Component* raw = component.get();
    raw->m_GameObject = this;
    // typeid of the dereferenced pointer gives the most derived type, not Component. The id must
    // be set before the As call below, since type look-ups pick the table row by it.
    raw->m_TypeId = componenttype::IdOf(typeid(*raw));
    m_Components.push_back(std::move(component));
    ++m_ComponentsVersion;
    m_Transform->MarkLayoutDirty();
    Ref<Component> ref(raw);
    if (auto* b = raw->As<Behaviour>()) {
        e.RegisterBehaviour(b);
        b->Sync();
    }
    // Sync may have destroyed the component; the Ref then gives null, which AddComponent passes
    // on.
    return ref.Get();
}

// Works in passes over the whole subtree: mark, disable, OnDestroy, mark dead, unlink, bury.
// Objects and components count as alive until the fourth pass, so the callbacks can still reach
// each other. A second call on the same object returns at once through m_Destroying.
void GameObject::DestroyNow() {
    if (!IsAlive() || m_Destroying) return;
    Engine& e = Engine::Instance();
    Engine::DispatchScope scope;

    // The subtree, parent before children; parts another destroy is already taking down stay out.
    std::vector<GameObject*> nodes;
    auto gather = [&](auto& self, GameObject* go) -> void {
        go->m_Destroying = true;
        nodes.push_back(go);
        for (Transform* child : go->m_Transform->m_Children) {
            GameObject* c = child->GetGameObject();
            if (c->IsAlive() && !c->m_Destroying) self(self, c);
        }
    };
    gather(gather, this);

    std::vector<Ref<Behaviour>> behaviours;
    for (GameObject* go : nodes) {
        for (auto& c : go->m_Components) {
            // A component already marked is being taken down by DestroyComponent, which runs its
            // callbacks; taking it here too would run OnDestroy twice.
            if (c->m_Destroying) continue;
            c->m_Destroying = true;
            if (auto* b = c->As<Behaviour>()) behaviours.emplace_back(b);
        }
    }
    // Every Behaviour of the subtree is disabled before the first OnDestroy. A callback may end
    // another entry, hence the fresh look at the Ref in both loops.
    for (auto& ref : behaviours) {
        if (Behaviour* b = ref.Get()) {
            b->Sync();  // OnDisable
            if (ref) e.m_Routines.StopAll(b);
        }
    }
    for (auto& ref : behaviours) {
        Behaviour* b = ref.Get();
        // A Behaviour that never awoke gets no OnDestroy, so the two callbacks stay paired.
        if (b && b->m_Awoken) Engine::Guard("OnDestroy", b, [&] { b->OnDestroy(); });
    }

    // Children are marked dead before their parents, the reverse of the order they were gathered
    // in.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        GameObject* go = *it;
        for (auto& c : go->m_Components) {
            if (auto* b = c->As<Behaviour>()) e.UnregisterBehaviour(b);
            c->MarkDead();
        }
        go->MarkDead();
    }
    // A child that another destroy is taking down is cut loose; that destroy finishes it.
    for (GameObject* go : nodes) {
        for (Transform* child : go->m_Transform->m_Children)
            if (child->GetGameObject()->IsAlive()) {
                child->ForgetInRoot();
                child->m_Parent = nullptr;
                child->GetGameObject()->RefreshActiveInHierarchy();
            }
    }
    // Only the top of the subtree leaves a parent or scene list; links between the gathered
    // objects stay, as both ends go down together.
    if (Transform* parent = m_Transform->m_Parent) {
        parent->MarkLayoutDirty();
        auto& siblings = parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), m_Transform), siblings.end());
        m_Transform->ForgetInRoot();
        m_Transform->m_Parent = nullptr;
        RefreshActiveInHierarchy();
    } else if (Scene* scene = e.SceneByHandle(m_SceneHandle)) {
        scene->m_Roots.erase(std::remove(scene->m_Roots.begin(), scene->m_Roots.end(), this), scene->m_Roots.end());
    }
    for (GameObject* go : nodes) {
        auto found = e.m_Objects.find(go);
        if (found == e.m_Objects.end()) continue;
        // Ownership leaves the map before the entry is erased, so the erase itself deletes
        // nothing.
        e.Bury(std::move(found->second));
        e.m_Objects.erase(found);
    }
}

// Does for one component what DestroyNow does for a subtree. The object stays, so its layout is
// marked dirty and, once the component is out of the list, its version goes up and CachedComponent
// looks again.
void GameObject::DestroyComponent(Component* c) {
    if (!c->IsAlive() || c->m_Destroying) return;
    GameObject* go = c->m_GameObject;
    if (!go) {
        c->MarkDead();
        return;
    }
    if (c->As<Transform>()) {
        Engine::LogError("Can't destroy the Transform of '" + go->GetName() + "'; destroy the GameObject instead");
        return;
    }
    Engine& e = Engine::Instance();
    Engine::DispatchScope scope;
    c->m_Destroying = true;
    go->m_Transform->MarkLayoutDirty();
    if (auto* b = c->As<Behaviour>()) {
        b->Sync();  // OnDisable
        e.m_Routines.StopAll(b);
        if (b->m_Awoken) Engine::Guard("OnDestroy", b, [&] { b->OnDestroy(); });
        e.UnregisterBehaviour(b);
    }
    c->MarkDead();
    // If the object went down meanwhile, the component goes with it.
    if (!go->IsAlive()) return;
    auto& list = go->m_Components;
    // Searched only now because the callbacks above may have added or removed components and moved
    // the positions.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    ++go->m_ComponentsVersion;
    e.Bury(std::move(owned));
}

// ---- look-ups -------------------------------------------------------------------------------

namespace {

// Empty parts are dropped, so "/a//b/" gives a and b. The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return parts;
}

// Visits the live active objects of the loaded scenes, roots in scene order, parents before children,
// until visit answers true.
template <class F>
bool VisitActive(GameObject* go, F& visit) {
    // Checking the object's own flag is enough: the walk starts at a root and never enters an
    // inactive object, so all ancestors are active.
    if (!go->IsAlive() || !go->ActiveSelf()) return false;
    if (visit(go)) return true;
    for (int i = 0; i < go->GetTransform()->childCount(); ++i)
        if (VisitActive(go->GetTransform()->GetChild(i)->GetGameObject(), visit)) return true;
    return false;
}

}  // namespace

template <class F>
bool GameObject::VisitActiveObjects(F&& visit) {
    Engine& e = Engine::Instance();
    for (std::size_t i = 0; i < e.m_Scenes.size(); ++i) {
        Scene& scene = e.m_Scenes[i];
        if (!scene.m_Loaded) continue;
        for (GameObject* root : scene.m_Roots)
            if (VisitActive(root, visit)) return true;
    }
    return false;
}

// Compares the parts from the last one upwards through the parents. With b under a under r, "a/b"
// finds b, but "/a/b" does not, because r is left over above a. An empty text or a lone "/" has no
// parts and finds nothing.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    const bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
    const std::vector<std::string_view> parts = SplitPath(nameOrPath);
    if (parts.empty()) return nullptr;
    GameObject* found = nullptr;
    auto visit = [&](GameObject* go) {
        const GameObject* cur = go;
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
            if (!cur || cur->GetName() != *part) return false;
            cur = cur->Parent();
        }
        if (anchored && cur) return false;
        found = go;
        return true;
    };
    VisitActiveObjects(visit);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    auto visit = [&](GameObject* go) {
        if (go->m_Tag != tag) return false;
        found = go;
        return true;
    };
    VisitActiveObjects(visit);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    auto visit = [&](GameObject* go) {
        if (go->m_Tag == tag) out.push_back(go);
        // Answering false keeps the walk going, so every match is collected.
        return false;
    };
    VisitActiveObjects(visit);
    return out;
}

// Receivers are picked before the first handler runs, so a Behaviour added by a handler misses
// this message. Being enabled is tested just before each call, so an earlier handler can still
// silence a later one.
bool GameObject::SendMessage(std::string_view method, const std::string& arg) {
    if (!IsAlive()) return false;
    Engine::DispatchScope scope;
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : m_Components) {
        auto* b = c->As<Behaviour>();
        if (b && b->HasMessage(method)) targets.emplace_back(b);
    }
    bool received = false;
    for (auto& ref : targets) {
        Behaviour* b = ref.Get();
        if (b && b->IsEnabled() && b->Receive(method, arg)) received = true;
    }
    return received;
}

}  // namespace engine
