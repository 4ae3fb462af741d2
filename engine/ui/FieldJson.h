#pragma once
// Reading and writing the serialised fields of the UI, render and animation components: vectors
// as [x, y], colours as [r, g, b, a], rectangles as [x, y, width, height], enumerations as their
// numbers, lists of texts or of ints as arrays, nested records as objects and lists of records
// as arrays of objects. A field that is absent or of the wrong form leaves the value as it was;
// for an integer field (an int, a count, an enumeration) a number that is not whole, lies outside
// int, or is negative where the field is a count or a size, is of the wrong form. FieldTable (below) turns these into registrations: a component's fields described once
// drive its reader and its writer.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/ComponentContext.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonChecks.h"
#include "engine/render/Color.h"
#include "engine/render/Rect.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

namespace engine::fieldjson {

inline const nlohmann::json* Get(const nlohmann::json& j, std::string_view name) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

inline void Read(const nlohmann::json& j, std::string_view name, bool& out) {
    if (auto* v = Get(j, name); v && v->is_boolean()) out = v->get<bool>();
}
inline void Read(const nlohmann::json& j, std::string_view name, int& out) {
    if (auto* v = Get(j, name))
        if (auto n = jsonchecks::Integer<int>(*v)) out = *n;
}
// A count or a size: an int that is not negative.
inline void ReadCount(const nlohmann::json& j, std::string_view name, int& out) {
    if (auto* v = Get(j, name))
        if (auto n = jsonchecks::Count(*v)) out = *n;
}
inline void Read(const nlohmann::json& j, std::string_view name, float& out) {
    if (auto* v = Get(j, name); v && v->is_number()) out = v->get<float>();
}
inline void Read(const nlohmann::json& j, std::string_view name, std::string& out) {
    if (auto* v = Get(j, name); v && v->is_string()) out = v->get<std::string>();
}
// A list is taken whole or not at all: one element of the wrong form makes the list so.
inline void Read(const nlohmann::json& j, std::string_view name, std::vector<std::string>& out) {
    auto* v = Get(j, name);
    if (!v || !v->is_array()) return;
    std::vector<std::string> list;
    list.reserve(v->size());
    for (const nlohmann::json& e : *v) {
        if (!e.is_string()) return;
        list.push_back(e.get<std::string>());
    }
    out = std::move(list);
}
// A nested record: the field is an object that `read(const json& record, T& value) -> bool` turns
// into a value. A field that is not an object, or that read refuses, leaves the value as it was.
template <class T, class F>
void ReadRecord(const nlohmann::json& j, std::string_view name, T& out, F&& read) {
    auto* v = Get(j, name);
    if (!v || !v->is_object()) return;
    T value = out;
    if (read(*v, value)) out = std::move(value);
}
// An array of records, taken whole or not at all: every element must be an object that read
// accepts (each element starts from a default T).
template <class T, class F>
void ReadRecordArray(const nlohmann::json& j, std::string_view name, std::vector<T>& out, F&& read) {
    auto* v = Get(j, name);
    if (!v || !v->is_array()) return;
    std::vector<T> list;
    list.reserve(v->size());
    for (const nlohmann::json& e : *v) {
        if (!e.is_object()) return;
        T value{};
        if (!read(e, value)) return;
        list.push_back(std::move(value));
    }
    out = std::move(list);
}
// The array form of a list of records, each written by write(const T&) -> json.
template <class T, class F>
nlohmann::json WriteRecordArray(const std::vector<T>& list, F&& write) {
    nlohmann::json a = nlohmann::json::array();
    for (const T& e : list) a.push_back(write(e));
    return a;
}
inline void Read(const nlohmann::json& j, std::string_view name, std::vector<int>& out) {
    auto* v = Get(j, name);
    if (!v || !v->is_array()) return;
    std::vector<int> list;
    list.reserve(v->size());
    for (const nlohmann::json& e : *v) {
        auto n = jsonchecks::Integer<int>(e);
        if (!n) return;
        list.push_back(*n);
    }
    out = std::move(list);
}
inline bool Floats(const nlohmann::json* v, float* out, std::size_t n) {
    if (!v || !v->is_array() || v->size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!(*v)[i].is_number()) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = (*v)[i].get<float>();
    return true;
}
inline void Read(const nlohmann::json& j, std::string_view name, Vector2& out) {
    float f[2];
    if (Floats(Get(j, name), f, 2)) out = {f[0], f[1]};
}
inline void Read(const nlohmann::json& j, std::string_view name, Color& out) {
    float f[4];
    if (Floats(Get(j, name), f, 4)) out = {f[0], f[1], f[2], f[3]};
}
inline void Read(const nlohmann::json& j, std::string_view name, Rect& out) {
    float f[4];
    if (Floats(Get(j, name), f, 4)) out = {f[0], f[1], f[2], f[3]};
}
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
void Read(const nlohmann::json& j, std::string_view name, E& out) {
    if (auto* v = Get(j, name))
        if (auto n = jsonchecks::Integer<int>(*v)) out = static_cast<E>(*n);
}

inline nlohmann::json Write(const Vector2& v) { return {v.x, v.y}; }
inline nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline nlohmann::json Write(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
int Write(E e) {
    return static_cast<int>(e);
}

// The "enabled" field every behaviour carries.
inline void ReadEnabled(Behaviour& b, const nlohmann::json& j) {
    if (auto* v = Get(j, "enabled"); v && v->is_boolean()) b.SetEnabled(v->get<bool>());
}

// The serialised form of a value of any type Read takes.
template <class T>
nlohmann::json ToJson(const T& v) {
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, Vector2> || std::is_same_v<T, Color> ||
                  std::is_same_v<T, Rect>)
        return Write(v);
    else
        return v;
}

// A component type's fields described once, each by how it is read and how it is written, so one
// table drives both the reader and the writer of the registration:
//
//   FieldTable<Camera>()
//       .Enabled()
//       .Member("fieldOfView", &Camera::fieldOfView)
//       .Register("Camera");
//
// Fields are read in the order of the table (a field whose setter depends on another comes after
// it) and written into one object. Member pointers and accessors of a base class serve for the
// derived type, so the fields of a family are a function template returning its table, which the
// members of the family extend (GraphicFields<Image>().Member(...)).
template <class C>
class FieldTable {
public:
    using ReadFn = std::function<void(C&, const nlohmann::json& fields, const ComponentContext& ctx)>;
    using WriteFn = std::function<void(const C&, nlohmann::json& fields)>;

    // "enabled", for behaviours.
    FieldTable& Enabled() {
        return Custom([](C& c, const nlohmann::json& f, const ComponentContext&) { ReadEnabled(c, f); },
                      [](const C& c, nlohmann::json& j) { j["enabled"] = c.IsEnabled(); });
    }

    // A data member read and written as it is (bool, int, float, text, vector, colour, rectangle,
    // enumeration, list of texts or of ints).
    template <class B, class T>
    FieldTable& Member(std::string name, T B::*member) {
        return Custom(
            [name, member](C& c, const nlohmann::json& f, const ComponentContext&) { Read(f, name, c.*member); },
            [name, member](const C& c, nlohmann::json& j) { j[name] = ToJson(c.*member); });
    }
    // A data member holding a count or a size: an int that is not negative.
    template <class B>
    FieldTable& CountMember(std::string name, int B::*member) {
        return Custom(
            [name, member](C& c, const nlohmann::json& f, const ComponentContext&) { ReadCount(f, name, c.*member); },
            [name, member](const C& c, nlohmann::json& j) { j[name] = c.*member; });
    }

    // A value behind a getter and a setter. The setter runs whether the field is present or not,
    // with the value read or the one held, so what it clamps or derives is always applied.
    template <class G, class S>
    FieldTable& Property(std::string name, G get, S set) {
        return Custom(
            [name, get, set](C& c, const nlohmann::json& f, const ComponentContext&) {
                ValueOf<G> v = std::invoke(get, std::as_const(c));
                Read(f, name, v);
                std::invoke(set, c, std::move(v));
            },
            [name, get](const C& c, nlohmann::json& j) { j[name] = ToJson(std::invoke(get, c)); });
    }
    // A count or a size behind a getter and a setter.
    template <class G, class S>
    FieldTable& CountProperty(std::string name, G get, S set) {
        return Custom(
            [name, get, set](C& c, const nlohmann::json& f, const ComponentContext&) {
                int v = std::invoke(get, std::as_const(c));
                ReadCount(f, name, v);
                std::invoke(set, c, v);
            },
            [name, get](const C& c, nlohmann::json& j) { j[name] = std::invoke(get, c); });
    }

    // A reference to an asset of type A ({"$ref": name}) behind a getter and a setter: set when
    // the field is present (to null when it names nothing live), written as a reference or null.
    template <class A, class G, class S>
    FieldTable& AssetRef(std::string name, G get, S set) {
        return Custom(
            [name, set](C& c, const nlohmann::json& f, const ComponentContext& ctx) {
                if (auto* v = Get(f, name)) std::invoke(set, c, ctx.Resolve<A>(*v));
            },
            [name, get](const C& c, nlohmann::json& j) { j[name] = ComponentContext::RefOf(std::invoke(get, c)); });
    }
    // A reference to an asset held in a data member.
    template <class B, class A>
    FieldTable& AssetRefMember(std::string name, std::shared_ptr<A> B::*member) {
        return Custom(
            [name, member](C& c, const nlohmann::json& f, const ComponentContext& ctx) {
                if (auto* v = Get(f, name)) c.*member = ctx.Resolve<A>(*v);
            },
            [name, member](const C& c, nlohmann::json& j) { j[name] = ComponentContext::RefOf(c.*member); });
    }

    // A reference to another object of the tree by its path from the component's object (see
    // ObjectPath): set when the field is a text, written as the component describes it.
    template <class S, class D>
    FieldTable& Path(std::string name, S setPath, D describe) {
        return Custom(
            [name, setPath](C& c, const nlohmann::json& f, const ComponentContext&) {
                if (auto* v = Get(f, name); v && v->is_string()) std::invoke(setPath, c, v->get<std::string>());
            },
            [name, describe](const C& c, nlohmann::json& j) { j[name] = std::invoke(describe, c); });
    }

    // A data member holding a nested record, read by ReadRecord with `read` and written by
    // write(const T&) -> json.
    template <class B, class T, class R, class W>
    FieldTable& RecordMember(std::string name, T B::*member, R read, W write) {
        return Custom(
            [name, member, read](C& c, const nlohmann::json& f, const ComponentContext&) {
                ReadRecord(f, name, c.*member, read);
            },
            [name, member, write](const C& c, nlohmann::json& j) { j[name] = write(c.*member); });
    }
    // A data member holding a list of records, read by ReadRecordArray with `read` (each element)
    // and written by WriteRecordArray with `write` (each element).
    template <class B, class T, class R, class W>
    FieldTable& RecordArrayMember(std::string name, std::vector<T> B::*member, R read, W write) {
        return Custom(
            [name, member, read](C& c, const nlohmann::json& f, const ComponentContext&) {
                ReadRecordArray(f, name, c.*member, read);
            },
            [name, member, write](const C& c, nlohmann::json& j) { j[name] = WriteRecordArray(c.*member, write); });
    }

    // A field (or fields) of a form of its own; a field without a writer is only read.
    FieldTable& Custom(ReadFn read, WriteFn write = {}) {
        m_Fields.push_back({std::move(read), std::move(write)});
        return *this;
    }

    void ReadInto(C& c, const nlohmann::json& fields, const ComponentContext& ctx) const {
        for (const Field& field : m_Fields)
            if (field.read) field.read(c, fields, ctx);
    }
    nlohmann::json WriteOf(const C& c) const {
        nlohmann::json j = nlohmann::json::object();
        for (const Field& field : m_Fields)
            if (field.write) field.write(c, j);
        return j;
    }

    // Registers C under the type name, added to its object as a new component.
    void Register(std::string typeName) const {
        auto table = std::make_shared<const FieldTable>(*this);
        ComponentRegistry::Register<C>(
            std::move(typeName),
            [table](C& c, const nlohmann::json& f, const ComponentContext& ctx) { table->ReadInto(c, f, ctx); },
            [table](const C& c) { return table->WriteOf(c); });
    }
    // The same, for a component its object already has or makes its own way (attach gives it, or
    // null when it cannot be had).
    void Register(std::string typeName, std::function<C*(GameObject&)> attach) const {
        auto table = std::make_shared<const FieldTable>(*this);
        ComponentRegistry::Register(
            std::move(typeName), std::type_index(typeid(C)),
            [table, attach](GameObject& go, const nlohmann::json& f, const ComponentContext& ctx) -> Component* {
                C* c = attach(go);
                if (c) table->ReadInto(*c, f, ctx);
                return c;
            },
            [table](const Component& c) { return table->WriteOf(static_cast<const C&>(c)); });
    }

private:
    template <class G>
    using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;

    struct Field {
        ReadFn read;
        WriteFn write;
    };
    std::vector<Field> m_Fields;
};

}  // namespace engine::fieldjson
