#pragma once
// The language functions of the scripts, wrapping OVUILanguageLua: registered last in
// the host's order.
//   CS_LanguageEnable, CS_MultipleLanguageEnable, CS_GetLanguage, CS_GetMajorLanguage,
//   CS_ChangeLanguage, CS_GetEnableLuaEncrypt

#include "lualib/LuaApi.h"

class OVLuaUILanguage {
public:
    static void RegisterLua(lua_State* L);

    static int CS_LanguageEnable(lua_State* L);
    static int CS_MultipleLanguageEnable(lua_State* L);
    static int CS_GetLanguage(lua_State* L);
    static int CS_GetMajorLanguage(lua_State* L);
    static int CS_ChangeLanguage(lua_State* L);
    static int CS_GetEnableLuaEncrypt(lua_State* L);
};
