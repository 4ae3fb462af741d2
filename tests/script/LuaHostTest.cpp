// The Lua host on real scripts in a temporary game tree: start-up, the start
// arguments, print, calls by name, errors and the per-frame update.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using Runtime = PlatformHelper::RuntimePlatform;

// Drives the single script host through its whole life: Init makes the interpreter and registers
// the modules, Start runs ovgameclient.lua and calls OVGameClient.init, then come calls by name,
// frame updates and quit. A ScriptTree is set up before the host is used, and the start script is
// written to it before Start. Script code records what happened in Lua globals, which the tests
// read back as text through ScriptTree::Global, or in the log, searched with LogLinesWith. Host
// state outlives a single call, so the order of steps within a test matters.
OVLuaScripteManager& Host() { return OVLuaScripteManager::Instance(); }

// The smallest script Start accepts: init must exist, and it keeps its arguments so that a test
// can count and compare them. Tests append their own functions to this text.
constexpr const char* kMinimalStart = R"(
OVGameClient = {}
function OVGameClient.init(...) OVGameClient.args = {...} end
)";

TEST(LuaHostInit, OpensModulesAndRegistersInOrder) {
    ScriptTree tree;
    std::vector<std::string> order;
    Host().SetRegistrationObserver([&](std::string_view n) { order.emplace_back(n); });
    Host().Init();
    // The observer holds a reference to the local vector, so it is taken off before the vector
    // goes out of scope.
    Host().SetRegistrationObserver(nullptr);
    const std::vector<std::string> expected = {"OVLuaScene",
                                               "OVLuaUtils",
                                               "OVLuaUIDlg",
                                               "OVLuaVoxel",
                                               "OVLuaActor",
                                               "OVLuaActorLight",
                                               "OVLuaBullet",
                                               "OVLuaNetwork",
                                               "OVLuaEffect",
                                               "OVLuaSimpleLogic",
                                               "OVLuaAssetFile",
                                               "OVLuaActorPub",
                                               "OVLuaScriptElapsedTimer",
                                               "OVUILanguage"};
    EXPECT_EQ(order, expected);
    for (const char* m : {"pb", "struct", "lpeg"}) {
        EXPECT_EQ(ScriptTree::Global(std::string("type(") + m + ")"), "table") << m;
        // The global and the entry in package.loaded must be the same table, so that require and
        // direct use share one module.
        EXPECT_EQ(ScriptTree::Global(std::string("package.loaded.") + m + " == " + m), "true") << m;
    }
    // lpeg.match answers the position after the match: "ab" covers 1 and 2, so 3.
    EXPECT_EQ(ScriptTree::Global("lpeg.match(lpeg.P'ab', 'abc')"), "3");
    // 513 is 2 * 256 + 1, so its two bytes differ and a mix-up of byte order between pack and
    // unpack would show.
    EXPECT_EQ(ScriptTree::Global("struct.unpack('<I2', struct.pack('<I2', 513))"), "513");
    for (const char* g : {"CS_Int64Add", "CS_GetUIObjectHasFunction", "CS_GetGBKEncode", "CS_SetUnscaleUpdate",
                          "CS_OVScriptElapsedTimer_Start", "CS_OVScriptElapsedTimer_Stop", "CS_LanguageEnable",
                          "CS_GetEnableLuaEncrypt", "print"}) {
        EXPECT_EQ(ScriptTree::Global(std::string("type(") + g + ")"), "function") << g;
    }
    // Metatables of userdata types live in the registry under their type name, which is where
    // luaL_checkudata looks for them.
    for (const char* mt : {"OVActor", "OVActorLight", "OVBullet"}) {
        EXPECT_EQ(ScriptTree::Global(std::string("type(debug.getregistry()['") + mt + "'])"), "table") << mt;
    }
    // The built-in chunk patched the UI node class.
    EXPECT_EQ(ScriptTree::Global("Orvane.UI.OVUIObject.FindChild == FindCacheChild"), "true");
    EXPECT_EQ(ScriptTree::Global("Orvane.UI.OVUIObject.SetPureText == SetPureTextCache"), "true");
    EXPECT_EQ(ScriptTree::Global("debug.getregistry()['Orvane.UI.OVUIObject'] == Orvane.UI.OVUIObject"), "true");
    EXPECT_EQ(ScriptTree::Global("UIObjectCacheCount"), "0");
    // Init alone does not count as started; IsInit turns true only after a successful Start.
    EXPECT_FALSE(Host().IsInit());
}

// Only the publisher id that switches the phase-start events sends "lua_begin", once on
// each analytics channel, when the interpreter is made.
TEST(LuaHostInit, PublisherSixteenAnnouncesTheHost) {
    struct Recorder : PlatformHelper {
        explicit Recorder(int id) : id(id) {}
        int GetPlatformId() override { return id; }
        void SdkCommand(int command, const std::string& param) override {
            commands->push_back(std::to_string(command) + " " + param);
        }
        int id;
        // Points at the test's own vector, because the bridge is handed over to PlatformHelper and
        // the test keeps no access to it.
        std::vector<std::string>* commands = nullptr;
    };
    struct Case {
        int platformId;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {16, {"1008 kochava|lua_begin", "1008 facebook|lua_begin", "1008 firebase|lua_begin"}},
        {0, {}},
        {20, {}},
        {105, {}},
    };
    for (const Case& c : cases) {
        ScriptTree tree;
        std::vector<std::string> commands;
        PlatformHelper::SetFactory([&] {
            auto bridge = std::make_unique<Recorder>(c.platformId);
            bridge->commands = &commands;
            return bridge;
        });
        // The bridge has to be in place before Init, since the commands are sent while the
        // interpreter is made.
        PlatformHelper::InitPlatformHelper();
        Host().Init();
        EXPECT_EQ(commands, c.expected) << c.platformId;
        // The next case runs Init again on the same single host, so the host is put back to its
        // unstarted state first.
        Host().ResetForTests();
    }
}

TEST(LuaHostInit, BuiltInChunkCachesChildLookupsAndSkipsUnchangedTexts) {
    ScriptTree tree;
    Host().Init();
    // The node has no fields of its own. Its methods come from __index and stand in for the
    // uncached ones, counting look-ups and collecting the texts that really get through.
    ScriptTree::Run(R"(
        lookups, texts = 0, {}
        node = setmetatable({}, { __index = {
            FindChildEX = function(self, name) lookups = lookups + 1; if name == 'a' then return 'child-a' end end,
            SetPureTextNoCache = function(self, t) texts[#texts + 1] = t end,
        } })
        r1 = FindCacheChild(node, 'a'); r2 = FindCacheChild(node, 'a')
        m1 = FindCacheChild(node, 'missing'); m2 = FindCacheChild(node, 'missing')
        SetPureTextCache(node, 'x'); SetPureTextCache(node, 'x'); SetPureTextCache(node, 'y')
    )");
    EXPECT_EQ(ScriptTree::Global("r1 .. r2"), "child-achild-a");
    // A remembered miss must still come back as nil, not as some marker the cache uses for it.
    EXPECT_EQ(ScriptTree::Global("m1 == nil and m2 == nil"), "true");
    EXPECT_EQ(ScriptTree::Global("lookups"), "2");  // one per name, the miss included
    // Two names were looked up but on one node: the count goes by node, not by child.
    EXPECT_EQ(ScriptTree::Global("UIObjectCacheCount"), "1");
    // Three calls with x, x, y: the second repeats the text already set and is dropped.
    EXPECT_EQ(ScriptTree::Global("table.concat(texts, ',')"), "x,y");
}

struct PlatformCase {
    Runtime runtime;
    // Text, because ScriptTree::Global answers every Lua value as text.
    const char* expected;
};

class LuaHostStart : public ::testing::TestWithParam<PlatformCase> {};

// Argument 1 is the platform number, 2 to 5 are the bridge's paths in the order checked below, and
// 6 is a boolean of which only the type is fixed here.
TEST_P(LuaHostStart, InitGetsTheSixArguments) {
    ScriptTree tree(GetParam().runtime);
    tree.WriteScript("ovgameclient.lua", kMinimalStart);
    ScriptTree::StartHost();
    EXPECT_TRUE(Host().IsInit());
    EXPECT_EQ(ScriptTree::Global("#OVGameClient.args"), "6");
    EXPECT_EQ(ScriptTree::Global("OVGameClient.args[1]"), GetParam().expected);
    PlatformHelper* b = PlatformHelper::Instance();
    EXPECT_EQ(ScriptTree::Global("OVGameClient.args[2]"), b->GetWritablePath(""));
    EXPECT_EQ(ScriptTree::Global("OVGameClient.args[3]"), b->GetPath(""));
    EXPECT_EQ(ScriptTree::Global("OVGameClient.args[4]"), b->GetUpdatePath(""));
    EXPECT_EQ(ScriptTree::Global("OVGameClient.args[5]"), b->GetStreamAssetsPath(""));
    EXPECT_EQ(ScriptTree::Global("type(OVGameClient.args[6])"), "boolean");
}

// The last case casts 9 to the enum and expects the same number as WindowsPlayer, which pins the
// answer for a value without a number of its own.
INSTANTIATE_TEST_SUITE_P(Platforms, LuaHostStart,
                         ::testing::Values(PlatformCase{Runtime::WindowsPlayer, "1"},
                                           PlatformCase{Runtime::WindowsEditor, "2"},
                                           PlatformCase{Runtime::Android, "4"},
                                           PlatformCase{Runtime::WindowsRelease, "5"},
                                           PlatformCase{static_cast<Runtime>(9), "1"}));

// Start fails in three ways on one interpreter: no script file, a script without init, and a
// script that raises while it loads. Each must throw and leave IsInit false, so that a later Start
// may be tried.
TEST(LuaHostStartFailures, MissingScriptOrInitRaisesAndCallsStayIgnored) {
    ScriptTree tree;
    Host().Init();
    EXPECT_THROW(Host().Start(), LuaScriptError);
    EXPECT_FALSE(Host().IsInit());
    EXPECT_EQ(tree.LogLinesWith("LoadLuaFile: ovgameclient.lua Failed!").size(), 1u);

    // Now the file loads, so the failure moves on to the look-up of init.
    tree.WriteScript("ovgameclient.lua", "OVGameClient = {}");
    EXPECT_THROW(Host().Start(), LuaScriptError);
    EXPECT_EQ(tree.LogLinesWith("ERROR: OVLuaScripteManager.Start, Lua function OVGameClient.init not found").size(),
              1u);
    EXPECT_FALSE(Host().IsInit());

    tree.WriteScript("ovgameclient.lua", "error('boom in start')");
    try {
        Host().Start();
        ADD_FAILURE() << "no error";
    } catch (const LuaScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("boom in start"), std::string::npos);
    }
    EXPECT_FALSE(Host().IsInit());
}

// Until Start succeeds, calls by name, script texts and look-ups are dropped without a word.
// ScriptTree::Run is not held back by this, which is how the test can define its functions early.
TEST(LuaHostCalls, CallsBeforeStartDoNothing) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", kMinimalStart);
    Host().Init();
    ScriptTree::Run("called = 0; function Probe(n) called = called + n end; function Raise() error('x') end");
    Host().CallLuaFunction("Probe", 1);
    EXPECT_NO_THROW(Host().CallLuaFunction("Raise"));
    Host().CallLuaScript("called = 100");
    // Probe exists at this point, so the answer comes from the host not being started and not from
    // a failed look-up.
    EXPECT_EQ(Host().GetLuaFunction("Probe"), OVLuaScripteManager::NoFunction);
    // The dropped calls would have left 1 or 100 here.
    EXPECT_EQ(ScriptTree::Global("called"), "0");
    Host().Start();
    Host().CallLuaFunction("Probe", 2);
    // 0 + 2: the early call was not queued for later, and the early look-up did not stop Probe
    // from being found now.
    EXPECT_EQ(ScriptTree::Global("called"), "2");
}

TEST(LuaHostCalls, ArgumentsArriveTypedAndInOrder) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + R"(
        Got = {}
        function Got.it(...)
            local out = {}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                out[#out + 1] = type(v) .. ':' .. tostring(v)
            end
            Got.text = table.concat(out, ' ')
        end)");
    ScriptTree::StartHost();
    enum class Kind { A = 7 };
    // A null const char* has to arrive as nil. It is passed last, and the script counts with
    // select('#', ...), which includes a trailing nil.
    const char* none = nullptr;
    Host().CallLuaFunction("Got.it", true, 3, 4u, 2.5f, 0.25, std::string("s"), "t", Kind::A, none);
    EXPECT_EQ(ScriptTree::Global("Got.text"),
              "boolean:true number:3 number:4 number:2.5 number:0.25 string:s string:t number:7 nil:nil");
    Host().CallLuaFunction("Got.it");
    EXPECT_EQ(ScriptTree::Global("Got.text"), "");
}

// A name is the view it is given: a view into a longer text calls only what it covers.
TEST(LuaHostCalls, NamesAreTakenAsTheirViews) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + R"(
        Probe = {}
        function Probe.a(x) Probe.got = 'a' .. x end
        function Probe.ab(x) Probe.got = 'ab' .. x end)");
    ScriptTree::StartHost();
    const std::string text = "Probe.ab and more";
    // Seven characters cover "Probe.a", eight cover "Probe.ab". A look-up that read on to the end
    // of the text would find neither.
    Host().CallLuaFunction(std::string_view(text).substr(0, 7), 1);
    EXPECT_EQ(ScriptTree::Global("Probe.got"), "a1");
    Host().CallLuaFunction(std::string_view(text).substr(0, 8), 2);
    EXPECT_EQ(ScriptTree::Global("Probe.got"), "ab2");
    Host().CallLuaFunction(std::string_view(text).substr(0, 7), 3);  // now from the cache
    EXPECT_EQ(ScriptTree::Global("Probe.got"), "a3");
}

TEST(LuaHostCalls, PrintJoinsWithTabsAndPicksTheLevel) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", kMinimalStart);
    ScriptTree::StartHost();
    Host().CallLuaScript("print('a', 2, true)");
    Host().CallLuaScript("print('an ERROR here')");
    Host().CallLuaScript("print('an error here')");
    // Four prints but three lines expected: without arguments nothing is logged. The level goes by
    // the upper-case word ERROR, so the lower-case one stays INFO.
    Host().CallLuaScript("print()");
    EXPECT_EQ(
        tree.LogLinesWith("LUA: "),
        (std::vector<std::string>{"INFO: LUA: a\t2\ttrue", "ERROR: LUA: an ERROR here", "INFO: LUA: an error here"}));
}

// A call that finds no function passes its arguments to print instead, so they show up in the log
// joined by tabs, without the name that was asked for.
TEST(LuaHostCalls, MissingFunctionsGoToPrint) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + "Present = { n = 1 }");
    ScriptTree::StartHost();
    EXPECT_NO_THROW(Host().CallLuaFunction("Nowhere.fn", 1, "text"));
    EXPECT_NO_THROW(Host().CallLuaFunction("Missing.middle.fn", 2));  // middle table missing
    EXPECT_NO_THROW(Host().CallLuaFunction("Present.n", 3));          // not a function
    EXPECT_EQ(tree.LogLinesWith("LUA: "),
              (std::vector<std::string>{"INFO: LUA: 1\ttext", "INFO: LUA: 2", "INFO: LUA: 3"}));
    // A later definition is found: misses are not cached.
    Host().CallLuaScript("function Present.late(x) Present.got = x end");
    Host().CallLuaFunction("Present.late", 5);
    EXPECT_EQ(ScriptTree::Global("Present.got"), "5");
    // Hits are: the cached reference keeps the first function.
    Host().CallLuaScript("function Present.late(x) Present.got = -x end");
    Host().CallLuaFunction("Present.late", 6);
    // The new definition would have given -6.
    EXPECT_EQ(ScriptTree::Global("Present.got"), "6");
}

// Scripts may guard _G so that reading an undeclared name raises. That error must stay inside the
// look-up and count as a plain miss: nothing is thrown, and the argument goes to print.
TEST(LuaHostCalls, StrictGlobalsAreAMissNotACrash) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + R"(
        setmetatable(_G, { __index = function(_, k) error('undeclared global ' .. tostring(k)) end }))");
    ScriptTree::StartHost();
    EXPECT_NO_THROW(Host().CallLuaFunction("Undeclared.fn", 1));
    EXPECT_EQ(tree.LogLinesWith("LUA: 1").size(), 1u);
}

TEST(LuaHostCalls, ScriptErrorsRaiseInTheCallerAndRestoreTheStack) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + R"(
        Bad = {}
        function Bad.fn(x) error('bad value ' .. x) end)");
    ScriptTree::StartHost();
    lua_State* L = Host().State();
    const int top = lua_gettop(L);
    try {
        Host().CallLuaFunction("Bad.fn", 42);
        ADD_FAILURE() << "no error";
    } catch (const LuaScriptError& e) {
        const std::string what = e.what();
        // The function's name leads the text. Lua's error() then adds the script position before
        // the message, so the message itself is searched for and not compared as a whole.
        EXPECT_EQ(what.rfind("Bad.fn: ", 0), 0u) << what;
        EXPECT_NE(what.find("bad value 42"), std::string::npos) << what;
        EXPECT_NE(what.find("stack traceback"), std::string::npos) << what;
    }
    EXPECT_EQ(lua_gettop(L), top);
    // CallLuaScript logs instead, unchanged.
    Host().CallLuaScript("error('plain {0} failure', 0)");
    EXPECT_EQ(tree.LogLinesWith("plain {0} failure").size(), 1u);
    // This text fails to compile, while the one before failed when run; both end in the log and
    // leave the stack level.
    EXPECT_NO_THROW(Host().CallLuaScript("this is not lua"));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST(LuaHostCalls, CxxExceptionsInRegisteredFunctionsBecomeLuaErrors) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", kMinimalStart);
    ScriptTree::StartHost();
    // CS_StringToInt64 fails with a C++ exception on a text that is not a number.
    Host().CallLuaScript("ok, msg = pcall(CS_StringToInt64, 'twelve')");
    EXPECT_EQ(ScriptTree::Global("ok"), "false");
    // The message is the exception's own text, with no script position before it.
    EXPECT_EQ(ScriptTree::Global("msg"), "Input string was not in a correct format.");
    // Twenty digits exceed 64 bits. With no pcall around it, the Lua error travels on to the C++
    // caller as a LuaScriptError.
    EXPECT_THROW(Host().CallLuaFunction("CS_StringToInt64", "99999999999999999999"), LuaScriptError);
}

// ---------------------------------------------------------------- per frame

class LuaHostUpdate : public ::testing::Test {
protected:
    // The engine is shared by the whole process, so it is reset before the host starts; otherwise
    // frames stepped by an earlier test would count. The script's update counts the call before it
    // may raise, so failed updates are counted too.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", std::string(kMinimalStart) + R"(
            updates, unscaled = 0, {}
            function OVGameClient.update(t) updates = updates + 1; lastTime = t; if failUpdate then error('update failed') end end
            TimerManager = {}
            function TimerManager.updateUnscale(dt) unscaled[#unscaled + 1] = dt end)");
        ScriptTree::StartHost();
    }
    // Steps the clock first, then updates the host, so each update sees the time of its own frame.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Instance().Step(dt);
            Host().Update();
        }
    }
    ScriptTree tree;
};

// The cooldown is 0.03 s. One frame of 0.0167 s is too short and two make 0.0333 s, so every
// second frame calls: 30 times. The 0.0033 s left over is not carried on, or it would be about 33.
TEST_F(LuaHostUpdate, SixtyFramesASecondCallAboutThirtyTimes) {
    Frames(60, 1.0f / 60.0f);
    EXPECT_EQ(ScriptTree::Global("updates"), "30");
    EXPECT_EQ(ScriptTree::Global("#unscaled"), "0");  // off until the scripts switch it on
}

// The elapsed time must be more than the cooldown, not equal to it. The frame that did not call
// still counts: 0.03 + 0.001 = 0.031 s is enough.
TEST_F(LuaHostUpdate, ExactlyTheCooldownDoesNotCall) {
    Frames(1, 0.03f);
    EXPECT_EQ(ScriptTree::Global("updates"), "0");
    Frames(1, 0.001f);
    EXPECT_EQ(ScriptTree::Global("updates"), "1");
}

// Frames of 0.1 s all pass the cooldown, so three frames mean three failing updates. Each error is
// logged and kept inside Update, so the unscaled update after it runs in the same frame.
TEST_F(LuaHostUpdate, RaisingUpdateLogsEveryFrameAndUnscaledGoesOn) {
    Host().CallLuaScript("failUpdate = true; CS_SetUnscaleUpdate(true)");
    Frames(3, 0.1f);
    EXPECT_EQ(ScriptTree::Global("updates"), "3");
    EXPECT_EQ(tree.LogLinesWith("ERROR: OVLuaScripteManager.Update, LuaScriptError: OVGameClient.update: ").size(), 3u);
    EXPECT_EQ(ScriptTree::Global("#unscaled"), "3");
}

TEST_F(LuaHostUpdate, UnscaledUpdateCountsFromTheSwitch) {
    // If these five seconds were counted, the first unscaled step would be about 5.05 instead of
    // 0.05.
    Frames(50, 0.1f);  // five seconds without the unscaled update
    Host().SetUpdateUnscale(true);
    Host().SetUpdateUnscale(true);  // the same value again changes nothing
    Frames(1, 0.05f);
    // An assertion, because the next line turns the entry into a number, and std::stod throws on
    // "nil".
    ASSERT_EQ(ScriptTree::Global("#unscaled"), "1");
    EXPECT_NEAR(std::stod(ScriptTree::Global("unscaled[1]")), 0.05, 1e-4);
    Host().SetUpdateUnscale(false);
    Frames(3, 0.1f);
    EXPECT_EQ(ScriptTree::Global("#unscaled"), "1");
}

TEST_F(LuaHostUpdate, UpdateGetsGameTime) {
    // A frame of 0.25 s is well past the cooldown, so the last frame also calls update and
    // lastTime is the current time.
    Frames(4, 0.25f);
    EXPECT_NEAR(std::stod(ScriptTree::Global("lastTime")), engine::Time::time(), 1e-5);
}

// ---------------------------------------------------------------- quit

TEST(LuaHostQuit, QuitBeforeStartCallsNothingAndDisposes) {
    ScriptTree tree;
    Host().Init();
    ScriptTree::Run("OVGameClient = { onAppQuit = function() print('quit called') end }");
    Host().OnApplicationQuit();
    EXPECT_EQ(Host().State(), nullptr);
    EXPECT_TRUE(tree.LogLinesWith("quit called").empty());
}

TEST(LuaHostQuit, QuitAfterStartCallsOnAppQuitThenDisposes) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua",
                     std::string(kMinimalStart) + "function OVGameClient.onAppQuit(t) print('quit at', type(t)) end");
    ScriptTree::StartHost();
    Host().OnApplicationQuit();
    // The line can only be there if onAppQuit ran while the interpreter was still open; it gets
    // one number.
    EXPECT_EQ(tree.LogLinesWith("LUA: quit at\tnumber").size(), 1u);
    EXPECT_EQ(Host().State(), nullptr);
    EXPECT_FALSE(Host().IsInit());
    // With the interpreter gone, a call by name is dropped as it is before Start.
    EXPECT_NO_THROW(Host().CallLuaFunction("OVGameClient.onAppQuit", 1.0));
}

// An error in onAppQuit reaches the caller, but only after the interpreter is closed and the
// started state cleared, so a failing script cannot keep the host alive.
TEST(LuaHostQuit, RaisingQuitStillDisposes) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua",
                     std::string(kMinimalStart) + "function OVGameClient.onAppQuit() error('no') end");
    ScriptTree::StartHost();
    EXPECT_THROW(Host().OnApplicationQuit(), LuaScriptError);
    EXPECT_EQ(Host().State(), nullptr);
    EXPECT_FALSE(Host().IsInit());
}

}  // namespace
