/*
 * Exposes the effect manager to Lua as plain global functions. RegisterLua publishes the rows of
 * one table; after that each call from a script lands in a static function that reads its
 * arguments by position, passes them to the OVEffectManager singleton and returns the number of
 * results it pushed. No state is kept on this side: a script holds the instance id it got from a
 * play call and hands it back to move, scale or query that effect. A position given only as x and
 * z takes its height from the scene.
 */
#include "scriptapi/OVLuaEffect.h"

#include "actors/OVActorManager.h"
#include "effects/OVEffectManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"

namespace {

using S = OVLuaStack;

// Row order is the registration order. The macro gets the function's name once and ties it to the
// global of that name, so renaming a function here also renames what scripts must call.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaEffect, CS_StopEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_StopActorEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_HideOtherActorEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_TestEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectLevel),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectVisible),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetMaxSkillEffectCount),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetMaxTeamSkillEffectCount),
    OV_LUA_ENTRY(OVLuaEffect, CS_PlayEffectOnGround),
    OV_LUA_ENTRY(OVLuaEffect, CS_PlayEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectDir),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectPos),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectOffsetPos),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectScale),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetEffectTiling),
    OV_LUA_ENTRY(OVLuaEffect, CS_GetEffectType),
    OV_LUA_ENTRY(OVLuaEffect, CS_GetEffectLife),
    OV_LUA_ENTRY(OVLuaEffect, CS_IsLoopEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_GetEffectConfigDataCount),
    OV_LUA_ENTRY(OVLuaEffect, CS_PlayEffectByConfigDataIndex),
    OV_LUA_ENTRY(OVLuaEffect, CS_PreloadEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_RemovePreloadEffect),
    OV_LUA_ENTRY(OVLuaEffect, CS_SetAllEffectLayerToHidden),
    OV_LUA_ENTRY(OVLuaEffect, CS_DumpCurrentEffect),
};

OVEffectManager& M() { return OVEffectManager::Instance(); }
// Takes x, then z, and returns the y of the terrain there, so a caller must not pass the height as
// the second number.
float Ground(float x, float z) { return OVSceneManager::Instance().GetTerrainY(x, z); }

}  // namespace

void OVLuaEffect::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

int OVLuaEffect::CS_StopEffect(lua_State* L) {
    M().StopEffect(S::ToInt(L, 1));
    return 0;
}
int OVLuaEffect::CS_StopActorEffect(lua_State* L) {
    // The second number is an effect id, which names a configured effect, unlike the instance id
    // of one running effect that CS_StopEffect takes.
    M().StopActorEffect(S::ToUInt(L, 1), S::ToInt(L, 2));
    return 0;
}
int OVLuaEffect::CS_HideOtherActorEffect(lua_State* L) {
    M().SetOtherActorEffectHide(S::ToBool(L, 1));
    return 0;
}
int OVLuaEffect::CS_TestEffect(lua_State* L) {
    const std::uint32_t actorId = S::ToUInt(L, 1);
    const std::uint32_t targetId = S::ToUInt(L, 2);
    const std::string animation = S::ToString(L, 3);
    const std::int32_t effectId = S::ToInt(L, 4);
    OVActor* actor = OVActorManager::Instance().FindActor(actorId);
    // The effect is placed at the actor's position, so without an actor there is nothing to place.
    // This 0 differs from the -1 of a play call that started nothing, and a script has to tell the
    // two apart.
    if (!actor) {
        S::PushNumber(L, 0);
        return 1;
    }
    // The animation is optional: an actor without an animation component skips it and still gets
    // the effect.
    if (actor->ActorAnimation) {
        actor->ActorAnimation->PlayAnimation(animation, OVActorAnimation::AnimationPriority::Higher,
                                             OVActorAnimation::WrapMode::Default, false);
    }
    S::PushNumber(L, M().PlayEffect(effectId, actorId, targetId, actor->Pos(), false));
    return 1;
}
int OVLuaEffect::CS_SetEffectLevel(lua_State* L) {
    M().SetEffectLevel(S::ToInt(L, 1));
    return 0;
}
int OVLuaEffect::CS_SetEffectVisible(lua_State* L) {
    M().SetAllEffectVisible(S::ToBool(L, 1));
    return 0;
}
int OVLuaEffect::CS_SetMaxSkillEffectCount(lua_State* L) {
    // Writes the manager's field directly. Nothing is stopped by this line itself.
    M().MaxSkillEffectCount = S::ToInt(L, 1);
    return 0;
}
int OVLuaEffect::CS_SetMaxTeamSkillEffectCount(lua_State* L) {
    M().MaxTeamSkillEffectCount = S::ToInt(L, 1);
    return 0;
}
int OVLuaEffect::CS_PlayEffectOnGround(lua_State* L) {
    const std::int32_t effectId = S::ToInt(L, 1);
    const float x = S::ToFloat(L, 2), z = S::ToFloat(L, 3);
    // The height is looked up, not taken from the script: for x 10 and z 20 over terrain at height
    // 3 the target becomes (10, 3, 20).
    const engine::Vector3 target{x, Ground(x, z), z};
    S::PushNumber(L, M().PlayEffect(effectId, 0u, target, S::ToFloat(L, 4), S::ToBool(L, 5), S::ToFloat(L, 6)));
    return 1;
}
int OVLuaEffect::CS_PlayEffect(lua_State* L) {
    // (x, z, y): the third number is the height.
    const engine::Vector3 target{S::ToFloat(L, 2), S::ToFloat(L, 4), S::ToFloat(L, 3)};
    // CS_PlayEffect(7, 10, 20, 3, 1) plays effect 7 at (10, 3, 20) with scale 1. The height is
    // used as given, with no terrain lookup, and the last two values are fixed, where
    // CS_PlayEffectOnGround reads them from the script.
    S::PushNumber(L, M().PlayEffect(S::ToInt(L, 1), 0u, target, S::ToFloat(L, 5), false, 0.0f));
    return 1;
}
int OVLuaEffect::CS_SetEffectDir(lua_State* L) {
    // A direction in the ground plane: y is fixed at 0, and the length of the vector is passed on
    // as the script gave it.
    M().SetEffectDir(S::ToInt(L, 1), {S::ToFloat(L, 2), 0, S::ToFloat(L, 3)});
    return 0;
}
int OVLuaEffect::CS_SetEffectPos(lua_State* L) {
    const float x = S::ToFloat(L, 2), z = S::ToFloat(L, 3);
    M().SetEffectPos(S::ToInt(L, 1), {x, Ground(x, z), z});
    return 0;
}
int OVLuaEffect::CS_SetEffectOffsetPos(lua_State* L) {
    M().SetEffectOffsetPos(S::ToInt(L, 1), {S::ToFloat(L, 2), S::ToFloat(L, 3), S::ToFloat(L, 4)});
    return 0;
}
int OVLuaEffect::CS_SetEffectScale(lua_State* L) {
    M().SetEffectScale(S::ToInt(L, 1), {S::ToFloat(L, 2), S::ToFloat(L, 3), S::ToFloat(L, 4)});
    return 0;
}
int OVLuaEffect::CS_SetEffectTiling(lua_State* L) {
    M().SetEffectTiling(S::ToInt(L, 1), S::ToFloat(L, 2), S::ToFloat(L, 3));
    return 0;
}
int OVLuaEffect::CS_GetEffectType(lua_State* L) {
    S::PushNumber(L, M().GetEffectType(S::ToInt(L, 1)));
    return 1;
}
int OVLuaEffect::CS_GetEffectLife(lua_State* L) {
    S::PushNumber(L, M().GetEffectLife(S::ToInt(L, 1)));
    return 1;
}
int OVLuaEffect::CS_IsLoopEffect(lua_State* L) {
    S::PushBool(L, M().IsLoopEffect(S::ToInt(L, 1)));
    return 1;
}
int OVLuaEffect::CS_GetEffectConfigDataCount(lua_State* L) {
    S::PushNumber(L, M().GetEffectDataMapCount());
    return 1;
}
int OVLuaEffect::CS_PlayEffectByConfigDataIndex(lua_State* L) {
    // Starts nothing: the number returned is an effect id, which a script can pass to
    // CS_PlayEffect, and not an instance id.
    S::PushNumber(L, M().GetEffectIDByIndex(S::ToInt(L, 1)));
    return 1;
}
int OVLuaEffect::CS_PreloadEffect(lua_State* L) {
    M().PreloadEffect(S::ToInt(L, 1));
    return 0;
}
int OVLuaEffect::CS_RemovePreloadEffect(lua_State* L) {
    M().RemovePreloadEffect(S::ToInt(L, 1));
    return 0;
}
int OVLuaEffect::CS_SetAllEffectLayerToHidden(lua_State*) {
    M().SetAllEffectLayerToHidden();
    return 0;
}
int OVLuaEffect::CS_DumpCurrentEffect(lua_State*) {
    M().DumpCurrentEffect();
    return 0;
}
