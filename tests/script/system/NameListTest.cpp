// The asset name lists the scripts ask for: model names of the avatar part folders and
// animation names of a player model, read from the application's data folder.

#include <gtest/gtest.h>

#include <string>

#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Lays out files under bin/data of a script tree and asks the Lua host for names by part number or
// model name and an index that starts at 1. Folders are read on demand, so SetUp can start the
// host before any file exists. A folder that was found is remembered, so a test has to write its
// files before its first question about that folder.
class NameLists : public ::testing::Test {
protected:
    void SetUp() override { OVLuaScripteManager::Instance().Init(); }
    // The content is a filler, as the answers depend on file names alone.
    void Data(const std::string& relative) const { tree.Write("bin/data/" + relative, "x"); }
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("__v = tostring(" + expression + ")");
        return ScriptTree::Global("__v");
    }
    ScriptTree tree;
};

TEST_F(NameLists, PartNamesCountFromOneAndKeepThePartBeforeTheFirstDot) {
    Data("Avatar/face/b.prefab");
    Data("Avatar/face/a.prefab");
    Data("Avatar/face/hat.old.prefab");
    Data("Avatar/face/notes.txt");
    Data("Avatar/face/a.prefab.meta");
    Data("Avatar/face/deep/c.PREFAB");
    struct Case {
        const char* call;
        const char* name;
    };
    // The order is a, b, hat, c: sorted by name, with notes.txt and the .meta file taking no
    // index. hat.old.prefab is cut to hat, and .PREFAB counts as .prefab. Fractions are cut off,
    // so (2.9, 1.9) asks for (2, 1) and gives a.
    const Case cases[] = {
        {"CS_GetAvatarPartName(2, 1)", "a"},   {"CS_GetAvatarPartName(2, 2)", "b"},
        {"CS_GetAvatarPartName(2, 3)", "hat"}, {"CS_GetAvatarPartName(2, 4)", "c"},  // subfolders after files
        {"CS_GetAvatarPartName(2, 5)", ""},    {"CS_GetAvatarPartName(2, 0)", ""},
        {"CS_GetAvatarPartName(2, -1)", ""},   {"CS_GetAvatarPartName(2.9, 1.9)", "a"},
        {"CS_GetAvatarPartName(7, 1)", ""},    {"CS_GetAvatarPartName(-1, 1)", ""},
        {"CS_GetAvatarPartName(1, 1)", ""},  // no such folder
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.name) << c.call;
}

TEST_F(NameLists, AFolderIsReadOnceButAMissingOneIsLookedForAgain) {
    EXPECT_EQ(Eval("CS_GetAvatarPartName(3, 1)"), "");
    Data("Avatar/hair/long.prefab");
    EXPECT_EQ(Eval("CS_GetAvatarPartName(3, 1)"), "long");
    // bald sorts before long, so a second reading would put it at index 1; the empty index 2 shows
    // that it was not appended either.
    Data("Avatar/hair/bald.prefab");  // after the first reading: not seen
    EXPECT_EQ(Eval("CS_GetAvatarPartName(3, 1)"), "long");
    EXPECT_EQ(Eval("CS_GetAvatarPartName(3, 2)"), "");
}

TEST_F(NameLists, EachPartHasItsOwnFolder) {
    const char* folders[] = {"Actor/player", "Avatar/clouth", "Avatar/face", "Avatar/hair",
                             "Avatar/weapon", "Avatar/wing", "Avatar/facial"};
    // The position in the array is the part number, and the file name repeats it: part 4 must
    // answer m4, from Avatar/weapon, so a mixed-up folder shows by its digit.
    for (int part = 0; part < 7; ++part) Data(std::string(folders[part]) + "/m" + std::to_string(part) + ".prefab");
    for (int part = 0; part < 7; ++part) {
        EXPECT_EQ(Eval("CS_GetAvatarPartName(" + std::to_string(part) + ", 1)"), "m" + std::to_string(part));
    }
}

TEST_F(NameLists, PlayerAnimationsAreTheAnimFilesOfTheModel) {
    Data("Actor/player/hero/anim/run.anim");
    Data("Actor/player/hero/anim/idle.anim");
    Data("Actor/player/hero/anim/idle.anim.meta");
    Data("Actor/player/hero/anim/attack.prefab");
    // idle comes first although run was written first. The .meta and .prefab files are skipped, so
    // index 3 is already past the end.
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('hero', 1)"), "idle");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('hero', 2)"), "run");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('hero', 3)"), "");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('nobody', 1)"), "");
}

TEST_F(NameLists, APlayerNameThatLeavesTheDataFolderIsRefused) {
    // With /anim appended, the first name below leads to bin/anim, where this file lies. The empty
    // answer is therefore a refusal and not a missing folder.
    tree.Write("bin/anim/secret.anim", "x");  // bin/data/Actor/player/../../../anim
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('../../../anim/..', 1)"), "");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('/abs', 1)"), "");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName(nil, 1)"), "");
    // A refused name and an unknown model both answer with empty text; the log line tells them
    // apart.
    EXPECT_FALSE(tree.LogLinesWith("GetPlayerAnimName refused").empty());
}

TEST_F(NameLists, WithoutTheAuthoringFoldersEveryAnswerIsEmpty) {
    for (int part = 0; part < 7; ++part) EXPECT_EQ(Eval("CS_GetAvatarPartName(" + std::to_string(part) + ", 1)"), "");
    EXPECT_EQ(Eval("CS_GetPlayerAnimName('hero', 1)"), "");
}

}  // namespace
