// The data-file object on its own: opening from whole files, text and binary reads, counts,
// seeks and closing, against files written into a temporary tree.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resources/OVAssetFile.h"
#include "resources/OVAssetFileManager.h"
#include "script/OVLuaHandleTable.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using Result = std::optional<std::string>;

OVAssetFileManager& Files() { return OVAssetFileManager::Instance(); }

class OVAssetFileTest : public ::testing::Test {
protected:
    void TearDown() override { Files().ResetForTests(); }

    // Writes the file and opens it through the manager.
    std::shared_ptr<OVAssetFile> Open(const std::string& content, const std::string& mode,
                                      const std::string& name = "data/file.txt") {
        tree.Write(name, content);
        return Files().OpenFile(tree.dir.Join(name), mode);
    }

    ScriptTree tree;
};

TEST_F(OVAssetFileTest, FailedOpensGiveNoneAndKeepNothing) {
    tree.Write("data/empty.txt", "");
    EXPECT_EQ(Files().OpenFile("", "r"), nullptr);
    EXPECT_EQ(Files().OpenFile(tree.dir.Join("data/missing.txt"), "r"), nullptr);
    EXPECT_EQ(Files().OpenFile(tree.dir.Join("data/empty.txt"), "rb"), nullptr);
    EXPECT_EQ(Files().OpenFile(tree.dir.Join("data"), "r"), nullptr);  // a folder is no file
    EXPECT_TRUE(Files().Files().empty());
    EXPECT_TRUE(tree.LogLinesWith("OVAssetFile:Open").empty());

    // Only the empty name is logged, by the object itself.
    OVAssetFile direct;
    EXPECT_FALSE(direct.Open("", "r"));
    EXPECT_FALSE(direct.IsOpen());
    EXPECT_EQ(tree.LogLinesWith("OVAssetFile:Open file failed! File Name is null or empty").size(), 1u);
    EXPECT_FALSE(direct.Open(tree.dir.Join("data/empty.txt"), "r"));
    EXPECT_EQ(direct.FileName(), tree.dir.Join("data/empty.txt"));
    EXPECT_EQ(tree.LogLinesWith("OVAssetFile").size(), 1u);
}

TEST_F(OVAssetFileTest, OpenFilesAreListedInOpeningOrder) {
    auto a = Open("a", "r", "data/a.txt");
    auto b = Open("b", "rb", "data/b.txt");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(Files().Files().size(), 2u);
    EXPECT_EQ(Files().Files()[0], a);
    EXPECT_EQ(Files().Files()[1], b);
    EXPECT_FALSE(a->IsBinary());
    EXPECT_TRUE(b->IsBinary());
    EXPECT_EQ(a->FileName(), tree.dir.Join("data/a.txt"));
}

// Text mode lines: every line end form, the byte-order marks, the last line without an end.
TEST_F(OVAssetFileTest, TextLinesHonourTheByteOrderMark) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    };
    const std::string utf16le("\xFF\xFE" "a\0\r\0\n\0\xE9\0\n\0z\0", 14);
    const std::string utf16be("\xFE\xFF" "\0a\0\r\0b", 8);
    const std::string utf32le("\xFF\xFE\0\0" "x\0\0\0\n\0\0\0y\0\0\0", 16);
    const std::vector<Case> cases = {
        {"plain", "one\ntwo\r\nthree\rfour", {"one", "two", "three", "four"}},
        {"final end", "a\n\n", {"a", ""}},
        {"utf-8 mark", "\xEF\xBB\xBFh\xC3\xA9\nx", {"h\xC3\xA9", "x"}},
        {"utf-16le", utf16le, {"a", "\xC3\xA9", "z"}},
        {"utf-16be", utf16be, {"a", "b"}},
        {"utf-32le", utf32le, {"x", "y"}},
        {"ill-formed", "\xFFq\n", {"\xEF\xBF\xBDq"}},
    };
    for (const Case& c : cases) {
        auto f = Open(c.content, "r");
        ASSERT_TRUE(f) << c.what;
        std::vector<std::string> got;
        while (Result line = f->ReadLine()) got.push_back(*line);
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ(f->ReadLine(), std::nullopt) << c.what;
        f->Close();
    }
}

TEST_F(OVAssetFileTest, ReadAllReturnsTheRestAsUtf8) {
    auto f = Open(std::string("\xFF\xFE" "a\0\n\0\xE9\0", 8), "r");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReadLine(), "a");
    EXPECT_EQ(f->Read("*a"), "\xC3\xA9");
    EXPECT_EQ(f->Read(""), "");  // at the end: empty, not none
    EXPECT_EQ(f->Seek("set", 0), 0);
    EXPECT_EQ(f->Read("*all"), "a\n\xC3\xA9");  // the mark is not text, even after seeking to 0

    // A mark-like sequence inside a plain UTF-8 file is text, not a mark.
    auto g = Open("ab\xEF\xBB\xBF" "c", "r", "data/g.txt");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Seek("set", 2), 2);
    EXPECT_EQ(g->Read(""), "\xEF\xBB\xBF" "c");
}

TEST_F(OVAssetFileTest, BinaryLinesKeepTheirLineFeed) {
    auto f = Open(std::string("ab\r\n\0c\nlast", 11), "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReadLine(), "ab\r\n");
    EXPECT_EQ(f->Read("*l"), std::string("\0c\n", 3));
    EXPECT_EQ(f->ReadLine(), "last");
    EXPECT_EQ(f->ReadLine(), std::nullopt);
    EXPECT_EQ(f->Seek("set", 3), 3);
    EXPECT_EQ(f->Read("*a"), std::string("\n\0c\nlast", 8));
    EXPECT_EQ(f->Read("*a"), "");
}

TEST_F(OVAssetFileTest, CountReadsNeedEveryByte) {
    for (const char* mode : {"r", "rb"}) {
        auto f = Open("12345", mode);
        ASSERT_TRUE(f) << mode;
        EXPECT_EQ(f->Read(-1), std::nullopt) << mode;
        EXPECT_EQ(f->Read(0), "") << mode;
        EXPECT_EQ(f->Read(2), "12") << mode;
        EXPECT_EQ(f->Read(4), std::nullopt) << mode;  // three left
        EXPECT_EQ(f->Seek("cur", 0), 5) << mode;       // and the position went to the end
        EXPECT_EQ(f->Read(1), std::nullopt) << mode;
        EXPECT_EQ(f->Seek("set", 2), 2) << mode;
        EXPECT_EQ(f->Read(3), "345") << mode;
        f->Close();
    }
}

TEST_F(OVAssetFileTest, ReadModes) {
    auto f = Open("42\nrest", "r");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Read("*n"), OVAssetFile::kNumberModeText);  // numbers are not parsed
    EXPECT_EQ(f->Read("*number"), "sorry dear, this mode do not implement!");
    EXPECT_EQ(f->Read("x"), std::nullopt);
    EXPECT_EQ(f->Read("a"), std::nullopt);
    EXPECT_EQ(f->Read("*line"), "42");
    EXPECT_EQ(f->Read(""), "rest");
}

TEST_F(OVAssetFileTest, Seeks) {
    auto f = Open("0123456789", "rb");
    ASSERT_TRUE(f);
    struct Step {
        const char* mode;
        int offset;
        int result;
    };
    const Step steps[] = {
        {"set", 4, 4}, {"cur", 2, 6},  {"cur", -6, 0}, {"end", 0, 10}, {"end", -3, 7},
        {"end", 5, 15},  // past the end is allowed; reads there give nothing
        {"set", -1, -1}, {"cur", -100, -1}, {"SET", 0, -1}, {"", 0, -1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f->Seek(s.mode, s.offset), s.result) << s.mode << " " << s.offset;
    }
    // The refused seeks left the position where it was.
    EXPECT_EQ(f->Seek("cur", 0), 15);
    EXPECT_EQ(f->Read(1), std::nullopt);
    EXPECT_EQ(f->ReadLine(), std::nullopt);
    EXPECT_EQ(f->Read("*a"), "");
    EXPECT_EQ(f->Seek("end", -1), 9);
    EXPECT_EQ(f->Read(1), "9");

    const std::string name = tree.dir.Join("data/file.txt");
    EXPECT_EQ(tree.LogLinesWith("OVAssetFile:Seek file to unknown pos! File: " + name + ", Mode: SET").size(), 1u);
    EXPECT_EQ(tree.LogLinesWith("OVAssetFile:Seek file to unknown pos!").size(), 2u);
}

TEST_F(OVAssetFileTest, ClosedFilesGiveNothingAndLeaveTheList) {
    auto f = Open("abc\n", "r");
    auto other = Open("x", "r", "data/x.txt");
    ASSERT_TRUE(f && other);
    const std::intptr_t number = f->GetLuaIntPtr();
    EXPECT_NE(number, 0);
    EXPECT_EQ(f->GetLuaIntPtr(), number);

    f->Close();
    EXPECT_FALSE(f->IsOpen());
    ASSERT_EQ(Files().Files().size(), 1u);
    EXPECT_EQ(Files().Files()[0], other);
    EXPECT_EQ(f->Read("*a"), std::nullopt);
    EXPECT_EQ(f->Read("*n"), std::nullopt);
    EXPECT_EQ(f->Read(0), std::nullopt);
    EXPECT_EQ(f->ReadLine(), std::nullopt);
    EXPECT_EQ(f->Seek("set", 0), -1);
    f->Close();  // closing twice is harmless

    // The handle number stays for the rest of the process.
    EXPECT_EQ(f->GetLuaIntPtr(), number);
    EXPECT_EQ(OVLuaHandleTable::Instance().Resolve<OVAssetFile>(static_cast<std::int32_t>(number)), f.get());

    // The manager closes only what it lists.
    Files().CloseFile(f.get());
    Files().CloseFile(other.get());
    EXPECT_FALSE(other->IsOpen());
    EXPECT_TRUE(Files().Files().empty());
}

TEST_F(OVAssetFileTest, CloseOfAFileOnlyTheListOwns) {
    std::weak_ptr<OVAssetFile> weak;
    {
        auto f = Open("abc", "r");
        ASSERT_TRUE(f);
        weak = f;
    }
    ASSERT_FALSE(weak.expired());
    OVAssetFile* raw = weak.lock().get();
    raw->Close();  // frees the object cleanly once it has left the list
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(Files().Files().empty());
}

}  // namespace
