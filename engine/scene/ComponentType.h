#pragma once
// Small dense ids for component types, and a table that answers "is a component of this type
// also a T, and where is its T?" without a dynamic_cast once the pair of types has been met. A
// component carries the id of its own (most derived) type from the moment its GameObject takes
// it; look-ups by type (GetComponent<T> and friends) read one entry of the table per component.
//
// The entry holds the distance from the Component part of an object of that type to its T part
// (what dynamic_cast would give), which is the same for every object of the type.

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

namespace componenttype {

// The id of that type, given on first use.
int IdOf(const std::type_info& type);
template <class T>
int Id() {
    static const int id = IdOf(typeid(T));
    return id;
}

inline constexpr std::int32_t kUnknown = INT32_MIN;  // not asked yet
inline constexpr std::int32_t kNotA = INT32_MIN + 1;

// One row per component type (its own id), one entry per asked-for type.
using Row = std::vector<std::int32_t>;
inline std::vector<Row> g_Table;

// What dynamic_cast answers for this component (kNotA or the distance), recorded for its type.
using Probe = std::int32_t (*)(const Component*);
std::int32_t Learn(const Component* c, int own, int query, Probe probe);

template <class T>
std::int32_t ProbeFor(const Component* c) {
    const T* t = dynamic_cast<const T*>(c);
    if (!t) return kNotA;
    return static_cast<std::int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c));
}

}  // namespace componenttype
}  // namespace engine
