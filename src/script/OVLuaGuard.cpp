/*
 * Raises a C++ message as a Lua error, and reports a result count that is negative or larger than
 * the stack before asserting.
 */
#include "script/OVLuaGuard.h"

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
