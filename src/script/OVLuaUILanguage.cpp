/*
 * Exposes the language queries of OVUILanguageLua to the scripts as global functions. RegisterLua
 * hands the table to OVLuaRegister; each function then forwards to its namesake, pushes the answer
 * if there is one and returns the number of values pushed.
 */
#include "script/OVLuaUILanguage.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "ui/OVUILanguageLua.h"

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaUILanguage, CS_LanguageEnable), OV_LUA_ENTRY(OVLuaUILanguage, CS_MultipleLanguageEnable),
    OV_LUA_ENTRY(OVLuaUILanguage, CS_GetLanguage),    OV_LUA_ENTRY(OVLuaUILanguage, CS_GetMajorLanguage),
    OV_LUA_ENTRY(OVLuaUILanguage, CS_ChangeLanguage), OV_LUA_ENTRY(OVLuaUILanguage, CS_GetEnableLuaEncrypt),
};

}  // namespace

void OVLuaUILanguage::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

int OVLuaUILanguage::CS_LanguageEnable(lua_State* L) {
    OVLuaStack::PushBool(L, OVUILanguageLua::CS_LanguageEnable());
    return 1;
}
int OVLuaUILanguage::CS_MultipleLanguageEnable(lua_State* L) {
    OVLuaStack::PushBool(L, OVUILanguageLua::CS_MultipleLanguageEnable());
    return 1;
}
int OVLuaUILanguage::CS_GetLanguage(lua_State* L) {
    // Lua makes its own copy of the characters, so the pointer only has to last until the end of
    // this statement.
    OVLuaStack::PushText(L, OVUILanguageLua::CS_GetLanguage().c_str());
    return 1;
}
int OVLuaUILanguage::CS_GetMajorLanguage(lua_State* L) {
    OVLuaStack::PushText(L, OVUILanguageLua::CS_GetMajorLanguage().c_str());
    return 1;
}
// Takes no argument and pushes nothing, so the scripts cannot pass a language through this call.
int OVLuaUILanguage::CS_ChangeLanguage(lua_State*) {
    OVUILanguageLua::CS_ChangeLanguage();
    return 0;
}
int OVLuaUILanguage::CS_GetEnableLuaEncrypt(lua_State* L) {
    OVLuaStack::PushBool(L, OVUILanguageLua::CS_GetEnableLuaEncrypt());
    return 1;
}
