#pragma once
// A bare interpreter with the standard libraries and the module under test, for
// running Lua expressions against it.

#include <string>

#include "lualib/LuaApi.h"

namespace ovtest {

class LuaModuleState {
public:
    explicit LuaModuleState(lua_CFunction opener) : L(luaL_newstate()) {
        luaL_openlibs(L);
        lua_pushcfunction(L, opener);
        lua_call(L, 0, 0);
    }
    ~LuaModuleState() { lua_close(L); }
    LuaModuleState(const LuaModuleState&) = delete;
    LuaModuleState& operator=(const LuaModuleState&) = delete;

    // Runs the chunk and gives its first result through tostring, or "error: <message>".
    std::string Eval(const std::string& chunk) {
        const int top = lua_gettop(L);
        std::string out;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            out = std::string("error: ") + lua_tostring(L, -1);
        } else {
            lua_getglobal(L, "tostring");
            lua_insert(L, -2);
            lua_call(L, 1, 1);
            out = lua_tostring(L, -1);
        }
        lua_settop(L, top);
        return out;
    }

    lua_State* L;
};

}  // namespace ovtest
