// The scripts' folder functions: folders under the writable folder are created and deleted;
// a path that leaves it is refused with a log line and nothing is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
namespace fs = std::filesystem;

// Runs the folder functions through a Lua host and checks the outcome on disk and in the log.
// SetUp builds a scratch tree in which Orvane/resource is the writable folder and its siblings lie
// outside, and writes the start script before the host starts. A second group passes patterns and
// texts to the regexp function and reads the answer from a Lua global.
class LuaUtilsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        tree.dir.MakeDir("Orvane/resource");
        ScriptTree::StartHost();
        writable = tree.Root() + "/Orvane/resource/";
    }
    void TearDown() override { engine::Engine::Instance().Reset(); }

    void Call(const std::string& function, const std::string& path) {
        // Long brackets keep Lua from reading escapes, so a backslash in the path arrives
        // unchanged.
        ScriptTree::Run(function + "([[" + path + "]])");
    }

    ScriptTree tree;
    std::string writable;
};

TEST_F(LuaUtilsFolders, CreateAndDeleteInsideTheWritableFolder) {
    Call("CS_CreateDir", writable + "screenshot/2026");
    EXPECT_TRUE(fs::is_directory(writable + "screenshot/2026"));
    // The file makes the delete below take a folder tree that is not empty.
    tree.dir.WriteFile("Orvane/resource/screenshot/2026/a.png", "x");
    Call("CS_DeleteDir", writable + "screenshot");
    EXPECT_FALSE(fs::exists(writable + "screenshot"));
    EXPECT_TRUE(tree.LogLinesWith("refused").empty());
}

TEST_F(LuaUtilsFolders, PathsLeavingTheWritableFolderAreRefused) {
    tree.dir.WriteFile("gameconfig/keep.txt", "data");
    // The second path begins with the writable folder's text, yet two steps up from
    // Orvane/resource reach the root, so it ends at the same gameconfig as the first.
    const std::string cases[] = {
        tree.Root() + "/gameconfig",            // the game data
        writable + "../../gameconfig",          // climbing out
        writable,                               // the writable folder itself
    };
    for (const std::string& path : cases) {
        Call("CS_DeleteDir", path);
        EXPECT_TRUE(fs::exists(tree.Root() + "/gameconfig/keep.txt")) << path;
    }
    EXPECT_TRUE(fs::is_directory(writable));
    Call("CS_CreateDir", tree.Root() + "/outside");
    EXPECT_FALSE(fs::exists(tree.Root() + "/outside"));
    // Three refused deletes and one refused create, one log line each.
    EXPECT_EQ(tree.LogLinesWith("refused a path outside the writable folder").size(), 4u);
}

}  // namespace

namespace {

TEST(LuaUtilsRegexp, MatchesAnywhereInTheTextAndRaisesForABadPattern) {
    ovtest::ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
    ovtest::ScriptTree::StartHost();
    struct Case {
        const char* pattern;
        const char* text;
        const char* expected;
    };
    // Patterns are unescaped twice, by C++ and by the quoted Lua string: four backslashes before d
    // become two, then one.
    const Case cases[] = {
        {"^\\\\d{3}$", "123", "true"},       {"^\\\\d{3}$", "1234", "false"}, {"ab+c", "xxabbbcyy", "true"},
        {"[\\\\x{4e00}-\\\\x{9fa5}]", "名字", "true"}, {"^[a-z_]+$", "Name", "false"},
    };
    for (const Case& c : cases) {
        ovtest::ScriptTree::Run(std::string("r = tostring(CS_StrMatchRegexp(\"") + c.pattern + "\", \"" + c.text + "\"))");
        EXPECT_EQ(ovtest::ScriptTree::Global("r"), c.expected) << c.pattern << " on " << c.text;
    }
    ovtest::ScriptTree::Run("ok, err = pcall(CS_StrMatchRegexp, '(', 'x'); r = tostring(ok) .. ' ' .. tostring(err)");
    const std::string r = ovtest::ScriptTree::Global("r");
    EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
    EXPECT_NE(r.find("invalid pattern"), std::string::npos) << r;
    // A long text does not exhaust the stack.
    ovtest::ScriptTree::Run("r = tostring(CS_StrMatchRegexp('(a|b)*c', string.rep('ab', 200000) .. 'c'))");
    // The text has 400001 characters, and the group repeats once for each a or b before the final
    // c.
    EXPECT_EQ(ovtest::ScriptTree::Global("r"), "true");
}

}  // namespace
