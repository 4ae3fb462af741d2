/*
 * Lets scripts create bullets, set them up, start them and play effects for them. CS_AddBullet
 * returns a handle, and the methods resolve it again on each call through Self and ToBullet. Most
 * setters only write fields of the bullet: SetBulletParams names the model but does not load it,
 * and StartMove only allows movement. A script therefore calls Load itself, after the parameters
 * it should use are set. On a handle that does not resolve, setters do nothing and getters give
 * nil, except GetTerrainY, which gives 0.
 */
#include "scriptapi/OVLuaBullet.h"

#include "effects/OVBulletManager.h"
#include "effects/OVEffectManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace A = OVLuaActorArgs;

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaBullet, CS_AddBullet),
    OV_LUA_ENTRY(OVLuaBullet, CS_RemoveBullet),
    OV_LUA_ENTRY(OVLuaBullet, CS_PlayEffectByBullet),
};

const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaBullet, SetBulletParams),  // 1
    OV_LUA_ENTRY(OVLuaBullet, SetPos),           // 2
    OV_LUA_ENTRY(OVLuaBullet, GetPos),           // 3
    OV_LUA_ENTRY(OVLuaBullet, GetPosY),          // 4
    OV_LUA_ENTRY(OVLuaBullet, GetTerrainY),      // 5
    OV_LUA_ENTRY(OVLuaBullet, SetDir),           // 6
    OV_LUA_ENTRY(OVLuaBullet, GetDir),           // 7
    OV_LUA_ENTRY(OVLuaBullet, Load),             // 8
    OV_LUA_ENTRY(OVLuaBullet, StartMove),        // 9
    OV_LUA_ENTRY(OVLuaBullet, SetTargetID),      // 10
};

OVBullet* Self(lua_State* L) { return OVLuaBullet::ToBullet(L, 1); }

// Returns the count along with the push, so a getter can end with it in one statement.
int PushNil(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

}  // namespace

void OVLuaBullet::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

void OVLuaBullet::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, kMethods); }

// A null bullet, for instance when AddBullet gives none, reaches the script as nil and not as a
// handle.
void OVLuaBullet::PushBullet(lua_State* L, OVBullet* bullet) {
    if (!bullet) {
        lua_pushnil(L);
        return;
    }
    OVLuaHandleTable::PushHandle(L, static_cast<std::int32_t>(bullet->GetLuaIntPtr()), MetatableName);
}

// A value that is not a handle of this class comes back as key 0 and is not looked up in the
// table.
OVBullet* OVLuaBullet::ToBullet(lua_State* L, int idx) {
    const std::int32_t key = OVLuaHandleTable::ToHandle(L, idx, MetatableName);
    return key == 0 ? nullptr : OVLuaHandleTable::Instance().Resolve<OVBullet>(key);
}

// ---- globals ------------------------------------------------------------------------------

int OVLuaBullet::CS_AddBullet(lua_State* L) {
    PushBullet(L, OVBulletManager::Instance().AddBullet(A::Id(L, 1)));
    return 1;
}

// Works by the bullet's id, the same number CS_AddBullet takes, so a script needs no handle to
// remove one.
int OVLuaBullet::CS_RemoveBullet(lua_State* L) {
    OVBulletManager::Instance().RemoveBullet(A::Id(L, 1));
    return 0;
}

int OVLuaBullet::CS_PlayEffectByBullet(lua_State* L) {
    const std::int32_t effectId = A::Int(L, 1);
    const std::uint32_t bulletId = A::Id(L, 2);
    const std::uint32_t targetId = A::Id(L, 3);
    const float scale = A::Float(L, 4);
    const bool forcePlay = A::Bool(L, 5);
    // The caster is the last argument, after the bullet and the target, and the manager receives
    // them in the same order.
    const std::uint32_t casterId = A::Id(L, 6);
    lua_pushnumber(
        L, OVEffectManager::Instance().PlayEffectByBullet(effectId, bulletId, targetId, scale, forcePlay, casterId));
    return 1;
}

// ---- methods ------------------------------------------------------------------------------

int OVLuaBullet::SetBulletParams(lua_State* L) {
    std::string modelFile = A::Text(L, 2);
    const float scale = A::Float(L, 3);
    const std::int32_t moveType = A::Int(L, 4);
    const float moveSpeed = A::Float(L, 5);
    const bool force = A::Bool(L, 6);
    OVBullet* b = Self(L);
    if (!b) return 0;
    // The five fields are replaced together, so a script that wants to change one of them has to
    // pass the other four again.
    b->ModelFile = std::move(modelFile);
    b->Scale = scale;
    b->MoveType = moveType;
    b->MoveSpeed = moveSpeed;
    b->ForceLoadModel = force;
    return 0;
}

int OVLuaBullet::SetPos(lua_State* L) {
    const engine::Vector3 p{A::Float(L, 2), A::Float(L, 3), A::Float(L, 4)};
    // Only the field: the object follows while the bullet moves, or when its model arrives.
    if (OVBullet* b = Self(L)) b->Pos = p;
    return 0;
}

// Gives x and z only; the height comes from GetPosY. A dead handle gives a single nil, so the
// first value is the one to test.
int OVLuaBullet::GetPos(lua_State* L) {
    OVBullet* b = Self(L);
    if (!b) return PushNil(L);
    lua_pushnumber(L, b->Pos.x);
    lua_pushnumber(L, b->Pos.z);
    return 2;
}

int OVLuaBullet::GetPosY(lua_State* L) {
    OVBullet* b = Self(L);
    if (!b) return PushNil(L);
    lua_pushnumber(L, b->Pos.y);
    return 1;
}

int OVLuaBullet::GetTerrainY(lua_State* L) {
    OVBullet* b = Self(L);
    // Uses the bullet's x and z and ignores its own height, so subtracting this from GetPosY gives
    // the height above the terrain.
    lua_pushnumber(L, b ? OVSceneManager::Instance().GetTerrainY(b->Pos.x, b->Pos.z) : 0);
    return 1;
}

int OVLuaBullet::SetDir(lua_State* L) {
    const float x = A::Float(L, 2);
    const float z = A::Float(L, 3);
    // The vector is stored as given and not normalised, unlike the actors' SetDir: 3 and 4 are
    // kept as (3, 0, 4), and zeros are stored too.
    if (OVBullet* b = Self(L)) b->Dir = {x, 0, z};
    return 0;
}

int OVLuaBullet::GetDir(lua_State* L) {
    OVBullet* b = Self(L);
    if (!b) return PushNil(L);
    lua_pushnumber(L, b->Dir.x);
    lua_pushnumber(L, b->Dir.z);
    return 2;
}

int OVLuaBullet::Load(lua_State* L) {
    if (OVBullet* b = Self(L)) b->Load();
    return 0;
}

int OVLuaBullet::StartMove(lua_State* L) {
    // Raises the flag and nothing more; no method of this class lowers it again.
    if (OVBullet* b = Self(L)) b->CanMove = true;
    return 0;
}

int OVLuaBullet::SetTargetID(lua_State* L) {
    const std::uint32_t target = A::Id(L, 2);
    // Stores the id alone, without looking up the target here.
    if (OVBullet* b = Self(L)) b->TargetID = target;
    return 0;
}
