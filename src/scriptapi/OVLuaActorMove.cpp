// The move-event methods of the "OVActor" script class: each queues one Normal move event on the
// actor; a dead handle does nothing.

#include "actors/OVActor.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorArgs.h"

namespace A = OVLuaActorArgs;

int OVLuaActor::PushNormalMoveEvent(lua_State* L) {
    if (OVActor* a = ToActor(L, 1)) a->MoveTo({A::Float(L, 2), 0, A::Float(L, 3)}, EMoveType::Normal);
    return 0;
}

int OVLuaActor::PushDirMoveEvent(lua_State* L) {
    if (OVActor* a = ToActor(L, 1)) a->MoveDirTo(A::Float(L, 2), A::Float(L, 3), A::Float(L, 4), A::Float(L, 5));
    return 0;
}

int OVLuaActor::PushNpcMoveEvent(lua_State* L) {
    if (OVActor* a = ToActor(L, 1)) a->NpcMoveTo({A::Float(L, 2), 0, A::Float(L, 3)}, A::Text(L, 4));
    return 0;
}
