#pragma once
// The script API of light actors: the globals "CS_AddActorLight" and "CS_RemoveActorLight" and
// the handle class "OVActorLight", whose methods carry the names of the "OVActor" methods so a
// script drives a light actor with the calls it uses on a full actor.
//
// The methods come from one table in registration order; each row names the "OVActor" method
// (by its registration number there) whose name, arguments and dead result it takes, and how the
// light actor answers: a no-op returns nothing and changes nothing, a constant answers the same
// on live and dead handles, the others forward to the light actor's own operations. Handles,
// dead handles and argument reading are those of "OVActor" (OVLuaActor.h, OVLuaActorArgs.h); a
// full-actor handle is dead here, as a light-actor handle is there. The eleven "OVActor" methods
// with no light counterpart are absent, so calling one is a Lua error of the script.

#include <cstdint>
#include <span>

#include "lualib/LuaApi.h"
#include "script/OVLuaRegister.h"

class OVActorLight;

class OVLuaActorLight {
public:
    static constexpr const char* MetatableName = "OVActorLight";
    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // Hands a light actor to the scripts: a new handle of its key, nil for null.
    static void PushActor(lua_State* L, OVActorLight* actor);
    // The live light actor a handle stands for, or null.
    static OVActorLight* ToActor(lua_State* L, int idx);

    static int CS_AddActorLight(lua_State* L);
    static int CS_RemoveActorLight(lua_State* L);

    enum class Kind {
        NoOp,      // no result, no change
        Constant,  // the same answer on live and dead handles
        AsActor,   // the "OVActor" row's arguments, results and dead result, on the light actor
        Differs,   // its own rule on a light actor
    };
    struct Method {
        int number;    // position in the "OVActorLight" metatable
        int actorRow;  // the "OVActor" method it mirrors, by that class's registration number
        Kind kind;
        OVLuaRegister::Entry entry;
    };
    // Every method, in registration order.
    static std::span<const Method> Methods();
    // The "OVActor" methods a light actor has no counterpart of.
    static std::span<const char* const> AbsentMethods();
};
