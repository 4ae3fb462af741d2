// The data-file script API driven by real Lua scripts: CS_OpenFile and the methods of the
// "OVAssetFile" handles, on files written into a temporary game tree. The scripts get the full
// paths of the files as globals (callers pass resolved paths).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lualib/LuaApi.h"
#include "resources/OVAssetFileManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Each test gets its own fixture object, so a new script tree and a newly started Lua host. File()
// puts a data file on disk and hands its path to the scripts, ScriptTree::Run executes a script
// against those globals, and G() reads an expression back as text for the checks.
class LuaAssetFileScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The start script has to be in the tree before StartHost runs. An empty init is enough,
        // because the tests run their own script text afterwards.
        tree.WriteScript("ovgameclient.lua", "OVGameClient = {}\nfunction OVGameClient.init() end\n");
        ScriptTree::StartHost();
    }
    // The manager is shared by the whole process. Files a test leaves open would stay in its list
    // and upset the Files() checks of the next test.
    void TearDown() override { OVAssetFileManager::Instance().ResetForTests(); }

    // Writes the data file and sets the Lua global `global` to its full path.
    void File(const std::string& global, const std::string& relative, const std::string& content) {
        tree.Write(relative, content);
        lua_State* L = OVLuaScripteManager::Instance().State();
        const std::string path = tree.dir.Join(relative);
        // Pushed with its length, then popped by lua_setglobal, so the Lua stack ends as high as
        // it began.
        lua_pushlstring(L, path.data(), path.size());
        lua_setglobal(L, global.c_str());
    }

    static std::string G(const std::string& expr) { return ScriptTree::Global(expr); }

    ScriptTree tree;
};

TEST_F(LuaAssetFileScriptTest, TheGlobalAndTheMethodsAreRegistered) {
    EXPECT_EQ(G("type(CS_OpenFile)"), "function");
    File("path", "data/a.txt", "a");
    ScriptTree::Run("f = CS_OpenFile(path, 'r')");
    EXPECT_EQ(G("type(f)"), "userdata");
    for (const char* m : {"Read", "Lines", "Seek", "Close", "Flush", "SetVBuf", "Write"}) {
        EXPECT_EQ(G(std::string("type(f.") + m + ")"), "function") << m;
    }
    // The metatable is its own method table. The last test relies on this when it takes m.Read and
    // the others from getmetatable(f) to call them without a handle.
    EXPECT_EQ(G("getmetatable(f).__index == getmetatable(f)"), "true");
}

TEST_F(LuaAssetFileScriptTest, OpenGivesNilForMissingEmptyAndUnnamedFiles) {
    File("missing", "data/none.txt", "");
    // File() creates the file it names, so it is deleted again here. The global keeps a path where
    // nothing exists, which is a different case from the empty file below.
    std::remove(tree.dir.Join("data/none.txt").c_str());
    File("empty", "data/empty.bin", "");
    ScriptTree::Run(R"(
        a = CS_OpenFile(missing, 'r')
        b = CS_OpenFile(empty, 'rb')
        c = CS_OpenFile('', 'r')
        d = CS_OpenFile()
    )");
    EXPECT_EQ(G("a"), "nil");
    EXPECT_EQ(G("b"), "nil");
    EXPECT_EQ(G("c"), "nil");
    EXPECT_EQ(G("d"), "nil");
    // A failed open must leave no entry behind in the manager's list.
    EXPECT_TRUE(OVAssetFileManager::Instance().Files().empty());
}

TEST_F(LuaAssetFileScriptTest, ReadsByCountModeAndLine) {
    // The literal is split after the byte-order mark because the "f" of "first" is a hex digit and
    // would otherwise become part of the \xBF escape.
    File("path", "data/t.txt", "\xEF\xBB\xBF" "first\r\nsecond\nthird\nfourth\nrest of it");
    ScriptTree::Run(R"(
        f = CS_OpenFile(path, 'r')
        r = {}
        r[1] = f:Read(-1)          -- a negative count reads a line
        r[2] = f:Read('*l')
        r[3] = f:Lines()
        r[4] = f:Read('-3')        -- a numeric text is a count too
        r[5] = f:Read(2.9)         -- truncated: two bytes
        r[6] = f:Read('*n')
        r[7] = f:Read('bogus')
        r[8] = f:Read()            -- the rest
        r[9] = f:Read(1)
        r[10] = f:Lines()
        for i = 1, 10 do r[i] = tostring(r[i]) end
        out = table.concat(r, '|')
    )");
    // The mark is not part of the first line. After four lines "rest of it" remains: the count 2.9
    // takes "re", '*n' returns its fixed text and 'bogus' gives nil, neither moving the position,
    // so the plain Read gets "st of it". The tostring loop is needed because table.concat raises
    // an error on nil entries.
    EXPECT_EQ(G("out"),
              "first|second|third|fourth|re|sorry dear, this mode do not implement!|nil|st of it|nil|nil");
}

TEST_F(LuaAssetFileScriptTest, BinaryBytesKeepTheirExactLength) {
    // The length 6 is given because the string would otherwise end at the first zero byte.
    File("path", "data/b.bin", std::string("a\0b\nc\0", 6));
    ScriptTree::Run(R"(
        f = CS_OpenFile(path, 'rb')
        l1 = f:Lines()
        l2 = f:Lines()
        l3 = f:Lines()
        f:Seek('set', 1)
        four = f:Read(4)       -- three left after this: the next count of four gives nil
        f:Seek('cur', -2)
        last = f:Read(4)
        pos = f:Seek('cur', 0)
    )");
    // The comparison is made inside Lua, so only plain text has to come back. The line is four
    // bytes long because binary lines keep their line feed.
    EXPECT_EQ(G("#l1 .. ':' .. (l1 == 'a\\0b\\n' and 'ok' or 'bad')"), "4:ok");
    EXPECT_EQ(G("#l2 .. ':' .. (l2 == 'c\\0' and 'ok' or 'bad')"), "2:ok");
    EXPECT_EQ(G("l3"), "nil");
    EXPECT_EQ(G("four == '\\0b\\nc'"), "true");
    EXPECT_EQ(G("last"), "nil");
    // Reading four bytes from 1 led to 5, and seeking back two led to 3. Only three bytes were
    // left there, so the read gave nil, yet it still moved the position to the end, 6.
    EXPECT_EQ(G("pos"), "6");
}

TEST_F(LuaAssetFileScriptTest, SeekReturnsThePositionOrMinusOne) {
    File("path", "data/s.txt", "0123456789");
    ScriptTree::Run(R"(
        f = CS_OpenFile(path, 'r')
        s = table.concat({ f:Seek('set', 3), f:Seek('cur', 2.7), f:Seek('end', -1), f:Seek('middle', 1),
                           f:Seek('set', -5), f:Seek() }, ',')
        tail = f:Read()
    )");
    // The steps are 3, then 3 + 2 = 5 with 2.7 truncated, then 10 - 1 = 9. The three refused seeks
    // give -1 and leave the position at 9, so the read that follows returns the last digit.
    EXPECT_EQ(G("s"), "3,5,9,-1,-1,-1");
    EXPECT_EQ(G("tail"), "9");
    EXPECT_EQ(tree.LogLinesWith("OVAssetFile:Seek file to unknown pos! File: " + tree.dir.Join("data/s.txt") +
                                ", Mode: middle")
                  .size(),
              1u);
}

TEST_F(LuaAssetFileScriptTest, ClosedFilesReadNothing) {
    File("path", "data/c.txt", "line\nmore\n");
    ScriptTree::Run(R"(
        f = CS_OpenFile(path, 'r')
        g = CS_OpenFile(path, 'r')
        before = f:Lines()
        f:Flush() f:SetVBuf('no') f:Write('ignored')
        after_noops = f:Lines()
        f:Close()
        lines = f:Lines()
        read = f:Read('*a')
        seek = f:Seek('set', 0)
        f:Close()
        other = g:Lines()
    )");
    EXPECT_EQ(G("before"), "line");
    // Flush, SetVBuf and Write between the two reads do not move the position.
    EXPECT_EQ(G("after_noops"), "more");
    EXPECT_EQ(G("lines"), "nil");
    EXPECT_EQ(G("read"), "nil");
    EXPECT_EQ(G("seek"), "-1");  // the handle still resolves: the file is only closed
    // Each open has its own position and its own open state, so g still starts at the first line
    // after f was read and closed.
    EXPECT_EQ(G("other"), "line");
    EXPECT_EQ(G("f ~= g"), "true");
    // Only g is still listed; the second Close of f took nothing else out.
    EXPECT_EQ(OVAssetFileManager::Instance().Files().size(), 1u);
}

TEST_F(LuaAssetFileScriptTest, GoneHandlesAndForeignValuesDoNothing) {
    File("path", "data/g.txt", "x\ny\n");
    ScriptTree::Run("f = CS_OpenFile(path, 'r')");
    lua_State* L = OVLuaScripteManager::Instance().State();
    lua_getglobal(L, "f");
    const std::int32_t number = OVLuaHandleTable::ToHandle(L, -1, "OVAssetFile");
    lua_pop(L, 1);
    ASSERT_NE(number, 0);
    // The script keeps its userdata, but the number in it no longer leads to a file. This differs
    // from a closed file, whose handle still resolves.
    OVLuaHandleTable::Instance().Remove(number);

    ScriptTree::Run(R"(
        r = { f:Read(1), f:Read('*a'), f:Lines(), f:Seek('set', 0) }
        n = select('#', f:Read(1)) .. select('#', f:Lines()) .. select('#', f:Seek('cur', 0))
             .. select('#', f:Close()) .. select('#', f:Flush()) .. select('#', f:SetVBuf())
             .. select('#', f:Write('x'))
        m = getmetatable(f)
        foreign = { m.Read({}), m.Lines(nil), m.Seek(42, 'set', 0), m.Read(io and io.stdout or 'text', 1) }
        m.Close(nil) m.Write()
    )");
    EXPECT_EQ(G("#r"), "0");
    // Read, Lines and Seek return one value even for a gone handle, and the other four methods
    // return none. That one value is nil, for Seek too, where a closed file gives -1.
    EXPECT_EQ(G("n"), "1110000");
    // next() finds an entry behind leading nils as well, so this shows that each of the four
    // foreign calls gave nil.
    EXPECT_EQ(G("next(foreign)"), "nil");
}

}  // namespace
