// The system functions over the engine's device and application facts, called from Lua: the
// analytics event through the native side, the listener's volume and pause, the device
// identifier and description, the version name, links and the clipboard.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Screen.h"
#include "engine/native/RecordingNativeSide.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Puts a recording native side behind the engine, starts the Lua host and drives the device
// functions from script chunks, whose answers come back as text through Lua globals read by Eval
// and ErrorOf. Volume, platform, machine id files, version, link handler and clipboard are static
// engine state: tests set or read them directly on the C++ side, and TearDown resets them so that
// no test starts from the leftovers of another.
class SystemApiDevice : public ::testing::Test {
protected:
    void SetUp() override {
        auto side = std::make_unique<engine::RecordingNativeSide>();
        // The raw pointer is taken before the move, since side is null afterwards. The engine owns
        // the object from then on, and native may be used only until TearDown sets another native
        // side.
        native = side.get();
        engine::SetNative(std::move(side));
        OVLuaScripteManager::Instance().Init();
    }
    void TearDown() override {
        engine::SetNative(nullptr);
        engine::AudioListener::ResetForTests();
        engine::SystemInfo::ResetForTests();
        engine::Clipboard::ResetForTests();
        engine::Application::ResetForTests();
    }
    // The value of one Lua expression, by tostring.
    static std::string Eval(const std::string& expression) {
        // tostring needs a value: a nil result becomes "nil", but a function that returns nothing
        // at all makes tostring raise an error. Eval is therefore for functions that return
        // something.
        ScriptTree::Run("__v = tostring(" + expression + ")");
        return ScriptTree::Global("__v");
    }
    // The error a protected call of the chunk ends with; "" when it succeeds.
    static std::string ErrorOf(const std::string& chunk) {
        // The chunk becomes the body of a function, so pcall catches its error and the outer chunk
        // ends normally. The and/or form works because '' counts as true in Lua; otherwise a
        // success would fall through to tostring(e).
        ScriptTree::Run("local ok, e = pcall(function() " + chunk + " end) __e = ok and '' or tostring(e)");
        return ScriptTree::Global("__e");
    }

    // Constructed before SetUp runs, so the tree is in place when Init starts the host.
    ScriptTree tree;
    engine::RecordingNativeSide* native = nullptr;
};

// Keeps a null apart from an empty text, which comes back as "" and not as "<null>".
std::string Text(const engine::NativeValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return std::holds_alternative<std::monostate>(v) ? "<null>" : "<other>";
}

TEST_F(SystemApiDevice, TrackEventIsOneStaticCallOnAndroidOnly) {
    ScriptTree::Run("CS_TrackEvent('e1', 'k', 'v')");
    EXPECT_TRUE(native->Calls().empty()) << "nothing is sent on the desktop";

    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    ScriptTree::Run("CS_TrackEvent('e1', 'k', 'v')");
    // An ASSERT, because the next line indexes the first call and must not run on an empty list.
    ASSERT_EQ(native->Calls().size(), 1u);
    // Refers into the recorded list, so it is not used after ClearCalls below; the later checks
    // index the list again.
    const auto& call = native->Calls()[0];
    EXPECT_EQ(call.kind, "static");
    EXPECT_EQ(call.className, "com.tarnwick.utils.AnalyticsWrapper");
    EXPECT_EQ(call.method, "trackKeyValueEvent");
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(Text(call.args[0]), "e1");
    EXPECT_EQ(Text(call.args[1]), "k");
    EXPECT_EQ(Text(call.args[2]), "v");

    // An absent text crosses as null, a number as its text.
    native->ClearCalls();
    ScriptTree::Run("CS_TrackEvent('e2', nil, 7)");
    ASSERT_EQ(native->Calls().size(), 1u);
    EXPECT_EQ(Text(native->Calls()[0].args[1]), "<null>");
    EXPECT_EQ(Text(native->Calls()[0].args[2]), "7");
}

TEST_F(SystemApiDevice, ANativeFailureOfTrackEventIsAScriptError) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    // Android has to be selected first: on the desktop the call does not reach the native side,
    // and this failure would never be met.
    native->AddFailure(std::string("com.tarnwick.utils.AnalyticsWrapper"), "trackKeyValueEvent",
                       "java.lang.ClassNotFoundException");
    // Searches for the exception's name inside the message, so the host may put other text around
    // it. If the call succeeded, ErrorOf would give "" and the search would fail.
    EXPECT_NE(ErrorOf("CS_TrackEvent('e1', 'k', 'v')").find("java.lang.ClassNotFoundException"), std::string::npos);
    EXPECT_EQ(ErrorOf("CS_GetSystemVolume()"), "") << "the host goes on after the error";
}

TEST_F(SystemApiDevice, VolumeIsClampedAndNaNKeepsTheOldValue) {
    struct Case {
        const char* set;
        const char* read;
    };
    // The order of the rows matters. 0/0 is NaN in Lua and must leave the 0.5 set by the row
    // before it; 1/0 and -1/0 are the infinities and clamp to 1 and 0, just as 3 and -1 do.
    const Case cases[] = {
        {"0.25", "0.25"}, {"3", "1"}, {"-1", "0"}, {"0.5", "0.5"}, {"0/0", "0.5"}, {"1/0", "1"}, {"-1/0", "0"},
    };
    // Full volume is the starting value, which holds here because TearDown resets the listener
    // after each test.
    EXPECT_EQ(Eval("CS_GetSystemVolume()"), "1");
    for (const Case& c : cases) {
        ScriptTree::Run(std::string("CS_SetSystemVolume(") + c.set + ")");
        EXPECT_EQ(Eval("CS_GetSystemVolume()"), c.read) << c.set;
    }
}

TEST_F(SystemApiDevice, MuteSetsAndClearsTheListenersPause) {
    ASSERT_FALSE(engine::AudioListener::pause());
    ScriptTree::Run("CS_SystemMute(true)");
    EXPECT_TRUE(engine::AudioListener::pause());
    ScriptTree::Run("CS_SystemMute(false)");
    EXPECT_FALSE(engine::AudioListener::pause());
    ScriptTree::Run("CS_SystemMute(0)");  // 0 is true
    EXPECT_TRUE(engine::AudioListener::pause());
    // A missing argument counts as false, so this clears the pause that the 0 has just set.
    ScriptTree::Run("CS_SystemMute()");
    EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(SystemApiDevice, DeviceIdentifierIsStableHexAndHidesTheMachineId) {
    // Both ids are themselves 32 lower-case hex digits, so the pattern check would also accept a
    // machine id handed through unchanged. The find checks on the results are what rule that out.
    const std::string machineA = "4c4c4544004d3510804bb4c04f4e3232";
    const std::string machineB = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    tree.dir.WriteFile("ids/a", machineA + "\n");
    tree.dir.WriteFile("ids/b", machineB + "\n");

    engine::SystemInfo::SetMachineIdFiles({tree.dir.Join("ids/a")});
    const std::string first = Eval("CS_GetDeviceUniqueIdentifier('ignored')");
    EXPECT_EQ(Eval("CS_StrMatchRegexp('^[0-9a-f]{32}$', CS_GetDeviceUniqueIdentifier())"), "true") << first;
    EXPECT_EQ(Eval("CS_GetDeviceUniqueIdentifier()"), first) << "two calls";
    EXPECT_EQ(first.find(machineA), std::string::npos);

    // A second run on the same machine.
    engine::SystemInfo::ResetForTests();
    // The reset before this line takes the place of a new process. Getting the same text again
    // shows that the identifier follows from the file and is neither random nor merely remembered.
    engine::SystemInfo::SetMachineIdFiles({tree.dir.Join("ids/a")});
    EXPECT_EQ(Eval("CS_GetDeviceUniqueIdentifier()"), first) << "two runs";

    // There is no reset here: naming another file is enough to change the identifier.
    engine::SystemInfo::SetMachineIdFiles({tree.dir.Join("ids/b")});
    const std::string other = Eval("CS_GetDeviceUniqueIdentifier()");
    EXPECT_NE(other, first);
    EXPECT_EQ(other.size(), 32u);
    EXPECT_EQ(other.find(machineB), std::string::npos);

    // The host may set its own.
    engine::SystemInfo::SetDeviceUniqueIdentifier("host-id");
    // The host's text is returned as it is, without the 32-digit form, and takes precedence over
    // the file that is still set.
    EXPECT_EQ(Eval("CS_GetDeviceUniqueIdentifier()"), "host-id");
}

TEST_F(SystemApiDevice, DeviceDescriptionHasEveryFieldInOrder) {
    // The backslashes pass through two readers: four in C++ leave two in the Lua source, and Lua
    // turns those into the single one of \d. GDN:headless and GDT:Null are the values before a
    // graphics device is set.
    const std::string pattern =
        "^DM:.*;Memory:\\\\d+;System:.*;PDN:.*;GDN:headless;GDT:Null;GDV:.*;GMS:\\\\d+;GMT:(True|False);$";
    EXPECT_EQ(Eval("CS_StrMatchRegexp('" + pattern + "', CS_GetDeviceDesc())"), "true") << Eval("CS_GetDeviceDesc()");

    // Every value in its place, from the engine's facts.
    engine::SystemInfo::SetGraphicsDevice({"GPU {0}", "Vulkan", "Vulkan 1.3", 2048, true});
    using engine::SystemInfo;
    // The first four values differ between machines, so they are taken from the same engine facts.
    // The device name holds {0} on purpose: it must come through as plain text and not be filled
    // in like a placeholder. The flag is written True, with a capital, unlike Lua's own true.
    const std::string expected = "DM:" + SystemInfo::deviceModel() +
                                 ";Memory:" + std::to_string(SystemInfo::systemMemorySize()) +
                                 ";System:" + SystemInfo::operatingSystem() + ";PDN:" + SystemInfo::processorType() +
                                 ";GDN:GPU {0};GDT:Vulkan;GDV:Vulkan 1.3;GMS:2048;GMT:True;";
    EXPECT_EQ(Eval("CS_GetDeviceDesc()"), expected);
    EXPECT_EQ(Eval("CS_GetGraphicsDeviceName('ignored')"), "GPU {0}");
}

TEST_F(SystemApiDevice, VersionNameComesFromTheBuildOrTheHost) {
    EXPECT_EQ(Eval("CS_GetAppVersionName()"), engine::Application::BuildVersion());
    // Replaces the build's version at once, with the Lua host already running.
    engine::Application::SetVersion("2.3.4-test");
    EXPECT_EQ(Eval("CS_GetAppVersionName()"), "2.3.4-test");
}

TEST_F(SystemApiDevice, LinksReachTheHostUnchangedAndEmptyOnesNot) {
    // The handler holds a reference to this list, so links may be opened only while the test body
    // runs.
    std::vector<std::string> opened;
    engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    ScriptTree::Run("CS_OpenURL(nil) CS_OpenURL('') CS_OpenURL()");
    EXPECT_TRUE(opened.empty());
    // The space and the non-ASCII character arrive without percent-encoding, and two calls in one
    // chunk arrive in their order.
    ScriptTree::Run("CS_OpenURL('https://example.invalid/a b?x=1&y=名') CS_OpenURL('file:///etc/passwd')");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/a b?x=1&y=名", "file:///etc/passwd"}));
}

TEST_F(SystemApiDevice, ClipboardRoundTripsAndNilClears) {
    EXPECT_EQ(Eval("CS_GetClipboardText()"), "");
    ScriptTree::Run("CS_CopyToClipboard('名前')");
    EXPECT_EQ(engine::Clipboard::text(), "名前");
    EXPECT_EQ(Eval("CS_GetClipboardText() == '名前'"), "true");
    // The clipboard still holds the text from above, so the empty result shows that nil overwrites
    // it and is not ignored.
    ScriptTree::Run("CS_CopyToClipboard(nil)");
    EXPECT_EQ(engine::Clipboard::text(), "");
    EXPECT_EQ(Eval("CS_GetClipboardText()"), "");
}

}  // namespace
