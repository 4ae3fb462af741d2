// The hand-written methods of the "OVActor" script class: those with a rule of their own (a check,
// a default, several calls, an argument no script passes). A method that is one member of the
// actor, or of OVActorScript, has no body: its row in the method table (OVLuaActor.cpp) names it.
// Each one resolves its handle first (a dead handle gives the method's dead result, never an
// error) and reads its arguments from position 2.

#include <string>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "behaviour/OVStateClimb.h"
#include "behaviour/OVStateMove.h"
#include "effects/OVEffectManager.h"
#include "scene/OVSceneManager.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorArgs.h"
#include "scriptapi/OVLuaActorLooks.h"

namespace A = OVLuaActorArgs;

namespace {

using Vec4 = OVActorBase::Vector4;

OVActor* Self(lua_State* L) { return OVLuaActor::ToActor(L, 1); }

// Scripts pass the part as the plain number of its enum value.
OVAvatar::OVAvatarPartType PartType(lua_State* L, int idx) {
    return static_cast<OVAvatar::OVAvatarPartType>(A::Int(L, idx));
}

// One false is the answer of the getters below when the handle is dead or the value is not there.
// On success several of them return more than one value, so a script has to test the first result
// before it uses the rest.
int PushFalse(lua_State* L) {
    lua_pushboolean(L, 0);
    return 1;
}
using OVLuaActorArgs::PushBool;
using OVLuaActorArgs::PushNumber;
using OVLuaActorArgs::PushVec4;

}  // namespace

// ---- the rules that are more than one member of the actor ---------------------------------

int OVActorScript::GetMoveType(const OVActor& actor) {
    // 0 is the answer whenever there is no move to describe: no states object, no state under
    // EStateType_Move, a state of another class, or a move that has finished.
    OVActorStates* states = actor.ActorStates();
    if (!states) return 0;
    auto* move = dynamic_cast<OVStateMove*>(states->GetState(OVStateBase::EStateType_Move));
    if (!move) return 0;
    // A queued fast move counts before the Move state has seen it.
    if (actor.ActorEvents() && actor.ActorEvents()->HasFastMoveEvent()) return static_cast<int>(EMoveType::FastMove);
    // This test has to stay below the event test. A fast move queued while the previous move is
    // already finished would otherwise be reported as 0.
    if (move->Finished()) return 0;
    return static_cast<int>(move->MoveType());
}

// Three conditions forbid a skill, tested in turn: a climb in progress, a special move, and
// standing on a carrier. A Climb state that is still working but already finished does not forbid
// by itself; the two later tests then decide.
bool OVActorScript::IsForbidSkill(const OVActor& actor) {
    if (OVActorStates* states = actor.ActorStates(); states && states->IsWorking(OVStateBase::EStateType_Climb)) {
        auto* climb = dynamic_cast<OVStateClimb*>(states->GetState(OVStateBase::EStateType_Climb));
        if (climb && !climb->Finished()) return true;
    }
    if (actor.IsSpecialMove()) return true;
    return actor.IsOnCarrier;
}

// Only x and z go into the lookup, so the result is the terrain height under or over the actor,
// whatever its own y is.
float OVActorScript::TerrainY(const OVActor& actor) {
    const engine::Vector3 p = actor.Pos();
    return OVSceneManager::Instance().GetTerrainY(p.x, p.z);
}

// The actor is the caster and its position at the time of the call is the one handed over. The
// last argument is false here, while the pub's PlayEffect passes true for its own effects.
std::int32_t OVActorScript::PlayEffect(const OVActor& actor, std::int32_t id, std::uint32_t target, float scale) {
    return OVEffectManager::Instance().PlayEffect(id, actor.Id, target, actor.Pos(), scale, 0, false, 1, false, false);
}

// This query also cleans up: once the recorded clip no longer plays, its name is cleared and later
// calls stop at the empty test, which is why the actor is not const. The pointer returned refers
// to the string inside the animation object, so a caller must use or copy it before SkillAction
// changes.
const std::string* OVActorScript::PlayingSkillAction(OVActor& actor) {
    OVActorAnimation* anim = actor.ActorAnimation.get();
    if (!anim || anim->SkillAction.empty()) return nullptr;
    if (anim->IsPlaying(anim->SkillAction)) return &anim->SkillAction;
    anim->SkillAction.clear();
    return nullptr;
}

// ---- appearance, material and effect ------------------------------------------------------

int OVLuaActor::SetModelFile(lua_State* L) { return OVLuaActorLooks::SetModelFile(L, Self(L)); }

// Only stores the name; no model is initialised here. A name equal to the current model file is
// ignored, and a backup set earlier then stays as it was.
int OVLuaActor::SetBackupModelFile(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    std::string file = A::Text(L, 2);
    if (file != a->ModelFile) a->BackupModelFile = std::move(file);
    return 0;
}

int OVLuaActor::ChangeAvatar(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const float scale = A::Float(L, 4);
    // A scale of 0 means normal size: 0 becomes 1, while 0.5 is passed on as 0.5.
    a->ChangeAvatar(PartType(L, 2), A::Text(L, 3), scale == 0 ? 1.0f : scale);
    return 0;
}

int OVLuaActor::ChangeAvatarColor(lua_State* L) { return OVLuaActorLooks::ChangeAvatarColor(L, Self(L)); }

int OVLuaActor::ChangeEmotion(lua_State* L) { return OVLuaActorLooks::ChangeEmotion(L, Self(L)); }

int OVLuaActor::ChangeTextureTile(lua_State* L) { return OVLuaActorLooks::ChangeTextureTile(L, Self(L)); }

int OVLuaActor::SetIsFighting(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const bool fighting = A::Bool(L, 2);
    // The flag applies to these four kinds of actor; for another kind the call has no effect.
    if (a->IsRole() || a->IsPlayer() || a->IsMonster() || a->IsRobot()) a->SetIsFighting(fighting);
    return 0;
}

int OVLuaActor::SetSpecialEffectColor(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const engine::Color c = A::EngineColour(L, 2);
    // The reverse of a kind check such as the one in SetIsFighting: roles and players keep their
    // colour, and other actors take the new one.
    if (!a->IsRole() && !a->IsPlayer()) a->SetSpecialEffectColor(c);
    return 0;
}

int OVLuaActor::LogAvatarInfo(lua_State* L) {
    OVActor* a = Self(L);
    if (a && a->Avatar) a->Avatar->LogInfo();
    return 0;
}

// Repeating the current state returns before the layer refresh and the effect call. On a change
// the field is written first, so RefreshLayer runs with the new value, and the effect manager is
// then told separately because it finds the actor's effects by id.
int OVLuaActor::CS_SetHidden(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const bool hidden = A::Bool(L, 2);
    if (a->IsHidden == hidden) return 0;
    a->IsHidden = hidden;
    a->RefreshLayer();
    OVEffectManager::Instance().SetActorEffectHide(a->Id, hidden);
    return 0;
}

// Switches the game object itself and leaves IsHidden alone, so it is independent of CS_SetHidden.
// If there is no object at this moment the request is dropped, not kept for an object that comes
// later.
int OVLuaActor::SetModelVisible(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const bool visible = A::Bool(L, 2);
    if (engine::GameObject* go = a->ActorObject.Get()) go->SetActive(visible);
    return 0;
}

// The nine results are four colour components, then power, intensity, shadow coefficient and start
// time, then the flashing flag. The returned count has to match the pushes, because Lua takes that
// many values from the top of the stack.
int OVLuaActor::GetRimColorFlashParam(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // The duration is not among the results; the setter takes it before the start time.
    for (float f : a->FlashRimColor()) lua_pushnumber(L, f);
    lua_pushnumber(L, a->FlashRimColorPower());
    lua_pushnumber(L, a->FlashRimColorIntensity());
    lua_pushnumber(L, a->FlashRimColorShadowCoef());
    lua_pushnumber(L, a->FlashRimColorStartTime());
    lua_pushboolean(L, a->FlashingRimColor() ? 1 : 0);
    return 9;
}

int OVLuaActor::SetMaterialColor(lua_State* L) {
    OVActor* a = Self(L);
    if (a) a->SetMaterialColor(A::Text(L, 2), A::Vec4(L, 3), false);
    return 0;
}

int OVLuaActor::SetMaterialFloat(lua_State* L) {
    OVActor* a = Self(L);
    if (a) a->SetMaterialFloat(A::Text(L, 2), A::Float(L, 3), false);
    return 0;
}

int OVLuaActor::SetMaterialVector(lua_State* L) {
    OVActor* a = Self(L);
    if (a) a->SetMaterialVector(A::Text(L, 2), A::Vec4(L, 3), false);
    return 0;
}

// A colour the actor cannot supply gives the same single false as a dead handle, so a script
// cannot tell the two cases apart.
int OVLuaActor::GetMaterialColor(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    Vec4 c{};
    if (!a->GetMaterialColor(A::Text(L, 2), c)) return PushFalse(L);
    return PushVec4(L, c);
}

// Success gives true and then the number. The leading flag separates a stored 0 from a value that
// could not be read.
int OVLuaActor::GetMaterialFloat(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    float v = 0;
    if (!a->GetMaterialFloat(A::Text(L, 2), v)) return PushFalse(L);
    lua_pushboolean(L, 1);
    lua_pushnumber(L, v);
    return 2;
}

int OVLuaActor::GetMaterialVector(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    Vec4 v{};
    if (!a->GetMaterialVector(A::Text(L, 2), v)) return PushFalse(L);
    return PushVec4(L, v);
}

// ---- placement, facing, animation and state queries ---------------------------------------

int OVLuaActor::SetPos(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const float x = A::Float(L, 2);
    const float z = A::Float(L, 3);
    // The old height only fills the vector. UpdateY comes second because it has to work out the
    // height for the new x and z, not for the place the actor is leaving.
    a->SetPosDirty({x, a->Pos().y, z});
    a->UpdateY(true);
    return 0;
}

int OVLuaActor::SetPosImmediately(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // SetPos reads the same stack slots 1 to 3 and pushes nothing, so it can be called directly
    // and its result count ignored. UpdatePosAndFace must follow it, since it applies the position
    // that SetPos has just marked dirty.
    SetPos(L);
    a->UpdatePosAndFace(false);
    return 0;
}

// Changes the height alone. UpdateY is not called as it is in SetPos, so the height given by the
// script is the one stored.
int OVLuaActor::SetPosY(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    engine::Vector3 p = a->Pos();
    p.y = A::Float(L, 2);
    a->SetPosDirty(p);
    return 0;
}

int OVLuaActor::SetDir(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const engine::Vector3 d{A::Float(L, 2), 0, A::Float(L, 3)};
    // A zero vector has no direction to normalise, so the actor keeps its facing. For 3 and 4 the
    // length is 5 and the facing becomes (0.6, 0, 0.8); the y part, perhaps set by SetDirY, goes
    // back to 0.
    if (d.magnitude() > 0) a->SetDirDirty(d.normalized());
    return 0;
}

// A dead handle answers 1 and 0, a valid direction along x, so script arithmetic on the result
// still works.
int OVLuaActor::GetDir(lua_State* L) {
    OVActor* a = Self(L);
    return A::PushXZ(L, a ? a->Dir() : engine::Vector3{1, 0, 0});
}

int OVLuaActor::SetDirY(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    engine::Vector3 d = a->Dir();
    // With a facing of (0.6, 0, 0.8) and an argument of 0.5 the stored vector is (0.6, 0.5, 0.8),
    // about 1.12 long.
    d.y = A::Float(L, 2);  // not normalised
    a->SetDirDirty(d);
    return 0;
}

int OVLuaActor::StopClimb(lua_State* L) {
    OVActor* a = Self(L);
    if (a && a->ActorStates()) a->ActorStates()->StopWork(OVStateBase::EStateType_Climb);
    return 0;
}

// 0 is returned for a dead handle and also for an actor that has no animation object.
int OVLuaActor::GetAnimationLength(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushNumber(L, 0);
    const std::string clip = A::Text(L, 2);
    return PushNumber(L, a->ActorAnimation ? a->ActorAnimation->GetAnimationTime(clip) : 0);
}

int OVLuaActor::PlayAnimation(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    const auto priority = static_cast<OVActorAnimation::AnimationPriority>(A::Int(L, 3));
    const auto mode = static_cast<engine::WrapMode>(A::Int(L, 4));
    // The start value is the only timing argument scripts control here; the playing speed is fixed
    // at 1 in the call below and can be changed through SetAnimationSpeed.
    const float start = A::Float(L, 5);
    if (a->ActorAnimation) a->ActorAnimation->PlayAnimation(clip, priority, mode, false, 1, start, false, false, false);
    return 0;
}

int OVLuaActor::StopAnimation(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    if (!a->ActorAnimation) return 0;
    // An empty name selects the overload without a clip, so this one method covers both stopping a
    // named clip and stopping without naming one.
    if (clip.empty())
        a->ActorAnimation->StopAnimation();
    else
        a->ActorAnimation->StopAnimation(clip);
    return 0;
}

int OVLuaActor::IsPlayingSkillAction(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    const std::string* clip = OVActorScript::PlayingSkillAction(*a);
    if (!clip) return PushFalse(L);
    lua_pushboolean(L, 1);
    // lua_pushlstring copies the text into Lua, so the script's string stays valid after the
    // actor's SkillAction is cleared or replaced.
    lua_pushlstring(L, clip->data(), clip->size());
    return 2;
}

int OVLuaActor::HasEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    const auto type = static_cast<OVEventBase::EEventType>(A::Int(L, 2));
    return PushBool(L, a->ActorEvents() && a->ActorEvents()->HasEvent(type));
}

int OVLuaActor::Born(lua_State* L) {
    OVActor* a = Self(L);
    if (!a || !a->ActorStates()) return 0;
    // The flag goes up before StartBorn, so that call already finds it set.
    a->ActorStates()->NeedBorn = true;
    a->ActorStates()->StartBorn();
    return 0;
}

int OVLuaActor::IsPlayingAnimation(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return PushFalse(L);
    const std::string clip = A::Text(L, 2);
    return PushBool(L, a->ActorAnimation && a->ActorAnimation->IsPlaying(clip));
}

int OVLuaActor::SetJoystickActive(lua_State* L) {
    // Acts on the local player whatever stands at position 1.
    OVActorMain::Instance().SetJoystickActive(A::Bool(L, 2));
    return 0;
}

int OVLuaActor::SetAnimationSpeed(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    const std::string clip = A::Text(L, 2);
    // No step length, no ratio: a zero or negative step would divide by zero or reverse the clip.
    if (!a->ActorAnimation || !(a->MoveStep > 0)) return 0;
    // The clip's speed follows the ratio of movement to step length: a MoveSpeed of 6 with a
    // MoveStep of 3 gives 2, and a MoveSpeed of 1.5 gives 0.5. The negated test above also stops a
    // NaN step, which a plain "<= 0" would let through.
    a->ActorAnimation->SetAnimationSpeed(clip, a->MoveSpeed / a->MoveStep);
    return 0;
}
