#pragma once
// Class tables the binding layer exposes by dotted name, such as the UI node class
// "Orvane.UI.OVUIObject": one table that is at once the global reached through the
// dotted name, the registry entry under the full name, and the metatable of every
// object of the class (its "__index" is itself, or a function of the class that reads
// the table first).
//
// Register runs the class bindings (the UI node class, ui/OVLuaUIObject.h) and then gives the
// node class placeholders for the methods no binding has filled yet: the uncached text setter
// "SetPureTextNoCache" (and "SetPureText" as the same function), which the host's built-in
// chunk wraps in its caching version, as it replaces "FindChild" by its cached look-up.

#include "lualib/LuaApi.h"

class OVLuaClassGlue {
public:
    static constexpr const char* UIObjectClass = "Orvane.UI.OVUIObject";

    // Makes every class table the client exposes.
    static void Register(lua_State* L);

    // Pushes the class table of the full name, making it (and the dotted global path) when absent.
    static void PushClass(lua_State* L, const char* fullName);

    // The binding layer's null test: true for nil and for an object of a class table whose
    // engine object is gone (the UI node binding installs it). The function the built-in
    // chunk's ClearUIDic uses.
    using NullTest = bool (*)(lua_State* L, int idx);
    static void SetNullTest(NullTest test);
    static int IsNull(lua_State* L);
};
