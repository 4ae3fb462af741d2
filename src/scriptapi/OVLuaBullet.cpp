#include "scriptapi/OVLuaBullet.h"

#include "script/OVLuaRegister.h"

void OVLuaBullet::RegisterLua(lua_State* L) {
    // Globals, in the script API's order, join here.
    RegisterLuaClass(L);
}

void OVLuaBullet::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, {}); }
