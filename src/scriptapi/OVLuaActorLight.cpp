/*
 * Exposes light actors to Lua as a class that answers the same method names as the full actor,
 * plus two globals that add and remove them. One table drives the class: each row pairs a method
 * number with the actor row it mirrors, a kind and a guarded binding. Simple rows are built by
 * templates around one member or helper, while rows that need more have a function of their own,
 * and many do nothing or answer a constant. RegisterLua installs the globals and then the class;
 * after that a call arrives with its handle at argument 1, which ToActor resolves through the
 * shared handle table before the light actor is touched.
 */
#include "scriptapi/OVLuaActorLight.h"

#include <array>

#include "actors/OVActorLightManager.h"
#include "effects/OVEffectManager.h"
#include "lualib/OVLuaBind.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace A = OVLuaActorArgs;
using Vec4 = OVActorLight::Vector4;
using engine::Vector3;

namespace {

// Gives null for a dead handle. The hand-written functions below must test it themselves, while
// the template rows leave that to OVLuaBind::Method.
OVActorLight* Self(lua_State* L) { return OVLuaActorLight::ToActor(L, 1); }

using OVLuaActorArgs::PushBool;
using OVLuaActorArgs::PushNumber;
using OVLuaActorArgs::PushVec4;

// A method that is one member of the light actor: a dead handle answers the result type's default
// (false, 0) through the row's pusher, or nothing when the row pushes nothing.
// LightDead gives a row a dead answer of its own: Nil (one nil) or Nothing.
using OVLuaBind::Nil;
using OVLuaBind::None;
using OVLuaBind::Nothing;
// Dead picks the answer for a dead handle, Member is a member of the light actor or a free
// function that takes one, Push turns the result into Lua values, and Read lists the argument
// readers in order. For example, the HitFly row has None and one Float reader: it reads one
// number, calls HitFly and pushes nothing.
template <class Dead, auto Member, auto Push, auto... Read>
constexpr OVLuaGuard::Entry LightDead(const char* name) {
    return OVLuaBind::Method<&OVLuaActorLight::ToActor, Dead, Member, Push, Read...>(name);
}
// With Push left at None and no readers, a row such as StopMove is a bare call without arguments
// or results.
template <auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry Light(const char* name) {
    return LightDead<OVLuaBind::Default, Member, Push, Read...>(name);
}

// ---- no-ops and constants -----------------------------------------------------------------

int NoOp(lua_State*) { return 0; }
// The handle is never looked at, so a live and a dead one get the same answer.
int ConstFalse(lua_State* L) { return PushBool(L, false); }
int ConstZero(lua_State* L) { return PushNumber(L, 0); }

// ---- placement, facing and moves ----------------------------------------------------------

int SetPos(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    const float x = A::Float(L, 2);
    const float z = A::Float(L, 3);
    // The old y is only carried along here. UpdateY takes no coordinates, so the new x and z must
    // be stored before it runs.
    a->SetPos({x, a->Pos().y, z});
    a->UpdateY(true);
    return 0;
}

int SetPosImmediately(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // Called as a plain function on the same Lua stack: it reads arguments 2 and 3 itself and
    // pushes nothing. It has its own dead-handle test, but the one above is still needed for the
    // call that follows.
    SetPos(L);
    a->UpdatePosAndFace();
    return 0;
}

int SetPosY(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // Works on a copy so that x and z survive. Unlike SetPos, no UpdateY follows, so the height
    // given by script is the one handed to the actor.
    Vector3 p = a->Pos();
    p.y = A::Float(L, 2);
    a->SetPos(p);
    return 0;
}

int SetDir(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    const Vector3 d{A::Float(L, 2), 0, A::Float(L, 3)};
    // A zero vector has no direction to normalise, so the actor keeps its present facing.
    // Otherwise only the direction counts: x 3 and z 4 have length 5 and become 0.6 and 0.8.
    if (d.magnitude() > 0) a->SetDir(d.normalized());
    return 0;
}

int GetDir(lua_State* L) {
    OVActorLight* a = Self(L);
    // A dead handle answers the unit direction along x, not nil as GetPos does, so script can use
    // the result without a test.
    return A::PushXZ(L, a ? a->Dir() : Vector3{1, 0, 0});
}

int SetDirY(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // Only y changes, so the stored vector can end up longer than 1: a facing of 0.6, 0, 0.8 given
    // a y of 1 has a length of about 1.41. Code that needs a unit vector from Dir must allow for
    // this.
    Vector3 d = a->Dir();
    d.y = A::Float(L, 2);  // not normalised
    a->SetDir(d);
    return 0;
}

int CS_PushSpecialMoveEvent(lua_State* L) {
    // moveType, x, z, speed, height, flyTime, four texts, two effect ids: only the point counts.
    (void)A::Int(L, 2);
    // The arguments are read before the handle is resolved, so the reads run for a dead handle
    // too.
    const float x = A::Float(L, 3);
    const float z = A::Float(L, 4);
    for (int i = 5; i <= 7; ++i) (void)A::Float(L, i);
    for (int i = 8; i <= 11; ++i) (void)A::Text(L, i);
    (void)A::Int(L, 12);
    (void)A::Int(L, 13);
    OVActorLight* a = Self(L);
    if (!a) return 0;
    const Vector3 target{x, 0, z};
    // The actor is put on the target first and the event is pushed afterwards with the same point.
    // The target's y is 0, and no UpdateY call follows here as it does in SetPos.
    a->SetPos(target);
    a->PushSpecialMoveEvent(target);
    return 0;
}

int CS_PushBalloonBack(lua_State* L) {
    (void)A::Float(L, 2);
    for (int i = 3; i <= 6; ++i) (void)A::Text(L, i);
    (void)A::Int(L, 7);
    (void)A::Int(L, 8);
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // None of the script's arguments shape the move; the point comes from the actor itself. It is
    // held in a local so that SetPos and the event get the same point, whatever SetPos changes.
    const Vector3 target = a->LastSafeVoxelPos();
    a->SetPos(target);
    a->PushSpecialMoveEvent(target);
    return 0;
}

int PushFastMoveEvent(lua_State* L) {
    (void)A::Int(L, 2);  // the skill id
    const float x = A::Float(L, 3);
    const float z = A::Float(L, 4);
    const float speed = A::Float(L, 5);
    (void)A::Bool(L, 6);  // isTarget
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // Script gives only x and z, so the height is looked up from the terrain at the target, not at
    // the actor's present place. This is the one move here that passes a type and a speed of its
    // own.
    a->MoveTo({x, OVSceneManager::Instance().GetTerrainY(x, z), z}, OVActorLight::EMoveType::FastMove, speed);
    return 0;
}

// The walk of the two MoveTo overloads: no move type, no speed of its own.
constexpr void (OVActorLight::*Walk)(const Vector3&) = &OVActorLight::MoveTo;

// Measures the ground under the actor's x and z and ignores its own y, so the result can differ
// from GetPosY. It is a free function so that a template row can bind it.
float TerrainY(const OVActorLight& a) { return OVSceneManager::Instance().GetTerrainY(a.Pos().x, a.Pos().z); }

// ---- events ----------------------------------------------------------------------------------

int PushHurtEvent(lua_State* L) {
    const std::uint32_t attackerId = A::Id(L, 2);
    const std::int32_t skillId = A::Int(L, 3);
    (void)A::Id(L, 4);
    const std::int32_t hurtValue = A::Int(L, 5);
    const std::int32_t hurtType = A::Int(L, 6);
    // Health is read as 64 bits and later handed to the script as a double, which holds whole
    // numbers exactly up to 2 to the power 53.
    const std::int64_t curHP = A::Int64(L, 7);
    (void)A::Int(L, 8);
    (void)A::Bool(L, 9);
    const std::int32_t moveType = A::Int(L, 10);
    const float movePosX = A::Float(L, 11);
    const float movePosY = A::Float(L, 12);
    (void)A::Bool(L, 13);
    (void)A::Float(L, 14);
    (void)A::Bool(L, 15);
    const std::int32_t hpIndex = A::Int(L, 16);
    (void)A::Bool(L, 17);
    (void)A::Text(L, 18);
    const float moveSpeed = A::Float(L, 19);
    // Resolved only after the whole argument list is read; a dead handle then ends the call before
    // a script function runs.
    OVActorLight* a = Self(L);
    if (!a) return 0;
    // The skill manager of the scripts settles a light actor's hurt; no event is queued.
    const std::uint32_t id = a->Id;
    OVLuaScripteManager& scripts = OVLuaScripteManager::Instance();
    // The hurt actor comes first here, while the move call below puts the attacker first. The id
    // was copied beforehand, so the actor pointer is not needed again after this call, during
    // which script code may remove the actor.
    scripts.CallLuaFunction("OVSkillManager.postProcessHurtEvent", id, hurtValue, static_cast<double>(curHP), hpIndex,
                            attackerId, skillId);
    // The target is moved only for hurt types 1 and 2, and only with a positive skill id and a
    // nonzero actor id. Type 1 with skill 0, for instance, settles the damage and moves nobody.
    if ((hurtType == 1 || hurtType == 2) && skillId > 0 && id != 0)
        scripts.CallLuaFunction("OVSkillManager.pushTargetMoveEvent", attackerId, id, skillId, moveType, movePosX,
                                movePosY, moveSpeed);
    return 0;
}

int PushDeadEvent(lua_State* L) {
    (void)A::Id(L, 2);
    (void)A::Int(L, 3);
    (void)A::Text(L, 4);
    OVActorLight* a = Self(L);
    if (!a) return PushBool(L, false);
    // The flag changes at once instead of waiting in a queue. Script gets true even when the actor
    // was already dead; false means only that the handle is dead.
    a->Dead = true;
    return PushBool(L, true);
}

// The counterpart of PushDeadEvent: it clears the flag and nothing else, so health and position
// stay as they were.
void Relive(OVActorLight& a) { a.Dead = false; }

// ---- effects, state queries and the parity operations ----------------------------------------

std::int32_t PlayEffect(const OVActorLight& a, std::int32_t id, std::uint32_t target, float scale) {
    // The effect starts from this actor's id and current position. Script chooses only the effect,
    // the target and the scale; the remaining arguments are fixed here. The returned number goes
    // back to script, and a dead handle answers 0.
    return OVEffectManager::Instance().PlayEffect(id, a.Id, target, a.Pos(), scale, 0, false, 1, false, false);
}

// A light actor is always ready: it needs no model of its own.
bool Loaded(const OVActorLight&) { return true; }

int PushJumpHover(lua_State* L) {
    (void)A::Float(L, 2);
    return 0;
}

int CS_SetHidden(lua_State* L) {
    OVActorLight* a = Self(L);
    if (!a) return 0;
    const bool hidden = A::Bool(L, 2);
    // Setting the same state again stops here, so the layer is refreshed only on a real change.
    // RefreshLayer takes no argument, so the flag must hold its new value before that call.
    if (a->IsHidden == hidden) return 0;
    a->IsHidden = hidden;
    a->RefreshLayer();
    return 0;
}

int SetFlyHeight(lua_State* L) {
    (void)A::Float(L, 2);
    return 0;
}

// The argument after the handle is not read, and the looked-up actor is dropped.
int SetWeaponVisible(lua_State* L) {
    (void)Self(L);
    return 0;
}

int GetRimColorFlashParam(lua_State* L) {
    OVActorLight* a = Self(L);
    // A dead handle returns no values at all, so each of the nine variables on the script side
    // becomes nil.
    if (!a) return 0;
    // The duration is not among the results; the setter takes it before the start time.
    for (float f : a->FlashRimColor()) lua_pushnumber(L, f);
    lua_pushnumber(L, a->FlashRimColorPower());
    lua_pushnumber(L, a->FlashRimColorIntensity());
    lua_pushnumber(L, a->FlashRimColorShadowCoef());
    lua_pushnumber(L, a->FlashRimColorStartTime());
    lua_pushboolean(L, a->IsFlashingRimColor() ? 1 : 0);
    // Four colour parts, four numbers and one boolean make nine. Lua takes this many values from
    // the top of the stack, so the count must change together with the pushes above.
    return 9;
}

int GetMaterialColor(lua_State* L) {
    OVActorLight* a = Self(L);
    Vec4 c{};
    // A dead handle and a property the actor does not report both give a single false. The local
    // is used only after the getter returns true, so its zeros never reach script.
    if (!a || !a->GetMaterialColor(A::Text(L, 2), c)) return PushBool(L, false);
    return PushVec4(L, c);
}

int GetMaterialFloat(lua_State* L) {
    OVActorLight* a = Self(L);
    float v = 0;
    if (!a || !a->GetMaterialFloat(A::Text(L, 2), v)) return PushBool(L, false);
    // The leading true lets script tell a stored 0 from a missing property, which gives false
    // alone.
    lua_pushboolean(L, 1);
    lua_pushnumber(L, v);
    return 2;
}

int GetMaterialVector(lua_State* L) {
    OVActorLight* a = Self(L);
    Vec4 v{};
    // The dead handle is tested before the name is read, and the output vector is pushed only on
    // success, as in GetMaterialColor.
    if (!a || !a->GetMaterialVector(A::Text(L, 2), v)) return PushBool(L, false);
    return PushVec4(L, v);
}

// ---- the tables --------------------------------------------------------------------------------

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaActorLight, CS_AddActorLight),
    OV_LUA_ENTRY(OVLuaActorLight, CS_RemoveActorLight),
};

using K = OVLuaActorLight::Kind;
// The Lua name is the text of the C++ function's name, so renaming such a function also renames
// the method that scripts call.
#define OV_LIGHT(number, actorRow, kind, function) \
    OVLuaActorLight::Method { number, actorRow, K::kind, OVLuaGuard::Guarded<&function>(#function) }
// Takes the Lua name separately, which lets one function such as ConstFalse serve several rows.
#define OV_LIGHT_AS(number, actorRow, kind, function, name) \
    OVLuaActorLight::Method { number, actorRow, K::kind, OVLuaGuard::Guarded<&function>(name) }
// The word NoOp is used twice on purpose: first as the row's kind, then as the function that
// returns no values.
#define OV_LIGHT_NOOP(number, actorRow, name) OV_LIGHT_AS(number, actorRow, NoOp, NoOp, name)
// Variadic because the preprocessor splits arguments at the commas inside a template list:
// Light<Walk, None, A::WideXZ> arrives as three pieces, and __VA_ARGS__ joins them again.
#define OV_LIGHT_ROW(number, actorRow, kind, ...) \
    OVLuaActorLight::Method { number, actorRow, K::kind, __VA_ARGS__ }

// # in "OVActorLight", # of the "OVActor" method it mirrors, kind, binding.
const OVLuaActorLight::Method kMethods[] = {
    OV_LIGHT_NOOP(1, 1, "SetModelFile"),
    OV_LIGHT_NOOP(2, 2, "SetBackupModelFile"),
    OV_LIGHT_NOOP(3, 3, "ChangeAvatar"),
    OV_LIGHT_NOOP(4, 4, "SetAvatarBackupModel"),
    OV_LIGHT_NOOP(5, 5, "ChangeAvatarColor"),
    OV_LIGHT_NOOP(6, 6, "ChangeEmotion"),
    OV_LIGHT_NOOP(7, 7, "ChangeTextureTile"),
    OV_LIGHT_NOOP(8, 8, "ChangeDyeColor"),
    OV_LIGHT_NOOP(9, 10, "SetShield"),
    OV_LIGHT(10, 11, AsActor, SetPos),
    OV_LIGHT(11, 12, AsActor, SetPosImmediately),
    OV_LIGHT_ROW(12, 13, AsActor, LightDead<Nil, &OVActorLight::Pos, &A::PushXZ>("GetPos")),
    OV_LIGHT(13, 14, AsActor, SetPosY),
    OV_LIGHT_ROW(14, 15, AsActor, Light<&OVActorLight::Pos, &A::PushY>("GetPosY")),
    OV_LIGHT_ROW(15, 16, AsActor, Light<&TerrainY, &A::PushNumber>("GetTerrainY")),
    OV_LIGHT_ROW(16, 17, AsActor, Light<&OVActorLight::LookAt, None, A::WideXZ>("SetLookAt")),
    OV_LIGHT(17, 18, AsActor, SetDir),
    OV_LIGHT(18, 19, AsActor, GetDir),
    OV_LIGHT(19, 20, AsActor, SetDirY),
    OV_LIGHT_ROW(20, 21, AsActor, Light<&OVActorLight::MoveSpeed, None, &A::Float>("SetMoveSpeed")),
    OV_LIGHT_NOOP(21, 22, "SetScale"),
    OV_LIGHT_NOOP(22, 23, "SetUpdateScale"),
    OV_LIGHT_ROW(23, 24, AsActor, Light<&OVActorLight::Movable, None, &A::Bool>("SetMovable")),
    OV_LIGHT_ROW(24, 25, AsActor, Light<&OVActorLight::IsMoving, &A::PushBool>("IsMoving")),
    OV_LIGHT_ROW(25, 26, AsActor, Light<&OVActorLight::IsIdle, &A::PushBool>("IsIdle")),
    OV_LIGHT_AS(26, 27, Constant, ConstFalse, "IsAIIdle"),
    OV_LIGHT_ROW(27, 28, AsActor, Light<&OVActorLight::StopMove>("StopMove")),
    OV_LIGHT_ROW(28, 29, AsActor, Light<&OVActorLight::StopClimb>("StopClimb")),
    OV_LIGHT_ROW(29, 30, AsActor, Light<&OVActorLight::StopSpecialMove>("StopSpecialMove")),
    OV_LIGHT_NOOP(30, 31, "SetIdleAnim"),
    OV_LIGHT_NOOP(31, 32, "SetBornAnim"),
    OV_LIGHT_ROW(32, 33, Differs,
                 Light<&OVActorLight::GetMoveType, &A::PushEnum<OVActorLight::EMoveType>>("CS_GetMoveType")),
    OV_LIGHT_AS(33, 34, Constant, ConstZero, "GetAnimationLength"),
    OV_LIGHT_ROW(34, 35, Differs, Light<Walk, None, A::WideXZ>("PushNormalMoveEvent")),
    OV_LIGHT_ROW(35, 36, Differs,
                 Light<&OVActorLight::MoveDirTo, None, &A::Float, &A::Float, &A::Float, &A::Float>("PushDirMoveEvent")),
    OV_LIGHT(36, 37, Differs, CS_PushSpecialMoveEvent),
    OV_LIGHT(37, 38, Differs, CS_PushBalloonBack),
    OV_LIGHT_NOOP(38, 39, "PushSkillNormalEvent"),
    OV_LIGHT_NOOP(39, 40, "PushSkillSingingCutEvent"),
    OV_LIGHT_NOOP(40, 41, "PushSkillSingingStartEvent"),
    OV_LIGHT_NOOP(41, 42, "PushSkillSingingEndEvent"),
    OV_LIGHT(42, 43, Differs, PushFastMoveEvent),
    OV_LIGHT(43, 44, Differs, PushHurtEvent),
    OV_LIGHT(44, 45, Differs, PushDeadEvent),
    OV_LIGHT_ROW(45, 46, Differs, Light<&Relive>("PushReliveEvent")),
    OV_LIGHT_NOOP(46, 47, "RefreshActorMonsterParams"),
    OV_LIGHT_ROW(47, 48, AsActor, Light<&PlayEffect, &A::PushNumber, &A::Int, &A::Id, &A::Float>("PlayEffect")),
    OV_LIGHT_NOOP(48, 49, "PlayAnimation"),
    OV_LIGHT_NOOP(49, 50, "StopAnimation"),
    OV_LIGHT_NOOP(50, 94, "StopMountAnimation"),
    OV_LIGHT_ROW(51, 51, AsActor, Light<&OVActorLight::HitFly, None, &A::Float>("HitFly")),
    OV_LIGHT_ROW(52, 52, AsActor, Light<&OVActorLight::IsHitFly, &A::PushBool>("IsHitFly")),
    // Never climbing nor in a special move: only a carrier forbids skills.
    OV_LIGHT_ROW(53, 53, Differs, Light<&OVActorLight::IsOnCarrier, &A::PushBool>("IsForbidSkill")),
    OV_LIGHT_ROW(54, 54, AsActor, Light<&OVActorLight::IsClimb, &A::PushBool>("IsClimbing")),
    OV_LIGHT_ROW(55, 55, AsActor, Light<&OVActorLight::IsJumping, &A::PushBool>("IsJumping")),
    OV_LIGHT_ROW(56, 56, AsActor, Light<&OVActorLight::IsSpecialMove, &A::PushBool>("IsSpecialMove")),
    OV_LIGHT_ROW(57, 57, AsActor, Light<&OVActorLight::IsOnCarrier, &A::PushBool>("IsOnCarrier")),
    OV_LIGHT_ROW(58, 58, AsActor,
                 Light<&OVActorLight::SetSafeVoxelPos, None, A::WideXZAfterPlaceholder>("SetSafeVoxelPos")),
    OV_LIGHT_ROW(59, 59, Differs, Light<&OVActorLight::IsFighting, None, &A::Bool>("SetIsFighting")),
    OV_LIGHT_NOOP(60, 60, "SetSpecialEffectColor"),
    OV_LIGHT_NOOP(61, 61, "SetWeaponEffect"),
    OV_LIGHT_NOOP(62, 62, "SetLeftWeaponEffect"),
    OV_LIGHT_NOOP(63, 63, "SetRunEffectID"),
    OV_LIGHT_AS(64, 64, Constant, ConstFalse, "IsPlayingSkillAction"),
    OV_LIGHT_AS(65, 65, Constant, ConstFalse, "HasEvent"),
    OV_LIGHT_NOOP(66, 66, "Born"),
    OV_LIGHT_NOOP(67, 67, "SetQuickRun"),
    OV_LIGHT_ROW(68, 69, AsActor, Light<&OVActorLight::RaiseObject, &A::PushBool, &A::Int>("CS_RaiseObject")),
    OV_LIGHT_ROW(69, 70, AsActor,
                 Light<&OVActorLight::PutDownObject, &A::PushBool, &A::Float, &A::Float>("CS_PutDownObject")),
    OV_LIGHT_ROW(70, 71, AsActor, Light<&OVActorLight::Jump>("CS_Jump")),
    OV_LIGHT_ROW(71, 72, AsActor, Light<&OVActorLight::NetJump, None, &A::Int>("CS_NetJump")),
    OV_LIGHT_ROW(72, 73, AsActor, Light<&OVActorLight::JumpToPos, None, A::WideXZ>("CS_JumpToPos")),
    OV_LIGHT(73, 74, NoOp, PushJumpHover),
    OV_LIGHT_ROW(74, 75, Differs, Light<&OVActorLight::SetHugged, None, &A::Id>("CS_SetHugged")),
    OV_LIGHT_ROW(75, 76, Differs, Light<&OVActorLight::SetHugging, None, &A::Id>("CS_SetHugging")),
    OV_LIGHT_ROW(76, 78, AsActor, Light<&OVActorLight::StartHug>("CS_StartHug")),
    OV_LIGHT_ROW(77, 77, Differs, Light<&OVActorLight::StopHug>("CS_StopHug")),
    OV_LIGHT_ROW(78, 79, AsActor, Light<&OVActorLight::HuggingActorID, &A::PushNumber>("CS_GetHuggingActorID")),
    OV_LIGHT_ROW(79, 80, AsActor, Light<&OVActorLight::HuggedByActorID, &A::PushNumber>("CS_GetHuggedActorID")),
    OV_LIGHT_NOOP(80, 81, "CS_SetDriverId"),
    OV_LIGHT_NOOP(81, 82, "CS_SetDriverNum"),
    OV_LIGHT_NOOP(82, 83, "CS_SetPassengerId"),
    OV_LIGHT_NOOP(83, 84, "CS_LogPassengerList"),
    OV_LIGHT(84, 85, Differs, CS_SetHidden),
    OV_LIGHT_NOOP(85, 86, "CS_SetTransparency"),
    OV_LIGHT_NOOP(86, 88, "Mount"),
    OV_LIGHT_NOOP(87, 89, "UnMount"),
    OV_LIGHT_NOOP(88, 90, "MountAsPassenger"),
    OV_LIGHT_NOOP(89, 91, "ActorAttachMount"),
    OV_LIGHT_AS(90, 92, Constant, ConstFalse, "IsMountPlayingAnim"),
    OV_LIGHT_NOOP(91, 93, "PlayMountAnimation"),
    OV_LIGHT_NOOP(92, 95, "SetMountSpecialAction"),
    OV_LIGHT_NOOP(93, 96, "SetNameHeight"),
    OV_LIGHT_NOOP(94, 97, "SetNeedDynamicAnim"),
    // The run clip that follows x and z goes unread: a light actor has no clips.
    OV_LIGHT_ROW(95, 98, Differs, Light<Walk, None, A::WideXZ>("PushNpcMoveEvent")),
    OV_LIGHT_AS(96, 99, Constant, ConstFalse, "IsPlayingAnimation"),
    OV_LIGHT(97, 100, NoOp, SetFlyHeight),
    OV_LIGHT_NOOP(98, 101, "SetNeedShadow"),
    OV_LIGHT_NOOP(99, 102, "SetModelVisible"),
    OV_LIGHT_NOOP(100, 107, "SetDying"),
    OV_LIGHT(101, 87, NoOp, SetWeaponVisible),
    OV_LIGHT_ROW(102, 113, AsActor, Light<&OVActorLight::OwnerId, None, &A::Id>("SetOwnerId")),
    OV_LIGHT_ROW(
        103, 114, AsActor,
        Light<&OVActorLight::StartRimColorFlash, None, A::WideVec4, &A::Float, &A::Float, &A::Float, &A::Float>(
            "StartRimColorFlash")),
    OV_LIGHT_ROW(104, 115, AsActor, Light<&OVActorLight::StopRimColorFlash>("StopRimColorFlash")),
    OV_LIGHT(105, 116, AsActor, GetRimColorFlashParam),
    OV_LIGHT_ROW(106, 117, AsActor,
                 Light<&OVActorLight::SetFlashRimColor, None, A::WideVec4, &A::Float, &A::Float, &A::Float, &A::Float,
                       &A::Float, &A::Bool>("SetRimColorFlashParam")),
    OV_LIGHT_NOOP(107, 112, "PlayActorSound"),
    OV_LIGHT_ROW(108, 118, Differs, LightDead<Nothing, &Loaded, &A::PushBool>("IsActorLoaded")),
    OV_LIGHT_ROW(109, 119, AsActor,
                 Light<&OVActorLight::SetMaterialColor, None, &A::Text, A::WideVec4>("SetMaterialColor")),
    OV_LIGHT_ROW(110, 120, AsActor,
                 Light<&OVActorLight::SetMaterialFloat, None, &A::Text, &A::Float>("SetMaterialFloat")),
    OV_LIGHT_ROW(111, 121, AsActor,
                 Light<&OVActorLight::SetMaterialVector, None, &A::Text, A::WideVec4>("SetMaterialVector")),
    OV_LIGHT_ROW(112, 122, AsActor, Light<&OVActorLight::ClearMaterialColor, None, &A::Text>("ClearMaterialColor")),
    OV_LIGHT_ROW(113, 123, AsActor, Light<&OVActorLight::ClearMaterialFloat, None, &A::Text>("ClearMaterialFloat")),
    OV_LIGHT_ROW(114, 124, AsActor, Light<&OVActorLight::ClearMaterialVector, None, &A::Text>("ClearMaterialVector")),
    OV_LIGHT_ROW(115, 125, AsActor, Light<&OVActorLight::ClearMaterialProperty>("ClearMaterialProperty")),
    OV_LIGHT(116, 126, AsActor, GetMaterialColor),
    OV_LIGHT(117, 127, AsActor, GetMaterialFloat),
    OV_LIGHT(118, 128, AsActor, GetMaterialVector),
};
// Stops the build when a row is added or dropped without updating the count. It checks neither the
// numbers written in the rows nor the actor rows they mirror, which do not run in step: row 50
// mirrors 94.
static_assert(std::size(kMethods) == 118);

#undef OV_LIGHT_ROW
#undef OV_LIGHT_NOOP
#undef OV_LIGHT_AS
#undef OV_LIGHT

// Names the light class does not register, as opposed to the no-op rows, which can be called and
// do nothing. No check here ties this list to kMethods, so a name that gains a row must be taken
// out by hand.
const char* const kAbsent[] = {"ChangeRimColor",  "LogAvatarInfo",     "PickUp",           "PutDown",
                               "CancelPickUp",    "SetJoystickActive", "SetCRAnimation",   "SetCRFaceAnimation",
                               "SetCRShowEffect", "PlayCRSound",       "SetAnimationSpeed"};

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and nothing is
// copied.
std::span<const OVLuaActorLight::Method> OVLuaActorLight::Methods() { return kMethods; }
std::span<const char* const> OVLuaActorLight::AbsentMethods() { return kAbsent; }

void OVLuaActorLight::RegisterLua(lua_State* L) {
    // The globals are what hand scripts a light actor in the first place; the class registered
    // next gives its handles their methods.
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

void OVLuaActorLight::RegisterLuaClass(lua_State* L) {
    // Sized from kMethods, so a new row is registered without a change here. The array lives only
    // until this function returns, so Class cannot rely on it afterwards.
    std::array<OVLuaRegister::Entry, std::size(kMethods)> entries{};
    // Only the binding goes to Lua; the row's numbers and kind stay on the C++ side and are
    // reachable through Methods.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = kMethods[i].entry;
    OVLuaRegister::Class(L, MetatableName, entries);
}

// ---- handles and globals -----------------------------------------------------------------------

void OVLuaActorLight::PushActor(lua_State* L, OVActorLight* actor) {
    // A missing actor becomes nil rather than a handle that resolves to nothing, so script can
    // test the result directly.
    if (!actor) {
        lua_pushnil(L);
        return;
    }
    // Lua receives a 32-bit key, not the address, which lets a later call find out that the actor
    // is gone. The metatable name must be the one ToActor passes when it reads the handle back.
    OVLuaHandleTable::PushHandle(L, static_cast<std::int32_t>(actor->GetLuaIntPtr()), MetatableName);
}

OVActorLight* OVLuaActorLight::ToActor(lua_State* L, int idx) {
    const std::int32_t key = OVLuaHandleTable::ToHandle(L, idx, MetatableName);
    // Key 0 stands for no handle and is never looked up. Any other key is resolved on each call,
    // so the returned pointer is for use within that call and should not be stored.
    return key == 0 ? nullptr : OVLuaHandleTable::Instance().Resolve<OVActorLight>(key);
}

int OVLuaActorLight::CS_AddActorLight(lua_State* L) {
    // A global has no receiver, so its arguments start at 1 instead of 2.
    const std::uint32_t id = A::Id(L, 1);
    const std::int32_t type = A::Int(L, 2);
    const std::int32_t state = A::Int(L, 3);
    // One value is pushed in either case: a handle, or nil when the manager returns no actor.
    PushActor(L, OVActorLightManager::Instance().AddActor(id, type, state));
    return 1;
}

int OVLuaActorLight::CS_RemoveActorLight(lua_State* L) {
    // Removal goes by actor id, not by handle, and script gets no word on whether such an actor
    // existed. Handles that script still holds are not cleared here.
    OVActorLightManager::Instance().RemoveActor(A::Id(L, 1));
    return 0;
}
