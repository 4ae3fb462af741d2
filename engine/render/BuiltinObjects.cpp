#include "engine/render/BuiltinObjects.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Table() {
    static std::map<std::string, std::shared_ptr<Prefab>, std::less<>> s;
    return s;
}
}  // namespace

void BuiltinObjects::Register(const std::string& name, std::shared_ptr<Prefab> object) {
    if (object)
        Table().insert_or_assign(name, std::move(object));
    else
        Table().erase(name);
}

std::shared_ptr<Prefab> BuiltinObjects::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second;
}

std::vector<std::string> BuiltinObjects::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

void BuiltinObjects::Clear() { Table().clear(); }

}  // namespace engine
