#pragma once
// The system script functions (publisher SDK, purchases, analytics, voice, device,
// application, sound, scene, UI, assets, input and resource packages). The functions
// whose managers and bridge calls exist are registered; the others join the table in
// their places as those are built.

#include "lualib/LuaApi.h"

class OVLuaSimpleLogic {
public:
    static void RegisterLua();

    // text -> the GBK escape form (OVLuaScripteManager::GetGBKEncode)
    static int CS_GetGBKEncode(lua_State* L);
    // boolean -> switches the scripts' unscaled per-frame update
    static int CS_SetUnscaleUpdate(lua_State* L);
};
