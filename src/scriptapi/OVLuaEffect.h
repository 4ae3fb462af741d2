#pragma once
// The script API of effects: 24 globals over OVEffectManager, registered by the Lua host in its
// fixed order. Arguments are read by position (a missing one reads as 0, false or no text);
// instance ids are the numbers the play functions return, -1 meaning nothing was played.
//
//   CS_StopEffect(instanceId)
//   CS_StopActorEffect(actorId, effectId)
//   CS_HideOtherActorEffect(hide)
//   CS_TestEffect(actorId, targetId, animationName, effectId) -> instance id, 0 for no actor
//   CS_SetEffectLevel(level)                  -- 2 stops every effect
//   CS_SetEffectVisible(visible)
//   CS_SetMaxSkillEffectCount(count)
//   CS_SetMaxTeamSkillEffectCount(count)
//   CS_PlayEffectOnGround(effectId, x, z, scale, forcePlay, angle) -> instance id (ground height)
//   CS_PlayEffect(effectId, x, z, y, scale) -> instance id (the third number is the height)
//   CS_SetEffectDir(instanceId, x, z)
//   CS_SetEffectPos(instanceId, x, z)         -- on the ground
//   CS_SetEffectOffsetPos(instanceId, x, y, z)
//   CS_SetEffectScale(instanceId, x, y, z)
//   CS_SetEffectTiling(instanceId, tilingX, tilingY)
//   CS_GetEffectType(effectId) -> type of the first sub-effect, 0 for none
//   CS_GetEffectLife(instanceId) -> seconds, 0 when not running
//   CS_IsLoopEffect(instanceId) -> boolean
//   CS_GetEffectConfigDataCount() -> number of configurations
//   CS_PlayEffectByConfigDataIndex(index) -> effect id at that place of the load order, 0 outside
//   CS_PreloadEffect(effectId)
//   CS_RemovePreloadEffect(effectId)
//   CS_SetAllEffectLayerToHidden()
//   CS_DumpCurrentEffect()                    -- the live effects, in the log

#include "lualib/LuaApi.h"

class OVLuaEffect {
public:
    static void RegisterLua(lua_State* L);

    static int CS_StopEffect(lua_State* L);
    static int CS_StopActorEffect(lua_State* L);
    static int CS_HideOtherActorEffect(lua_State* L);
    static int CS_TestEffect(lua_State* L);
    static int CS_SetEffectLevel(lua_State* L);
    static int CS_SetEffectVisible(lua_State* L);
    static int CS_SetMaxSkillEffectCount(lua_State* L);
    static int CS_SetMaxTeamSkillEffectCount(lua_State* L);
    static int CS_PlayEffectOnGround(lua_State* L);
    static int CS_PlayEffect(lua_State* L);
    static int CS_SetEffectDir(lua_State* L);
    static int CS_SetEffectPos(lua_State* L);
    static int CS_SetEffectOffsetPos(lua_State* L);
    static int CS_SetEffectScale(lua_State* L);
    static int CS_SetEffectTiling(lua_State* L);
    static int CS_GetEffectType(lua_State* L);
    static int CS_GetEffectLife(lua_State* L);
    static int CS_IsLoopEffect(lua_State* L);
    static int CS_GetEffectConfigDataCount(lua_State* L);
    static int CS_PlayEffectByConfigDataIndex(lua_State* L);
    static int CS_PreloadEffect(lua_State* L);
    static int CS_RemovePreloadEffect(lua_State* L);
    static int CS_SetAllEffectLayerToHidden(lua_State* L);
    static int CS_DumpCurrentEffect(lua_State* L);
};
