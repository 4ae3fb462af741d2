/*
 * Converts between Lua stack slots and C++ values for the registered functions. The integer
 * readers fetch a double and pass it through one of two truncating helpers, so out-of-range
 * numbers get a defined result instead of an undefined cast. The pair functions build on the same
 * helpers and take two neighbouring slots, high part first. In debug builds OVLuaStackCheck
 * records the stack height when it is made and compares it when it is destroyed; otherwise it does
 * nothing.
 */
#include "script/OVLuaStack.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

// The bounds are -2^63 and 2^63, which a double holds exactly. 2^63 - 1 would round up to 2^63, so
// the upper test uses >= to keep that value away from the cast.
std::int64_t OVLuaStack::TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

// Negative values go through the signed form to get their two's complement bits: -1 gives 2^64 -
// 1, while -0.5 truncates to zero first and gives 0.
std::uint64_t OVLuaStack::ConvertToUInt64(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value < 0) return static_cast<std::uint64_t>(TruncateToInt64(value));
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

double OVLuaStack::ToDouble(lua_State* L, int idx) { return static_cast<double>(lua_tonumber(L, idx)); }

float OVLuaStack::ToFloat(lua_State* L, int idx) { return static_cast<float>(lua_tonumber(L, idx)); }

// 4294967295 reads as -1, and 4294967297 reads as 1.
std::int32_t OVLuaStack::ToInt(lua_State* L, int idx) {
    // Toward zero, then the low 32 bits: the same bits an unsigned reading of the value gives.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToInt64(ToDouble(L, idx))));
}

std::uint32_t OVLuaStack::ToUInt(lua_State* L, int idx) {
    return static_cast<std::uint32_t>(ConvertToUInt64(ToDouble(L, idx)));
}

std::int64_t OVLuaStack::ToInteger(lua_State* L, int idx) { return static_cast<std::int64_t>(lua_tointeger(L, idx)); }

bool OVLuaStack::ToBool(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }

// lua_tolstring turns a number into a string in its own stack slot, so reading a key this way
// during lua_next would confuse the traversal.
std::optional<std::string> OVLuaStack::ToText(lua_State* L, int idx) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    if (s == nullptr) return std::nullopt;
    return std::string(s, len);
}

std::string OVLuaStack::ToString(lua_State* L, int idx) { return ToText(L, idx).value_or(std::string()); }

// The view points into memory Lua owns and holds only while the string stays reachable, for
// instance in its stack slot. Copy it before popping the value.
std::string_view OVLuaStack::ToBytes(lua_State* L, int idx) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return s == nullptr ? std::string_view() : std::string_view(s, len);
}

std::optional<OVGlobal::Color> OVLuaStack::ToColor(lua_State* L, int idx) {
    return OVGlobal::ConvertRGBAToColor(ToString(L, idx));
}

std::int64_t OVLuaStack::ToInt64Pair(lua_State* L, int idx) {
    const auto high = static_cast<std::uint64_t>(TruncateToInt64(ToDouble(L, idx)));
    const auto low = static_cast<std::uint64_t>(TruncateToInt64(ToDouble(L, idx + 1)));
    return static_cast<std::int64_t>(low | (high << 32));
}

std::uint64_t OVLuaStack::ToUInt64Pair(lua_State* L, int idx) {
    const std::uint64_t high = ConvertToUInt64(ToDouble(L, idx));
    const std::uint64_t low = ConvertToUInt64(ToDouble(L, idx + 1));
    return low | (high << 32);
}

void OVLuaStack::PushNumber(lua_State* L, double value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }

void OVLuaStack::PushBool(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }

void OVLuaStack::PushText(lua_State* L, const char* text) {
    if (text == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, text);
    }
}

void OVLuaStack::PushText(lua_State* L, const std::optional<std::string>& text) {
    PushText(L, text ? text->c_str() : nullptr);
}

void OVLuaStack::PushBytes(lua_State* L, std::string_view bytes) { lua_pushlstring(L, bytes.data(), bytes.size()); }

// 2^32 + 5 is pushed as 1, then 5. Each half fits a double exactly, which the whole value might
// not.
void OVLuaStack::PushInt64Pair(lua_State* L, std::uint64_t value) {
    PushNumber(L, static_cast<double>(static_cast<std::uint32_t>(value >> 32)));
    PushNumber(L, static_cast<double>(static_cast<std::uint32_t>(value)));
}

#ifndef NDEBUG
OVLuaStackCheck::OVLuaStackCheck(lua_State* L, int expectedChange, const char* where)
    : m_L(L), m_Expected(lua_gettop(L) + expectedChange), m_Where(where) {}

OVLuaStackCheck::~OVLuaStackCheck() {
    // Not on the way out of an exception: the code that threw never reached its balance point.
    if (std::uncaught_exceptions() > 0) return;
    // The message goes out before the assert, because the assert text alone names neither the
    // place nor the heights.
    if (lua_gettop(m_L) != m_Expected) {
        std::fprintf(stderr, "Lua stack unbalanced in %s: top %d, expected %d\n", m_Where, lua_gettop(m_L), m_Expected);
        assert(!"Lua stack unbalanced");
    }
}
#else
OVLuaStackCheck::OVLuaStackCheck(lua_State*, int, const char*) {}
OVLuaStackCheck::~OVLuaStackCheck() = default;
#endif
