#pragma once
// The script API of full actors: the actor globals and the handle class "OVActor".
//
// A handle is a userdata holding one int32, the actor's key in the object-handle table
// (OVActor::GetLuaIntPtr); its metatable is "OVActor" with "__index" set to itself and no other
// meta-method. Every factory call makes a new userdata; two handles of one key drive one actor.
// A handle is dead when its key resolves to nothing or to another class (a light-actor handle),
// or when position 1 holds no handle (a method called with '.'): a dead call returns the
// method's dead result and raises no error. Methods read the handle at position 1 and their
// arguments from position 2, with the readers of OVLuaActorArgs.h.
//
// The registered functions only read arguments, resolve the handle and push results; the work
// is an operation of the actor or its managers, callable from C++ without Lua.

#include <cstdint>
#include <string>

#include "lualib/LuaApi.h"

class OVActor;

class OVLuaActor {
public:
    static constexpr const char* MetatableName = "OVActor";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // Hands an actor to the scripts: a new "OVActor" handle of its key, nil for null.
    static void PushActor(lua_State* L, OVActor* actor);
    // The live actor a handle stands for, or null (no handle, a freed key, another class).
    static OVActor* ToActor(lua_State* L, int idx);

    // ---- globals, in registration order (the skill-row staging globals join with the events)
    static int CS_AddActor(lua_State* L);
    static int CS_GetRoleNextPathPoint(lua_State* L);
    static int CS_RemoveActor(lua_State* L);
    static int CS_RemoveActorOnly(lua_State* L);
    static int CS_ActorMainFindPath(lua_State* L);
    static int CS_ActorMainIsFindingPath(lua_State* L);
    static int CS_SelectActor(lua_State* L);
    static int CS_FollowActor(lua_State* L);
    static int CS_SetActorOnCarrier(lua_State* L);
    static int CS_ClearFollowActor(lua_State* L);
    static int CS_ActorMainStopAllAction(lua_State* L);
    static int CS_ActorMainStopActionByFlyPos(lua_State* L);
    static int CS_GetViewPosByWorldPos(lua_State* L);
    static int CS_GetUIPosByMapPos(lua_State* L);
    static int CS_FindPath(lua_State* L);
    static int CS_IsWalkableNavMeshPos(lua_State* L);
    static int CS_SetActorMainRunEffectID(lua_State* L);

    // ---- events pushed from scripts and the staged skill row (OVLuaActorEvents.cpp) ----
    // globals, no handle, arguments from position 1
    static int CS_RefreshSkillCsvByEventMove(lua_State* L);
    static int CS_RefreshSkillCsvByEventSkill(lua_State* L);
    static int CS_RefreshSkillCsvByEventIntonateSkill(lua_State* L);
    static int CS_RefreshSkillCsvByEventHurt(lua_State* L);
    static int CS_RefreshSkillCsvByEventDead(lua_State* L);
    // methods of "OVActor"
    static int CS_PushSpecialMoveEvent(lua_State* L);     // 37
    static int CS_PushBalloonBack(lua_State* L);          // 38
    static int PushSkillNormalEvent(lua_State* L);        // 39
    static int PushSkillSingingCutEvent(lua_State* L);    // 40
    static int PushSkillSingingStartEvent(lua_State* L);  // 41
    static int PushSkillSingingEndEvent(lua_State* L);    // 42
    static int PushFastMoveEvent(lua_State* L);           // 43
    static int PushHurtEvent(lua_State* L);               // 44
    static int PushDeadEvent(lua_State* L);               // 45
    static int PushReliveEvent(lua_State* L);             // 46
    static int RefreshActorMonsterParams(lua_State* L);   // 47
    static int CS_Jump(lua_State* L);                     // 71
    static int CS_NetJump(lua_State* L);                  // 72
    static int CS_JumpToPos(lua_State* L);                // 73
    static int PushJumpHover(lua_State* L);               // 74
    // ---- end of events pushed from scripts ----

    // ---- methods of "OVActor", by registration number; a method that is one member of the actor
    // (or of OVActorScript below) has no function here: its row in the method table names the member
    // appearance, material and effect
    static int SetModelFile(lua_State* L);           // 1
    static int SetBackupModelFile(lua_State* L);     // 2
    static int ChangeAvatar(lua_State* L);           // 3
    static int ChangeAvatarColor(lua_State* L);      // 5
    static int ChangeEmotion(lua_State* L);          // 6
    static int ChangeTextureTile(lua_State* L);      // 7
    static int SetIsFighting(lua_State* L);          // 59
    static int SetSpecialEffectColor(lua_State* L);  // 60
    static int LogAvatarInfo(lua_State* L);          // 68
    static int CS_SetHidden(lua_State* L);           // 85
    static int SetModelVisible(lua_State* L);        // 102
    static int GetRimColorFlashParam(lua_State* L);  // 116
    static int SetMaterialColor(lua_State* L);       // 119
    static int SetMaterialFloat(lua_State* L);       // 120
    static int SetMaterialVector(lua_State* L);      // 121
    static int GetMaterialColor(lua_State* L);       // 126
    static int GetMaterialFloat(lua_State* L);       // 127
    static int GetMaterialVector(lua_State* L);      // 128
    // placement, facing, animation and state queries
    static int SetPos(lua_State* L);                // 11
    static int SetPosImmediately(lua_State* L);     // 12
    static int SetPosY(lua_State* L);               // 14
    static int SetDir(lua_State* L);                // 18
    static int GetDir(lua_State* L);                // 19
    static int SetDirY(lua_State* L);               // 20
    static int StopClimb(lua_State* L);             // 29
    static int GetAnimationLength(lua_State* L);    // 34
    static int PlayAnimation(lua_State* L);         // 49
    static int StopAnimation(lua_State* L);         // 50
    static int IsPlayingSkillAction(lua_State* L);  // 64
    static int HasEvent(lua_State* L);              // 65
    static int Born(lua_State* L);                  // 66
    static int IsPlayingAnimation(lua_State* L);    // 99
    static int SetJoystickActive(lua_State* L);     // 106
    static int SetAnimationSpeed(lua_State* L);     // 129
    // ---- mounts, passengers, carrying, hugs and the create-role actor (OVLuaActorLife.cpp)
    static int CS_RaiseObject(lua_State* L);         // 69
    static int CS_PutDownObject(lua_State* L);       // 70
    static int CS_SetHugged(lua_State* L);           // 75
    static int CS_SetHugging(lua_State* L);          // 76
    static int CS_StopHug(lua_State* L);             // 77
    static int CS_StartHug(lua_State* L);            // 78
    static int CS_GetHuggingActorID(lua_State* L);   // 79
    static int CS_GetHuggedActorID(lua_State* L);    // 80
    static int CS_SetDriverId(lua_State* L);         // 81
    static int CS_SetDriverNum(lua_State* L);        // 82
    static int CS_SetPassengerId(lua_State* L);      // 83
    static int CS_LogPassengerList(lua_State* L);    // 84
    static int Mount(lua_State* L);                  // 88
    static int UnMount(lua_State* L);                // 89
    static int MountAsPassenger(lua_State* L);       // 90
    static int ActorAttachMount(lua_State* L);       // 91
    static int IsMountPlayingAnim(lua_State* L);     // 92
    static int PlayMountAnimation(lua_State* L);     // 93
    static int StopMountAnimation(lua_State* L);     // 94
    static int SetMountSpecialAction(lua_State* L);  // 95
    static int PickUp(lua_State* L);                 // 103
    static int PutDown(lua_State* L);                // 104
    static int CancelPickUp(lua_State* L);           // 105
    static int SetCRAnimation(lua_State* L);         // 108
    static int SetCRFaceAnimation(lua_State* L);     // 109
    static int SetCRShowEffect(lua_State* L);        // 110
    static int PlayCRSound(lua_State* L);            // 111
    // ---- end of mounts, passengers, carrying, hugs and the create-role actor

    // ---- move events (OVLuaActorMove.cpp) ----
    static int PushNormalMoveEvent(lua_State* L);  // 35
    static int PushDirMoveEvent(lua_State* L);     // 36
    static int PushNpcMoveEvent(lua_State* L);     // 98
    // ---- end of move events ----
};

// The C++ side of the methods whose rule is more than one member of the actor, for callers without Lua.
namespace OVActorScript {
// 0 without a move state; 3 while a fast move waits in the queue; 0 once the move state has
// finished; else its move type.
int GetMoveType(const OVActor& actor);
bool IsForbidSkill(const OVActor& actor);
// The terrain's height under the actor.
float TerrainY(const OVActor& actor);
// An effect cast by the actor at its position: the effect manager's instance id, -1 for its refusal.
std::int32_t PlayEffect(const OVActor& actor, std::int32_t id, std::uint32_t target, float scale);
// The skill clip while it plays; once it has ended the remembered clip is cleared and "" comes back.
const std::string* PlayingSkillAction(OVActor& actor);
}  // namespace OVActorScript
