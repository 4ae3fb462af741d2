#pragma once
// The script API of bullets: its global functions and the handle metatable "OVBullet".
// Registered by the Lua host in its fixed order; the functions join the tables below
// as the subsystem they drive is built. Until then the metatable exists without methods,
// so handles of this kind can already be made.

#include "lualib/LuaApi.h"

class OVLuaBullet {
public:
    static constexpr const char* MetatableName = "OVBullet";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);
};
