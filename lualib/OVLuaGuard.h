#pragma once
// The one wrapper around every C function the client registers with Lua, and the
// one way such functions are put into tables. A C++ exception never crosses a Lua
// frame: one that leaves the function is caught here, and once its handler has
// ended its message is raised as a Lua error. Lua errors raised inside the
// function pass through untouched (they are not std::exception in either
// interpreter build). Debug builds also check that the function's result count
// fits the stack it leaves.
//
// It lives in lualib, the lowest library that registers functions, so the modules
// here and the framework's script API share it. A registration table is a list of
// entries made by Guarded, one line per function:
//
//   const OVLuaGuard::Entry kFunctions[] = {
//       OVLuaGuard::Guarded<&Pack>("pack"),
//       OVLuaGuard::Guarded<&Unpack>("unpack"),
//   };
//   OVLuaGuard::OpenModule(L, "struct", kFunctions);

#include <exception>
#include <span>
#include <string>

#include "lualib/LuaApi.h"

class OVLuaGuard {
public:
    template <lua_CFunction F>
    static int Call(lua_State* L) {
        std::string message;
        try {
#ifndef NDEBUG
            const int results = F(L);
            CheckResults(L, results);
            return results;
#else
            return F(L);
#endif
        } catch (const std::exception& e) {
            message = e.what();
        }
        return Raise(L, message);
    }

    // Pushes the message and raises it as a Lua error (does not return).
    static int Raise(lua_State* L, const std::string& message);

    // One line of a registration table: a name and its guarded function.
    struct Entry {
        const char* name;
        lua_CFunction function;
    };
    template <lua_CFunction F>
    static constexpr Entry Guarded(const char* name) {
        return Entry{name, &Call<F>};
    }

    // What SetFunctions does with a name the table already holds.
    enum class Existing { Replace, Keep };

    // Sets each entry's function into the table at `table` (a stack index or a pseudo-index
    // such as LUA_GLOBALSINDEX) under its name, in the table's order. With Existing::Keep a name
    // that already holds a value keeps it.
    static void SetFunctions(lua_State* L, int table, std::span<const Entry> entries,
                             Existing existing = Existing::Replace);

    // Opens a module: the table package.loaded[name] (made, and also set as the global `name`,
    // when absent) receives the entries and is left on the stack.
    static void OpenModule(lua_State* L, const char* name, std::span<const Entry> entries);

private:
    static void CheckResults(lua_State* L, int results);
};
