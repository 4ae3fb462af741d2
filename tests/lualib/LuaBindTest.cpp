// Registration rows that name a member directly: the object found from the first argument, the
// arguments read from position 2, the result pushed, and the dead-object answer of each policy.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "lualib/OVLuaBind.h"
#include "tests/lualib/LuaModuleFixture.h"

namespace {

struct Base {
    int BaseValue() const { return 7; }
};

struct Counter : Base {
    int value = 0;
    std::string name = "counter";
    int Add(int a, int b) {
        value += a - b;  // the order of the arguments shows in the result
        return value;
    }
    void Reset() { value = 0; }
    const std::string& Name() const { return name; }
    int Fail() { throw std::runtime_error("counter failed"); }
};

// The one live object: index 1 holds true for it, anything else stands for a dead one.
Counter g_Counter;
Counter* SelfAt(lua_State* L, int idx) { return lua_toboolean(L, idx) ? &g_Counter : nullptr; }

int ReadInt(lua_State* L, int idx) { return static_cast<int>(lua_tonumber(L, idx)); }
void PushInt(lua_State* L, int v) { lua_pushnumber(L, v); }
void PushName(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
// A pusher that answers its own count.
int PushTwice(lua_State* L, int v) {
    lua_pushnumber(L, v);
    lua_pushnumber(L, v);
    return 2;
}
int Doubled(Counter& c, int by) { return c.value * by; }
// A parameter read from two slots: tens and ones.
int ReadPair(lua_State* L, int idx) { return ReadInt(L, idx) * 10 + ReadInt(L, idx + 1); }

template <class Dead, auto Member, auto Push = OVLuaBind::None, auto... Read>
constexpr OVLuaGuard::Entry Row(const char* name) {
    return OVLuaBind::Method<&SelfAt, Dead, Member, Push, Read...>(name);
}

using OVLuaBind::Default;
using OVLuaBind::Nil;
using OVLuaBind::Nothing;

const OVLuaGuard::Entry kRows[] = {
    Row<Nil, &Counter::Add, &PushInt, &ReadInt, &ReadInt>("add"),
    Row<Nil, &Counter::Reset>("reset"),
    Row<Nil, &Counter::Name, &PushName>("name"),
    Row<Nil, &Counter::BaseValue, &PushInt>("base"),
    Row<Nil, &Counter::value, &PushInt>("getValue"),
    Row<Nil, &Counter::value, OVLuaBind::None, &ReadInt>("setValue"),
    Row<Nil, &Doubled, &PushInt, &ReadInt>("doubled"),
    Row<Nil, &Counter::Add, &PushTwice, &ReadInt, &ReadInt>("addTwice"),
    Row<Default, &Counter::Add, &PushInt, &ReadInt, &ReadInt>("addOrZero"),
    Row<Default, &Counter::Name, &PushName>("nameOrEmpty"),
    Row<Nothing, &Counter::Add, &PushInt, &ReadInt, &ReadInt>("addOrNothing"),
    Row<Nil, &Counter::Fail, &PushInt>("fail"),
    Row<Nil, &Counter::Add, &PushInt, OVLuaBind::Wide<&ReadPair, 2>{}, &ReadInt>("addPair"),
    Row<Nil, &Counter::Add, &PushInt, &ReadInt, OVLuaBind::Wide<&ReadPair, 2>{}>("subPair"),
};

int Open(lua_State* L) {
    OVLuaGuard::SetFunctions(L, LUA_GLOBALSINDEX, kRows);
    return 0;
}

struct BindState : ovtest::LuaModuleState {
    BindState() : LuaModuleState(&Open) { g_Counter = Counter{}; }
};

TEST(LuaBind, RowsCallTheirMemberWithArgumentsFromPositionTwo) {
    BindState lua;
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return add(true, 5, 2)", "3"},
        {"return add(true, 1, 0)", "4"},
        {"return select('#', reset(true))", "0"},
        {"return getValue(true)", "0"},
        {"setValue(true, 12) return getValue(true)", "12"},
        {"return doubled(true, 3)", "36"},
        {"return name(true)", "counter"},
        {"return base(true)", "7"},
        {"return table.concat({addTwice(true, 1, 0)}, ',')", "13,13"},
        {"return select(2, pcall(fail, true))", "counter failed"},
        // value is 13 here: + 42 - 2, then + 1 - 57 (the wide reader takes two slots).
        {"return addPair(true, 4, 2, 2)", "53"},
        {"return subPair(true, 1, 5, 7)", "-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.Eval(c.chunk), c.expected) << c.chunk;
}

TEST(LuaBind, ADeadObjectGetsThePolicyAnswerAndNothingIsCalled) {
    BindState lua;
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return select('#', add(false, 5, 2))", "1"},
        {"return add(nil, 5, 2)", "nil"},
        {"return addOrZero(false, 5, 2)", "0"},
        {"return '[' .. nameOrEmpty(false) .. ']'", "[]"},
        {"return select('#', addOrNothing(false, 5, 2))", "0"},
        // A row without a result answers nothing whatever the policy.
        {"return select('#', reset(false))", "0"},
        {"setValue(false, 9) return getValue(true)", "0"},
        {"return select('#', fail(false))", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.Eval(c.chunk), c.expected) << c.chunk;
    EXPECT_EQ(g_Counter.value, 0);
}

}  // namespace
