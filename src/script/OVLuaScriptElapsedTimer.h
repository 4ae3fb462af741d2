#pragma once
// The scripts' brackets around their own sections for the timing sampler:
//   CS_OVScriptElapsedTimer_Start(key, type)   CS_OVScriptElapsedTimer_Stop(key, type)
// (type read with lua_tointeger as a LuaElapsedSampleType); no results.

#include "lualib/LuaApi.h"

class OVLuaScriptElapsedTimer {
public:
    static void RegisterLua(lua_State* L);

    static int CS_OVScriptElapsedTimer_Start(lua_State* L);
    static int CS_OVScriptElapsedTimer_Stop(lua_State* L);
};
