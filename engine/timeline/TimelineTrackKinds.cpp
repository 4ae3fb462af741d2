/*
 * Keeps two process-wide tables: track kinds by name, and getter and setter pairs for float fields
 * by component type name and field name. Registration fills them, and lookups answer null or false
 * for names not registered. To animate a field, FindComponent picks the component on an object,
 * then Get and Set reach its value through the stored functions.
 */
#include "engine/timeline/TimelineTrackKinds.h"

#include <map>
#include <typeindex>

#include "engine/assets/ComponentRegistry.h"

namespace engine {

namespace {
// Built on the first call, so a registration made during static initialization elsewhere still
// finds a constructed map.
std::map<std::string, TimelineTrackKind, std::less<>>& Kinds() {
    static std::map<std::string, TimelineTrackKind, std::less<>> s_kinds;
    return s_kinds;
}
struct Field {
    TimelineAnimatedFields::Getter get;
    TimelineAnimatedFields::Setter set;
};
std::map<std::pair<std::string, std::string>, Field, std::less<>>& Fields() {
    static std::map<std::pair<std::string, std::string>, Field, std::less<>> s_fields;
    return s_fields;
}
const Field* FindField(std::string_view component, std::string_view field) {
    auto it = Fields().find(std::make_pair(std::string(component), std::string(field)));
    return it == Fields().end() ? nullptr : &it->second;
}
}  // namespace

void TimelineTrackKinds::Register(std::string name, TimelineTrackKind kind) {
    Kinds()[std::move(name)] = std::move(kind);
}

const TimelineTrackKind* TimelineTrackKinds::Find(std::string_view name) {
    auto it = Kinds().find(name);
    // The pointer stays valid while other names are added, since map nodes do not move;
    // registering the same name again assigns over the object it points to.
    return it == Kinds().end() ? nullptr : &it->second;
}

bool TimelineTrackKinds::IsBuiltIn(std::string_view name) {
    return name == "Group" || name == "Animation" || name == "Audio" || name == "Activation" || name == "Control";
}

void TimelineAnimatedFields::Register(std::string component, std::string field, Getter get, Setter set) {
    Fields()[{std::move(component), std::move(field)}] = Field{std::move(get), std::move(set)};
}

Component* TimelineAnimatedFields::FindComponent(const GameObject& go, std::string_view component) {
    const ComponentRegistry::Entry* e = ComponentRegistry::Find(component);
    if (!e) return nullptr;
    for (Component* c : go.GetAllComponents())
        if (std::type_index(typeid(*c)) == e->type) return c;
    return nullptr;
}

bool TimelineAnimatedFields::Get(const Component& c, std::string_view component, std::string_view field, float& out) {
    const Field* f = FindField(component, field);
    // On false, `out` keeps the caller's value.
    if (!f || !f->get) return false;
    out = f->get(c);
    return true;
}

bool TimelineAnimatedFields::Set(Component& c, std::string_view component, std::string_view field, float value) {
    const Field* f = FindField(component, field);
    if (!f || !f->set) return false;
    f->set(c, value);
    return true;
}

}  // namespace engine
