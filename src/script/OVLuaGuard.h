#pragma once
// The one wrapper around every C function the client registers with Lua. A C++
// exception never crosses a Lua frame: one that leaves the function is caught
// here, and once its handler has ended its message is raised as a Lua error.
// Lua errors raised inside the function pass through untouched (they are not
// std::exception in either interpreter build). Debug builds also check that the
// function's result count fits the stack it leaves.

#include <exception>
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

private:
    static void CheckResults(lua_State* L, int results);
};
