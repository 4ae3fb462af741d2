// The guarded calls into the scripts: a script error is logged with its text intact and the
// caller goes on; the forms that read a result answer their fallback when nothing could be
// read; the stack is as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using Lookup = OVLuaScripteManager::Lookup;

OVLuaScripteManager& Host() { return OVLuaScripteManager::Instance(); }

constexpr const char* kStart = R"(
OVGameClient = {}
function OVGameClient.init() end
Probe = { calls = 0 }
function Probe.fail() Probe.calls = Probe.calls + 1 error('bad {0} and {name} here', 0) end
function Probe.echo(...) Probe.calls = Probe.calls + 1 return ... end
function Probe.sum(a, b, c) return a + b + c end
)";

class GuardedCall : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", kStart);
        ScriptTree::StartHost();
        top = lua_gettop(Host().State());
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(Host().State()), top); }
    ScriptTree tree;
    int top = 0;
};

// A script error's text goes to the log as it is: braces in it are never taken as a format.
TEST_F(GuardedCall, AScriptErrorIsLoggedUnchangedAndTheCallerGoesOn) {
    EXPECT_NO_THROW(Host().CallLuaFunctionGuarded("Probe.fail"));
    EXPECT_FALSE(Host().CallLuaBool("Probe.fail"));
    EXPECT_EQ(Host().CallLuaUInt("Probe.fail"), 0u);
    EXPECT_FALSE(Host().CallLuaBool<Lookup::Cached>("Probe.fail"));
    EXPECT_EQ(ScriptTree::Global("Probe.calls"), "4");
    EXPECT_EQ(tree.LogLinesWith("bad "), std::vector<std::string>(4, "ERROR: Probe.fail: bad {0} and {name} here"));
    EXPECT_FALSE(tree.LogLinesWith("stack traceback").empty());
}

TEST_F(GuardedCall, GuardLogsWithItsContextAndAnswersWhetherTheCallRanThrough) {
    lua_State* L = Host().State();
    EXPECT_FALSE(OVLuaGateway::Guard(
        [&] {
            OVLuaGateway::PushFunction(L, "Probe.fail");
            OVLuaGateway::Call(L, "Probe.fail", 0, 0);
        },
        "Timer {0}"));
    EXPECT_TRUE(OVLuaGateway::Guard([&] {
        OVLuaGateway::PushFunction(L, "Probe.echo");
        OVLuaGateway::Call(L, "Probe.echo", 0, 0);
    }));
    EXPECT_EQ(tree.LogLinesWith("bad "),
              std::vector<std::string>{"ERROR: Timer {0}: Probe.fail: bad {0} and {name} here"});
}

TEST_F(GuardedCall, ResultsAreReadFromTheFirstValue) {
    struct Case {
        const char* returns;  // Lua expression list Probe.echo is given to return
        bool asBool;
        std::uint32_t asUInt;
    };
    const Case cases[] = {
        {"true", true, 0},
        {"false", false, 0},
        {"nil", false, 0},
        {"", false, 0},  // no result at all
        {"0", true, 0},  // Lua truth: every number is true
        {"7", true, 7},
        {"7.9", true, 7},  // fractions dropped
        {"4294967295", true, 4294967295u},
        {"4294967296", true, 0},  // beyond 32 bits
        {"-1", true, 0},
        {"0/0", true, 0},    // NaN
        {"'12'", true, 12},  // a numeric text counts as its number
        {"'x'", true, 0},
        {"5, true", true, 5},  // only the first result
        {"{}", true, 0},
    };
    for (const Case& c : cases) {
        ScriptTree::Run(std::string("function Probe.answer() return ") + c.returns + " end");
        EXPECT_EQ(Host().CallLuaBool("Probe.answer"), c.asBool) << c.returns;
        EXPECT_EQ(Host().CallLuaUInt("Probe.answer"), c.asUInt) << c.returns;
    }
    EXPECT_EQ(Host().CallLuaUInt("Probe.sum", 1, 2.5, std::uint32_t{3}), 6u);
}

// A fresh look-up finds what the scripts define now and calls nothing for a miss; the cached
// one keeps the first function, and a miss prints its arguments as any call by name does.
TEST_F(GuardedCall, FreshAndCachedLookUps) {
    ScriptTree::Run("function Probe.flag() return true end");
    EXPECT_TRUE(Host().CallLuaBool("Probe.flag"));
    EXPECT_TRUE(Host().CallLuaBool<Lookup::Cached>("Probe.flag"));
    ScriptTree::Run("function Probe.flag() return false end");
    EXPECT_FALSE(Host().CallLuaBool("Probe.flag"));
    EXPECT_TRUE(Host().CallLuaBool<Lookup::Cached>("Probe.flag"));

    EXPECT_FALSE(Host().CallLuaBool("Nowhere.flag", 41));
    EXPECT_EQ(Host().CallLuaUInt("Probe.calls", 42), 0u);  // not a function
    EXPECT_TRUE(tree.LogLinesWith("LUA: ").empty());
    EXPECT_FALSE(Host().CallLuaBool<Lookup::Cached>("Nowhere.flag", 43));
    EXPECT_EQ(tree.LogLinesWith("LUA: "), std::vector<std::string>{"INFO: LUA: 43"});
}

TEST(GuardedCallBeforeStart, NothingIsCalledAndTheFallbackAnswers) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", kStart);
    Host().Init();
    ScriptTree::Run("function Early() called = true return true end");
    Host().CallLuaFunctionGuarded("Early");
    EXPECT_FALSE(Host().CallLuaBool("Early"));
    EXPECT_EQ(Host().CallLuaUInt("Early"), 0u);
    EXPECT_FALSE(Host().CallLuaBool<Lookup::Cached>("Early"));
    EXPECT_EQ(ScriptTree::Global("called"), "nil");
}

}  // namespace
