#pragma once
// The script API of the pub: 15 globals for the pub itself and its camera, and the handle class
// "OVActorPub" with 23 methods for pub actors, registered by the script host after the asset-file
// binding.
//
// Handles, argument reading and dead results are those of the actor classes (OVLuaActor.h,
// OVLuaActorArgs.h). A pub actor's handle is never freed: handles of a removed pub actor keep
// addressing the released actor, so the methods act on it rather than giving their dead results
// (which a handle of another class, or a bare value, gets). Where a method differs from the
// "OVActor" method of the same name: "SetPos" and "SetPosImmediately" keep the height, never snap
// to the ground and never move the model at once (it follows at the actor's next update), and
// "PlayEffect" plays a pub effect, whose caster and target are looked up among the pub actors.

#include "lualib/LuaApi.h"

class OVActorPub;

class OVLuaActorPub {
public:
    static constexpr const char* MetatableName = "OVActorPub";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // A new handle of the pub actor's key, nil for null.
    static void PushActor(lua_State* L, OVActorPub* actor);
    // The pub actor a handle stands for, or null.
    static OVActorPub* ToActor(lua_State* L, int idx);

    // ---- globals, in registration order
    static int CS_AddActorPub(lua_State* L);
    static int CS_RemoveActorPub(lua_State* L);
    static int CS_PreparePub(lua_State* L);
    static int CS_EnterPub(lua_State* L);
    static int CS_ExitPub(lua_State* L);
    static int CS_ResetPub(lua_State* L);
    static int CS_PubIsLoading(lua_State* L);
    static int CS_PlayPubCameraAnimation(lua_State* L);
    static int CS_StopPubCameraAnimation(lua_State* L);
    static int CS_ResetPubCamera(lua_State* L);
    static int CS_GetPubCameraPos(lua_State* L);
    static int CS_GetPubCameraDir(lua_State* L);
    static int CS_SetPubCameraPos(lua_State* L);
    static int CS_SetPubCameraDir(lua_State* L);
    static int CS_SetPubCameraFov(lua_State* L);

    // ---- methods of "OVActorPub", in registration order
    static int SetModelFile(lua_State* L);
    static int ChangeAvatar(lua_State* L);
    static int ChangeAvatarColor(lua_State* L);
    static int ChangeEmotion(lua_State* L);
    static int ChangeTextureTile(lua_State* L);
    static int SetPos(lua_State* L);
    static int SetPosImmediately(lua_State* L);
    static int GetPos(lua_State* L);
    static int SetPosY(lua_State* L);
    static int GetPosY(lua_State* L);
    static int SetLookAt(lua_State* L);
    static int SetDir(lua_State* L);
    static int GetDir(lua_State* L);
    static int SetDirY(lua_State* L);
    static int SetScale(lua_State* L);
    static int PlayEffect(lua_State* L);
    static int PlayAnimation(lua_State* L);
    static int StopAnimation(lua_State* L);
    static int StopAllAnimation(lua_State* L);
    static int SetIdleAnim(lua_State* L);
    static int GetHeadPos(lua_State* L);
    static int SetWeaponVisible(lua_State* L);
    static int GetAnimationLength(lua_State* L);
};
