#pragma once
// Small dense ids for component types, and a table that answers "is a component of this type
// also a T?" without a dynamic_cast once the pair of types has been met. A component carries the
// id of its own (most derived) type from the moment its GameObject takes it; look-ups by type
// (GetComponent<T> and friends) read one entry of the table per component.

#include <cstddef>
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

// One row per component type (its own id), one entry per asked-for type: -1 not known yet,
// 0 no, 1 yes.
using Row = std::vector<signed char>;
std::vector<Row>& Table();

// Asks the probe (a dynamic_cast) about this component, records the answer for its type and
// returns it.
bool Learn(const Component* c, int own, int query, bool (*probe)(const Component*));

}  // namespace componenttype
}  // namespace engine
