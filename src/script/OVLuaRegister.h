#pragma once
// Publishing C functions to the scripts. Every registration class keeps one
// table per kind, one line per function in the order the script API lists them:
//
//   static const OVLuaRegister::Entry kGlobals[] = {
//       OV_LUA_ENTRY(OVLuaUtils, CS_Int64Add),
//       ...
//   };
//   OVLuaRegister::Globals(L, kGlobals);
//
// Globals go into the globals table under their names; a class's methods go into
// a named metatable in the registry whose "__index" is the metatable itself, so a
// handle finds its methods. Every function runs inside OVLuaGuard, and every table
// is filled by OVLuaGuard::SetFunctions, the one loop that registers functions.

#include <span>

#include "lualib/LuaApi.h"
#include "lualib/OVLuaGuard.h"

class OVLuaRegister {
public:
    using Entry = OVLuaGuard::Entry;

    static void Globals(lua_State* L, std::span<const Entry> entries);
    // Creates (or reopens) the metatable and adds the methods, in order.
    static void Class(lua_State* L, const char* metatableName, std::span<const Entry> methods);
};

#define OV_LUA_ENTRY(Class, Function) OVLuaGuard::Guarded<&Class::Function>(#Function)
