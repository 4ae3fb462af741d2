/*
 * Keeps one process-wide table of component types by name and builds components from serialised
 * fields with it. Add looks the name up and runs the entry's reader under a guard, or keeps the
 * data in an inert component when the name has no entry. Find and FindFor hand out pointers into
 * the table itself, so such a pointer must not be used after its entry is unregistered.
 */
#include "engine/assets/ComponentRegistry.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// The table is made on the first call, so types can register during static initialisation whatever
// order the source files start in. The transparent comparator lets a string_view be looked up
// without building a string.
std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries() {
    static std::map<std::string, ComponentRegistry::Entry, std::less<>> s_entries;
    return s_entries;
}
}  // namespace

void ComponentRegistry::Register(std::string typeName, std::type_index type, Reader reader, Writer writer) {
    // Add calls the reader without testing it, so an entry without one is refused here; an empty
    // writer is accepted.
    if (typeName.empty() || !reader) return;
    // The entry takes a copy of the name because the next line moves the original into the key.
    Entry entry{typeName, type, std::move(reader), std::move(writer)};
    Entries().insert_or_assign(std::move(typeName), std::move(entry));
}

void ComponentRegistry::Unregister(std::string_view typeName) {
    auto it = Entries().find(typeName);
    if (it != Entries().end()) Entries().erase(it);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) {
    auto it = Entries().find(typeName);
    return it == Entries().end() ? nullptr : &it->second;
}

// Scans the whole table for the exact dynamic type, so a class derived from a registered one does
// not match. If a type is registered under two names, the one that sorts first is found.
const ComponentRegistry::Entry* ComponentRegistry::FindFor(const Component& component) {
    const std::type_index type(typeid(component));
    for (auto& [name, entry] : Entries())
        if (entry.type == type) return &entry;
    return nullptr;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (auto& [name, entry] : Entries()) out.push_back(name);
    return out;
}

Component* ComponentRegistry::Add(GameObject& go, std::string_view typeName, const nlohmann::json& fields,
                                  const ComponentContext& ctx) {
    const Entry* entry = Find(typeName);
    if (!entry) {
        static std::set<std::string, std::less<>> s_told;
        if (s_told.insert(std::string(typeName)).second)
            Engine::LogError("Component type '" + std::string(typeName) + "' on '" + go.GetName() +
                             "' is not registered; such components are kept inert");
        auto* inert = go.AddComponent<InertComponent>();
        if (!inert) return nullptr;
        inert->typeName = std::string(typeName);
        inert->fields = fields.is_object() ? fields : nlohmann::json::object();
        return inert;
    }
    Reader reader = entry->reader;  // a reader may register types itself
    Component* added = nullptr;
    Engine::Guard("Reading the fields of component '" + std::string(typeName) + "'", &go,
                  [&] { added = reader(go, fields, ctx); });
    return added;
}

}  // namespace engine
