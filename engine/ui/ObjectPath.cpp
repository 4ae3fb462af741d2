/*
 * Translates references between transforms into name paths and back. Describe writes a path
 * through Between, except when the innermost copy scope holds the source but not the target: then
 * it records the target in that scope and writes its instance id. Resolve follows paths and Copied
 * looks ids up in the scopes still alive. Scopes form a stack through one static pointer, so they
 * must end in the reverse order of their creation.
 */
#include "engine/ui/ObjectPath.h"

#include <charconv>
#include <vector>

namespace engine {

namespace {

ObjectPath::CopyScope*& ActiveScope() {
    static ObjectPath::CopyScope* scope = nullptr;
    return scope;
}

// The child of t named part: the whole text first, else "name#k" as the k-th child of that name.
Transform* ChildNamed(const Transform* t, std::string_view part) {
    // Tried first so that a child really called "Item#1" is found before the text is read as an
    // index.
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->GetGameObject()->GetName() == part) return t->GetChild(i);
    const std::size_t hash = part.rfind('#');
    if (hash == std::string_view::npos || hash + 1 >= part.size()) return nullptr;
    int k = 0;
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data() + hash + 1, end, k);
    // Refuses an index that overflows, is negative or has anything after it, such as "Item#2x".
    if (ec != std::errc{} || ptr != end || k < 0) return nullptr;
    const std::string_view base = part.substr(0, hash);
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->GetGameObject()->GetName() == base && k-- == 0) return t->GetChild(i);
    return nullptr;
}

// t's name as a relative path step: "name#k" when an earlier sibling has the same name.
std::string StepTo(const Transform* t) {
    const std::string& name = t->GetGameObject()->GetName();
    const Transform* parent = t->parent();
    if (!parent) return name;
    int before = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        const Transform* sibling = parent->GetChild(i);
        if (sibling == t) break;
        if (sibling->GetGameObject()->GetName() == name) ++before;
    }
    // The third of three children called "Item" becomes "Item#2"; the first keeps its plain name,
    // which ChildNamed resolves to the first match.
    return before == 0 ? name : name + "#" + std::to_string(before);
}

bool Inside(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

}  // namespace

// m_Outer takes the previous scope in the initialiser, before the body replaces it; the destructor
// puts it back.
ObjectPath::CopyScope::CopyScope(const Transform* root) : m_Root(root), m_Outer(ActiveScope()) { ActiveScope() = this; }

ObjectPath::CopyScope::~CopyScope() { ActiveScope() = m_Outer; }

nlohmann::json ObjectPath::Describe(const Transform* from, const Transform* to) {
    if (!from || !to) return nullptr;
    if (CopyScope* scope = ActiveScope(); scope && Inside(from, scope->m_Root) && !Inside(to, scope->m_Root)) {
        // Held weakly, so Copied passes over a target destroyed during the copy.
        scope->m_Outside.emplace_back(const_cast<Transform*>(to));
        return {{"$object", to->GetInstanceID()}};
    }
    auto path = Between(from, to);
    return path ? nlohmann::json(*path) : nlohmann::json(nullptr);
}

Transform* ObjectPath::Copied(const nlohmann::json& value) {
    if (!value.is_object()) return nullptr;
    auto id = value.find("$object");
    if (id == value.end() || !id->is_number_integer()) return nullptr;
    // Goes outwards through the enclosing scopes, so an id written under an outer copy is still
    // found during a nested one.
    for (CopyScope* scope = ActiveScope(); scope; scope = scope->m_Outer)
        for (const Ref<Transform>& t : scope->m_Outside)
            if (t && t->GetInstanceID() == id->get<long long>()) return t.Get();
    return nullptr;
}

Transform* ObjectPath::Resolve(Transform* from, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        GameObject* go = GameObject::Find(path);
        return go ? go->GetTransform() : nullptr;
    }
    Transform* t = from;
    std::size_t start = 0;
    // An empty path or a trailing slash yields an empty part, which stays on the current object. A
    // missing child, or ".." above a root, makes t null and ends the walk.
    while (t && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") {
            t = t->parent();
        } else if (!part.empty() && part != ".") {
            t = ChildNamed(t, part);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return t;
}

std::optional<std::string> ObjectPath::Between(const Transform* from, const Transform* to) {
    if (!from || !to) return std::nullopt;
    std::vector<const Transform*> up;  // from, its parent, ...
    for (const Transform* t = from; t; t = t->parent()) up.push_back(t);
    std::vector<std::string> down;
    std::vector<std::string> steps;  // the same, told apart among same-named siblings
    const Transform* t = to;
    // Climbs from the target until it meets an ancestor of from, which is therefore the nearest
    // common one. From A/B to A/C/D it collects D and C, meets A one level up, and returns
    // "../C/D"; from an object to itself gives "".
    for (; t; t = t->parent()) {
        for (std::size_t i = 0; i < up.size(); ++i) {
            if (up[i] != t) continue;
            std::string path;
            for (std::size_t k = 0; k < i; ++k) path += path.empty() ? ".." : "/..";
            // No slash goes in front of the first step, since Resolve would take a leading one for
            // a path from the scene root.
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
            return path;
        }
        down.push_back(t->GetGameObject()->GetName());
        steps.push_back(StepTo(t));
    }
    // Another tree: the path from the scene root.
    std::string path;
    for (auto it = down.rbegin(); it != down.rend(); ++it) path += "/" + *it;
    return path;
}

}  // namespace engine
