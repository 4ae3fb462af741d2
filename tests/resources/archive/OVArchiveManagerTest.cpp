/*
 * Checks how relative resource names become full paths and how the files behind them are read.
 * Each fixture test gets its own game tree with the Android bridge in place, writes copies into
 * the update, patch or test-server folders, and compares the path that comes back as plain text,
 * "/../../" included. The results depend on shared state: the platform bridge, the engine's data
 * path, the UseTestServer flag and the language in force. Tests change these as they go, so the
 * order of the steps inside a test matters. Reading is covered apart from lookup, with captured
 * error lines showing which failures are logged and which stay quiet.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/GameTree.h"

#include <memory>
#include <string>
#include <vector>

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUILog.h"

namespace {

using RP = PlatformHelper::RuntimePlatform;
using ::testing::HasSubstr;

// A game tree under a temporary folder: the engine's data path is <tmp>/app/data, so the bridge's
// data root is <tmp>/app/data/../../, i.e. <tmp>.
class ArchiveTest : public ovtest::GameTreeTest {
protected:
    // Tests start on Android after the base set-up; those that need another platform call
    // UseBridge again.
    void SetUp() override {
        GameTreeTest::SetUp();
        UseBridge(RP::Android);
    }

    // The text the bridge gives for a path under its data root.
    std::string Root(const std::string& relative) const { return m_Tree.Join("app/data") + "/../../" + relative; }

};

const std::string kCfg = "gameconfig/restotex.map";

// The lookup takes the first regular file it finds, in the order update, patch, package. The
// package path is the last resort and is returned without a check that the file exists.
TEST_F(ArchiveTest, PhonesAndReleaseTakeUpdateThenPatchThenPackage) {
    struct Case {
        // The Dir flags create a folder with the file's own name, which a bare existence test
        // would mistake for a copy.
        bool updateFile, updateDir, patchFile, patchDir;
        std::string expected;  // relative to the data root
    };
    const std::vector<Case> cases = {
        {true, false, true, false, "autoupdate/" + kCfg},
        {true, false, false, false, "autoupdate/" + kCfg},
        {false, false, true, false, "patchfiles/" + kCfg},
        // A folder of the file's name is no copy.
        {false, true, true, false, "patchfiles/" + kCfg},
        {false, true, false, true, kCfg},
        // Nothing anywhere: the package path, whether or not a file is there.
        {false, false, false, false, kCfg},
    };
    for (RP platform : {RP::Android, RP::IPhonePlayer, RP::WindowsRelease}) {
        UseBridge(platform);
        for (const Case& c : cases) {
            // Each case gets a fresh tree, so copies written for the one before can't be found.
            // The app/data folder has to exist, because a path through "app/data/../../" only
            // resolves on POSIX systems if those folders are real.
            ovtest::TempDir tree;
            tree.MakeDir("app/data");
            // UseBridge ran before this tree was made, so the expected paths hold only if the data
            // path is read anew on each lookup.
            engine::Application::SetDataPath(tree.Join("app/data"));
            if (c.updateFile) tree.WriteFile("autoupdate/" + kCfg, "u");
            if (c.updateDir) tree.MakeDir("autoupdate/" + kCfg);
            if (c.patchFile) tree.WriteFile("patchfiles/" + kCfg, "p");
            if (c.patchDir) tree.MakeDir("patchfiles/" + kCfg);
            EXPECT_EQ(OVArchiveManager::GetPath(kCfg), tree.Join("app/data") + "/../../" + c.expected)
                << "platform " << static_cast<int>(platform) << ", expected " << c.expected;
        }
    }
}

// Both copies exist, yet these two platforms ignore them. With the test server on, the name just
// moves below testserver/, again without a file being there.
TEST_F(ArchiveTest, WindowsPlayerAndEditorReadDataStraightFromThePackage) {
    m_Tree.WriteFile("autoupdate/" + kCfg, "u");
    m_Tree.WriteFile("patchfiles/" + kCfg, "p");
    for (RP platform : {RP::WindowsPlayer, RP::WindowsEditor}) {
        UseBridge(platform);
        EXPECT_EQ(OVArchiveManager::GetPath(kCfg), Root(kCfg)) << static_cast<int>(platform);
        OVGame::Instance().UseTestServer = true;
        EXPECT_EQ(OVArchiveManager::GetPath(kCfg), Root("testserver/" + kCfg)) << static_cast<int>(platform);
        // Turned off inside the loop, because the first check for the next platform expects the
        // ordinary root.
        OVGame::Instance().UseTestServer = false;
    }
}

// With the flag on, the whole update, patch, package order is repeated below testserver/, and
// copies in the ordinary folders no longer count.
TEST_F(ArchiveTest, TestServerFlagSwitchesEveryDataRoot) {
    m_Tree.WriteFile("autoupdate/" + kCfg, "ordinary update copy");
    OVGame::Instance().UseTestServer = true;
    // The ordinary update copy is not the test server's.
    EXPECT_EQ(OVArchiveManager::GetPath(kCfg), Root("testserver/" + kCfg));
    // The files are added from the lowest rank up. Had the update copy been written first, it
    // would hide the patch copy and that step would prove nothing.
    m_Tree.WriteFile("testserver/patchfiles/" + kCfg, "p");
    EXPECT_EQ(OVArchiveManager::GetPath(kCfg), Root("testserver/patchfiles/" + kCfg));
    m_Tree.WriteFile("testserver/autoupdate/" + kCfg, "u");
    EXPECT_EQ(OVArchiveManager::GetPath(kCfg), Root("testserver/autoupdate/" + kCfg));

    // These two calls name one fixed folder and don't search. The patch path is returned although
    // an update copy exists, and below, patchfiles/ is returned although no file was written
    // there.
    EXPECT_EQ(OVArchiveManager::GetUpdatePath(kCfg), Root("testserver/autoupdate/" + kCfg));
    EXPECT_EQ(OVArchiveManager::GetPatchPath(kCfg), Root("testserver/patchfiles/" + kCfg));
    OVGame::Instance().UseTestServer = false;
    EXPECT_EQ(OVArchiveManager::GetUpdatePath(kCfg), Root("autoupdate/" + kCfg));
    EXPECT_EQ(OVArchiveManager::GetPatchPath(kCfg), Root("patchfiles/" + kCfg));
}

// Bundles have a package folder of their own, Orvane/resource/, where GetPath uses the data root
// itself. With the flag on, test-server copies are tried first, then the ordinary bundle lookup
// runs unchanged.
TEST_F(ArchiveTest, BundlePathPrefersAnExistingTestServerCopyElseFallsBack) {
    const std::string bundle = "ui/ui.bundle";
    const std::string package = m_Tree.Join("app/data") + "/../../Orvane/resource/";
    EXPECT_EQ(OVArchiveManager::GetBundlePath(bundle), package + bundle);

    OVGame::Instance().UseTestServer = true;
    // No test-server copy: the ordinary bundle path, which itself prefers an update copy.
    EXPECT_EQ(OVArchiveManager::GetBundlePath(bundle), package + bundle);
    m_Tree.WriteFile("autoupdate/" + bundle, "u");
    EXPECT_EQ(OVArchiveManager::GetBundlePath(bundle), Root("autoupdate/" + bundle));
    // A folder where the test-server copy would be does not count.
    m_Tree.MakeDir("testserver/autoupdate/" + bundle);
    EXPECT_EQ(OVArchiveManager::GetBundlePath(bundle), Root("autoupdate/" + bundle));
    // The update entry below testserver/ is still a folder, so the search passes over it and takes
    // the patch file.
    m_Tree.WriteFile("testserver/patchfiles/" + bundle, "tp");
    EXPECT_EQ(OVArchiveManager::GetBundlePath(bundle), Root("testserver/patchfiles/" + bundle));

    // Synchronous loads and the writable copy have no test-server form.
    EXPECT_EQ(OVArchiveManager::GetBundlePathWithoutWWW(bundle), Root(bundle));
    // tempdata/user.cfg was never written: a writable path is given for a file that has yet to be
    // made.
    EXPECT_EQ(OVArchiveManager::GetWritablePath("tempdata/user.cfg"), package + "tempdata/user.cfg");
}

// Shows which calls swap a name for its language copy, and on which platforms. The mapping works
// on the name alone in the editor, where none of the language files exist.
TEST_F(ArchiveTest, DesktopPlatformsResolveTheLanguageCopy) {
    // Several languages on, English in force and not the major language.
    m_Tree.WriteFile(
        OVUILanguage::LanguageConfigFile,
        "<language enable=\"1\" enablemultiplanguage=\"1\" majorlanguage=\"chs\">"
        "<SysLanguage><LanguageName name=\"en\" priority=\"2\"/><LanguageName name=\"chs\" priority=\"1\"/>"
        "</SysLanguage></language>");
    // Reads the configuration written just above, so it has to come after WriteFile and before
    // Init.
    OVUILanguage::Instance().InitLanguageConfig();
    OVUILanguage::Instance().Init("");
    // The paths expected below are built from "en", so the test stops here if another language is
    // in force.
    ASSERT_EQ(OVUILanguage::Instance().GetCurrentLanguage(), "en");

    const std::string ui = "ui/uiupdate.ui";
    const std::string text = "gameconfig/autoupdate.string";
    UseBridge(RP::WindowsEditor);
    EXPECT_EQ(OVArchiveManager::GetPath(ui), Root("dis_en/resource_en/" + ui));
    // Configuration files map differently from other resources: "gameconfig/autoupdate.string"
    // becomes "dis_engameconfig_en/autoupdate.string", with no separator after dis_en, while ui/
    // files go below dis_en/resource_en/.
    EXPECT_EQ(OVArchiveManager::GetUpdatePath(text), Root("autoupdate/dis_engameconfig_en/autoupdate.string"));
    EXPECT_EQ(OVArchiveManager::GetBundlePathWithoutWWW(ui), Root("dis_en/resource_en/" + ui));
    // The writable copy is never a language copy.
    EXPECT_EQ(OVArchiveManager::GetWritablePath(ui), m_Tree.Join("app/data") + "/../../Orvane/resource/" + ui);

    // The release build does look for copies, and the patch copy of a language lies below
    // patchfiles/multiple/en/. GetPath needs the file to exist before it picks that folder.
    UseBridge(RP::WindowsRelease);
    m_Tree.WriteFile("patchfiles/multiple/en/" + ui, "p");
    EXPECT_EQ(OVArchiveManager::GetPath(ui), Root("patchfiles/multiple/en/" + ui));
    EXPECT_EQ(OVArchiveManager::GetPatchPath(ui), Root("patchfiles/multiple/en/" + ui));

    // The phones map only the paths their callers choose to map.
    UseBridge(RP::Android);
    EXPECT_EQ(OVArchiveManager::GetPath(ui), Root(ui));
    EXPECT_EQ(OVArchiveManager::GetPatchPath(ui), Root("patchfiles/" + ui));
}

// An empty name is valid and gives the folder itself with its closing slash, so callers can append
// to it. Unlike a refused name, it logs nothing.
TEST_F(ArchiveTest, EmptyRelativePathGivesTheRoots) {
    EXPECT_EQ(OVArchiveManager::GetPath(""), Root(""));
    EXPECT_EQ(OVArchiveManager::GetUpdatePath(""), Root("autoupdate/"));
    EXPECT_EQ(OVArchiveManager::GetPatchPath(""), Root("patchfiles/"));
    EXPECT_EQ(OVArchiveManager::GetWritablePath(""), m_Tree.Join("app/data") + "/../../Orvane/resource/");
    EXPECT_TRUE(ErrorLines().empty());
}

// A refused name gives an empty path from each lookup, and at least the first refusal is logged.
// Parent steps are caught with either slash, also in the middle of a name, and so are absolute
// paths. A "." step is refused too, although gameconfig/./ok.cfg would stay inside the root.
TEST_F(ArchiveTest, NamesThatLeaveTheirRootAreRefused) {
    // Seen from the autoupdate folder, "../secret.txt" would name this very file, so the empty
    // result comes from the refusal and not from a missing file.
    m_Tree.WriteFile("secret.txt", "outside the data root");
    m_Tree.WriteFile("gameconfig/ok.cfg", "ok");
    const std::vector<std::string> refused = {"../secret.txt", "gameconfig/../../secret.txt", "..\\secret.txt",
                                              "/etc/passwd", "gameconfig/./ok.cfg"};
    for (const std::string& name : refused) {
        EXPECT_EQ(OVArchiveManager::GetPath(name), "") << name;
        EXPECT_EQ(OVArchiveManager::GetUpdatePath(name), "") << name;
        EXPECT_EQ(OVArchiveManager::GetPatchPath(name), "") << name;
        EXPECT_EQ(OVArchiveManager::GetBundlePath(name), "") << name;
        EXPECT_EQ(OVArchiveManager::GetBundlePathWithoutWWW(name), "") << name;
        EXPECT_EQ(OVArchiveManager::GetWritablePath(name), "") << name;
        // An empty path can be handed straight to the reader, which answers with an empty string.
        EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(name)), "") << name;
    }
    const std::vector<std::string> errors = ErrorLines();
    // Calling front() on an empty vector is undefined, so this check has to stop the test first.
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.front(), HasSubstr("OVArchiveManager refused path \"../secret.txt\""));
    // The same file loads under its plain name, so it was the "./" spelling that was refused.
    EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath("gameconfig/ok.cfg")), "ok");
}

// LoadFile takes a full path. An empty file gives a present but empty buffer, while a missing
// file, a folder and an empty path give none, without an error line.
TEST_F(ArchiveTest, LoadFileReadsWholeFilesAndAnswersNoneForMissingOnes) {
    // The length is needed because the data begins with a zero byte: a plain C string would end
    // there and leave nothing. The seven bytes are 00, 01, FF, z, i, p and 00.
    const std::string binary("\x00\x01\xFFzip\x00", 7);
    m_Tree.WriteFile("raw/blob.bin", binary);
    m_Tree.WriteFile("raw/empty.bin", "");
    m_Tree.MakeDir("raw/folder.bin");

    const auto blob = OVArchiveManager::LoadFile(m_Tree.Join("raw/blob.bin"));
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(std::string(blob->begin(), blob->end()), binary);
    const auto empty = OVArchiveManager::LoadFile(m_Tree.Join("raw/empty.bin"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(OVArchiveManager::LoadFile(m_Tree.Join("raw/missing.bin")).has_value());
    EXPECT_FALSE(OVArchiveManager::LoadFile(m_Tree.Join("raw/folder.bin")).has_value());
    EXPECT_FALSE(OVArchiveManager::LoadFile("").has_value());
    EXPECT_TRUE(ErrorLines().empty());
}

// The mark selects the decoding and is then dropped. Without a mark the text comes back unchanged,
// carriage returns included.
TEST_F(ArchiveTest, LoadXMLStringHonoursAndStripsTheByteOrderMark) {
    m_Tree.WriteFile("gameconfig/bom.xml", "\xEF\xBB\xBF<internal/>");
    m_Tree.WriteFile("gameconfig/plain.cfg", "line1\r\nline2\n");
    // Ten bytes: the two-byte little-endian UTF-16 mark, then four characters of two bytes each.
    // The result is the four-character UTF-8 string "<a/>".
    m_Tree.WriteFile("gameconfig/utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10));
    EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath("gameconfig/bom.xml")), "<internal/>");
    EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath("gameconfig/plain.cfg")), "line1\r\nline2\n");
    EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath("gameconfig/utf16.xml")), "<a/>");
}

// A missing loose file is an ordinary case and gives an empty string. A path inside the package
// goes through the platform's own reader, and its failure is reported.
TEST_F(ArchiveTest, MissingTextFileIsQuietButAnUnreadablePackagedFileIsLogged) {
    EXPECT_EQ(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath("gameconfig/missing.xml")), "");
    EXPECT_TRUE(ErrorLines().empty());

    const std::string packaged = "jar:file:///data/app/base.apk!/assets/gameconfig/missing.xml";
    EXPECT_EQ(OVArchiveManager::LoadXMLString(packaged), "");
    // The platform's read error, then the reader's own line.
    const std::vector<std::string> errors = ErrorLines();
    // The exact count also shows that the loose file above added no line.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("OVArchiveManager.LoadFile native load failed, File: " + packaged));
    EXPECT_THAT(errors[1],
                HasSubstr("OVArchiveManager.LoadXMLString load xml file failed, buf is null, File: " + packaged));
}

// The test is a case-sensitive match at the very start of the path: the bare prefix is enough, and
// the same text further in is not.
TEST(ArchiveManager, AndroidAssetFilesAreTheJarPaths) {
    EXPECT_TRUE(OVArchiveManager::IsAndroidAssetFile("jar:file:///data/app/base.apk!/assets/x"));
    EXPECT_TRUE(OVArchiveManager::IsAndroidAssetFile("jar:file://"));
    EXPECT_FALSE(OVArchiveManager::IsAndroidAssetFile(""));
    EXPECT_FALSE(OVArchiveManager::IsAndroidAssetFile("JAR:FILE://x"));
    EXPECT_FALSE(OVArchiveManager::IsAndroidAssetFile("/sdcard/jar:file://x"));
}

// Uses no fixture, since the fixture would install a bridge.
TEST(ArchiveManager, WithoutABridgeNothingResolves) {
    // This is the precondition of the whole test. With a bridge left in place, the empty results
    // below would no longer say anything about its absence.
    ASSERT_EQ(PlatformHelper::Instance(), nullptr);
    EXPECT_EQ(OVArchiveManager::GetPath("gameconfig/ovinternal.cfg"), "");
    EXPECT_EQ(OVArchiveManager::GetWritablePath(""), "");
    EXPECT_FALSE(OVArchiveManager::LoadFile("jar:file://x").has_value());
}

}  // namespace
