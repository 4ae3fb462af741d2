/*
 * Checks how key bindings travel between tempdata/keycode.cfg and the shared OVKeyCodeConfig
 * instance. The fixture installs a bridge that points the writable path at a temporary folder, so
 * a test can plant a file, call Init to read it, and read back what SetKeyCodeConfig wrote.
 * Because the instance outlives a single test, the tests begin with Init, which replaces the
 * bindings held in memory with those in the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OVKeyCodeConfig.h"
#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"

namespace {

using Bindings = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A bridge whose writable folder is the test's temporary folder.
class WritableBridge : public PlatformHelper {
public:
    explicit WritableBridge(std::string root) : m_Root(std::move(root)) {}
    std::string GetWritablePath(const std::string& relativePath) override { return m_Root + "/" + relativePath; }

private:
    std::string m_Root;
};

class KeyCodeConfig : public ::testing::Test {
protected:
    static constexpr const char* kFile = "tempdata/keycode.cfg";

    void SetUp() override {
        // The factory has to be in place before InitPlatformHelper, which is what puts the bridge
        // to use. It captures the fixture in order to reach its folder.
        PlatformHelper::SetFactory([this] { return std::make_unique<WritableBridge>(dir.Path()); });
        PlatformHelper::InitPlatformHelper();
    }
    // The factory holds a pointer to this fixture, so it must be dropped before the fixture is
    // destroyed.
    void TearDown() override { PlatformHelper::SetFactory(nullptr); }

    OVKeyCodeConfig& Config() { return OVKeyCodeConfig::Instance(); }
    std::string File() const { return dir.ReadFile(kFile); }
    // The file is written first because Init reads it during the call.
    void Load(const std::string& content) {
        dir.WriteFile(kFile, content);
        Config().Init();
    }

    ovtest::TempDir dir;
};

TEST_F(KeyCodeConfig, WithoutAFileEveryKeyIsItself) {
    Config().Init();
    EXPECT_TRUE(Config().Bindings().empty());
    // A key without a binding is answered with its own code, and that includes zero and negative
    // codes.
    for (int code : {0, 97, 273, -1}) EXPECT_EQ(Config().GetKeyCodeSetting(code), code);
    EXPECT_FALSE(dir.Exists(kFile)) << "reading creates nothing";
}

TEST_F(KeyCodeConfig, ReadsOnlyLinesOfExactlyTwoNumbers) {
    struct Case {
        const char* what;
        std::string content;
        Bindings expected;
    };
    // A line is split at each single space and must give exactly two parts, so "4  5" fails
    // because it has an empty middle part. Other white space, such as a tab, may stay inside a
    // part. The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit
    // an int literal.
    const Case cases[] = {
        {"two numbers and one number", "97 98\r\n119\r\n", {{97, 98}}},
        {"blank, three parts, double space, letters", "\r\n1 2 3\r\n4  5\r\na b\r\n6 x\r\n7 8\r\n", {{7, 8}}},
        {"signs and white space inside the parts", "+9 -10\r\n11\t 12\t\r\n", {{9, -10}, {11, 12}}},
        {"leading or trailing blank makes three parts", " 13 14\r\n15 16 \r\n", {}},
        {"out of 32-bit range", "2147483648 1\r\n2147483647 -2147483648\r\n", {{2147483647, -2147483647 - 1}}},
        {"byte-order mark and bare line feeds",
         "\xEF\xBB\xBF"
         "20 21\n22 23\r24 25",
         {{20, 21}, {22, 23}, {24, 25}}},
        {"a key bound twice takes the later line", "30 31\r\n32 33\r\n30 34\r\n", {{30, 34}, {32, 33}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        Load(c.content);
        EXPECT_EQ(Config().Bindings(), c.expected) << c.what;
    }
}

TEST_F(KeyCodeConfig, AReadBindingAnswersLookups) {
    Load("97 98\r\n");
    EXPECT_EQ(Config().GetKeyCodeSetting(97), 98);
    // Bindings work in one direction: 98 is only a target here, so looking it up gives 98 itself.
    EXPECT_EQ(Config().GetKeyCodeSetting(98), 98);
}

TEST_F(KeyCodeConfig, RebindingRewritesTheFileAndAnUnchangedBindLeavesIt) {
    Config().Init();
    Config().SetKeyCodeConfig(97, 98);
    EXPECT_EQ(File(), "97 98\r\n");
    Config().SetKeyCodeConfig(97, 99);
    EXPECT_EQ(File(), "97 99\r\n");
    EXPECT_EQ(Config().GetKeyCodeSetting(97), 99);

    // Replaces the file without telling the config, so that any rewrite by the next call would
    // show.
    dir.WriteFile(kFile, "marker");
    Config().SetKeyCodeConfig(97, 99);
    EXPECT_EQ(File(), "marker") << "an unchanged binding does not rewrite the file";
    EXPECT_EQ(dir.List("tempdata"), std::vector<std::string>{"keycode.cfg"}) << "no temporary file is left";
}

TEST_F(KeyCodeConfig, KeysKeepTheOrderTheyWereFirstBound) {
    Config().Init();
    Config().SetKeyCodeConfig(97, 1);
    Config().SetKeyCodeConfig(98, 2);
    // Rebinding 97 changes its value in place and does not move it behind 98.
    Config().SetKeyCodeConfig(97, 3);
    EXPECT_EQ(File(), "97 3\r\n98 2\r\n");

    Config().Init();
    EXPECT_EQ(Config().Bindings(), (Bindings{{97, 3}, {98, 2}})) << "what was written reads back";
}

TEST_F(KeyCodeConfig, ClearDeletesTheFile) {
    Load("97 98\r\n99 100\r\n");
    Config().ClearallKeyCodeSetting();
    EXPECT_FALSE(dir.Exists(kFile));
    EXPECT_TRUE(Config().Bindings().empty());
    for (int code : {97, 99}) EXPECT_EQ(Config().GetKeyCodeSetting(code), code);
    Config().ClearallKeyCodeSetting();  // nothing left to delete
    EXPECT_FALSE(dir.Exists(kFile));
}

TEST_F(KeyCodeConfig, AFailedWriteKeepsTheOldFileAndTheNextWriteStoresEverything) {
    Load("1 2\r\n");
    // New content goes to keycode.cfg.tmp first. A folder of that name makes the write fail before
    // the real file is touched.
    dir.MakeDir("tempdata/keycode.cfg.tmp");  // the temporary file cannot be made
    Config().SetKeyCodeConfig(3, 4);
    EXPECT_EQ(File(), "1 2\r\n");
    EXPECT_EQ(Config().GetKeyCodeSetting(3), 4) << "the binding holds in memory";

    std::filesystem::remove(dir.Join("tempdata/keycode.cfg.tmp"));
    // Each write stores the whole table, so the binding 3 to 4 that failed to reach the disk is
    // saved together with 5 to 6.
    Config().SetKeyCodeConfig(5, 6);
    EXPECT_EQ(File(), "1 2\r\n3 4\r\n5 6\r\n");
}

TEST_F(KeyCodeConfig, TheTempdataFolderIsMadeWhenMissing) {
    Config().Init();
    // Makes sure the folder really is missing, since otherwise the write below would prove
    // nothing.
    ASSERT_FALSE(dir.Exists("tempdata"));
    Config().SetKeyCodeConfig(10, 20);
    EXPECT_EQ(File(), "10 20\r\n");
}

}  // namespace
