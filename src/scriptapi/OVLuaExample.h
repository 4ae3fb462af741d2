#pragma once
// The model of a subsystem's script API file: copy it, rename it, fill its tables.
// It is compiled with the client and registered in no order of the host; its test
// (tests/script/ScriptApiExampleTest.cpp) registers it on a started host and drives
// it from Lua, the way a new API file is tested.
//
// The logic lives in a plain class that C++ calls and tests without Lua (here
// OVExampleCounter; a real subsystem's manager or object). The binding class only
// reads arguments by position with OVLuaStack, calls the logic and pushes results;
// every function is one line of a registration table, in the order the script API
// lists them, and runs inside OVLuaGuard. A method that is one call of the logic is a
// row naming the member (OVLuaBind, lualib/OVLuaBind.h) and has no body; a function
// with a rule of its own (here CS_ExampleCreate and Release) keeps one.
//
// Script API:
//   CS_ExampleCreate(name)  -> a handle of a new counter; nil for an empty name
//   counter:Add(n)          -> the new value (n read as a 32-bit integer); raises
//                              "counter overflow" past the 32-bit range
//   counter:Value()         -> the value
//   counter:Name()          -> the name
//   counter:Release()       -> forgets the counter
// A handle whose counter was released, or a value that is no counter handle, makes
// Add, Value and Name answer nil and Release do nothing.

#include <cstdint>
#include <string>
#include <utility>

#include "lualib/LuaApi.h"

// The logic: a named counter.
class OVExampleCounter {
public:
    explicit OVExampleCounter(std::string name) : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }
    std::int32_t Value() const { return m_Value; }
    // Throws std::overflow_error when the sum leaves the 32-bit range; the value stays.
    std::int32_t Add(std::int32_t n);

private:
    std::string m_Name;
    std::int32_t m_Value = 0;
};

class OVLuaExample {
public:
    static constexpr const char* Metatable = "OVExample";

    // Publishes the globals and the handle class. A real API file's registrar takes its
    // place in the host's order (OVLuaScripteManager.cpp, kRegistrationSteps).
    static void RegisterLua(lua_State* L);

    // ---- globals
    static int CS_ExampleCreate(lua_State* L);

    // ---- methods of "OVExample" with a body (Add, Value and Name are rows of the table)
    static int Release(lua_State* L);

    // The counter of the handle at idx, or null when it is no counter handle or was released.
    static OVExampleCounter* ToCounter(lua_State* L, int idx);
};
