#pragma once
// Class tables the binding layer exposes by dotted name, such as the UI node class
// "Orvane.UI.OVUIObject": one table that is at once the global reached through the
// dotted name, the registry entry under the full name, and the metatable of every
// object of the class (its "__index" is itself).
//
// The UI node class starts with the uncached look-up "FindChildEX" and the uncached
// text setter "SetPureTextNoCache" (both doing nothing until the UI node binding
// fills the class), and "FindChild"/"SetPureText" as the same functions, which the
// host's built-in chunk replaces by its caching versions.

#include "lualib/LuaApi.h"

class OVLuaClassGlue {
public:
    static constexpr const char* UIObjectClass = "Orvane.UI.OVUIObject";

    // Makes every class table the client exposes.
    static void Register(lua_State* L);

    // Pushes the class table of the full name, making it (and the dotted global path) when absent.
    static void PushClass(lua_State* L, const char* fullName);

    // The binding layer's null test: true for nil and for an object of a class table whose
    // engine object is gone. Until the UI node binding says how its objects die, only nil is
    // null. Installed as the function the built-in chunk's ClearUIDic uses.
    using NullTest = bool (*)(lua_State* L, int idx);
    static void SetNullTest(NullTest test);
    static int IsNull(lua_State* L);
};
