#include "scriptapi/OVLuaActor.h"

#include "script/OVLuaRegister.h"

void OVLuaActor::RegisterLua(lua_State* L) {
    // Globals, in the script API's order, join here.
    RegisterLuaClass(L);
}

void OVLuaActor::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, {}); }
