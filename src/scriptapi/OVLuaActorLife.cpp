// The "OVActor" methods of mounts, passengers, carrying, hugs and the create-role actor. Each
// resolves its handle first (a dead handle gives the method's dead result, never an error),
// reads its arguments from position 2 and forwards to one operation of the actor.

#include <string>

#include "actors/OVActor.h"
#include "actors/OVActorCRPlayer.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace A = OVLuaActorArgs;

namespace {

// The receiver sits at argument 1, which is why the methods' own arguments start at 2. The handle
// is looked up afresh on each call and the result is null for a dead one, so callers test it
// before the first use.
OVActor* Self(lua_State* L) { return OVLuaActor::ToActor(L, 1); }

// The create-role actor behind the handle; every other actor ignores the create-role rows.
OVActorCRPlayer* CRSelf(lua_State* L) { return dynamic_cast<OVActorCRPlayer*>(Self(L)); }

using OVLuaActorArgs::PushBool;

}  // namespace

// ---- raised voxel objects and hugs ----------------------------------------------------------

int OVLuaActor::CS_RaiseObject(lua_State* L) {
    OVActor* a = Self(L);
    const std::int32_t id = A::Int(L, 2);
    // The && stops at a null actor, so a dead handle pushes false without calling RaiseObject.
    // Script cannot tell that false from one the actor returns itself.
    return PushBool(L, a && a->RaiseObject(id));
}

int OVLuaActor::CS_PutDownObject(lua_State* L) {
    OVActor* a = Self(L);
    const float x = A::Float(L, 2);
    const float z = A::Float(L, 3);
    return PushBool(L, a && a->PutDownObject(x, z));
}

int OVLuaActor::CS_SetHugged(lua_State* L) {
    // The id is read only when the handle is live; a dead handle skips both the read and the call,
    // and script gets no values back.
    if (OVActor* a = Self(L)) a->SetHugged(A::Id(L, 2));
    return 0;
}

int OVLuaActor::CS_SetHugging(lua_State* L) {
    if (OVActor* a = Self(L)) a->SetHugging(A::Id(L, 2));
    return 0;
}

int OVLuaActor::CS_StopHug(lua_State* L) {
    if (OVActor* a = Self(L)) a->StopHug();
    return 0;
}

int OVLuaActor::CS_StartHug(lua_State* L) {
    if (OVActor* a = Self(L)) a->StartHug();
    return 0;
}

int OVLuaActor::CS_GetHuggingActorID(lua_State* L) {
    OVActor* a = Self(L);
    // A dead handle answers 0, the same number script gets when the field itself holds 0.
    lua_pushnumber(L, a ? a->HuggingActorID : 0);
    return 1;
}

int OVLuaActor::CS_GetHuggedActorID(lua_State* L) {
    OVActor* a = Self(L);
    lua_pushnumber(L, a ? a->HuggedByActorID : 0);
    return 1;
}

// ---- passengers -----------------------------------------------------------------------------

int OVLuaActor::CS_SetDriverId(lua_State* L) {
    if (OVActor* a = Self(L)) a->SetDriverId(A::Id(L, 2));
    return 0;
}

int OVLuaActor::CS_SetDriverNum(lua_State* L) {
    if (OVActor* a = Self(L)) a->SetDriverNum(A::Int(L, 2));
    return 0;
}

int OVLuaActor::CS_SetPassengerId(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // The seat gets its own statement, so argument 2 is read before argument 3; C++ does not fix
    // the order in which the arguments of one call are evaluated.
    const std::int32_t seat = A::Int(L, 2);
    a->SetPassenger(seat, A::Id(L, 3));
    return 0;
}

int OVLuaActor::CS_LogPassengerList(lua_State* L) {
    if (OVActor* a = Self(L)) a->LogPassengerList();
    return 0;
}

// ---- mounts ---------------------------------------------------------------------------------

int OVLuaActor::Mount(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Positions 2 to 9 follow the parameter order of the actor's Mount: five texts, the scale, the
    // drive flag and the effect id. A parameter inserted in the middle shifts each position after
    // it, and the scripts that call this must shift with it.
    const std::string mount = A::Text(L, 2);
    const std::string point = A::Text(L, 3);
    const std::string action = A::Text(L, 4);
    const std::string runAction = A::Text(L, 5);
    const std::string specialAction = A::Text(L, 6);
    const float scale = A::Float(L, 7);
    const bool battleDrive = A::Bool(L, 8);
    const std::int32_t effectId = A::Int(L, 9);
    a->Mount(mount, point, action, runAction, specialAction, scale, battleDrive, effectId);
    return 0;
}

int OVLuaActor::UnMount(lua_State* L) {
    if (OVActor* a = Self(L)) a->UnMount();
    return 0;
}

int OVLuaActor::MountAsPassenger(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Here argument 2 is an actor id rather than a mount text, and the list ends at 6: this way of
    // mounting passes no scale, drive flag or effect.
    const std::uint32_t driver = A::Id(L, 2);
    const std::string point = A::Text(L, 3);
    const std::string action = A::Text(L, 4);
    const std::string runAction = A::Text(L, 5);
    const std::string specialAction = A::Text(L, 6);
    a->MountAsPassenger(driver, point, action, runAction, specialAction);
    return 0;
}

int OVLuaActor::ActorAttachMount(lua_State* L) {
    if (OVActor* a = Self(L)) a->AttachActorOnMount();
    return 0;
}

int OVLuaActor::IsMountPlayingAnim(lua_State* L) {
    OVActor* a = Self(L);
    // The clip text is read only once the actor is known to be live, because && evaluates its
    // right side last.
    return PushBool(L, a && a->IsMountPlayingAnim(A::Text(L, 2)));
}

int OVLuaActor::PlayMountAnimation(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    const std::int32_t priority = A::Int(L, 3);
    const float speed = A::Float(L, 4);
    a->PlayMountAnimation(clip, priority, speed, A::Text(L, 5));
    return 0;
}

int OVLuaActor::StopMountAnimation(lua_State* L) {
    if (OVActor* a = Self(L)) a->StopMountAnimation(A::Text(L, 2));
    return 0;
}

int OVLuaActor::SetMountSpecialAction(lua_State* L) {
    if (OVActor* a = Self(L)) a->SetMountSpecialAction(A::Bool(L, 2));
    return 0;
}

// ---- carried objects ------------------------------------------------------------------------

int OVLuaActor::PickUp(lua_State* L) {
    OVActor* a = Self(L);
    // Picking up needs ActorObject as well as a live handle. Without either the call ends before
    // an argument is read, and script gets no sign that nothing was picked up.
    if (!a || !a->ActorObject) return 0;
    const std::string model = A::Text(L, 2);
    a->PickUp(model, A::Float(L, 3));
    return 0;
}

int OVLuaActor::PutDown(lua_State* L) {
    OVActor* a = Self(L);
    // The handle is tested first because ActorObject cannot be read through a null pointer.
    if (a && a->ActorObject) a->PutDown();
    return 0;
}

int OVLuaActor::CancelPickUp(lua_State* L) {
    OVActor* a = Self(L);
    if (a && a->ActorObject) a->CancelPickUp();
    return 0;
}

// ---- the create-role actor ------------------------------------------------------------------

int OVLuaActor::SetCRAnimation(lua_State* L) {
    // A dynamic_cast of null gives null, so a dead handle and a live actor of another class both
    // take the early return below.
    OVActorCRPlayer* a = CRSelf(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    const std::int32_t priority = A::Int(L, 3);
    a->SetCRAnimation(clip, priority, A::Int(L, 4));
    return 0;
}

int OVLuaActor::SetCRFaceAnimation(lua_State* L) {
    OVActorCRPlayer* a = CRSelf(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    const std::int32_t priority = A::Int(L, 3);
    a->SetCRFaceAnimation(clip, priority, A::Int(L, 4));
    return 0;
}

int OVLuaActor::SetCRShowEffect(lua_State* L) {
    // The cast result doubles as the guard: the argument is read only for a create-role actor.
    if (OVActorCRPlayer* a = CRSelf(L)) a->SetShowEffect(A::Int(L, 2));
    return 0;
}

int OVLuaActor::PlayCRSound(lua_State* L) {
    if (OVActorCRPlayer* a = CRSelf(L)) a->PlayCRSound(A::Text(L, 2));
    return 0;
}
