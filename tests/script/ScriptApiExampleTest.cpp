// The model script API file, tested the way a new subsystem's API file is: the logic
// from C++ alone, then the binding registered on a started host and driven from Lua.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "script/OVLuaScripteManager.h"
#include "scriptapi/OVLuaExample.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

TEST(ScriptApiExample, TheLogicNeedsNoLua) {
    OVExampleCounter counter("hits");
    EXPECT_EQ(counter.Add(5), 5);
    EXPECT_EQ(counter.Add(-7), -2);
    EXPECT_THROW(counter.Add(-2147483647 - 1), std::overflow_error);
    EXPECT_EQ(counter.Value(), -2);
    EXPECT_EQ(counter.Add(2147483647), 2147483645);
    EXPECT_THROW(counter.Add(3), std::overflow_error);
    EXPECT_EQ(counter.Value(), 2147483645);
}

class ScriptApiExampleLua : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        OVLuaExample::RegisterLua(OVLuaScripteManager::Instance().State());
    }
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("result = " + expression);
        return ScriptTree::Global("result");
    }
    ScriptTree tree;
};

TEST_F(ScriptApiExampleLua, CountersAnswerThroughTheirHandles) {
    ScriptTree::Run("c = CS_ExampleCreate('hits') c:Add(2) c:Add(3.9)");
    struct Case {
        const char* expression;
        const char* expected;
    };
    for (const Case& k : {
             Case{"c:Value()", "5"},  // 3.9 read as 3
             Case{"c:Name()", "hits"},
             Case{"c:Add()", "5"},  // a missing number reads as 0
             Case{"CS_ExampleCreate('')", "nil"},
             Case{"CS_ExampleCreate()", "nil"},
             Case{"select(2, pcall(c.Add, c, 2^31 - 1))", "counter overflow"},
             Case{"c:Value()", "5"},
             // Not a counter handle: a table, a number, a userdata of its own.
             Case{"c.Value({})", "nil"},
             Case{"c.Name(7)", "nil"},
             Case{"c.Value(newproxy(true))", "nil"},
         }) {
        EXPECT_EQ(Eval(k.expression), k.expected) << k.expression;
    }
}

TEST_F(ScriptApiExampleLua, ReleasedCountersAnswerNilThroughEveryHandle) {
    ScriptTree::Run("a = CS_ExampleCreate('x') b = CS_ExampleCreate('y') a:Add(1) b:Add(2) a:Release()");
    EXPECT_EQ(Eval("a:Value()"), "nil");
    EXPECT_EQ(Eval("a:Add(1)"), "nil");
    EXPECT_EQ(Eval("a:Name()"), "nil");
    EXPECT_EQ(Eval("b:Value()"), "2");
    ScriptTree::Run("a:Release() b.Release(5)");  // again, and not a handle: nothing happens
    EXPECT_EQ(Eval("b:Value()"), "2");
}

}  // namespace
