/*
 * Connects Lua to the actors through two tables: global functions, and methods called on an actor
 * handle. RegisterLua installs both; a method row is either a function of this class or a template
 * that joins a handle lookup, argument readers, one actor member and a result pusher. PushActor
 * gives Lua an integer key in place of a pointer, and ToActor resolves that key again on the way
 * in. The globals defined here read their arguments by position, ask a manager or the main actor,
 * and return the number of values they pushed. Script positions arrive as x and z, and GroundPoint
 * adds the terrain height where a full point is needed.
 */
#include "scriptapi/OVLuaActor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "actors/OVActor.h"
#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "core/OVLogManager.h"
#include "engine/render/Camera.h"
#include "lualib/OVLuaBind.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "scriptapi/OVLuaActorArgs.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDataObject.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"

namespace A = OVLuaActorArgs;

// ---- readers ------------------------------------------------------------------------------

std::string OVLuaActorArgs::Text(lua_State* L, int idx) {
    // Only strings and numbers give text. Nil, booleans, tables and absent arguments give an empty
    // string without a Lua error, so a caller that must tell "absent" from "empty" has to look at
    // the type itself.
    std::size_t len = 0;
    switch (lua_type(L, idx)) {
        case LUA_TSTRING: {
            const char* s = lua_tolstring(L, idx, &len);
            // Built from pointer and length, so a string with zero bytes inside arrives whole.
            return std::string(s, len);
        }
        case LUA_TNUMBER: {
            // lua_tolstring would turn the argument slot itself into a string.
            lua_pushvalue(L, idx);
            const char* s = lua_tolstring(L, -1, &len);
            // Copied before the pop, because the pointer from lua_tolstring is only good while its
            // value is on the stack.
            std::string text(s, len);
            lua_pop(L, 1);
            return text;
        }
        default:
            return std::string();
    }
}

OVGlobal::Color OVLuaActorArgs::Colour(lua_State* L, int idx) {
    const std::string text = Text(L, idx);
    // A text that does not convert is logged and replaced by white with all four components at 1,
    // so callers get a usable colour and need no error path of their own.
    if (auto c = OVGlobal::ConvertRGBAToColor(text)) return *c;
    OVLogManager::Instance().LogError("Colour {0} is no RRGGBBAA text", text);
    return OVGlobal::Color(1, 1, 1, 1);
}

// ---- registration -------------------------------------------------------------------------

namespace {

// None of the functions of this table that are defined below reads an actor handle: they take an
// actor id, or mean the main actor. RegisterLua passes the array whole, so a new global needs only
// a row here to be registered.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaActor, CS_AddActor),
    OV_LUA_ENTRY(OVLuaActor, CS_GetRoleNextPathPoint),
    OV_LUA_ENTRY(OVLuaActor, CS_RefreshSkillCsvByEventMove),
    OV_LUA_ENTRY(OVLuaActor, CS_RefreshSkillCsvByEventSkill),
    OV_LUA_ENTRY(OVLuaActor, CS_RefreshSkillCsvByEventIntonateSkill),
    OV_LUA_ENTRY(OVLuaActor, CS_RefreshSkillCsvByEventHurt),
    OV_LUA_ENTRY(OVLuaActor, CS_RefreshSkillCsvByEventDead),
    OV_LUA_ENTRY(OVLuaActor, CS_RemoveActor),
    OV_LUA_ENTRY(OVLuaActor, CS_RemoveActorOnly),
    OV_LUA_ENTRY(OVLuaActor, CS_ActorMainFindPath),
    OV_LUA_ENTRY(OVLuaActor, CS_ActorMainIsFindingPath),
    OV_LUA_ENTRY(OVLuaActor, CS_SelectActor),
    OV_LUA_ENTRY(OVLuaActor, CS_FollowActor),
    OV_LUA_ENTRY(OVLuaActor, CS_SetActorOnCarrier),
    OV_LUA_ENTRY(OVLuaActor, CS_ClearFollowActor),
    OV_LUA_ENTRY(OVLuaActor, CS_ActorMainStopAllAction),
    OV_LUA_ENTRY(OVLuaActor, CS_ActorMainStopActionByFlyPos),
    OV_LUA_ENTRY(OVLuaActor, CS_GetViewPosByWorldPos),
    OV_LUA_ENTRY(OVLuaActor, CS_GetUIPosByMapPos),
    OV_LUA_ENTRY(OVLuaActor, CS_FindPath),
    OV_LUA_ENTRY(OVLuaActor, CS_IsWalkableNavMeshPos),
    OV_LUA_ENTRY(OVLuaActor, CS_SetActorMainRunEffectID),
};

// A method that is one member of the actor: a dead handle answers the result type's default
// (false, 0) through the row's pusher, or nothing when the row pushes nothing.
// ActorDead gives a row a dead answer of its own: Nil (one nil) or Nothing.
using OVLuaBind::Nil;
using OVLuaBind::None;
using OVLuaBind::Nothing;
template <class Dead, auto Member, auto Push, auto... Read>
constexpr OVLuaGuard::Entry ActorDead(const char* name) {
    // ToActor finds the actor, Dead selects the answer when it finds none, Member is what is used
    // on the actor, Push turns the result into Lua values, and Read lists the argument readers in
    // the order of the script's arguments.
    return OVLuaBind::Method<&OVLuaActor::ToActor, Dead, Member, Push, Read...>(name);
}
template <auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry Actor(const char* name) {
    // The short form for rows content with the default dead answer. The SetShield row reads one
    // boolean, hands it to OVActor::SetShield and pushes nothing; the IsIdle row has no reader and
    // pushes the member's result with PushBool, so a dead handle answers false.
    return ActorDead<OVLuaBind::Default, Member, Push, Read...>(name);
}

using PartType = OVAvatar::OVAvatarPartType;

// In registration order; the gaps belong to the events, mounts, passengers and hugs.
const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaActor, SetModelFile),                                                             // 1
    OV_LUA_ENTRY(OVLuaActor, SetBackupModelFile),                                                       // 2
    OV_LUA_ENTRY(OVLuaActor, ChangeAvatar),                                                             // 3
    Actor<&OVActor::SetAvatarBackupModel, None, &A::Enum<PartType>, &A::Text>("SetAvatarBackupModel"),  // 4
    OV_LUA_ENTRY(OVLuaActor, ChangeAvatarColor),                                                        // 5
    OV_LUA_ENTRY(OVLuaActor, ChangeEmotion),                                                            // 6
    OV_LUA_ENTRY(OVLuaActor, ChangeTextureTile),                                                        // 7
    Actor<&OVActor::ChangeDyeColor, None, &A::Int, &A::EngineColour>("ChangeDyeColor"),                 // 8
    Actor<&OVActor::ChangeRimColor, None, &A::EngineColour>("ChangeRimColor"),                          // 9
    Actor<&OVActor::SetShield, None, &A::Bool>("SetShield"),                                            // 10
    OV_LUA_ENTRY(OVLuaActor, SetPos),                                                                   // 11
    OV_LUA_ENTRY(OVLuaActor, SetPosImmediately),                                                        // 12
    ActorDead<Nil, &OVActor::Pos, &A::PushXZ>("GetPos"),                                                // 13
    OV_LUA_ENTRY(OVLuaActor, SetPosY),                                                                  // 14
    Actor<&OVActor::Pos, &A::PushY>("GetPosY"),                                                         // 15
    Actor<&OVActorScript::TerrainY, &A::PushNumber>("GetTerrainY"),                                     // 16
    Actor<&OVActor::LookAt, None, A::WideXZ>("SetLookAt"),                                              // 17
    OV_LUA_ENTRY(OVLuaActor, SetDir),                                                                   // 18
    OV_LUA_ENTRY(OVLuaActor, GetDir),                                                                   // 19
    OV_LUA_ENTRY(OVLuaActor, SetDirY),                                                                  // 20
    Actor<&OVActor::MoveSpeed, None, &A::Float>("SetMoveSpeed"),                                        // 21
    Actor<&OVActor::SetScaleImmediate, None, &A::Float>("SetScale"),                                    // 22
    Actor<&OVActor::SetUpdateScale, None, &A::Float>("SetUpdateScale"),                                 // 23
    Actor<&OVActor::Movable, None, &A::Bool>("SetMovable"),                                             // 24
    Actor<&OVActor::IsMoving, &A::PushBool>("IsMoving"),                                                // 25
    Actor<&OVActor::IsIdle, &A::PushBool>("IsIdle"),                                                    // 26
    Actor<&OVActor::IsAIIdle, &A::PushBool>("IsAIIdle"),                                                // 27
    Actor<&OVActor::StopMove>("StopMove"),                                                              // 28
    OV_LUA_ENTRY(OVLuaActor, StopClimb),                                                                // 29
    Actor<&OVActor::StopSpecialMove>("StopSpecialMove"),                                                // 30
    Actor<&OVActor::SetIdleAnim, None, &A::Text>("SetIdleAnim"),                                        // 31
    Actor<&OVActor::SetBornAnim, None, &A::Text>("SetBornAnim"),                                        // 32
    Actor<&OVActorScript::GetMoveType, &A::PushNumber>("CS_GetMoveType"),                               // 33
    OV_LUA_ENTRY(OVLuaActor, GetAnimationLength),                                                       // 34
    OV_LUA_ENTRY(OVLuaActor, PushNormalMoveEvent),                                                      // 35
    OV_LUA_ENTRY(OVLuaActor, PushDirMoveEvent),                                                         // 36
    OV_LUA_ENTRY(OVLuaActor, CS_PushSpecialMoveEvent),                                                  // 37
    OV_LUA_ENTRY(OVLuaActor, CS_PushBalloonBack),                                                       // 38
    OV_LUA_ENTRY(OVLuaActor, PushSkillNormalEvent),                                                     // 39
    OV_LUA_ENTRY(OVLuaActor, PushSkillSingingCutEvent),                                                 // 40
    OV_LUA_ENTRY(OVLuaActor, PushSkillSingingStartEvent),                                               // 41
    OV_LUA_ENTRY(OVLuaActor, PushSkillSingingEndEvent),                                                 // 42
    OV_LUA_ENTRY(OVLuaActor, PushFastMoveEvent),                                                        // 43
    OV_LUA_ENTRY(OVLuaActor, PushHurtEvent),                                                            // 44
    OV_LUA_ENTRY(OVLuaActor, PushDeadEvent),                                                            // 45
    OV_LUA_ENTRY(OVLuaActor, PushReliveEvent),                                                          // 46
    OV_LUA_ENTRY(OVLuaActor, RefreshActorMonsterParams),                                                // 47
    Actor<&OVActorScript::PlayEffect, &A::PushNumber, &A::Int, &A::Id, &A::Float>("PlayEffect"),        // 48
    OV_LUA_ENTRY(OVLuaActor, PlayAnimation),                                                            // 49
    OV_LUA_ENTRY(OVLuaActor, StopAnimation),                                                            // 50
    Actor<&OVActor::HitFly, None, &A::Float>("HitFly"),                                                 // 51
    Actor<&OVActor::IsHitFly, &A::PushBool>("IsHitFly"),                                                // 52
    Actor<&OVActorScript::IsForbidSkill, &A::PushBool>("IsForbidSkill"),                                // 53
    Actor<&OVActor::IsClimb, &A::PushBool>("IsClimbing"),                                               // 54
    Actor<&OVActor::IsJumping, &A::PushBool>("IsJumping"),                                              // 55
    Actor<&OVActor::IsSpecialMove, &A::PushBool>("IsSpecialMove"),                                      // 56
    Actor<&OVActor::IsOnCarrier, &A::PushBool>("IsOnCarrier"),                                          // 57
    Actor<&OVActor::SetSafeVoxelPos, None, A::WideXZAfterPlaceholder>("SetSafeVoxelPos"),               // 58
    OV_LUA_ENTRY(OVLuaActor, SetIsFighting),                                                            // 59
    OV_LUA_ENTRY(OVLuaActor, SetSpecialEffectColor),                                                    // 60
    Actor<&OVActor::SetWeaponEffect, None, &A::Int>("SetWeaponEffect"),                                 // 61
    Actor<&OVActor::SetLeftWeaponEffect, None, &A::Int>("SetLeftWeaponEffect"),                         // 62
    Actor<&OVActor::SetRunEffectID, None, &A::Int>("SetRunEffectID"),                                   // 63
    OV_LUA_ENTRY(OVLuaActor, IsPlayingSkillAction),                                                     // 64
    OV_LUA_ENTRY(OVLuaActor, HasEvent),                                                                 // 65
    OV_LUA_ENTRY(OVLuaActor, Born),                                                                     // 66
    Actor<&OVActor::QuickRun, None, &A::Bool>("SetQuickRun"),                                           // 67
    OV_LUA_ENTRY(OVLuaActor, LogAvatarInfo),                                                            // 68
    OV_LUA_ENTRY(OVLuaActor, CS_RaiseObject),                                                           // 69
    OV_LUA_ENTRY(OVLuaActor, CS_PutDownObject),                                                         // 70
    OV_LUA_ENTRY(OVLuaActor, CS_Jump),                                                                  // 71
    OV_LUA_ENTRY(OVLuaActor, CS_NetJump),                                                               // 72
    OV_LUA_ENTRY(OVLuaActor, CS_JumpToPos),                                                             // 73
    OV_LUA_ENTRY(OVLuaActor, PushJumpHover),                                                            // 74
    OV_LUA_ENTRY(OVLuaActor, CS_SetHugged),                                                             // 75
    OV_LUA_ENTRY(OVLuaActor, CS_SetHugging),                                                            // 76
    OV_LUA_ENTRY(OVLuaActor, CS_StopHug),                                                               // 77
    OV_LUA_ENTRY(OVLuaActor, CS_StartHug),                                                              // 78
    OV_LUA_ENTRY(OVLuaActor, CS_GetHuggingActorID),                                                     // 79
    OV_LUA_ENTRY(OVLuaActor, CS_GetHuggedActorID),                                                      // 80
    OV_LUA_ENTRY(OVLuaActor, CS_SetDriverId),                                                           // 81
    OV_LUA_ENTRY(OVLuaActor, CS_SetDriverNum),                                                          // 82
    OV_LUA_ENTRY(OVLuaActor, CS_SetPassengerId),                                                        // 83
    OV_LUA_ENTRY(OVLuaActor, CS_LogPassengerList),                                                      // 84
    OV_LUA_ENTRY(OVLuaActor, CS_SetHidden),                                                             // 85
    Actor<&OVActor::SetTransparency, None, &A::Float, &A::Float>("CS_SetTransparency"),                 // 86
    Actor<&OVActor::SetWeaponVisible, None, &A::Bool>("SetWeaponVisible"),                              // 87
    OV_LUA_ENTRY(OVLuaActor, Mount),                                                                    // 88
    OV_LUA_ENTRY(OVLuaActor, UnMount),                                                                  // 89
    OV_LUA_ENTRY(OVLuaActor, MountAsPassenger),                                                         // 90
    OV_LUA_ENTRY(OVLuaActor, ActorAttachMount),                                                         // 91
    OV_LUA_ENTRY(OVLuaActor, IsMountPlayingAnim),                                                       // 92
    OV_LUA_ENTRY(OVLuaActor, PlayMountAnimation),                                                       // 93
    OV_LUA_ENTRY(OVLuaActor, StopMountAnimation),                                                       // 94
    OV_LUA_ENTRY(OVLuaActor, SetMountSpecialAction),                                                    // 95
    Actor<&OVActor::NameHeight, None, &A::Float>("SetNameHeight"),                                      // 96
    Actor<&OVActor::NeedDynamicAnim, None, &A::Bool>("SetNeedDynamicAnim"),                             // 97
    OV_LUA_ENTRY(OVLuaActor, PushNpcMoveEvent),                                                         // 98
    OV_LUA_ENTRY(OVLuaActor, IsPlayingAnimation),                                                       // 99
    Actor<&OVActor::FlyHeight, None, &A::Float>("SetFlyHeight"),                                        // 100
    Actor<&OVActor::NeedShadow, None, &A::Bool>("SetNeedShadow"),                                       // 101
    OV_LUA_ENTRY(OVLuaActor, SetModelVisible),                                                          // 102
    OV_LUA_ENTRY(OVLuaActor, PickUp),                                                                   // 103
    OV_LUA_ENTRY(OVLuaActor, PutDown),                                                                  // 104
    OV_LUA_ENTRY(OVLuaActor, CancelPickUp),                                                             // 105
    OV_LUA_ENTRY(OVLuaActor, SetJoystickActive),                                                        // 106
    Actor<&OVActor::SetDying, None, &A::Bool>("SetDying"),                                              // 107
    OV_LUA_ENTRY(OVLuaActor, SetCRAnimation),                                                           // 108
    OV_LUA_ENTRY(OVLuaActor, SetCRFaceAnimation),                                                       // 109
    OV_LUA_ENTRY(OVLuaActor, SetCRShowEffect),                                                          // 110
    OV_LUA_ENTRY(OVLuaActor, PlayCRSound),                                                              // 111
    Actor<&OVActor::PlaySound, None, &A::Text, &A::Bool>("PlayActorSound"),                             // 112
    Actor<&OVActor::OwnerId, None, &A::Id>("SetOwnerId"),                                               // 113
    Actor<&OVActor::StartRimColorFlash, None, A::WideVec4, &A::Float, &A::Float, &A::Float, &A::Float>(
        "StartRimColorFlash"),                                // 114
    Actor<&OVActor::StopRimColorFlash>("StopRimColorFlash"),  // 115
    OV_LUA_ENTRY(OVLuaActor, GetRimColorFlashParam),          // 116
    Actor<&OVActor::SetFlashRimColor, None, A::WideVec4, &A::Float, &A::Float, &A::Float, &A::Float, &A::Float,
          &A::Bool>("SetRimColorFlashParam"),                                     // 117
    ActorDead<Nothing, &OVActor::IsActorLoaded, &A::PushBool>("IsActorLoaded"),   // 118
    OV_LUA_ENTRY(OVLuaActor, SetMaterialColor),                                   // 119
    OV_LUA_ENTRY(OVLuaActor, SetMaterialFloat),                                   // 120
    OV_LUA_ENTRY(OVLuaActor, SetMaterialVector),                                  // 121
    Actor<&OVActor::ClearMaterialColor, None, &A::Text>("ClearMaterialColor"),    // 122
    Actor<&OVActor::ClearMaterialFloat, None, &A::Text>("ClearMaterialFloat"),    // 123
    Actor<&OVActor::ClearMaterialVector, None, &A::Text>("ClearMaterialVector"),  // 124
    Actor<&OVActor::ClearMaterialProperty>("ClearMaterialProperty"),              // 125
    OV_LUA_ENTRY(OVLuaActor, GetMaterialColor),                                   // 126
    OV_LUA_ENTRY(OVLuaActor, GetMaterialFloat),                                   // 127
    OV_LUA_ENTRY(OVLuaActor, GetMaterialVector),                                  // 128
    OV_LUA_ENTRY(OVLuaActor, SetAnimationSpeed),                                  // 129
};

// Scripts work on the map plane and pass no height. For (10, 20) this gives x 10, z 20 and as y
// whatever terrain height the scene manager reports there.
engine::Vector3 GroundPoint(float x, float z) { return {x, OVSceneManager::Instance().GetTerrainY(x, z), z}; }

// Puts the actor (full or light) on every carrier of the design id in list order, so the last
// one wins: the carrier's x and z, and the walkable height there unless the actor stands higher.
template <class Actor>
void PlaceOnCarriers(Actor* actor, std::int32_t designID) {
    // Null is an ordinary input: CS_SetActorOnCarrier looks the same id up in two managers and
    // passes on both answers unchecked.
    if (!actor) return;
    // A copy: placing an actor may run script code.
    const std::vector<engine::Ref<OVVoxelCarrier>> list = OVVoxelCarrier::s_listCarrier;
    for (const auto& ref : list) {
        const OVVoxelCarrier* carrier = ref.Get();
        std::int32_t id = 0;
        // The result of DesignID must be tested before the id is compared. A carrier that reports
        // no id would otherwise be compared by the initial 0 and could match a request for design
        // id 0.
        if (!carrier || !carrier->DesignID(id) || id != designID) continue;
        const engine::Vector3 p = carrier->GetTransform()->position();
        float height = 0;  // stays 0 where the world has no height
        OVVoxelManager::Instance().GetHeightByPos(p.x, p.z, height);
        // The larger height wins. With a walkable height of 12 an actor at 10 is lifted to 12,
        // while one at 15 keeps 15; where the world has no height, an actor at -3 is raised to 0.
        actor->SyncPosition(p.x, std::max(height, actor->Pos().y), p.z);
    }
}

}  // namespace

void OVLuaActor::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    // The class table is installed by a function of its own, so it can also be registered without
    // the globals.
    RegisterLuaClass(L);
}

// MetatableName ties three places together: the methods are registered under it, PushActor labels
// each handle with it, and ToActor asks for it when a handle comes back. All three must use the
// same name.
void OVLuaActor::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, kMethods); }

// ---- handles ------------------------------------------------------------------------------

void OVLuaActor::PushActor(lua_State* L, OVActor* actor) {
    // A null actor becomes nil and not a handle to nothing, so a script can test the result with a
    // plain "if". One value is pushed on either path, which lets callers return 1 without looking.
    if (!actor) {
        lua_pushnil(L);
        return;
    }
    // The handle carries the actor's key, narrowed to 32 bits, and not its address. Each later
    // method call looks the key up again in the handle table, so the script's value does not
    // itself keep a C++ pointer.
    OVLuaHandleTable::PushHandle(L, static_cast<std::int32_t>(actor->GetLuaIntPtr()), MetatableName);
}

OVActor* OVLuaActor::ToActor(lua_State* L, int idx) {
    const std::int32_t key = OVLuaHandleTable::ToHandle(L, idx, MetatableName);
    // Key 0 means that the stack slot gave no handle, and it is answered without asking the table.
    // Callers must be ready for null; the rows built with Actor and ActorDead cover that case
    // through their Dead parameter.
    return key == 0 ? nullptr : OVLuaHandleTable::Instance().Resolve<OVActor>(key);
}

// ---- globals ------------------------------------------------------------------------------

int OVLuaActor::CS_AddActor(lua_State* L) {
    // Arguments are the id, the actor type and the initial state. The two casts convert plain
    // integers, so the scripts' constants must have the same values as the C++ enums.
    OVActor* actor = OVActorManager::Instance().AddActor(A::Id(L, 1), static_cast<EActorType>(A::Int(L, 2)),
                                                         static_cast<OVActor::EActorState>(A::Int(L, 3)));
    // If the manager returns no actor the script gets nil, still as one result.
    PushActor(L, actor);
    return 1;
}

int OVLuaActor::CS_GetRoleNextPathPoint(lua_State* L) {
    // PushXZ leaves out the height and returns how many values it pushed, which serves directly as
    // this function's result count.
    return A::PushXZ(L, OVActorMain::Instance().GetNextPathPoint());
}

int OVLuaActor::CS_RemoveActor(lua_State* L) {
    const std::uint32_t id = A::Id(L, 1);
    OVActorManager::Instance().RemoveActor(id);
    // The script gives only an id and does not say whether the actor is a full or a light one, so
    // both managers are asked to remove it.
    OVActorLightManager::Instance().RemoveActor(id);
    return 0;
}

int OVLuaActor::CS_RemoveActorOnly(lua_State* L) {
    // Unlike CS_RemoveActor this leaves the light manager alone, so a light actor with the same id
    // stays.
    OVActorManager::Instance().RemoveActor(A::Id(L, 1));
    return 0;
}

int OVLuaActor::CS_ActorMainFindPath(lua_State* L) {
    // The script passes x and z, and the target's height comes from the terrain. The third
    // argument goes through to the path search unchanged, where CS_FindPath fixes the same
    // parameter to false.
    const engine::Vector3 dst = GroundPoint(A::Float(L, 1), A::Float(L, 2));
    lua_pushboolean(L, OVActorMain::Instance().FindNavPathTo(dst, A::Bool(L, 3)));
    return 1;
}

int OVLuaActor::CS_ActorMainIsFindingPath(lua_State* L) {
    lua_pushboolean(L, OVActorMain::Instance().IsNavMeshFinding());
    return 1;
}

int OVLuaActor::CS_SelectActor(lua_State* L) {
    const std::uint32_t id = A::Id(L, 1);
    const bool isFriend = A::Bool(L, 2);
    // As with removal, both managers get the call, because the id alone does not show which of
    // them holds the actor. The arguments are read once and shared, so both see the same values.
    OVActorManager::Instance().SelectActor(id, isFriend);
    OVActorLightManager::Instance().SelectActor(id, isFriend);
    return 0;
}

int OVLuaActor::CS_FollowActor(lua_State* L) {
    OVActorMain::Instance().FollowActor(A::Id(L, 1), A::Int(L, 2));
    return 0;
}

int OVLuaActor::CS_SetActorOnCarrier(lua_State* L) {
    const std::uint32_t id = A::Id(L, 1);
    const std::int32_t designID = A::Int(L, 2);
    // The two managers return different actor types, which is why the helper is a template. An id
    // unknown to one manager gives null there, and that call then does nothing.
    PlaceOnCarriers(OVActorManager::Instance().FindActor(id), designID);
    PlaceOnCarriers(OVActorLightManager::Instance().FindActor(id), designID);
    return 0;
}

int OVLuaActor::CS_ClearFollowActor(lua_State*) {
    OVActorMain::Instance().ClearFollowActor();
    return 0;
}

int OVLuaActor::CS_ActorMainStopAllAction(lua_State*) {
    // This asks the manager for a pointer and tests it, where the neighbouring functions go
    // through OVActorMain::Instance(). Without a main actor the call quietly does nothing.
    OVActorMain* main = OVActorManager::Instance().GetMainActor();
    if (!main) return 0;
    main->StopAllAction();
    // Stopping the actions does not replace this step: the animation is stopped separately, after
    // them. The animation object may be unset, so it is tested first.
    if (main->ActorAnimation) main->ActorAnimation->StopAnimation();
    return 0;
}

int OVLuaActor::CS_ActorMainStopActionByFlyPos(lua_State*) {
    OVActorMain::Instance().StopActionByFlyPos();
    return 0;
}

// Returns four numbers: the view position of the given map point, then that of the camera's attach
// transform, each as x and y. A script can compare the two to see where the point lies relative to
// the attach transform on screen.
int OVLuaActor::CS_GetViewPosByWorldPos(lua_State* L) {
    const float x = A::Float(L, 1);
    const float z = A::Float(L, 2);
    OVCameraManager& cameras = OVCameraManager::Instance();
    engine::Camera* camera = cameras.mainCamera();
    engine::Transform* attach = cameras.attachTransform();
    engine::Vector3 v, w;
    // Both the camera and the attach transform are needed. If either is null, v and w keep their
    // default values, and four numbers are still pushed, so the script's result count does not
    // change.
    if (camera && attach) {
        const engine::Vector3 a = attach->position();
        // The script gives no height, so the point borrows that of the attach transform. Both
        // projected points then lie at one height, and terrain differences do not shift one
        // against the other.
        v = camera->WorldToViewportPoint({x, a.y, z});
        // Behind the camera mirrored, in its plane (0, 0).
        const float sign = v.z > 0 ? 1.0f : (v.z < 0 ? -1.0f : 0.0f);
        // A projected point (0.7, 0.4, -5) has sign -1 and becomes (-0.7, -0.4, 5), so x and y
        // change sides; with z at 5 it would stay as it is.
        v = v * sign;
        w = camera->WorldToViewportPoint(a);
    }
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, w.x);
    lua_pushnumber(L, w.y);
    return 4;
}

int OVLuaActor::CS_GetUIPosByMapPos(lua_State* L) {
    engine::Vector2 pos;
    // On failure the position is reset, so nothing a failed conversion may have written reaches
    // the script. Two numbers are returned in either case, and there is no separate sign of
    // failure.
    if (!OVUIManager::Instance().GetUIPosByWorldPos(GroundPoint(A::Float(L, 1), A::Float(L, 2)), pos)) pos = {};
    lua_pushnumber(L, pos.x);
    lua_pushnumber(L, pos.y);
    return 2;
}

int OVLuaActor::CS_FindPath(lua_State* L) {
    // Only the full actors are searched, so the id of an actor that exists just in the light
    // manager counts as unknown here.
    OVActor* actor = OVActorManager::Instance().FindActor(A::Id(L, 1));
    const engine::Vector3 dst = GroundPoint(A::Float(L, 2), A::Float(L, 3));
    // The null test comes first and short-circuits, so an unknown id answers false without a path
    // search.
    lua_pushboolean(L, actor != nullptr && actor->FindNavPathTo(dst, false));
    return 1;
}

int OVLuaActor::CS_IsWalkableNavMeshPos(lua_State* L) {
    // No height is passed: the walkable test works on x and z alone, and it is the main actor that
    // is asked, whichever actor the script has in mind.
    lua_pushboolean(L, OVActorMain::Instance().IsWalkableNavMeshPos(A::Float(L, 1), A::Float(L, 2)));
    return 1;
}

int OVLuaActor::CS_SetActorMainRunEffectID(lua_State* L) {
    // The method table offers the same setting for an actor handle in its SetRunEffectID row. This
    // global spares the script a handle, because it goes straight to the main actor.
    OVActorMain::Instance().SetRunEffectID(A::Int(L, 1));
    return 0;
}
