// The guard every registered C function runs in, and the registration helpers
// built on it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lualib/OVLuaGuard.h"
#include "tests/lualib/LuaModuleFixture.h"

namespace {

// A global because the functions under test are plain C functions and can capture nothing; the
// test that reads it sets it to zero first.
int g_Destroyed = 0;
struct Tracked {
    ~Tracked() { ++g_Destroyed; }
};

// Both the object and the message text belong to this frame, so the guard has to let the
// destructor run and still deliver the text after the frame is gone.
int ThrowsWithObjectsAlive(lua_State*) {
    Tracked alive;
    std::string text = "lost the thread";
    throw std::runtime_error(text);
}

// luaL_error puts a source position before the message only when its caller is Lua code. The test
// calls this through pcall, itself a C function, so the text arrives bare.
int RaisesLuaError(lua_State* L) { return luaL_error(L, "plain lua error %d", 7); }

int AnswersOne(lua_State* L) {
    lua_pushnumber(L, 1);
    return 1;
}

int AnswersTwo(lua_State* L) {
    lua_pushnumber(L, 2);
    return 1;
}

int NoOpen(lua_State*) { return 0; }

// The opener registers nothing and leaves the stack empty, which lets the tests compare lua_gettop
// with absolute counts.
struct GuardState : ovtest::LuaModuleState {
    GuardState() : LuaModuleState(&NoOpen) {}
};

TEST(LuaGuard, ExceptionsBecomeLuaErrorsAfterTheirScopeAndLuaErrorsPassThrough) {
    GuardState lua;
    g_Destroyed = 0;
    lua_pushcfunction(lua.L, &OVLuaGuard::Call<&ThrowsWithObjectsAlive>);
    lua_setglobal(lua.L, "throws");
    lua_pushcfunction(lua.L, &OVLuaGuard::Call<&RaisesLuaError>);
    lua_setglobal(lua.L, "raises");
    EXPECT_EQ(lua.Eval("return select(2, pcall(throws))"), "lost the thread");
    // A count of 0 would mean the error jumped out over the live object, and 2 that it was
    // destroyed twice.
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(lua.Eval("return select(2, pcall(raises))"), "plain lua error 7");
    // The interpreter is still sound after both.
    EXPECT_EQ(lua.Eval("return 1 + 1"), "2");
}

TEST(LuaGuard, SetFunctionsReplacesOrKeepsAndFollowsItsTable) {
    const OVLuaGuard::Entry entries[] = {
        OVLuaGuard::Guarded<&AnswersOne>("one"),
        OVLuaGuard::Guarded<&AnswersTwo>("two"),
    };
    struct Case {
        OVLuaGuard::Existing existing;
        const char* expected;  // one(), two() after registering over one = "old"
    };
    for (const Case c : {Case{OVLuaGuard::Existing::Replace, "1 2"}, Case{OVLuaGuard::Existing::Keep, "old 2"}}) {
        GuardState lua;
        // A table at a relative index, with another value above it: the index must not drift
        // while the functions are pushed.
        lua_newtable(lua.L);
        // The old value is a string rather than a function, so the chunk below can tell whether it
        // was kept and calls t.one only if it was replaced.
        lua_pushstring(lua.L, "old");
        lua_setfield(lua.L, -2, "one");
        lua_pushnil(lua.L);
        // With nil on top the table is at -2. Once a function is pushed, -2 would mean the nil, so
        // the index has to be fixed before the first push.
        OVLuaGuard::SetFunctions(lua.L, -2, entries, c.existing);
        EXPECT_EQ(lua_gettop(lua.L), 2);
        lua_pop(lua.L, 1);
        lua_setglobal(lua.L, "t");
        EXPECT_EQ(lua.Eval("local one = type(t.one) == 'function' and t.one() or t.one return one .. ' ' .. t.two()"),
                  c.expected);
    }
    GuardState lua;
    // LUA_GLOBALSINDEX is a negative pseudo-index, not a stack position, so it must not be
    // converted like the relative index above.
    OVLuaGuard::SetFunctions(lua.L, LUA_GLOBALSINDEX, entries);
    EXPECT_EQ(lua_gettop(lua.L), 0);
    EXPECT_EQ(lua.Eval("return one() + two()"), "3");
}

TEST(LuaGuard, OpenModuleMakesOrReusesTheLoadedTable) {
    const OVLuaGuard::Entry entries[] = {OVLuaGuard::Guarded<&AnswersOne>("one")};
    {
        GuardState lua;
        OVLuaGuard::OpenModule(lua.L, "mod", entries);
        // The module table is left on the stack for the caller, which has to pop it.
        EXPECT_EQ(lua_gettop(lua.L), 1);
        EXPECT_TRUE(lua_istable(lua.L, -1));
        lua_pop(lua.L, 1);
        EXPECT_EQ(lua.Eval("return package.loaded.mod == mod and mod.one()"), "1");
    }
    {
        // A table already in package.loaded receives the functions and keeps its other keys;
        // no global is made for it.
        GuardState lua;
        lua.Eval("package.loaded.mod = { kept = 'yes' }");
        OVLuaGuard::OpenModule(lua.L, "mod", entries);
        lua_pop(lua.L, 1);
        EXPECT_EQ(lua.Eval("return package.loaded.mod.kept .. package.loaded.mod.one() .. tostring(mod)"), "yes1nil");
    }
    {
        GuardState lua;
        // A number where the parent table of mod.sub should be leaves no place for the submodule.
        lua.Eval("mod = 5");
        // The entries are built inside the lambda because only a lambda without captures converts
        // to lua_CFunction. The call goes through lua_pcall since an error outside a protected
        // call would end in Lua's panic handler.
        lua_pushcfunction(lua.L, [](lua_State* L) {
            const OVLuaGuard::Entry one[] = {OVLuaGuard::Guarded<&AnswersOne>("one")};
            OVLuaGuard::OpenModule(L, "mod.sub", one);
            return 0;
        });
        ASSERT_NE(lua_pcall(lua.L, 0, 0, 0), 0);
        EXPECT_STREQ(lua_tostring(lua.L, -1), "name conflict for module 'mod.sub'");
    }
}

}  // namespace
