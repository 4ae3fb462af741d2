#pragma once
// The Lua 5.1 C API as every part of the client includes it. The default build
// uses LuaJIT (C linkage); the alternative build uses Debian's Lua 5.1 compiled
// as C++, whose headers declare their own linkage and whose errors travel as
// C++ exceptions.

#if defined(OV_LUA_CXX)
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#else
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

// LPeg from the distribution; its header declares the opener without a linkage.
extern "C" int luaopen_lpeg(lua_State* L);
