#include "scriptapi/OVLuaActor.h"

#include <memory>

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

void OVLuaActor::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

// The least factory: registers the actor and hands a handle of the "OVActor" kind. The handle
// does not pin the actor (the registry owns it) and resolves to nothing yet, since the class
// has no methods; the per-actor handle kept across pooling comes with the actor's script API.
int OVLuaActor::CS_AddActor(lua_State* L) {
    OVActor* actor =
        OVActorManager::Instance().AddActor(OVLuaStack::ToUInt(L, 1), static_cast<EActorType>(OVLuaStack::ToInt(L, 2)),
                                            static_cast<OVActor::EActorState>(OVLuaStack::ToInt(L, 3)));
    if (!actor) {
        lua_pushnil(L);
        return 1;
    }
    const std::int32_t number =
        OVLuaHandleTable::Instance().Add(std::shared_ptr<OVActor>(std::shared_ptr<void>(), actor));
    OVLuaHandleTable::PushHandle(L, number, MetatableName);
    return 1;
}

void OVLuaActor::RegisterLuaClass(lua_State* L) { OVLuaRegister::Class(L, MetatableName, {}); }
