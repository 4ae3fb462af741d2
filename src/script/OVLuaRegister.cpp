/*
 * Fills the globals table or a class's named metatable with guarded C functions, and checks on
 * each path that the Lua stack ends at the height it started with.
 */
#include "script/OVLuaRegister.h"

#include "script/OVLuaStack.h"

void OVLuaRegister::Globals(lua_State* L, std::span<const Entry> entries) {
    OVLuaStackCheck check(L, 0, "OVLuaRegister::Globals");
    OVLuaGuard::SetFunctions(L, LUA_GLOBALSINDEX, entries);
}

void OVLuaRegister::Class(lua_State* L, const char* metatableName, std::span<const Entry> methods) {
    OVLuaStackCheck check(L, 0, "OVLuaRegister::Class");
    luaL_newmetatable(L, metatableName);
    lua_pushstring(L, "__index");
    // Pushes a second reference to the metatable because lua_rawset pops its value; the first
    // stays for SetFunctions.
    lua_pushvalue(L, -2);
    lua_rawset(L, -3);
    OVLuaGuard::SetFunctions(L, -1, methods);
    lua_pop(L, 1);
}
