#pragma once
// The script API of effects. Registered by the Lua host in its fixed order; its
// global functions join here as the subsystem they drive is built.

#include "lualib/LuaApi.h"

class OVLuaEffect {
public:
    static void RegisterLua(lua_State* L);
};
