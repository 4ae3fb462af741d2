#pragma once
// Reading and writing the serialised fields of the UI, render and animation components: vectors
// as [x, y], colours as [r, g, b, a], rectangles as [x, y, width, height], enumerations as their
// numbers. A field that is absent or of the wrong form leaves the value as it was; for an integer
// field (an int, a count, an enumeration) a number that is not whole, lies outside int, or is
// negative where the field is a count or a size, is of the wrong form.

#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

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

}  // namespace engine::fieldjson
