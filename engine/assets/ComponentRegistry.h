#pragma once
// Component types that can travel inside bundles. A type registers its name, a reader that sets
// a new component's fields from their serialised form and, optionally, a writer that gives that
// form back, which Instantiate uses to copy live components. A component whose type is not
// registered is kept as an InertComponent holding its type name and fields (logged once per
// type), so that copies and dumps carry it on; a registered type without a writer is left out of
// copies with a log line.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentContext.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

// A component of a type this program does not know (a platform kit's, carried by the content):
// it does nothing; its name and fields travel on with copies.
class InertComponent final : public Component {
public:
    InertComponent() = default;
    std::string typeName;
    nlohmann::json fields = nlohmann::json::object();
};

class ComponentRegistry {
public:
    // Adds the component to the object and reads its fields; null when it could not be added.
    using Reader = std::function<Component*(GameObject& go, const nlohmann::json& fields, const ComponentContext& ctx)>;
    using Writer = std::function<nlohmann::json(const Component& component)>;

    struct Entry {
        std::string typeName;
        std::type_index type = typeid(void);
        Reader reader;
        Writer writer;
    };

    // A later registration under the same name replaces the earlier one.
    static void Register(std::string typeName, std::type_index type, Reader reader, Writer writer = {});

    // The usual form: T is default-constructible; read sets the fields of the new component.
    template <class T>
    static void Register(std::string typeName, std::function<void(T&, const nlohmann::json&, const ComponentContext&)> read,
                         std::function<nlohmann::json(const T&)> write = {}) {
        Reader reader = [read](GameObject& go, const nlohmann::json& fields, const ComponentContext& ctx) -> Component* {
            T* c = go.AddComponent<T>();
            if (c && read) read(*c, fields, ctx);
            return c;
        };
        Writer writer;
        if (write) writer = [write](const Component& c) { return write(static_cast<const T&>(c)); };
        Register(std::move(typeName), std::type_index(typeid(T)), std::move(reader), std::move(writer));
    }

    static void Unregister(std::string_view typeName);
    static const Entry* Find(std::string_view typeName);
    // The entry of the component's exact type, or null.
    static const Entry* FindFor(const Component& component);
    static std::vector<std::string> TypeNames();

    // Adds a component of that type with those fields (an unknown type becomes an inert one);
    // a reader that throws is logged and the component stays with what it had read.
    static Component* Add(GameObject& go, std::string_view typeName, const nlohmann::json& fields,
                          const ComponentContext& ctx);

private:
    ComponentRegistry() = delete;
};

}  // namespace engine
