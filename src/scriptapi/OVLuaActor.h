#pragma once
// The script API of actors: its global functions and the handle metatable "OVActor".
// Registered by the Lua host in its fixed order; the functions join the tables below
// as the subsystem they drive is built. Until then the metatable exists without methods,
// so handles of this kind can already be made.

#include "lualib/LuaApi.h"

class OVLuaActor {
public:
    static constexpr const char* MetatableName = "OVActor";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    static int CS_AddActor(lua_State* L);
};
