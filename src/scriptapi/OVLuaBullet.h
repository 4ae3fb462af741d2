#pragma once
// The script API of bullets: the globals "CS_AddBullet", "CS_RemoveBullet" and
// "CS_PlayEffectByBullet", and the handle class "OVBullet".
//
// Handles, dead handles and argument reading are those of the actor classes (OVLuaActor.h,
// OVLuaActorArgs.h), with one difference: a bullet's handle is freed when the bullet goes back to
// its pool, so every handle of it is dead from then on, also after the pool hands the same
// bullet out again under a new id (the next "CS_AddBullet" makes a new key).

#include "lualib/LuaApi.h"

class OVBullet;

class OVLuaBullet {
public:
    static constexpr const char* MetatableName = "OVBullet";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // A new handle of the bullet's key, nil for null.
    static void PushBullet(lua_State* L, OVBullet* bullet);
    // The live bullet a handle stands for, or null.
    static OVBullet* ToBullet(lua_State* L, int idx);

    // ---- globals, in registration order
    static int CS_AddBullet(lua_State* L);
    static int CS_RemoveBullet(lua_State* L);
    static int CS_PlayEffectByBullet(lua_State* L);

    // ---- methods of "OVBullet", in registration order
    static int SetBulletParams(lua_State* L);
    static int SetPos(lua_State* L);
    static int GetPos(lua_State* L);
    static int GetPosY(lua_State* L);
    static int GetTerrainY(lua_State* L);
    static int SetDir(lua_State* L);
    static int GetDir(lua_State* L);
    static int Load(lua_State* L);
    static int StartMove(lua_State* L);
    static int SetTargetID(lua_State* L);
};
