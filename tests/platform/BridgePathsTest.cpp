// Folder layouts of the base, desktop, editor, desktop-release and iOS bridges.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/OVInternalConfig.h"
#include "engine/core/Application.h"
#include "engine/native/NativeSide.h"
#include "engine/native/RecordingNativeSide.h"
#include "platform/PlatformAndroid.h"
#include "platform/PlatformEditor.h"
#include "platform/PlatformHelper.h"
#include "platform/PlatformIOS.h"
#include "platform/PlatformWindows.h"
#include "platform/PlatformWindowsRelease.h"
#include "tests/support/TempDir.h"

namespace {

// One expected answer: op is the method name that Call looks up. Paths are compared as text, so
// segments such as "/../" must appear exactly as the bridge joins them.
struct PathRow {
    const char* op;
    std::string relative;
    std::string expected;
};

// Turns a method name into the call, so that layouts can be written as tables. A new path method
// needs a line here; a misspelt name reports a failure itself, since the empty string returned
// could otherwise match an empty expectation.
std::string Call(PlatformHelper& b, const std::string& op, const std::string& r) {
    if (op == "GetPath") return b.GetPath(r);
    if (op == "GetTestServerPath") return b.GetTestServerPath(r);
    if (op == "GetBundlePath") return b.GetBundlePath(r);
    if (op == "GetTestServerBundlePath") return b.GetTestServerBundlePath(r);
    if (op == "GetUpdatePath") return b.GetUpdatePath(r);
    if (op == "GetTestServerUpdatePath") return b.GetTestServerUpdatePath(r);
    if (op == "GetPatchPath") return b.GetPatchPath(r);
    if (op == "GetTestServerPatchPath") return b.GetTestServerPatchPath(r);
    if (op == "GetStreamAssetsPath") return b.GetStreamAssetsPath(r);
    if (op == "GetBundlePathWithoutWWW") return b.GetBundlePathWithoutWWW(r);
    if (op == "GetTestServerBundlePathWithoutWWW") return b.GetTestServerBundlePathWithoutWWW(r);
    if (op == "GetWritablePath") return b.GetWritablePath(r);
    ADD_FAILURE() << "unknown operation " << op;
    return "";
}

// The engine paths of a fresh tree: D = <tmp>/app/data, S = <tmp>/streaming, P = <tmp>/home/Documents.
class BridgePaths : public ::testing::Test {
protected:
    // The engine paths must be set before a bridge is initialised, because the iOS bridge works
    // out its folders from them in Init. The data folder lies two levels deep, so the "/../../"
    // the bridges append still ends inside the temporary tree.
    void SetUp() override {
        m_Tree.MakeDir("app/data");
        m_Tree.MakeDir("streaming");
        m_Tree.MakeDir("home/Documents");
        engine::Application::SetDataPath(D);
        engine::Application::SetStreamingAssetsPath(S);
        engine::Application::SetPersistentDataPath(P);
    }
    // The engine paths and the internal configuration are shared by the whole test program, so
    // values left here would reach later tests.
    void TearDown() override {
        engine::Application::ResetForTests();
        OVInternalConfig::Instance().TestPlatformId = 0;
    }

    // Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it.
    void ExpectTable(PlatformHelper& bridge, const std::vector<PathRow>& rows) {
        for (const PathRow& row : rows) {
            EXPECT_EQ(Call(bridge, row.op, row.relative), row.expected) << row.op << "(\"" << row.relative << "\")";
        }
    }

    // Creates a file (or a folder) at an absolute path inside the tree.
    void Make(const std::string& absolute, bool asFolder) {
        // rfind with position 0 matches only at the start, which makes this a prefix test. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(absolute.rfind(m_Tree.Path(), 0), 0u) << absolute;
        // The + 1 drops the separator after the tree's path. <tmp>/app/data/../../autoupdate/x
        // becomes app/data/../../autoupdate/x, which can be resolved on disk because SetUp made
        // app/data.
        const std::string relative = absolute.substr(m_Tree.Path().size() + 1);
        if (asFolder) {
            m_Tree.MakeDir(relative);
        } else {
            m_Tree.WriteFile(relative, "x");
        }
    }

    // Must stay above D, S and P: members are initialised in the order they are declared, and the
    // three paths are built from the tree.
    ovtest::TempDir m_Tree;
    const std::string D = m_Tree.Join("app/data");
    const std::string S = m_Tree.Join("streaming");
    const std::string P = m_Tree.Join("home/Documents");
};

TEST_F(BridgePaths, BaseBridgeLayout) {
    PlatformHelper bridge;
    const std::string r = "UI/Main.Bundle";  // used unchanged: no case or separator change
    // The tree holds no bundle files yet, so the two bundle lookups give the packaged location.
    // GetStreamAssetsPath ignores its argument and answers with the folder alone.
    ExpectTable(bridge, {
                            {"GetPath", r, D + "/../../UI/Main.Bundle"},
                            {"GetTestServerPath", r, D + "/../../testserver/UI/Main.Bundle"},
                            {"GetUpdatePath", r, D + "/../../autoupdate/UI/Main.Bundle"},
                            {"GetTestServerUpdatePath", r, D + "/../../testserver/autoupdate/UI/Main.Bundle"},
                            {"GetPatchPath", r, D + "/../../patchfiles/UI/Main.Bundle"},
                            {"GetTestServerPatchPath", r, D + "/../../testserver/patchfiles/UI/Main.Bundle"},
                            {"GetStreamAssetsPath", r, S + "/"},
                            {"GetBundlePathWithoutWWW", r, D + "/../../UI/Main.Bundle"},
                            {"GetTestServerBundlePathWithoutWWW", r, D + "/../../testserver/UI/Main.Bundle"},
                            {"GetWritablePath", r, D + "/../../Orvane/resource/UI/Main.Bundle"},
                            // The packaged bundles do not lie under the data root.
                            {"GetBundlePath", r, D + "/../../Orvane/resource/UI/Main.Bundle"},
                            {"GetTestServerBundlePath", r, D + "/../../Orvane/resource/testserver/UI/Main.Bundle"},
                            // An empty relative path gives the root.
                            {"GetPath", "", D + "/../../"},
                            {"GetUpdatePath", "", D + "/../../autoupdate/"},
                            {"GetWritablePath", "", D + "/../../Orvane/resource/"},
                        });
    // The base bridge reports the editor's platform value, the same one PlatformEditor gives.
    EXPECT_EQ(bridge.GetRuntimePlatform(), PlatformHelper::RuntimePlatform::WindowsEditor);
    EXPECT_EQ(bridge.GetPlatformId(), 0);
    EXPECT_TRUE(bridge.CheckUpdate());
}

TEST_F(BridgePaths, DesktopLayouts) {
    const std::string r = "ui/a.bundle";
    const std::string root = D + "/../../";
    // These rows hold for the three desktop bridges alike. What differs between them is the
    // packaged folder, which is kept in Variant below.
    const std::vector<PathRow> shared = {
        {"GetPath", r, root + r},
        {"GetTestServerPath", r, root + "testserver/" + r},
        {"GetUpdatePath", r, root + "autoupdate/" + r},
        {"GetTestServerUpdatePath", r, root + "testserver/autoupdate/" + r},
        {"GetPatchPath", r, root + "patchfiles/" + r},
        {"GetTestServerPatchPath", r, root + "testserver/patchfiles/" + r},
        {"GetWritablePath", r, root + r},  // the writable folder is the data root
        {"GetStreamAssetsPath", r, S + "/"},
    };
    struct Variant {
        const char* name;
        // Being move-only, the pointer lets the variants sit in a plain array, where each element
        // is built in place, but not in a vector filled from a braced list, which would copy them.
        std::unique_ptr<PlatformHelper> bridge;
        std::string packaged;
        PlatformHelper::RuntimePlatform runtime;
    };
    Variant variants[] = {
        {"windows", std::make_unique<PlatformWindows>(), D + "/../resource/",
         PlatformHelper::RuntimePlatform::WindowsPlayer},
        {"editor", std::make_unique<PlatformEditor>(), D + "/../../Orvane/resource/",
         PlatformHelper::RuntimePlatform::WindowsEditor},
        {"release", std::make_unique<PlatformWindowsRelease>(), D + "/../resource/",
         PlatformHelper::RuntimePlatform::WindowsRelease},
    };
    for (Variant& v : variants) {
        // The bridges share the same rows, so without the trace a failure would not say which
        // bridge gave the wrong path.
        SCOPED_TRACE(v.name);
        ExpectTable(*v.bridge, shared);
        // With no update or patch copy on disk, the bundle lookups and their WithoutWWW forms
        // agree. For "windows" the packaged folder is <tmp>/app/resource, one level above the data
        // folder; for "editor" it lies under <tmp>/Orvane.
        ExpectTable(*v.bridge, {
                                   {"GetBundlePathWithoutWWW", r, v.packaged + r},
                                   {"GetTestServerBundlePathWithoutWWW", r, v.packaged + "testserver/" + r},
                                   {"GetBundlePath", r, v.packaged + r},
                                   {"GetTestServerBundlePath", r, v.packaged + "testserver/" + r},
                               });
        EXPECT_EQ(v.bridge->GetRuntimePlatform(), v.runtime);
        EXPECT_TRUE(v.bridge->CheckUpdate());
    }
}

TEST_F(BridgePaths, IOSLayout) {
    PlatformIOS bridge;
    // UpdateFolder and PatchFolder are derived here from the persistent path: <tmp>/home/Documents
    // gives <tmp>/home/Library/Caches.
    bridge.Init();
    const std::string caches = m_Tree.Join("home") + "/Library/Caches";
    EXPECT_EQ(bridge.UpdateFolder(), caches);
    EXPECT_EQ(bridge.PatchFolder(), caches + "/patchfiles");

    // Unlike the base bridge, which uses the path unchanged, iOS lower-cases it and turns
    // backslashes into slashes; n is the expected result.
    const std::string r = "UI\\Main.Bundle";
    const std::string n = "ui/main.bundle";
    // This table has to run before the file below is created. While the caches are empty, GetPath
    // and the test-server lookups fall back to the package under D/resource.
    ExpectTable(bridge, {
                            {"GetUpdatePath", r, caches + "/resource/" + n},
                            {"GetTestServerUpdatePath", r, caches + "/resource/testserver/" + n},
                            {"GetPatchPath", r, caches + "/patchfiles/resource/" + n},
                            {"GetPath", r, D + "/resource/" + n},
                            {"GetTestServerPath", r, D + "/resource/" + n},
                            {"GetBundlePath", r, D + "/resource/" + n},
                            {"GetTestServerBundlePath", r, D + "/resource/" + n},
                            {"GetWritablePath", r, P + "/" + n},
                            // Left to the base rules, applied to the iOS operations.
                            {"GetTestServerPatchPath", r, D + "/resource/patchfiles/" + n},
                            {"GetBundlePathWithoutWWW", r, D + "/resource/" + n},
                            {"GetStreamAssetsPath", r, S + "/"},
                        });

    // A file the updater has written shadows the packaged copy for GetPath.
    Make(caches + "/resource/" + n, false);
    // The same call gave D/resource in the table. The new answer from the same bridge shows that
    // the disk is checked at the time of the call, not once in Init.
    EXPECT_EQ(bridge.GetPath(r), caches + "/resource/" + n);
}

TEST_F(BridgePaths, IOSCachesAreBesideThePersistentFolderWhateverItsName) {
    struct Case {
        std::string persistent;
        std::string caches;
    };
    // The last folder name is dropped, whatever its length, and "/Library/Caches" is added.
    // "/Documents" is ten characters, so cutting a fixed ten would spoil "/var/mobile/App/Data",
    // where only the five of "/Data" must go. For "/Documents" and for an empty path nothing is
    // left in front.
    const Case cases[] = {
        {"/var/mobile/App/Documents", "/var/mobile/App/Library/Caches"},
        {"/var/mobile/App/Documents/", "/var/mobile/App/Library/Caches"},  // a trailing separator
        {"/var/mobile/App/Data", "/var/mobile/App/Library/Caches"},        // not ten characters
        {"/Documents", "/Library/Caches"},
        {"", "/Library/Caches"},
    };
    for (const Case& c : cases) {
        engine::Application::SetPersistentDataPath(c.persistent);
        // A new bridge per case, initialised after the path is set, because Init is where the
        // folders are worked out.
        PlatformIOS bridge;
        bridge.Init();
        EXPECT_EQ(bridge.UpdateFolder(), c.caches) << c.persistent;
        EXPECT_EQ(bridge.PatchFolder(), c.caches + "/patchfiles") << c.persistent;
    }
}

TEST_F(BridgePaths, IOSTestServerCopies) {
    PlatformIOS bridge;
    bridge.Init();
    const std::string caches = m_Tree.Join("home") + "/Library/Caches";
    const std::string info = "gameconfig/localinfo.xml";
    // Without any test-server copy the normal packaged copy answers.
    EXPECT_EQ(bridge.GetTestServerPath(info), D + "/resource/" + info);
    // The packaged test-server copy counts only for the server list, and only when it is there.
    Make(D + "/resource/testserver/" + info, false);
    Make(D + "/resource/testserver/gameconfig/other.xml", false);
    EXPECT_EQ(bridge.GetTestServerPath(info), D + "/resource/testserver/" + info);
    // The test-server copy of other.xml is on disk and still passed over. The path returned names
    // a file that was not created, so the fallback is given without checking that it exists.
    EXPECT_EQ(bridge.GetTestServerPath("gameconfig/other.xml"), D + "/resource/gameconfig/other.xml");
    // The updater's test-server copy wins over both.
    Make(caches + "/resource/testserver/" + info, false);
    EXPECT_EQ(bridge.GetTestServerPath(info), caches + "/resource/testserver/" + info);
    // A test-server bundle never resolves to a patch copy.
    Make(caches + "/patchfiles/resource/ui/a.bundle", false);
    EXPECT_EQ(bridge.GetTestServerBundlePath("ui/a.bundle"), D + "/resource/ui/a.bundle");
}

// Update copy over patch copy over package; folders do not count as files.
TEST_F(BridgePaths, BundleCopiesAreTakenInOrder) {
    struct Case {
        // For one copy, at most one of the File and Dir flags may be set, since both would be
        // created at the same path.
        bool updateFile, updateDir, patchFile, patchDir;
        const char* expected;  // "update", "patch" or "package"
    };
    // Reading one row: in {false, true, true, false} a folder sits at the update path and a file
    // at the patch path, so the folder is skipped and the patch copy answers. With folders at both
    // paths the package is left.
    const Case cases[] = {
        {true, false, true, false, "update"},    {false, false, true, false, "patch"},
        {false, false, false, false, "package"}, {false, true, true, false, "patch"},
        {false, true, false, true, "package"},   {true, false, false, true, "update"},
    };
    using Factory = std::function<std::unique_ptr<PlatformHelper>()>;
    // Factories, not finished bridges, so each case starts from a newly built one.
    const std::pair<const char*, Factory> bridges[] = {
        {"base", [] { return std::make_unique<PlatformHelper>(); }},
        {"windows", [] { return std::make_unique<PlatformWindows>(); }},
        {"editor", [] { return std::make_unique<PlatformEditor>(); }},
        {"release", [] { return std::make_unique<PlatformWindowsRelease>(); }},
        {"ios", [] { return std::make_unique<PlatformIOS>(); }},
    };
    int n = 0;
    for (const auto& [name, make] : bridges) {
        for (const Case& c : cases) {
            auto bridge = make();
            // The iOS bridge needs Init before its update and patch paths are meaningful. The
            // others get the same call so that one loop serves them all.
            bridge->Init();
            // A fresh bundle name per case keeps the cases apart in one tree.
            const std::string r = "b" + std::to_string(n++) + ".bundle";
            // The locations come from the bridge itself, which lets the same cases run on
            // differing layouts. The fixed layouts are checked by the tests above.
            const std::string update = bridge->GetUpdatePath(r);
            const std::string patch = bridge->GetPatchPath(r);
            const std::string package = bridge->GetBundlePath(r);  // before any copy exists
            if (c.updateFile || c.updateDir) Make(update, c.updateDir);
            if (c.patchFile || c.patchDir) Make(patch, c.patchDir);
            const std::string expected = std::string(c.expected) == "update"  ? update
                                         : std::string(c.expected) == "patch" ? patch
                                                                              : package;
            // The pointer difference gives the index of the case in the table.
            EXPECT_EQ(bridge->GetBundlePath(r), expected) << name << " case " << (&c - cases);
        }
    }
}

TEST_F(BridgePaths, DesktopTestServerBundlesTakeTheTestServerCopiesInOrder) {
    const std::string r = "ui/t.bundle";
    const std::string root = D + "/../../";
    PlatformWindows windows;
    EXPECT_EQ(windows.GetTestServerBundlePath(r), D + "/../resource/testserver/" + r);
    // The patch copy comes before the update copy because the update copy outranks it: in the
    // other order the patch answer could not be seen.
    Make(root + "testserver/patchfiles/" + r, false);
    EXPECT_EQ(windows.GetTestServerBundlePath(r), root + "testserver/patchfiles/" + r);
    Make(root + "testserver/autoupdate/" + r, false);
    EXPECT_EQ(windows.GetTestServerBundlePath(r), root + "testserver/autoupdate/" + r);
    // The normal copies never answer for the test server.
    Make(root + "autoupdate/ui/u.bundle", false);
    // A different bundle name, so the test-server copies made above cannot answer. Its normal
    // update copy exists, yet the result is the packaged test-server path, which was not created.
    EXPECT_EQ(windows.GetTestServerBundlePath("ui/u.bundle"), D + "/../resource/testserver/ui/u.bundle");
}

TEST_F(BridgePaths, DesktopPublisherComesFromTheInternalConfiguration) {
    // The desktop and editor bridges answer with this value. The release bridge gives 105 and the
    // base bridge 0 whatever is set here, and TearDown puts the setting back to 0.
    OVInternalConfig::Instance().TestPlatformId = 107;
    EXPECT_EQ(PlatformWindows().GetPlatformId(), 107);
    EXPECT_EQ(PlatformEditor().GetPlatformId(), 107);
    EXPECT_EQ(PlatformWindowsRelease().GetPlatformId(), 105);
    EXPECT_EQ(PlatformHelper().GetPlatformId(), 0);
}

// The whole path is lowered, folders and extension included, and slashes already present stay as
// they are, so mixed separators come out uniform.
TEST(NomalizePath, LowerCasesAndUsesForwardSlashes) {
    EXPECT_EQ(PlatformHelper::NomalizePath("Gameconfig\\Lua\\Main.LUA"), "gameconfig/lua/main.lua");
    EXPECT_EQ(PlatformHelper::NomalizePath(""), "");
    EXPECT_EQ(PlatformHelper::NomalizePath("a/B\\c"), "a/b/c");
}

TEST(BaseBridge, LoadFileByNativeApiReadsTheWholeFileOrRaises) {
    ovtest::TempDir tree;
    // The explicit length keeps the text after the embedded nul: 5 + 1 + 8 = 14. Without it the
    // string would end after "bytes".
    const std::string content("bytes\0with nul", 14);
    tree.WriteFile("f.bin", content);
    tree.WriteFile("empty.bin", "");
    PlatformHelper bridge;

    // Three outcomes must stay apart: an empty name gives no value, an empty file gives a value
    // with no bytes, and a file that cannot be read throws.
    EXPECT_FALSE(bridge.LoadFileByNativeApi("").has_value());
    const auto bytes = bridge.LoadFileByNativeApi(tree.Join("f.bin"));
    ASSERT_TRUE(bytes.has_value());
    // Built from the iterator range so that the nul and the text behind it take part in the
    // comparison.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
    const auto empty = bridge.LoadFileByNativeApi(tree.Join("empty.bin"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_THROW(bridge.LoadFileByNativeApi(tree.Join("missing.bin")), std::runtime_error);
    tree.MakeDir("folder");
    // A folder exists on disk but has no content to read, so it must raise as a missing file does
    // and not pass for an empty one.
    EXPECT_THROW(bridge.LoadFileByNativeApi(tree.Join("folder")), std::runtime_error);
}

TEST(BaseBridge, NeutralAnswers) {
    PlatformHelper b;
    EXPECT_EQ(b.GetSystemLanguage(), "chs");
    EXPECT_TRUE(b.IsCPUArch64());
    EXPECT_TRUE(b.SetResetRes());
    EXPECT_TRUE(b.HasPermission("android.permission.CAMERA"));
    EXPECT_EQ(b.GetSdkChannelType(), "-1");
    EXPECT_FALSE(b.IsLogin());
    EXPECT_EQ(b.GetUserId(), "");
    EXPECT_EQ(b.GetBatteryPercent(), 0.0f);
    EXPECT_EQ(b.GcloudVoiceInit("app", "key"), PlatformHelper::GCLOUD_VOICE_SUCC);

    // Init is not called, since these answers do not depend on the folders it works out.
    PlatformIOS ios;
    EXPECT_FALSE(ios.CheckUpdate());  // an iOS build stays in boot state 0
    EXPECT_FALSE(ios.IsCPUArch64());
    EXPECT_EQ(ios.GetSystemLanguage(), "");
    EXPECT_EQ(ios.GetPlatformId(), 0);
    EXPECT_EQ(ios.GetSdkChannelType(), "-1");

    // The release bridge differs from PlatformWindows in its language, although their path layouts
    // are the same.
    PlatformWindowsRelease release;
    EXPECT_EQ(release.GetSystemLanguage(), "en");
    EXPECT_EQ(PlatformWindows().GetSystemLanguage(), "chs");
}

// ---------------------------------------------------------------- the variant by engine platform

class VariantChoice : public ::testing::Test {
protected:
    // The engine platform and the native side are shared by the whole test program. Clearing the
    // native side keeps scripted answers from reaching later tests.
    void TearDown() override {
        engine::Application::ResetForTests();
        engine::SetNative(nullptr);
    }
};

TEST_F(VariantChoice, EachEnginePlatformGetsItsBridge) {
    using RP = PlatformHelper::RuntimePlatform;
    struct Case {
        engine::RuntimePlatform engine;
        RP runtime;
        std::function<bool(PlatformHelper*)> isVariant;
    };
    // Linux and macOS have no bridge of their own and get the plain base class. Their check
    // compares typeid, because a dynamic_cast to PlatformHelper would succeed for any of the
    // bridges and prove nothing.
    const Case cases[] = {
        {engine::RuntimePlatform::WindowsPlayer, RP::WindowsPlayer,
         [](PlatformHelper* b) { return dynamic_cast<PlatformWindows*>(b) != nullptr; }},
        {engine::RuntimePlatform::WindowsEditor, RP::WindowsEditor,
         [](PlatformHelper* b) { return dynamic_cast<PlatformEditor*>(b) != nullptr; }},
        {engine::RuntimePlatform::IPhonePlayer, RP::IPhonePlayer,
         [](PlatformHelper* b) { return dynamic_cast<PlatformIOS*>(b) != nullptr; }},
        {engine::RuntimePlatform::Android, RP::Android,
         [](PlatformHelper* b) { return dynamic_cast<PlatformAndroid*>(b) != nullptr; }},
        {engine::RuntimePlatform::LinuxPlayer, RP::WindowsEditor,
         [](PlatformHelper* b) { return typeid(*b) == typeid(PlatformHelper); }},
        {engine::RuntimePlatform::OSXPlayer, RP::WindowsEditor,
         [](PlatformHelper* b) { return typeid(*b) == typeid(PlatformHelper); }},
    };
    for (const Case& c : cases) {
        // The platform has to be set first, since InitPlatformHelper chooses the bridge by it.
        engine::Application::SetPlatform(c.engine);
        PlatformHelper::InitPlatformHelper();
        PlatformHelper* bridge = PlatformHelper::Instance();
        // ASSERT, because the checks below dereference the pointer.
        ASSERT_NE(bridge, nullptr);
        const std::string name = engine::Application::PlatformName(c.engine);
        EXPECT_TRUE(c.isVariant(bridge)) << name;
        EXPECT_EQ(bridge->GetRuntimePlatform(), c.runtime) << name;
    }
}

TEST_F(VariantChoice, InitRunsOnTheNewBridgeAndAgainReplacesIt) {
    auto native = std::make_unique<engine::RecordingNativeSide>();
    // Ownership moves to the engine in SetNative, so this plain pointer is kept to inspect the
    // recorded calls. It may be used only while that native side stays installed.
    engine::RecordingNativeSide* side = native.get();
    // The answer must be registered before InitPlatformHelper, as the Android bridge asks for its
    // data path during Init.
    native->AddAnswer(std::nullopt, "getDataPath", std::string("/data/app/"));
    engine::SetNative(std::move(native));
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);

    PlatformHelper::InitPlatformHelper();
    auto* first = dynamic_cast<PlatformAndroid*>(PlatformHelper::Instance());
    ASSERT_NE(first, nullptr);
    // The value equals the scripted answer, which the bridge could only have got by asking the
    // native side.
    EXPECT_EQ(first->DataDir(), "/data/app/");  // Init ran
    ASSERT_FALSE(side->Calls().empty());

    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    // The second call changes the shared instance, so from here on first no longer stands for the
    // current bridge and should not be used.
    PlatformHelper::InitPlatformHelper();
    EXPECT_NE(dynamic_cast<PlatformWindows*>(PlatformHelper::Instance()), nullptr);
}

}  // namespace
