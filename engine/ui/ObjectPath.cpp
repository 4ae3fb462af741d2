#include "engine/ui/ObjectPath.h"

#include <vector>

namespace engine {

Transform* ObjectPath::Resolve(Transform* from, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        GameObject* go = GameObject::Find(path);
        return go ? go->GetTransform() : nullptr;
    }
    Transform* t = from;
    std::size_t start = 0;
    while (t && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") {
            t = t->parent();
        } else if (!part.empty() && part != ".") {
            Transform* next = nullptr;
            for (int i = 0; i < t->childCount() && !next; ++i)
                if (t->GetChild(i)->GetGameObject()->GetName() == part) next = t->GetChild(i);
            t = next;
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
    const Transform* t = to;
    for (; t; t = t->parent()) {
        for (std::size_t i = 0; i < up.size(); ++i) {
            if (up[i] != t) continue;
            std::string path;
            for (std::size_t k = 0; k < i; ++k) path += path.empty() ? ".." : "/..";
            for (auto it = down.rbegin(); it != down.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
            return path;
        }
        down.push_back(t->GetGameObject()->GetName());
    }
    // Another tree: the path from the scene root.
    std::string path;
    for (auto it = down.rbegin(); it != down.rend(); ++it) path += "/" + *it;
    return path;
}

}  // namespace engine
