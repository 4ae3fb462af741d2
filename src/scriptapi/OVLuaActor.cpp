#include "scriptapi/OVLuaActor.h"

#include <map>
#include <memory>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaActor, CS_AddActor),
    // The other globals, in the script API's order, join here.
};

}  // namespace

namespace {
std::map<OVActor*, std::int32_t>& ActorNumbers() {
    static std::map<OVActor*, std::int32_t> s_numbers;
    return s_numbers;
}
}  // namespace

void OVLuaActor::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

// The least factory: registers the actor and hands its "OVActor" handle. The handle does not
// pin the actor (the registry owns it); the class has no methods yet.
int OVLuaActor::CS_AddActor(lua_State* L) {
    OVActor* actor =
        OVActorManager::Instance().AddActor(OVLuaStack::ToUInt(L, 1), static_cast<EActorType>(OVLuaStack::ToInt(L, 2)),
                                            static_cast<OVActor::EActorState>(OVLuaStack::ToInt(L, 3)));
    if (!actor) {
        lua_pushnil(L);
        return 1;
    }
    PushActor(L, actor);
    return 1;
}

void OVLuaActor::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, {}); }

void OVLuaActor::PushActor(lua_State* L, OVActor* actor) {
    if (!actor) {
        lua_pushnil(L);
        return;
    }
    auto& numbers = ActorNumbers();
    auto it = numbers.find(actor);
    if (it == numbers.end() || !OVLuaHandleTable::Instance().Contains(it->second)) {
        // Not owned here: the actor's owner forgets it before releasing it.
        const std::int32_t n = OVLuaHandleTable::Instance().Add(std::shared_ptr<OVActor>(actor, [](OVActor*) {}));
        it = numbers.insert_or_assign(actor, n).first;
    }
    OVLuaHandleTable::PushHandle(L, it->second, MetatableName);
}

void OVLuaActor::ForgetActor(OVActor* actor) {
    auto& numbers = ActorNumbers();
    auto it = numbers.find(actor);
    if (it == numbers.end()) return;
    OVLuaHandleTable::Instance().Remove(it->second);
    numbers.erase(it);
}

OVActor* OVLuaActor::ToActor(lua_State* L, int idx) {
    return OVLuaHandleTable::Instance().Resolve<OVActor>(OVLuaHandleTable::ToHandle(L, idx, MetatableName));
}
