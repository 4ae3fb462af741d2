/*
 * Passes the scripts' start and stop calls on to the single OVScriptElapsedTimer, as a key text
 * and a sample type. It keeps no state of its own, so a stop belongs to a start only through the
 * key and type the script repeats.
 */
#include "script/OVLuaScriptElapsedTimer.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "script/OVScriptElapsedTimer.h"

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaScriptElapsedTimer, CS_OVScriptElapsedTimer_Start),
    OV_LUA_ENTRY(OVLuaScriptElapsedTimer, CS_OVScriptElapsedTimer_Stop),
};

// The number becomes the enumeration value with the same integer, so those values are part of what
// the scripts rely on.
LuaElapsedSampleType TypeAt(lua_State* L, int idx) {
    return static_cast<LuaElapsedSampleType>(static_cast<int>(OVLuaStack::ToInteger(L, idx)));
}

}  // namespace

void OVLuaScriptElapsedTimer::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

int OVLuaScriptElapsedTimer::CS_OVScriptElapsedTimer_Start(lua_State* L) {
    OVScriptElapsedTimer::Instance().Start(OVLuaStack::ToString(L, 1), TypeAt(L, 2));
    return 0;
}

int OVLuaScriptElapsedTimer::CS_OVScriptElapsedTimer_Stop(lua_State* L) {
    OVScriptElapsedTimer::Instance().Stop(OVLuaStack::ToString(L, 1), TypeAt(L, 2));
    return 0;
}
