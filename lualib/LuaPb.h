#pragma once
// The "pb" module: protocol buffers for the scripts, on libprotobuf's descriptor
// pool and dynamic messages. See lualib/README.md for the API and for how
// messages, 64-bit integers, enumerations, repeated fields, maps and oneofs map to
// Lua values. The loaded types belong to the interpreter state that opened the
// module and go with it.

#include "lualib/LuaApi.h"

int luaopen_pb(lua_State* L);
