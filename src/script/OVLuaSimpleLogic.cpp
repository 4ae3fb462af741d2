#include "script/OVLuaSimpleLogic.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetGBKEncode),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetUnscaleUpdate),
};

}  // namespace

void OVLuaSimpleLogic::RegisterLua() { OVLuaRegister::Globals(OVLuaScripteManager::Instance().State(), kGlobals); }

int OVLuaSimpleLogic::CS_GetGBKEncode(lua_State* L) {
    OVLuaStack::PushBytes(L, OVLuaScripteManager::GetGBKEncode(OVLuaStack::ToString(L, 1)));
    return 1;
}

int OVLuaSimpleLogic::CS_SetUnscaleUpdate(lua_State* L) {
    OVLuaScripteManager::Instance().SetUpdateUnscale(OVLuaStack::ToBool(L, 1));
    return 0;
}
