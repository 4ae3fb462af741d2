#include "scriptapi/OVLuaActorLight.h"

#include "script/OVLuaRegister.h"

void OVLuaActorLight::RegisterLua(lua_State* L) {
    // Globals, in the script API's order, join here.
    RegisterLuaClass(L);
}

void OVLuaActorLight::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, {}); }
