#include "script/OVLuaRegister.h"

#include "script/OVLuaStack.h"

void OVLuaRegister::Globals(lua_State* L, std::span<const Entry> entries) {
    OVLuaStackCheck check(L, 0, "OVLuaRegister::Globals");
    for (const Entry& e : entries) {
        lua_pushcfunction(L, e.function);
        lua_setfield(L, LUA_GLOBALSINDEX, e.name);
    }
}

void OVLuaRegister::Class(lua_State* L, const char* metatableName, std::span<const Entry> methods) {
    OVLuaStackCheck check(L, 0, "OVLuaRegister::Class");
    luaL_newmetatable(L, metatableName);
    lua_pushstring(L, "__index");
    lua_pushvalue(L, -2);
    lua_rawset(L, -3);
    for (const Entry& e : methods) {
        lua_pushstring(L, e.name);
        lua_pushcfunction(L, e.function);
        lua_settable(L, -3);
    }
    lua_pop(L, 1);
}
