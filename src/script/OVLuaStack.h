#pragma once
// Moving values between C++ and the Lua stack, with the conversions every
// registered function follows: numbers read as doubles, integers truncated
// toward zero to signed 32 bits, ids converted as unsigned 32 bits (negative
// values wrap), floats narrowed, only nil and false are false, texts are nil or
// their text (numbers give their text), 64-bit integers cross as two numbers
// (high 32 bits, then low 32 bits, each 0 to 2^32 - 1).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/OVGlobal.h"
#include "lualib/LuaApi.h"

class OVLuaStack {
public:
    // ---- reading arguments (a missing or wrong-typed argument reads as 0, no text or false)
    static double ToDouble(lua_State* L, int idx);
    static float ToFloat(lua_State* L, int idx);
    static std::int32_t ToInt(lua_State* L, int idx);
    static std::uint32_t ToUInt(lua_State* L, int idx);
    // lua_tointeger, for the functions that read integers that way.
    static std::int64_t ToInteger(lua_State* L, int idx);
    static bool ToBool(lua_State* L, int idx);
    // nullopt for nil (and every value without a text form).
    static std::optional<std::string> ToText(lua_State* L, int idx);
    // The text, or "" when there is none.
    static std::string ToString(lua_State* L, int idx);
    // Byte strings with their exact length ("" when there is none).
    static std::string_view ToBytes(lua_State* L, int idx);
    // A colour text "RRGGBBAA" or "0xRRGGBBAA"; white for a text too short for its form.
    static std::optional<OVGlobal::Color> ToColor(lua_State* L, int idx);

    // 64-bit pairs at idx (high part) and idx + 1 (low part): signed reading truncates each
    // part toward zero, unsigned reading converts each part as unsigned (negative values wrap);
    // the value is low | (high << 32).
    static std::int64_t ToInt64Pair(lua_State* L, int idx);
    static std::uint64_t ToUInt64Pair(lua_State* L, int idx);

    // ---- pushing results
    static void PushNumber(lua_State* L, double value);
    static void PushBool(lua_State* L, bool value);
    // A text ends at its first zero character; none pushes nil.
    static void PushText(lua_State* L, const char* text);
    static void PushText(lua_State* L, const std::optional<std::string>& text);
    // Exact bytes.
    static void PushBytes(lua_State* L, std::string_view bytes);
    // Pushes the high and the low 32 bits as two unsigned numbers.
    static void PushInt64Pair(lua_State* L, std::uint64_t value);

    // One C++ value as one Lua value: bool as a boolean; integers, enumerations and floating
    // point as numbers; texts as strings (a null const char* as nil).
    template <class T>
    static void PushArg(lua_State* L, const T& value) {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool>) {
            PushBool(L, value);
        } else if constexpr (std::is_enum_v<D>) {
            PushNumber(L, static_cast<double>(static_cast<std::underlying_type_t<D>>(value)));
        } else if constexpr (std::is_arithmetic_v<D>) {
            PushNumber(L, static_cast<double>(value));
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            lua_pushnil(L);
        } else if constexpr (std::is_convertible_v<const T&, const char*>) {
            PushText(L, static_cast<const char*>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            const std::string_view v(value);
            lua_pushlstring(L, v.data(), v.size());
        } else {
            static_assert(sizeof(T) == 0, "no Lua form for this argument type");
        }
    }

    // Truncation of a double toward zero to the 64-bit two's complement bits, without undefined
    // conversions: NaN gives 0, values beyond the range saturate.
    static std::int64_t TruncateToInt64(double value);
    static std::uint64_t ConvertToUInt64(double value);
};

// Debug builds check that a piece of C++ leaves the Lua stack as it promised:
// `expectedChange` values more (or fewer) than at construction.
class OVLuaStackCheck {
public:
    OVLuaStackCheck(lua_State* L, int expectedChange, const char* where);
    ~OVLuaStackCheck();
    OVLuaStackCheck(const OVLuaStackCheck&) = delete;
    OVLuaStackCheck& operator=(const OVLuaStackCheck&) = delete;

private:
#ifndef NDEBUG
    lua_State* m_L;
    int m_Expected;
    const char* m_Where;
#endif
};
