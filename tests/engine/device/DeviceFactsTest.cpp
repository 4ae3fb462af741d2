// The engine's device and application facts the host can set or keep: the device identifier
// (machine id, the kept seed without one), the graphics device, the version, the link handler,
// the clipboard's file, the link log and the analytics wrapper.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Screen.h"
#include "engine/core/UrlLog.h"
#include "engine/native/AnalyticsWrapper.h"
#include "engine/native/RecordingNativeSide.h"
#include "tests/support/TempDir.h"

namespace {

using engine::SystemInfo;
namespace fs = std::filesystem;

// Uppercase digits are refused as well, so the identifier's form is pinned exactly.
bool IsLowerHex32(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The facts under test are process-wide statics, so TearDown puts each group back; otherwise one
// test's settings would leak into the next.
class DeviceFacts : public ::testing::Test {
protected:
    void SetUp() override { engine::Application::SetPersistentDataPath(dir.Join("persistent")); }
    void TearDown() override {
        SystemInfo::ResetForTests();
        engine::Application::ResetForTests();
        engine::Clipboard::ResetForTests();
        engine::AudioListener::ResetForTests();
        // Drops the native side a test may have installed, which also ends the life of the
        // recording object.
        engine::SetNative(nullptr);
    }
    // A fresh process's identifier: nothing worked out yet, the machine-id files as given.
    static std::string NewRun(std::vector<std::string> machineIdFiles) {
        SystemInfo::ResetForTests();
        // The test's own files take the place of the machine's, so results don't depend on where
        // the tests run.
        SystemInfo::SetMachineIdFiles(std::move(machineIdFiles));
        return SystemInfo::deviceUniqueIdentifier();
    }

    // Members are destroyed after TearDown, so this folder object still exists while the statics
    // are being reset.
    ovtest::TempDir dir;
};

// Files "a" and "a2" hold the same id with and without white space around it, so both must lead to
// the same identifier.
TEST_F(DeviceFacts, TheFirstReadableMachineIdFileIsUsed) {
    dir.WriteFile("empty", "\n");
    dir.WriteFile("a", "  aaaa1111\n");
    dir.WriteFile("a2", "aaaa1111");
    dir.WriteFile("b", "bbbb2222\n");
    const std::string a = NewRun({dir.Join("a")});
    EXPECT_TRUE(IsLowerHex32(a)) << a;
    // A missing or empty file is skipped; surrounding white space is not part of the id.
    EXPECT_EQ(NewRun({dir.Join("missing"), dir.Join("empty"), dir.Join("a2"), dir.Join("b")}), a);
    // The order of the list decides: with "b" in front its id is used, although "a" is readable
    // too.
    EXPECT_NE(NewRun({dir.Join("b"), dir.Join("a")}), a);
    EXPECT_FALSE(dir.Exists("persistent/device-seed")) << "a machine with an id needs no seed";
}

TEST_F(DeviceFacts, WithoutAMachineIdARandomSeedIsKeptAcrossRuns) {
    const std::string first = NewRun({dir.Join("missing")});
    EXPECT_TRUE(IsLowerHex32(first)) << first;
    const std::string seed = dir.ReadFile("persistent/device-seed");
    ASSERT_FALSE(seed.empty());
    EXPECT_EQ(seed.find(first), std::string::npos) << "the seed is hashed like a machine id";
    // No temporary file may stay behind once the seed is stored.
    EXPECT_FALSE(dir.Exists("persistent/device-seed.tmp"));
    // NewRun forgets what was worked out in memory, so the same identifier can only come from the
    // seed kept on disk.
    EXPECT_EQ(NewRun({dir.Join("missing")}), first);

    // Another installation (another persistent folder) gets another seed.
    engine::Application::SetPersistentDataPath(dir.Join("other"));
    EXPECT_NE(NewRun({dir.Join("missing")}), first);
}

// The host's text is returned as it stands, without the hashing that a machine id goes through.
// Clearing it brings the derived identifier back.
TEST_F(DeviceFacts, TheHostsIdentifierWinsUntilCleared) {
    dir.WriteFile("a", "aaaa1111\n");
    const std::string derived = NewRun({dir.Join("a")});
    SystemInfo::SetDeviceUniqueIdentifier("HOST-1");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "HOST-1");
    SystemInfo::SetDeviceUniqueIdentifier("");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), derived);
}

TEST_F(DeviceFacts, GraphicsDeviceIsHeadlessUntilTheHostSaysOtherwise) {
    EXPECT_EQ(SystemInfo::graphicsDeviceName(), "headless");
    EXPECT_EQ(SystemInfo::graphicsDeviceType(), "Null");
    EXPECT_EQ(SystemInfo::graphicsDeviceVersion(), "headless 1.0");
    EXPECT_EQ(SystemInfo::graphicsMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::graphicsMultiThreaded());
    // The host supplies the whole description in one call, and the getters then read from it in
    // place of the headless defaults.
    SystemInfo::SetGraphicsDevice({"card", "OpenGLCore", "OpenGL 4.6", 4096, true});
    EXPECT_EQ(SystemInfo::graphicsDeviceName(), "card");
    EXPECT_EQ(SystemInfo::graphicsMemorySize(), 4096);
    EXPECT_TRUE(SystemInfo::graphicsMultiThreaded());
    // The processor's name doesn't come from the host. It must be filled in and must not carry a
    // line break.
    const std::string processor = SystemInfo::processorType();
    EXPECT_FALSE(processor.empty());
    EXPECT_EQ(processor.find('\n'), std::string::npos);
}

TEST_F(DeviceFacts, VersionAndLinkHandler) {
    EXPECT_EQ(engine::Application::version(), engine::Application::BuildVersion());
    engine::Application::SetVersion("9.9");
    EXPECT_EQ(engine::Application::version(), "9.9");
    engine::Application::SetVersion("");
    EXPECT_EQ(engine::Application::version(), engine::Application::BuildVersion());

    engine::Application::OpenURL("http://nobody.invalid/");  // no handler: nothing happens
    std::vector<std::string> opened;
    // The handler refers to a local vector, so it may be called only while this test's body is
    // running.
    engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    engine::Application::OpenURL("http://a.invalid/?q=1");
    EXPECT_EQ(opened, std::vector<std::string>{"http://a.invalid/?q=1"});
}

TEST_F(DeviceFacts, ListenerVolumeAndPause) {
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause());
    struct Case {
        float set;
        float read;
    };
    // Volumes are clamped to the range 0 to 1, so 3 reads as 1 and -1 as 0. Not-a-number is
    // ignored and the previous value stays, so the 0.75 case has to come directly before it.
    const Case cases[] = {{0.25f, 0.25f}, {3.0f, 1.0f}, {-1.0f, 0.0f}, {0.75f, 0.75f}, {std::nanf(""), 0.75f}};
    for (const Case& c : cases) {
        engine::AudioListener::SetVolume(c.set);
        EXPECT_EQ(engine::AudioListener::volume(), c.read) << c.set;
    }
}

// Binding loads the file's text into the clipboard, and from then on each change is written
// through to the file.
TEST_F(DeviceFacts, ClipboardFileIsReadAtStartAndRewrittenWholeOnEveryChange) {
    dir.WriteFile("clip.txt", "名前 from the last run");
    std::string error;
    ASSERT_TRUE(engine::Clipboard::BindFile(dir.Join("clip.txt"), &error)) << error;
    EXPECT_EQ(engine::Clipboard::text(), "名前 from the last run");
    engine::Clipboard::SetText("short");
    EXPECT_EQ(dir.ReadFile("clip.txt"), "short") << "the longer old text leaves nothing behind";
    engine::Clipboard::SetText("");
    EXPECT_TRUE(dir.Exists("clip.txt"));
    EXPECT_EQ(dir.ReadFile("clip.txt"), "");
    // Looks through the whole folder, since a leftover temporary file could have any name
    // containing ".tmp".
    for (const std::string& name : dir.List()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A missing file is no error when binding: the clipboard starts out empty, and the file appears
// only with the first SetText.
TEST_F(DeviceFacts, ClipboardFileThatDoesNotExistYetIsMadeOnTheFirstChange) {
    std::string error;
    ASSERT_TRUE(engine::Clipboard::BindFile(dir.Join("new.txt"), &error)) << error;
    EXPECT_EQ(engine::Clipboard::text(), "");
    EXPECT_FALSE(dir.Exists("new.txt"));
    engine::Clipboard::SetText("x");
    EXPECT_EQ(dir.ReadFile("new.txt"), "x");
}

// A folder exists but can't be read as text, so unlike a missing file it makes binding fail. The
// message has to name the path.
TEST_F(DeviceFacts, ClipboardFileThatCannotBeReadIsRefused) {
    dir.MakeDir("folder");
    std::string error;
    EXPECT_FALSE(engine::Clipboard::BindFile(dir.Join("folder"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST_F(DeviceFacts, UrlLogWritesOneJsonLinePerLink) {
    engine::UrlLog log;
    std::string error;
    ASSERT_TRUE(log.Open(dir.Join("urls.jsonl"), &error)) << error;
    // The quotes must be escaped in the file; parsing the line back below shows that the link
    // survives unchanged.
    log.Write(3, "https://a.invalid/\"quoted\"");
    log.Write(7, std::string("bad \xff byte"));  // not UTF-8: still a JSON line
    // The log is still open here, so each Write must have reached the file by the time it returns.
    std::ifstream in(dir.Join("urls.jsonl"));
    std::vector<nlohmann::json> lines;
    // The parser throws on malformed text, so a line that isn't complete JSON fails the test here.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[0]["url"], "https://a.invalid/\"quoted\"");
    EXPECT_EQ(lines[1]["frame"], 7);
    // The byte 0xFF can't occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD,
    // and the rest of the link is kept.
    EXPECT_EQ(lines[1]["url"], "bad \xef\xbf\xbd byte");

    // Opening doesn't create missing parent folders; it fails instead.
    EXPECT_FALSE(log.Open(dir.Join("no/such/folder/urls.jsonl"), &error));
}

TEST_F(DeviceFacts, AnalyticsWrapperCallsTheNativeSideOnAndroidOnly) {
    auto side = std::make_unique<engine::RecordingNativeSide>();
    // Ownership moves to the engine in the next statement. This plain pointer is kept to inspect
    // the calls and is valid only until another native side is set.
    engine::RecordingNativeSide* native = side.get();
    engine::SetNative(std::move(side));
    const engine::RuntimePlatform others[] = {
        engine::RuntimePlatform::LinuxPlayer, engine::RuntimePlatform::WindowsPlayer,
        engine::RuntimePlatform::WindowsEditor, engine::RuntimePlatform::IPhonePlayer};
    for (auto platform : others) {
        engine::Application::SetPlatform(platform);
        engine::AnalyticsWrapper::TrackKeyValueEvent("e", "k", "v");
    }
    // None of the four other platforms may reach the native side, not even with a call that is
    // later ignored.
    EXPECT_TRUE(native->Calls().empty());

    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    // The missing key must still take up its place in the call: it arrives as std::monostate
    // between the two strings, so the argument count stays at three.
    engine::AnalyticsWrapper::TrackKeyValueEvent("e", std::nullopt, "v");
    ASSERT_EQ(native->Calls().size(), 1u);
    EXPECT_EQ(native->Calls()[0].className, "com.tarnwick.utils.AnalyticsWrapper");
    EXPECT_EQ(native->Calls()[0].method, "trackKeyValueEvent");
    EXPECT_EQ(native->Calls()[0].args,
              (std::vector<engine::NativeValue>{std::string("e"), std::monostate{}, std::string("v")}));

    // After this the recorder fails the method, and the error must reach the wrapper's caller and
    // not be swallowed.
    native->AddFailure(std::nullopt, "trackKeyValueEvent", "boom");
    EXPECT_THROW(engine::AnalyticsWrapper::TrackKeyValueEvent("e", "k", "v"), engine::NativeError);
}

}  // namespace
