#pragma once
// The script API of actors: its global functions and the handle metatable "OVActor".
// Registered by the Lua host in its fixed order; the functions join the tables below
// as the subsystem they drive is built. Until then the metatable exists without methods,
// so handles of this kind can already be made.

#include "lualib/LuaApi.h"

class OVActor;

class OVLuaActor {
public:
    static constexpr const char* MetatableName = "OVActor";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // Hands an actor to the scripts as an "OVActor" handle (nil for null). One number per
    // actor: the table does not own the actor, so whoever releases it calls ForgetActor first,
    // after which its handles resolve to null.
    static void PushActor(lua_State* L, OVActor* actor);
    static void ForgetActor(OVActor* actor);
    // The actor a handle stands for, or null.
    static OVActor* ToActor(lua_State* L, int idx);
    static int CS_AddActor(lua_State* L);
};
