// The scripts' folder functions: folders under the writable folder are created and deleted;
// a path that leaves it is refused with a log line and nothing is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "tests/script/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
namespace fs = std::filesystem;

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
        ScriptTree::Run(function + "([[" + path + "]])");
    }

    ScriptTree tree;
    std::string writable;
};

TEST_F(LuaUtilsFolders, CreateAndDeleteInsideTheWritableFolder) {
    Call("CS_CreateDir", writable + "screenshot/2026");
    EXPECT_TRUE(fs::is_directory(writable + "screenshot/2026"));
    tree.dir.WriteFile("Orvane/resource/screenshot/2026/a.png", "x");
    Call("CS_DeleteDir", writable + "screenshot");
    EXPECT_FALSE(fs::exists(writable + "screenshot"));
    EXPECT_TRUE(tree.LogLinesWith("refused").empty());
}

TEST_F(LuaUtilsFolders, PathsLeavingTheWritableFolderAreRefused) {
    tree.dir.WriteFile("gameconfig/keep.txt", "data");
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
    EXPECT_EQ(tree.LogLinesWith("refused a path outside the writable folder").size(), 4u);
}

}  // namespace
