// The events scripts push on actors and the five globals that stage the shared skill row those
// events copy. Each binding reads its positions in the script API's order and forwards them to
// one actor operation (OVActorActions.cpp); a dead handle queues nothing and gives the method's
// dead result.

#include <optional>
#include <string>

#include "actors/OVActor.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace A = OVLuaActorArgs;

namespace {

// Carries script calls to actor operations by position alone: a binding converts its Lua stack
// slots and passes them on in one C++ call, without checking how many arguments came. The staging
// globals count from position 1 and call static operations, so they need no actor. The methods
// resolve the handle at position 1 first and read from position 2 only when it yields an actor.
// Since the events copy the shared staged row, a script has to stage its values before it pushes
// the event meant to use them.
OVActor* Self(lua_State* L) { return OVLuaActor::ToActor(L, 1); }

// A text argument, or none for nil and a missing argument.
std::optional<std::string> OptText(lua_State* L, int idx) {
    // Nil has to be caught here because the text reader turns it into an empty string, and the
    // operation could then no longer tell "no text given" from "". Only nil and a missing argument
    // count as none: false or a table still gives a present but empty text.
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return A::Text(L, idx);
}

}  // namespace

// ---- staging globals ------------------------------------------------------------------------

int OVLuaActor::CS_RefreshSkillCsvByEventMove(lua_State* L) {
    // The readers use absolute positions and leave the arguments unchanged, so the unspecified
    // order in which C++ evaluates call arguments does no harm here.
    OVActor::RefreshSkillCsvByEventMove(A::Int(L, 1), A::Float(L, 2), A::Int(L, 3), A::Int(L, 4), OptText(L, 5),
                                        OptText(L, 6), A::Int(L, 7), A::Bool(L, 8), A::Float(L, 9), A::Float(L, 10));
    return 0;
}

// Takes twenty positions without a gap; 5, 13 and 19 are the optional texts. A script that omits
// one in the middle must pass nil there, or each later value moves into the wrong slot.
int OVLuaActor::CS_RefreshSkillCsvByEventSkill(lua_State* L) {
    OVActor::RefreshSkillCsvByEventSkill(
        A::Int(L, 1), A::Bool(L, 2), A::Int(L, 3), A::Int(L, 4), OptText(L, 5), A::Int(L, 6), A::Int(L, 7),
        A::Int(L, 8), A::Int(L, 9), A::Bool(L, 10), A::Bool(L, 11), A::Bool(L, 12), OptText(L, 13), A::Bool(L, 14),
        A::Bool(L, 15), A::Float(L, 16), A::Float(L, 17), A::Float(L, 18), OptText(L, 19), A::Bool(L, 20));
    return 0;
}

int OVLuaActor::CS_RefreshSkillCsvByEventIntonateSkill(lua_State* L) {
    // Position 11 is read and left unused: the turning priority keeps its staged value.
    (void)A::Bool(L, 11);
    // Forwards 21 of the 22 positions: the list steps from 10 to 12, so closing that gap would
    // shift the rest of the row by one.
    OVActor::RefreshSkillCsvByEventIntonateSkill(A::Int(L, 1), A::Bool(L, 2), A::Int(L, 3), A::Int(L, 4), OptText(L, 5),
                                                 A::Bool(L, 6), A::Int(L, 7), A::Int(L, 8), A::Int(L, 9),
                                                 A::Bool(L, 10), A::Bool(L, 12), OptText(L, 13), OptText(L, 14),
                                                 A::Int(L, 15), A::Bool(L, 16), A::Bool(L, 17), A::Float(L, 18),
                                                 A::Float(L, 19), A::Float(L, 20), OptText(L, 21), OptText(L, 22));
    return 0;
}

int OVLuaActor::CS_RefreshSkillCsvByEventHurt(lua_State* L) {
    // Missing trailing arguments raise no error: a call with eleven arguments stages 0 for the
    // three floats at 12 to 14 and no text for 15.
    OVActor::RefreshSkillCsvByEventHurt(A::Int(L, 1), A::Bool(L, 2), OptText(L, 3), OptText(L, 4), A::Int(L, 5),
                                        A::Int(L, 6), A::Int(L, 7), A::Int(L, 8), A::Int(L, 9), A::Int(L, 10),
                                        A::Bool(L, 11), A::Float(L, 12), A::Float(L, 13), A::Float(L, 14),
                                        OptText(L, 15));
    return 0;
}

int OVLuaActor::CS_RefreshSkillCsvByEventDead(lua_State* L) {
    OVActor::RefreshSkillCsvByEventDead(A::Int(L, 1), A::Int(L, 2), A::Float(L, 3), A::Float(L, 4), A::Float(L, 5),
                                        A::Bool(L, 6));
    return 0;
}

// ---- methods 37-47 --------------------------------------------------------------------------

int OVLuaActor::CS_PushSpecialMoveEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Positions 3 and 4 become x and z of a point at height 0, so a script cannot pass a height
    // here.
    a->PushSpecialMoveEvent(A::Int(L, 2), {A::Float(L, 3), 0, A::Float(L, 4)}, A::Float(L, 5), A::Float(L, 6),
                            A::Float(L, 7), OptText(L, 8), OptText(L, 9), OptText(L, 10), OptText(L, 11), A::Int(L, 12),
                            A::Int(L, 13));
    return 0;
}

int OVLuaActor::CS_PushBalloonBack(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // The four optional texts sit between numbers, so a call that wants none of them still passes
    // nil at 3 to 6 to keep 7 and 8 in place.
    a->PushBalloonBack(A::Float(L, 2), OptText(L, 3), OptText(L, 4), OptText(L, 5), OptText(L, 6), A::Int(L, 7),
                       A::Int(L, 8));
    return 0;
}

int OVLuaActor::PushSkillNormalEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Position 4 is read as an unsigned id, so a script's -1 arrives as 4294967295.
    a->PushSkillNormalEvent(A::Int(L, 2), A::Int(L, 3), A::Id(L, 4), A::Float(L, 5), A::Float(L, 6), A::Int(L, 7),
                            A::Float(L, 8), A::Float(L, 9), A::Bool(L, 10));
    return 0;
}

int OVLuaActor::PushSkillSingingCutEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    a->PushSkillSingingCutEvent(A::Int(L, 2), A::Int(L, 3));
    return 0;
}

int OVLuaActor::PushSkillSingingStartEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Unlike the ground points of the other events, the two vectors at 12 to 14 and 15 to 17 take
    // their height from the script; a missing component is 0.
    a->PushSkillSingingStartEvent(A::Int(L, 2), A::Int(L, 3), A::Id(L, 4), A::Float(L, 5), A::Float(L, 6),
                                  A::Float(L, 7), A::Int(L, 8), A::Float(L, 9), A::Int(L, 10), A::Int(L, 11),
                                  {A::Float(L, 12), A::Float(L, 13), A::Float(L, 14)},
                                  {A::Float(L, 15), A::Float(L, 16), A::Float(L, 17)});
    return 0;
}

int OVLuaActor::PushSkillSingingEndEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    a->PushSkillSingingEndEvent(A::Int(L, 2), A::Int(L, 3));
    return 0;
}

int OVLuaActor::PushFastMoveEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // The flag at 6 follows Lua truth: leaving it out gives false, but passing 0 gives true.
    a->PushFastMoveEvent(A::Int(L, 2), A::Float(L, 3), A::Float(L, 4), A::Float(L, 5), A::Bool(L, 6));
    return 0;
}

int OVLuaActor::PushHurtEvent(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Positions 5 and 7 are read as 64-bit integers, so 3000000000, too large for a signed 32-bit
    // value, arrives whole. They still pass through a double, which is exact for whole numbers
    // only up to 9007199254740992.
    a->PushHurtEvent(A::Id(L, 2), A::Int(L, 3), A::Id(L, 4), A::Int64(L, 5), A::Int(L, 6), A::Int64(L, 7), A::Int(L, 8),
                     A::Bool(L, 9), A::Int(L, 10), A::Float(L, 11), A::Float(L, 12), A::Bool(L, 13), A::Float(L, 14),
                     A::Bool(L, 15), A::Int(L, 16), A::Bool(L, 17), OptText(L, 18), A::Float(L, 19), A::Int(L, 20),
                     A::Float(L, 21), A::Int(L, 22), A::Float(L, 23), A::Float(L, 24), A::Float(L, 25), A::Float(L, 26),
                     A::Float(L, 27), A::Float(L, 28));
    return 0;
}

int OVLuaActor::PushDeadEvent(lua_State* L) {
    OVActor* a = Self(L);
    // The && skips the push and its argument reads for a dead handle, which therefore reports
    // false just as a refused event does. The last argument is fixed to false and cannot be set
    // from a script.
    const bool queued = a && a->PushDeadEvent(A::Id(L, 2), A::Int(L, 3), A::Text(L, 4), false);
    lua_pushboolean(L, queued ? 1 : 0);
    return 1;
}

int OVLuaActor::PushReliveEvent(lua_State* L) {
    if (OVActor* a = Self(L)) a->PushReliveEvent();
    return 0;
}

int OVLuaActor::CS_Jump(lua_State* L) {
    if (OVActor* a = Self(L)) a->Jump();
    return 0;
}

int OVLuaActor::CS_NetJump(lua_State* L) {
    if (OVActor* a = Self(L)) a->NetJump(A::Int(L, 2));
    return 0;
}

int OVLuaActor::CS_JumpToPos(lua_State* L) {
    if (OVActor* a = Self(L)) a->JumpToPos({A::Float(L, 2), 0, A::Float(L, 3)});
    return 0;
}

int OVLuaActor::PushJumpHover(lua_State* L) {
    if (OVActor* a = Self(L)) a->PushJumpHover(A::Float(L, 2));
    return 0;
}

int OVLuaActor::RefreshActorMonsterParams(lua_State* L) {
    OVActor* a = Self(L);
    if (!a) return 0;
    // Only position 24 keeps nil apart from an empty text; the other texts turn nil into "".
    // Omitted numbers and flags arrive as 0 and false, so the actor cannot tell them from values
    // given on purpose.
    a->RefreshActorMonsterParams(A::Int(L, 2), A::Bool(L, 3), A::Text(L, 4), A::Int(L, 5), A::Bool(L, 6), A::Bool(L, 7),
                                 A::Float(L, 8), A::Bool(L, 9), A::Bool(L, 10), A::Bool(L, 11), A::Text(L, 12),
                                 A::Int(L, 13), A::Float(L, 14), A::Bool(L, 15), A::Bool(L, 16), A::Text(L, 17),
                                 A::Text(L, 18), A::Float(L, 19), A::Bool(L, 20), A::Float(L, 21), A::Text(L, 22),
                                 A::Text(L, 23), OptText(L, 24), A::Bool(L, 25), A::Bool(L, 26), A::Float(L, 27),
                                 A::Int(L, 28), A::Text(L, 29));
    return 0;
}
