/*
 * Connects Lua scripts to the pub, its camera and its actors. The globals forward to the single
 * OVPub instance, and CS_AddActorPub hands the script a handle made from the new actor's key. A
 * method call turns that handle back into a pointer through Self and ToActor, then reads its
 * arguments from slot 2, while the globals read theirs from slot 1. A handle that does not resolve
 * gives a neutral result instead of a Lua error. The camera is looked up again for each camera
 * getter and setter, so none of them depends on an earlier call having found it.
 */
#include "scriptapi/OVLuaActorPub.h"

#include <string>

#include "actors/OVActorPub.h"
#include "actors/OVPub.h"
#include "effects/OVEffectManager.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "lualib/OVLuaBind.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "scriptapi/OVLuaActorArgs.h"
#include "scriptapi/OVLuaActorLooks.h"

namespace A = OVLuaActorArgs;
using engine::Vector3;

namespace {

OVActorPub* Self(lua_State* L) { return OVLuaActorPub::ToActor(L, 1); }
// Null when the pub has no camera at the moment, so callers test the pointer before they use it.
engine::Camera* Camera() { return OVPub::Instance().PubCamera.Get(); }

OVAvatar::OVAvatarPartType PartType(lua_State* L, int idx) {
    return static_cast<OVAvatar::OVAvatarPartType>(A::Int(L, idx));
}

// Gives three results, x, y and z, where the GetPos and GetDir methods go through PushXZ and leave
// the height out.
int PushVector(lua_State* L, const Vector3& v) {
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}
// Takes three neighbouring slots: an idx of 2 reads x from slot 2, y from slot 3 and z from slot
// 4.
Vector3 ReadVector(lua_State* L, int idx) { return {A::Float(L, idx), A::Float(L, idx + 1), A::Float(L, idx + 2)}; }

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaActorPub, CS_AddActorPub),             // 1
    OV_LUA_ENTRY(OVLuaActorPub, CS_RemoveActorPub),          // 2
    OV_LUA_ENTRY(OVLuaActorPub, CS_PreparePub),              // 3
    OV_LUA_ENTRY(OVLuaActorPub, CS_EnterPub),                // 4
    OV_LUA_ENTRY(OVLuaActorPub, CS_ExitPub),                 // 5
    OV_LUA_ENTRY(OVLuaActorPub, CS_ResetPub),                // 6
    OV_LUA_ENTRY(OVLuaActorPub, CS_PubIsLoading),            // 7
    OV_LUA_ENTRY(OVLuaActorPub, CS_PlayPubCameraAnimation),  // 8
    OV_LUA_ENTRY(OVLuaActorPub, CS_StopPubCameraAnimation),  // 9
    OV_LUA_ENTRY(OVLuaActorPub, CS_ResetPubCamera),          // 10
    OV_LUA_ENTRY(OVLuaActorPub, CS_GetPubCameraPos),         // 11
    OV_LUA_ENTRY(OVLuaActorPub, CS_GetPubCameraDir),         // 12
    OV_LUA_ENTRY(OVLuaActorPub, CS_SetPubCameraPos),         // 13
    OV_LUA_ENTRY(OVLuaActorPub, CS_SetPubCameraDir),         // 14
    OV_LUA_ENTRY(OVLuaActorPub, CS_SetPubCameraFov),         // 15
};
// Stops the build when a row is added or dropped without changing the count, a reminder to bring
// the row numbers up to date as well.
static_assert(std::size(kGlobals) == 15);

const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaActorPub, SetModelFile),        // 1
    OV_LUA_ENTRY(OVLuaActorPub, ChangeAvatar),        // 2
    OV_LUA_ENTRY(OVLuaActorPub, ChangeAvatarColor),   // 3
    OV_LUA_ENTRY(OVLuaActorPub, ChangeEmotion),       // 4
    OV_LUA_ENTRY(OVLuaActorPub, ChangeTextureTile),   // 5
    OV_LUA_ENTRY(OVLuaActorPub, SetPos),              // 6
    OV_LUA_ENTRY(OVLuaActorPub, SetPosImmediately),   // 7
    OV_LUA_ENTRY(OVLuaActorPub, GetPos),              // 8
    OV_LUA_ENTRY(OVLuaActorPub, SetPosY),             // 9
    OV_LUA_ENTRY(OVLuaActorPub, GetPosY),             // 10
    OV_LUA_ENTRY(OVLuaActorPub, SetLookAt),           // 11
    OV_LUA_ENTRY(OVLuaActorPub, SetDir),              // 12
    OV_LUA_ENTRY(OVLuaActorPub, GetDir),              // 13
    OV_LUA_ENTRY(OVLuaActorPub, SetDirY),             // 14
    OV_LUA_ENTRY(OVLuaActorPub, SetScale),            // 15
    OV_LUA_ENTRY(OVLuaActorPub, PlayEffect),          // 16
    OV_LUA_ENTRY(OVLuaActorPub, PlayAnimation),       // 17
    OV_LUA_ENTRY(OVLuaActorPub, StopAnimation),       // 18
    OV_LUA_ENTRY(OVLuaActorPub, StopAllAnimation),    // 19
    OV_LUA_ENTRY(OVLuaActorPub, SetIdleAnim),         // 20
    OV_LUA_ENTRY(OVLuaActorPub, GetHeadPos),          // 21
    OV_LUA_ENTRY(OVLuaActorPub, SetWeaponVisible),    // 22
    OV_LUA_ENTRY(OVLuaActorPub, GetAnimationLength),  // 23
};
// The same guard for the method table; a new method needs its row, its number and this count
// changed together.
static_assert(std::size(kMethods) == 23);

}  // namespace

// The class is registered along with the globals because CS_AddActorPub pushes handles that carry
// its metatable name.
void OVLuaActorPub::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

void OVLuaActorPub::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, kMethods); }

// Key 0 is reserved for "no actor": a null actor and an actor whose key is 0 both reach the script
// as nil. ToActor relies on the same rule when it reads a 0 as no handle.
void OVLuaActorPub::PushActor(lua_State* L, OVActorPub* actor) {
    const std::int32_t key = actor ? static_cast<std::int32_t>(actor->GetLuaIntPtr()) : 0;
    if (key == 0) {
        lua_pushnil(L);
        return;
    }
    OVLuaHandleTable::PushHandle(L, key, MetatableName);
}

// Two steps: ToHandle checks the value against this class's metatable name and gives a key, then
// the handle table resolves that key to the object. A value of another kind yields key 0 and skips
// the lookup.
OVActorPub* OVLuaActorPub::ToActor(lua_State* L, int idx) {
    const std::int32_t key = OVLuaHandleTable::ToHandle(L, idx, MetatableName);
    return key == 0 ? nullptr : OVLuaHandleTable::Instance().Resolve<OVActorPub>(key);
}

// ---- globals ------------------------------------------------------------------------------

int OVLuaActorPub::CS_AddActorPub(lua_State* L) {
    // If AddActor returns null, PushActor pushes nil, so there is exactly one result either way.
    PushActor(L, OVPub::Instance().AddActor(A::Id(L, 1)));
    return 1;
}

// Takes the actor's id, as CS_AddActorPub does, and not a handle. Script variables that hold
// handles are not changed by this call.
int OVLuaActorPub::CS_RemoveActorPub(lua_State* L) {
    OVPub::Instance().RemoveActor(A::Id(L, 1));
    return 0;
}

// The path is in slot 1 and the position vector in slots 2 to 4.
int OVLuaActorPub::CS_PreparePub(lua_State* L) {
    const std::string path = A::Text(L, 1);
    OVPub::Instance().Prepare(path, ReadVector(L, 2));
    return 0;
}

int OVLuaActorPub::CS_EnterPub(lua_State*) {
    OVPub::Instance().Enter();
    return 0;
}

int OVLuaActorPub::CS_ExitPub(lua_State*) {
    OVPub::Instance().Exit();
    return 0;
}

int OVLuaActorPub::CS_ResetPub(lua_State*) {
    OVPub::Instance().Reset();
    return 0;
}

int OVLuaActorPub::CS_PubIsLoading(lua_State* L) { return A::PushBool(L, OVPub::Instance().IsLoading()); }

int OVLuaActorPub::CS_PlayPubCameraAnimation(lua_State* L) {
    // Starts at 0 so that there is a defined number to push even if PlayCameraAnimation fails
    // without writing a length. The script gets both results in either case and should look at the
    // flag first.
    float length = 0;
    const bool ok = OVPub::Instance().PlayCameraAnimation(A::Text(L, 1), length);
    lua_pushboolean(L, ok ? 1 : 0);
    lua_pushnumber(L, length);
    return 2;
}

int OVLuaActorPub::CS_StopPubCameraAnimation(lua_State*) {
    OVPub::Instance().StopCameraAnimation();
    return 0;
}

int OVLuaActorPub::CS_ResetPubCamera(lua_State*) {
    OVPub::Instance().ResetCamera();
    return 0;
}

// Without a camera the answer is 0, 0, 0, the same as for a camera at the origin, so the result
// does not show whether a camera exists.
int OVLuaActorPub::CS_GetPubCameraPos(lua_State* L) {
    engine::Camera* cam = Camera();
    return PushVector(L, cam ? cam->GetTransform()->position() : Vector3{});
}

// The three numbers are Euler angles, not a direction vector. CS_SetPubCameraDir takes the same
// form, so a script can save them and pass them back later.
int OVLuaActorPub::CS_GetPubCameraDir(lua_State* L) {
    engine::Camera* cam = Camera();
    return PushVector(L, cam ? cam->GetTransform()->eulerAngles() : Vector3{});
}

int OVLuaActorPub::CS_SetPubCameraPos(lua_State* L) {
    const Vector3 pos = ReadVector(L, 1);
    // With no camera the position is dropped and not remembered, so a script has to set it again
    // once the camera is there. The direction and field of view setters work the same way.
    if (engine::Camera* cam = Camera()) cam->GetTransform()->SetPosition(pos);
    return 0;
}

int OVLuaActorPub::CS_SetPubCameraDir(lua_State* L) {
    const Vector3 euler = ReadVector(L, 1);
    // The transform stores a rotation, so the angles are converted to a quaternion first.
    if (engine::Camera* cam = Camera()) cam->GetTransform()->SetRotation(engine::Quaternion::Euler(euler));
    return 0;
}

int OVLuaActorPub::CS_SetPubCameraFov(lua_State* L) {
    const float fov = A::Float(L, 1);
    if (engine::Camera* cam = Camera()) cam->fieldOfView = fov;
    return 0;
}

// ---- methods ------------------------------------------------------------------------------

int OVLuaActorPub::SetModelFile(lua_State* L) { return OVLuaActorLooks::SetModelFile(L, Self(L)); }

int OVLuaActorPub::ChangeAvatar(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    // The scale is fixed at 1. The "OVActor" method of this name reads one from slot 4; here that
    // slot is not looked at.
    a->ChangeAvatar(PartType(L, 2), A::Text(L, 3), 1.0f);
    return 0;
}

int OVLuaActorPub::ChangeAvatarColor(lua_State* L) { return OVLuaActorLooks::ChangeAvatarColor(L, Self(L)); }

int OVLuaActorPub::ChangeEmotion(lua_State* L) { return OVLuaActorLooks::ChangeEmotion(L, Self(L)); }

int OVLuaActorPub::ChangeTextureTile(lua_State* L) { return OVLuaActorLooks::ChangeTextureTile(L, Self(L)); }

int OVLuaActorPub::SetPos(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    // The height is kept and nothing snaps to the ground; the model follows at the next update.
    const float x = A::Float(L, 2);
    const float z = A::Float(L, 3);
    a->SetPos({x, a->Pos().y, z});
    return 0;
}

// Kept as a method of its own so that scripts can use the "OVActor" name; for a pub actor it does
// exactly what SetPos does.
int OVLuaActorPub::SetPosImmediately(lua_State* L) { return SetPos(L); }

int OVLuaActorPub::GetPos(lua_State* L) {
    OVActorPub* a = Self(L);
    // A dead handle gives one nil where a live one gives x and z, so a script can test the first
    // value.
    if (!a) {
        lua_pushnil(L);
        return 1;
    }
    return A::PushXZ(L, a->Pos());
}

int OVLuaActorPub::SetPosY(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    Vector3 p = a->Pos();
    // Replaces the height and keeps x and z, the counterpart of SetPos, which replaces x and z and
    // keeps the height.
    p.y = A::Float(L, 2);
    a->SetPos(p);
    return 0;
}

int OVLuaActorPub::GetPosY(lua_State* L) {
    OVActorPub* a = Self(L);
    // A dead handle reads as height 0, unlike GetPos, which answers nil.
    return A::PushNumber(L, a ? a->Pos().y : 0);
}

int OVLuaActorPub::SetLookAt(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    a->LookAt(A::XZ(L, 2));
    return 0;
}

int OVLuaActorPub::SetDir(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    const Vector3 d = A::XZ(L, 2);
    // A zero vector has no direction, so the call leaves the facing alone. Otherwise only the
    // ratio of the two numbers counts: 0 and 5 give the same facing as 0 and 1.
    if (d.magnitude() > 0) a->SetDir(d.normalized());
    return 0;
}

int OVLuaActorPub::GetDir(lua_State* L) {
    OVActorPub* a = Self(L);
    // The fallback is a unit vector along x, so a script can go on calculating with it.
    return A::PushXZ(L, a ? a->Dir() : Vector3{1, 0, 0});
}

int OVLuaActorPub::SetDirY(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    Vector3 d = a->Dir();
    // A facing of (1, 0, 0) with an argument of 1 becomes (1, 1, 0), about 1.41 long.
    d.y = A::Float(L, 2);  // not normalised
    a->SetDir(d);
    return 0;
}

int OVLuaActorPub::SetScale(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    a->SetScaleImmediate(A::Float(L, 2));
    return 0;
}

int OVLuaActorPub::PlayEffect(lua_State* L) {
    OVActorPub* a = Self(L);
    // The dead result is the number 0, which keeps the result a number in both cases.
    if (!a) return A::PushNumber(L, 0);
    const std::int32_t effectId = A::Int(L, 2);
    const std::uint32_t targetId = A::Id(L, 3);
    const float scale = A::Float(L, 4);
    // The last argument is true here, which marks a pub effect; OVActorScript::PlayEffect passes
    // false in that place. The position is the actor's at the moment of the call.
    const std::int32_t instance =
        OVEffectManager::Instance().PlayEffect(effectId, a->Id, targetId, a->Pos(), scale, 0, false, 1, false, true);
    return A::PushNumber(L, instance);
}

int OVLuaActorPub::PlayAnimation(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a || !a->ActorAnimation) return 0;
    const std::string clip = A::Text(L, 2);
    const auto priority = static_cast<OVActorAnimation::AnimationPriority>(A::Int(L, 3));
    const auto mode = static_cast<engine::WrapMode>(A::Int(L, 4));
    const bool noCrossFade = A::Bool(L, 5);
    OVActorAnimation& anim = *a->ActorAnimation;
    // Cross fading is a mode of the animation object and not an argument of PlayAnimation, so it
    // is switched off around this one call. Without the second switch below, later clips on this
    // actor would start without a cross fade too.
    if (noCrossFade) anim.SetCrossMode(false);
    anim.PlayAnimation(clip, priority, mode, false);
    if (noCrossFade) anim.SetCrossMode(true);
    return 0;
}

int OVLuaActorPub::StopAnimation(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a || !a->ActorAnimation) return 0;
    // The name is passed on as it is, even when empty. Stopping without a clip name has its own
    // method here, StopAllAnimation, while the "OVActor" version picks that case by an empty name.
    a->ActorAnimation->StopAnimation(A::Text(L, 2));
    return 0;
}

int OVLuaActorPub::StopAllAnimation(lua_State* L) {
    OVActorPub* a = Self(L);
    if (a && a->ActorAnimation) a->ActorAnimation->StopAnimation();
    return 0;
}

int OVLuaActorPub::SetIdleAnim(lua_State* L) {
    OVActorPub* a = Self(L);
    // Without an animation object the name is dropped and not kept for later, so the script must
    // set the idle clip once the object exists.
    if (!a || !a->ActorAnimation) return 0;
    a->SetIdleAnim(A::Text(L, 2));
    return 0;
}

int OVLuaActorPub::GetHeadPos(lua_State* L) {
    OVActorPub* a = Self(L);
    (void)A::Text(L, 2);  // scripts pass a text here; nothing reads it
    // A dead handle gives three zeros, so there are three numbers in both cases.
    return PushVector(L, a ? a->GetHeadPos() : Vector3{});
}

int OVLuaActorPub::SetWeaponVisible(lua_State* L) {
    OVActorPub* a = Self(L);
    if (!a) return 0;
    a->SetWeaponVisible(A::Bool(L, 2));
    return 0;
}

int OVLuaActorPub::GetAnimationLength(lua_State* L) {
    OVActorPub* a = Self(L);
    // 0 stands for no length: a dead handle and an actor without an animation object both give it.
    if (!a || !a->ActorAnimation) return A::PushNumber(L, 0);
    return A::PushNumber(L, a->ActorAnimation->GetAnimationTime(A::Text(L, 2)));
}
