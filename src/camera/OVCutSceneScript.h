#pragma once
// Calls from the cutscene code into the scripts that use a result (the add callbacks, the
// player look-up, the UI's hide check), plus the plain calls guarded the same way. A missing
// function or a script error (logged) answers false or 0; nothing is called before the
// interpreter has started.

#include <cstdint>
#include <string_view>

#include "core/OVLogManager.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"

namespace cutscenescript {

template <class R, class Read, class... A>
R CallWithResult(std::string_view name, R fallback, Read read, const A&... args) {
    OVLuaScripteManager& host = OVLuaScripteManager::Instance();
    lua_State* L = host.State();
    if (!L || !host.IsInit()) return fallback;
    const int top = lua_gettop(L);
    R result = fallback;
    try {
        if (lua_checkstack(L, static_cast<int>(sizeof...(A)) + 2) && OVLuaGateway::PushFunction(L, name)) {
            (OVLuaStack::PushArg(L, args), ...);
            OVLuaGateway::Call(L, name, static_cast<int>(sizeof...(A)), 1);
            result = read(L);
        }
    } catch (const LuaScriptError& e) {
        OVLogManager::Instance().LogError("{0}", e.what());
    }
    lua_settop(L, top);
    return result;
}

template <class... A>
bool CallBool(std::string_view name, const A&... args) {
    return CallWithResult<bool>(
        name, false, [](lua_State* L) { return lua_toboolean(L, -1) != 0; }, args...);
}

// The first result as an unsigned 32-bit number (fractions dropped); 0 for anything else.
template <class... A>
std::uint32_t CallUInt(std::string_view name, const A&... args) {
    return CallWithResult<std::uint32_t>(
        name, 0u,
        [](lua_State* L) -> std::uint32_t {
            if (!lua_isnumber(L, -1)) return 0;
            const double v = lua_tonumber(L, -1);
            if (!(v >= 0 && v < 4294967296.0)) return 0;
            return static_cast<std::uint32_t>(v);
        },
        args...);
}

template <class... A>
void Call(std::string_view name, A&&... args) {
    try {
        OVLuaScripteManager::Instance().CallLuaFunction(name, std::forward<A>(args)...);
    } catch (const LuaScriptError& e) {
        OVLogManager::Instance().LogError("{0}", e.what());
    }
}

}  // namespace cutscenescript
