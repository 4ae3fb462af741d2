/*
 * Puts C functions into Lua tables and raises C++ error messages as Lua errors. OpenModule finds
 * or makes the module table and passes it to SetFunctions, while the wrapper in the header calls
 * Raise and, in debug builds, CheckResults.
 */
#include "lualib/OVLuaGuard.h"

#include <cassert>
#include <cstdio>

int OVLuaGuard::Raise(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
    return lua_error(L);
}

void OVLuaGuard::CheckResults(lua_State* L, int results) {
    if (results < 0 || results > lua_gettop(L)) {
        std::fprintf(stderr, "Lua C function returned %d results with %d values on the stack\n", results,
                     lua_gettop(L));
        assert(!"Lua C function result count does not fit its stack");
    }
}

void OVLuaGuard::SetFunctions(lua_State* L, int table, std::span<const Entry> entries, Existing existing) {
    // Relative indices move as values are pushed; pseudo-indices do not.
    if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
    for (const Entry& e : entries) {
        if (existing == Existing::Keep) {
            lua_getfield(L, table, e.name);
            const bool present = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (present) continue;
        }
        lua_pushcfunction(L, e.function);
        lua_setfield(L, table, e.name);
    }
}

void OVLuaGuard::OpenModule(lua_State* L, const char* name, std::span<const Entry> entries) {
    luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 1);
    lua_getfield(L, -1, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        // luaL_findtable answers null on success and leaves the table on top; otherwise a
        // non-table value already holds the name.
        if (luaL_findtable(L, LUA_GLOBALSINDEX, name, static_cast<int>(entries.size())) != nullptr) {
            luaL_error(L, "name conflict for module '%s'", name);
        }
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, name);
    }
    // Takes _LOADED from beneath the module table, which stays on top for SetFunctions and the
    // caller.
    lua_remove(L, -2);
    SetFunctions(L, -1, entries);
}
