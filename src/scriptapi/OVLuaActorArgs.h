#pragma once
// How the handle bindings read their arguments. Every reader accepts any Lua value:
//   number   numbers as they are, numeric strings converted, anything else 0
//   id       truncated toward zero, then kept as 32 bits (-1 reads 4294967295)
//   integer  truncated toward zero to signed 32 bits (-3.9 reads -3)
//   float    the number narrowed
//   text     a string, or a number in Lua's text form (read from a copy, so the argument itself
//            stays a number); anything else is empty
//   boolean  false only for nil, false and a missing argument (0 and "" are true)
//   colour   "RRGGBBAA" with or without "0x"; too short or missing gives white, and so does a
//            text with other than hexadecimal digits (with one error line)
//   x and z  two floats, a point on the ground plane at height 0
//   vec4     four floats in a row: a colour's r, g, b and a, or a vector's components
// NaN, the infinities and numbers beyond the int64 range read 0 as ids and integers.

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/OVGlobal.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "lualib/LuaApi.h"
#include "lualib/OVLuaBind.h"
#include "script/OVNumberConvert.h"

namespace OVLuaActorArgs {

inline double Number(lua_State* L, int idx) { return static_cast<double>(lua_tonumber(L, idx)); }
inline std::uint32_t Id(lua_State* L, int idx) { return OVNumberConvert::ToUInt32(Number(L, idx)); }
inline std::int32_t Int(lua_State* L, int idx) { return OVNumberConvert::ToInt32(Number(L, idx)); }
inline std::int64_t Int64(lua_State* L, int idx) { return OVNumberConvert::ToInt64(Number(L, idx)); }
inline float Float(lua_State* L, int idx) { return static_cast<float>(Number(L, idx)); }
inline bool Bool(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
std::string Text(lua_State* L, int idx);
OVGlobal::Color Colour(lua_State* L, int idx);
// The colour as the engine's renderer takes it.
inline engine::Color EngineColour(lua_State* L, int idx) {
    const OVGlobal::Color c = Colour(L, idx);
    return {c.r, c.g, c.b, c.a};
}
// The readers of more than one slot.
inline engine::Vector3 XZ(lua_State* L, int idx) { return {Float(L, idx), 0, Float(L, idx + 1)}; }
inline std::array<float, 4> Vec4(lua_State* L, int idx) {
    return {Float(L, idx), Float(L, idx + 1), Float(L, idx + 2), Float(L, idx + 3)};
}
// x and z after a placeholder that scripts pass first and nothing reads.
inline engine::Vector3 XZAfterPlaceholder(lua_State* L, int idx) { return XZ(L, idx + 1); }
// As binding rows take them: each with the slots it reads, so the next reader starts after them.
inline constexpr OVLuaBind::Wide<&XZ, 2> WideXZ{};
inline constexpr OVLuaBind::Wide<&Vec4, 4> WideVec4{};
inline constexpr OVLuaBind::Wide<&XZAfterPlaceholder, 3> WideXZAfterPlaceholder{};
// An enumeration's value read as an integer; scripts pass the numbers of its enumerators.
template <class E>
E Enum(lua_State* L, int idx) {
    return static_cast<E>(Int(L, idx));
}

// Results: each pushes its value(s) and answers how many.
inline int PushBool(lua_State* L, bool b) {
    lua_pushboolean(L, b ? 1 : 0);
    return 1;
}
inline int PushNumber(lua_State* L, double v) {
    lua_pushnumber(L, v);
    return 1;
}
template <class E>
int PushEnum(lua_State* L, E e) {
    return PushNumber(L, static_cast<double>(static_cast<std::underlying_type_t<E>>(e)));
}
// A point on the ground plane, x then z: scripts place and face actors in two coordinates.
inline int PushXZ(lua_State* L, const engine::Vector3& v) {
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.z);
    return 2;
}
// The height alone.
inline int PushY(lua_State* L, const engine::Vector3& v) { return PushNumber(L, v.y); }
// true, then the four components.
inline int PushVec4(lua_State* L, const std::array<float, 4>& v) {
    lua_pushboolean(L, 1);
    for (float f : v) lua_pushnumber(L, f);
    return 5;
}

}  // namespace OVLuaActorArgs
