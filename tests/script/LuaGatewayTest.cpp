// The call gateway on a bare interpreter: batches of calls sharing one handler, and
// the function cache the host looks names up in.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lualib/LuaApi.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaFunctionCache.h"
#include "script/OVLuaGateway.h"

namespace {

// Runs the call gateway on an interpreter made by hand, without the script host. Bare opens the
// standard libraries, defines Ok, which counts its runs and doubles its argument, and Bad, which
// raises, and closes the interpreter when it leaves scope. The batch and single-call tests push a
// function, then its arguments, then call, and compare the stack height before and after, for good
// and raising calls. The cache test needs no interpreter: it stores plain numbers as references
// and reads them back by name.
class Bare {
public:
    Bare() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luaL_loadstring(L, R"(
            calls = 0
            function Ok(x) calls = calls + 1 return x * 2 end
            function Bad() error('bad call') end
        )");
        lua_pcall(L, 0, 0, 0);
    }
    ~Bare() { lua_close(L); }
    lua_State* L;
};

TEST(LuaGatewayBatch, ShareOneHandlerAndKeepTheStackThroughErrors) {
    Bare lua;
    lua_State* L = lua.L;
    lua_pushstring(L, "below");
    const int top = lua_gettop(L);
    {
        OVLuaGateway::Batch batch(L);
        const int inside = lua_gettop(L);
        EXPECT_EQ(inside, top + 1);  // the handler

        ASSERT_TRUE(OVLuaGateway::PushFunction(L, "Ok"));
        lua_pushnumber(L, 4);
        batch.Call("Ok", 1, 1);
        EXPECT_EQ(lua_tonumber(L, -1), 8);
        lua_pop(L, 1);

        ASSERT_TRUE(OVLuaGateway::PushFunction(L, "Bad"));
        lua_pushnumber(L, 1);
        try {
            batch.Call("Bad", 1, 0);
            ADD_FAILURE() << "no error";
        } catch (const LuaScriptError& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("Bad: ", 0), 0u) << text;
            EXPECT_NE(text.find("bad call"), std::string::npos) << text;
            EXPECT_NE(text.find("stack traceback"), std::string::npos) << text;
        }
        // Function, argument and error message are gone after the throw, while the handler keeps
        // its slot for the next call.
        EXPECT_EQ(lua_gettop(L), inside);

        // The batch goes on after the error; a result left at its end moves down.
        ASSERT_TRUE(OVLuaGateway::PushFunction(L, "Ok"));
        lua_pushnumber(L, 5);
        batch.Call("Ok", 1, 1);
    }
    // The result, 5 * 2 = 10, has taken the slot the handler held, so exactly one value stands
    // above "below".
    EXPECT_EQ(lua_gettop(L), top + 1);
    EXPECT_EQ(lua_tonumber(L, -1), 10);
    EXPECT_STREQ(lua_tostring(L, top), "below");
    lua_getglobal(L, "calls");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
}

TEST(LuaGatewayBatch, SingleCallsRestoreTheStackEitherWay) {
    Bare lua;
    lua_State* L = lua.L;
    const int top = lua_gettop(L);
    for (const char* name : {"Ok", "Bad"}) {
        ASSERT_TRUE(OVLuaGateway::PushFunction(L, name));
        lua_pushnumber(L, 1);
        const bool bad = std::string(name) == "Bad";
        if (bad) {
            EXPECT_THROW(OVLuaGateway::Call(L, name, 1, 0), LuaScriptError);
        } else {
            // Ok returns a value, but zero results are asked for, so nothing may stay behind.
            OVLuaGateway::Call(L, name, 1, 0);
        }
        EXPECT_EQ(lua_gettop(L), top) << name;
    }
}

// Names that the hash cannot tell apart (same length, ends and middle), names past the first
// growth of the table, and names that are views into longer texts.
TEST(LuaFunctionCache, FindsEachNameAmongCollisionsAndGrowth) {
    OVLuaFunctionCache cache;
    std::vector<std::string> names;
    std::string colliding = "Network.onReceiveMessageFromTheGameServer";
    for (char c = 'a'; c <= 't'; ++c) {
        colliding[10] = c;  // outside the bytes the hash samples
        names.push_back(colliding);
    }
    EXPECT_EQ(OVLuaFunctionCache::Hash(names[0]), OVLuaFunctionCache::Hash(names[1]));
    for (int i = 0; i < 100; ++i) names.push_back("F.f" + std::to_string(i));
    // Very short names, where a hash that samples ends and middle has few bytes to take or none.
    names.insert(names.end(), {"", "a", "ab", "abc", "abcd", "abcdefg", "abcdefgh"});
    std::set<std::string> unique(names.begin(), names.end());
    ASSERT_EQ(unique.size(), names.size());

    for (std::size_t i = 0; i < names.size(); ++i) {
        // The miss before each insert shows that an equal hash is not taken for an equal name.
        EXPECT_EQ(cache.Find(names[i]), nullptr) << names[i];
        cache.Insert(names[i], static_cast<int>(i) + 1);
    }
    EXPECT_EQ(cache.Size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int* ref = cache.Find(names[i]);
        ASSERT_NE(ref, nullptr) << names[i];
        EXPECT_EQ(*ref, static_cast<int>(i) + 1) << names[i];
    }
    const std::string longer = "F.f12345";
    // References are index + 1. The 20 colliding names come first, so "F.f12" has index 20 + 12 =
    // 32 and reference 33.
    EXPECT_EQ(*cache.Find(std::string_view(longer).substr(0, 5)), 1 + 20 + 12);  // "F.f12"
    EXPECT_EQ(cache.Find(std::string_view(longer).substr(0, 8)), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Find("F.f1"), nullptr);
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
