// The debug panel on a screen with its widgets: the log view's newest-first window, the log
// image's sizes, the switch list, the command history and its keys, the status line, the
// on-screen sink feeding the panel and its bound, the command fields' end of edit by platform,
// and the tidy of old automation dump files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "camera/OVCameraManager.h"
#include "camera/OVInputManager.h"
#include "core/OVGame.h"
#include "core/OVKeyCodeConfig.h"
#include "core/OVLogManager.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "resources/OVArchiveManager.h"
#include "tests/support/FirstScene.h"
#include "ui/OVUIDebug.h"
#include "ui/OVUILog.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIPocoLog.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Puts a 100 by 100 RectTransform ahead of the caller's components, so a node has its rect before
// an Image, Text or list is added. The arguments are taken by value and moved into the node.
engine::PrefabNode UINode(std::string name, std::vector<engine::PrefabComponent> components = {},
                          std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode node;
    node.name = std::move(name);
    node.layer = 5;
    node.components.push_back({"RectTransform", {{"sizeDelta", {100, 100}}}});
    for (auto& c : components) node.components.push_back(std::move(c));
    node.children = std::move(children);
    return node;
}

engine::PrefabComponent TextOf(const char* text) { return {"Text", {{"text", text}, {"fontSize", 20}}}; }

// The panel's tree as its screen lays it out (the bound paths only).
std::vector<engine::PrefabNode> PanelNodes() {
    // Widgets without settings get an explicit empty object, because a default-constructed json
    // would be null.
    const nlohmann::json empty = nlohmann::json::object();
    return {
        UINode("text_top", {TextOf("")}),
        UINode("group_log", {},
               {
                   UINode("image_log", {{"Image", empty}}, {UINode("text_debuglog", {TextOf("")})}),
                   UINode("inputfield_command", {{"InputField", empty}},
                          {UINode("placeholder", {TextOf("command")}), UINode("text", {TextOf("")})}),
                   UINode("inputfield_command2", {{"InputField", empty}}),
                   UINode("inputfield_other", {{"InputField", empty}}),  // a field of the screen, no command
                   UINode("button_run", {{"Image", empty}, {"Button", empty}}),
               }),
        UINode("group_switch", {},
               {UINode("uilist_switch", {{"UIList", {{"maxPerLine", 1}, {"TemplateItem", "template_button"}}}},
                       {UINode("template_button", {{"Image", empty}, {"Button", empty}},
                               {UINode("label", {TextOf("")})})})}),
    };
}

// Brings up the singleton panel on a screen built from PanelNodes and drives it through its public
// calls, its widgets and whole frames. The panel and its log list are shared by the whole process,
// so SetUp and TearDown have to bring them back to a known state.
class DebugPanelTest : public ovtest::FirstSceneTest {
protected:
    // The bundles and the dialog are written before the UI manager starts, and the panel is shown
    // once the manager reports its resources ready. Both waits have a frame limit, so a panel that
    // never loads fails an assertion instead of hanging the run.
    void SetUp() override {
        FirstSceneTest::SetUp();
        ovtest::WriteUIBaseBundles(dir);
        ovtest::DialogScreen screen{.name = OVUIDebug::LuaName};
        screen.children = PanelNodes();
        WriteDialog(screen);
        OVUIManager::Instance().Init();
        for (int i = 0; i < 20 && !OVUIManager::Instance().ResourcePrepared; ++i) Frame();
        ASSERT_TRUE(OVUIManager::Instance().ResourcePrepared);
        // The list is static and may hold lines from earlier tests, which would upset the checks
        // on its size and its first entry.
        OVUIDebug::ClearLogList();
        Panel().SetShow(true);
        for (int i = 0; i < 10 && !Panel().IsShow(); ++i) Frame(0);
        ASSERT_TRUE(Panel().IsShow()) << "the panel did not come up";
        ui = Panel().GetRoot();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->group_log && ui->image_log && ui->inputfield_command && ui->uilist_switch && ui->text_debuglog);
    }
    void TearDown() override {
        Panel().SetShow(false);
        FirstSceneTest::TearDown();
    }

    static OVUIDebug& Panel() { return OVUIDebug::Instance(); }
    // The switch item with that label.
    engine::Button* Switch(const std::string& label) const {
        // Looks the switch up by its label, so tests don't depend on its position. A miss is
        // recorded with ADD_FAILURE because the fatal assertions can't be used in a function that
        // returns a value.
        for (int i = 0; i < ui->uilist_switch->GetItemCount(); ++i) {
            engine::GameObject* item = ui->uilist_switch->GetItemByIndex(i);
            if (item->GetComponentInChildren<engine::Text>(true)->text() == label)
                return item->GetComponentInChildren<engine::Button>(true);
        }
        ADD_FAILURE() << "no switch " << label;
        return nullptr;
    }
    float LogHeight() const { return engine::RectTransform::Of(ui->image_log->GetGameObject())->sizeDelta().y; }
    // The command input shown and being edited, as the Return key leaves it.
    void EditCommand() const {
        // Goes through the Return handler, so the group is shown and the input focused by the
        // panel itself. The fatal assertions here leave just this helper; the calling test carries
        // on.
        Panel().DoKeyReturn();
        ASSERT_TRUE(ui->group_log->ActiveSelf());
        ASSERT_TRUE(ui->inputfield_command->isFocused());
    }
    // Calls OnSubmit directly, with no key or focus involved, so commands can be stored while the
    // log group is still hidden.
    void Submit(const std::string& command) const {
        ui->inputfield_command->SetText(command);
        Panel().OnSubmit();
    }

    // Taken from the panel's root in SetUp and not owned by the fixture.
    Monouidebug* ui = nullptr;
};

TEST_F(DebugPanelTest, StartsWithTheLogHiddenAndFourSwitchesInOrder) {
    EXPECT_FALSE(ui->group_log->ActiveSelf());
    std::vector<std::string> labels;
    for (int i = 0; i < ui->uilist_switch->GetItemCount(); ++i)
        labels.push_back(ui->uilist_switch->GetItemByIndex(i)->GetComponentInChildren<engine::Text>(true)->text());
    EXPECT_THAT(labels, ElementsAre("Voxel Height", "UI Print Log", "Log Size", "UI Tex2D Print"));

    engine::Button* voxel = Switch("Voxel Height");
    ASSERT_NE(voxel, nullptr);
    // The callback is run directly, without a pointer event; the second call has to bring the flag
    // back.
    voxel->onClick();
    EXPECT_TRUE(Panel().IsVoxelDebugShow());
    voxel->onClick();
    EXPECT_FALSE(Panel().IsVoxelDebugShow());
}

// The list holds eleven lines in order of arrival, so the twelfth pushes out "line1" and "line2"
// becomes the front. The view shows the same lines in reverse.
TEST_F(DebugPanelTest, TwelveLinesShowTheNewestElevenNewestFirst) {
    for (int i = 1; i <= 12; ++i) OVUIDebug::AddLogString("line" + std::to_string(i));
    EXPECT_EQ(OVUIDebug::GetLogList().size(), 11u);
    EXPECT_EQ(OVUIDebug::GetLogList().front(), "line2");

    Frame(0.05f);
    EXPECT_EQ(ui->text_debuglog->text(), "") << "no view is built while the log group is hidden";

    EditCommand();
    Frame(0.05f);
    std::string expected;
    // Counting from 12 down to 2 gives the eleven kept lines, each with its own line break, the
    // last one included.
    for (int i = 12; i >= 2; --i) expected += "line" + std::to_string(i) + "\n";
    EXPECT_EQ(ui->text_debuglog->text(), expected);

    // Lines kept while the group was hidden reach the view once it is shown; a red line wraps.
    OVUIDebug::AddErrorString("bad");
    // The red line is the newest, so it stands above "line12".
    Frame(0.05f);
    EXPECT_THAT(ui->text_debuglog->text(), StartsWith("<color=#ff0000>bad</color>\nline12\n"));
}

// Four writers add 800 lines while the main thread draws frames, so adding, trimming and reading
// the list overlap. Which eleven lines survive depends on timing, so the test checks their number
// and that they differ.
TEST_F(DebugPanelTest, LinesFromManyThreadsKeepTheNewestEleven) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The thread number in front makes each text unique, as in "0:5" and "1:5", so a
            // repeat in the final list could only come from a line stored twice.
            for (int i = 0; i < 200; ++i) OVUIDebug::AddLogString(std::to_string(t) + ":" + std::to_string(i));
        });
    EditCommand();
    for (int i = 0; i < 20; ++i) Frame(0.05f);  // the view is rebuilt while lines arrive
    // The list is read after the writers have ended, so its content no longer changes between the
    // two checks.
    for (auto& th : threads) th.join();
    const auto lines = OVUIDebug::GetLogList();
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 11u) << "no line lost or doubled";
}

TEST_F(DebugPanelTest, OnScreenSinkHandsEachLineToThePanel) {
    OVLogManager::Instance().InitUILog();
    OVLogManager::Instance().LogInfo("panel sees {0}", 42);
    const auto lines = OVUIDebug::GetLogList();
    ASSERT_FALSE(lines.empty());
    // The newest line is at the back. The match is on a part of it because the sink puts its own
    // text before the message.
    EXPECT_THAT(lines.back(), HasSubstr("panel sees 42"));
}

TEST_F(DebugPanelTest, ThePrintLogKeepsItsNewestLinesOnly) {
    Switch("UI Print Log")->onClick();
    const auto sink = OVLogManager::Instance().GetUILog();
    ASSERT_NE(sink, nullptr);
    // Five lines more than the bound: messages 0 to 4 must be gone, along with anything logged
    // earlier, so the first one left is number 5.
    const std::size_t written = OVUILog::MaxLines + 5;
    for (std::size_t i = 0; i < written; ++i) OVLogManager::Instance().LogInfo("bounded {0}", static_cast<int>(i));
    const auto lines = sink->GetLines();
    ASSERT_EQ(lines.size(), OVUILog::MaxLines);
    EXPECT_EQ(sink->LineCount(), OVUILog::MaxLines);
    EXPECT_THAT(lines.front(), EndsWith(": bounded 5")) << "the oldest lines went first";
    EXPECT_THAT(lines.back(), EndsWith(": bounded " + std::to_string(written - 1)));
    EXPECT_THAT(OVUIDebug::GetLogList().back(), EndsWith(": bounded " + std::to_string(written - 1)))
        << "the panel still gets every line";
}

// The height starts at 230 and grows by 350 a click, to 580 and then 930; the third click wraps
// round to 230.
TEST_F(DebugPanelTest, PrintLogTogglesTheImageAndLogSizeCyclesItsHeight) {
    engine::Button* print = Switch("UI Print Log");
    engine::Button* size = Switch("Log Size");
    ASSERT_TRUE(print && size);
    print->onClick();
    EXPECT_TRUE(Panel().IsShowLog());
    EXPECT_TRUE(ui->image_log->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(LogHeight(), 230);
    ASSERT_NE(OVLogManager::Instance().GetUILog(), nullptr);

    std::vector<float> heights;
    for (int i = 0; i < 3; ++i) {
        size->onClick();
        heights.push_back(LogHeight());
    }
    EXPECT_THAT(heights, ElementsAre(580, 930, 230));

    // The pointer is kept so the check after hiding the image can tell the same sink from a newly
    // created one.
    const auto sink = OVLogManager::Instance().GetUILog();
    print->onClick();
    EXPECT_FALSE(Panel().IsShowLog());
    EXPECT_FALSE(ui->image_log->GetGameObject()->ActiveSelf());
    EXPECT_EQ(OVLogManager::Instance().GetUILog(), sink) << "the sink stays installed";
}

// The index follows new commands: "first" puts it at 0 and "second" at 1. Submitting "first" again
// adds no entry and leaves the index at 1, so walking starts from "second".
TEST_F(DebugPanelTest, HistoryStoresACommandOnceAndKeysWalkIt) {
    EditCommand();
    // Empty history: the arrows change nothing.
    ui->inputfield_command->SetText("typed");
    Panel().DoKeyUp();
    Panel().DoKeyDown();
    EXPECT_EQ(ui->inputfield_command->text(), "typed");
    EXPECT_EQ(Panel().HistoryIndex(), 0);

    Submit("first");
    Submit("second");
    Submit("first");
    EXPECT_THAT(Panel().History(), ElementsAre("first", "second"));
    EXPECT_EQ(Panel().HistoryIndex(), 1) << "a known command leaves the index where it was";

    // Each row is a key handler with the text and index expected after it; the rows build on each
    // other, so their order matters. The field still holds "first" from the last Submit, so the
    // opening row also shows that Down rewrites the text when the index can't move.
    struct Step {
        void (OVUIDebug::*key)();
        const char* shown;
        int index;
    } steps[] = {
        {&OVUIDebug::DoKeyDown, "second", 1},  // at the last entry it stays
        {&OVUIDebug::DoKeyUp, "first", 0},
        {&OVUIDebug::DoKeyUp, "first", 0},  // at the first entry it stays
        {&OVUIDebug::DoKeyDown, "second", 1},
    };
    for (const Step& s : steps) {
        (Panel().*s.key)();
        EXPECT_EQ(ui->inputfield_command->text(), s.shown);
        EXPECT_EQ(Panel().HistoryIndex(), s.index);
    }

    Panel().DoKeyDelete();
    EXPECT_EQ(ui->inputfield_command->text(), "");
}

// Trimming leaves 51 entries rather than 50, so the index of the newest command is 50. Of the
// sixty commands, nine have to go.
TEST_F(DebugPanelTest, HistoryDropsTheOldestBeyondFifty) {
    for (int i = 0; i < 60; ++i) Submit("cmd" + std::to_string(i));
    const auto& history = Panel().History();
    EXPECT_EQ(history.size(), 51u);
    EXPECT_EQ(history.back(), "cmd59");
    EXPECT_EQ(Panel().HistoryIndex(), 50);
}

TEST_F(DebugPanelTest, KeysOutsideEditingLeaveTheInputAlone) {
    // Gives the history an entry, since with an empty one Up would change nothing even during
    // editing and the check would prove little.
    Submit("kept");
    ui->inputfield_command->SetText("draft");
    // The group is hidden and nothing is edited: the arrows and Delete do nothing.
    Panel().DoKeyUp();
    Panel().DoKeyDelete();
    EXPECT_EQ(ui->inputfield_command->text(), "draft");
    // Return shows the group and focuses the input; a second Return while editing keeps it.
    EditCommand();
    // The handler is called directly here, so no line break is typed into the field that could end
    // the edit.
    Panel().DoKeyReturn();
    EXPECT_TRUE(ui->inputfield_command->isFocused());
}

// The input manager's per-frame step run inside the frames, as the main loop runs it.
class InputDriver : public engine::Behaviour {
public:
    void Update() override { OVInputManager::Instance().Update(); }
};

// The panel on a bridge whose runtime platform the test chooses (bridge.runtime, the editor at
// first), with no key down at the start.
class DebugPanelPlatformTest : public DebugPanelTest {
protected:
    // The panel first comes up on the base fixture's bridge, and the factory is then replaced and
    // the platform helper initialised again. The new bridge gets a pointer to the fixture's
    // configuration, so a test can change bridge.runtime later without building another one.
    void SetUp() override {
        DebugPanelTest::SetUp();
        // The path is copied into the factory, which stays installed after this function has
        // returned.
        const std::string root = dir.Path();
        PlatformHelper::SetFactory(
            [this, root] { return std::make_unique<FolderRecordingBridge>(root, &bridge, &events); });
        PlatformHelper::InitPlatformHelper();
        engine::Input::ResetForTests();
    }
    void TearDown() override {
        // Key state is global, so a key still held when a test stops early would otherwise carry
        // over into the next one.
        engine::Input::ResetForTests();
        DebugPanelTest::TearDown();
    }
    BridgeConfig bridge;
    std::vector<std::string> events;
};

class DebugPanelKeysTest : public DebugPanelPlatformTest {
protected:
    void SetUp() override {
        DebugPanelPlatformTest::SetUp();
        OVInputManager::Instance().Init();
        // Without this object the frames would not step the input manager, and a pressed key would
        // never reach the panel.
        engine::GameObject::Create("InputDriver")->AddComponent<InputDriver>();
        Frame(0);
    }
    // Presses and releases the key over one frame each.
    void Tap(engine::KeyCode key) {
        // The frame after the press lets the input manager see the key go down. The one after the
        // release clears it, so a second tap of the same key counts as a new press.
        engine::Input::PressKey(key);
        Frame(0);
        engine::Input::ReleaseKey(key);
        Frame(0);
    }
};

// Two submissions leave the index at 1, so Up shows "first" and Down returns to "second". The
// draft matches neither, so the text seen must have come from the history.
TEST_F(DebugPanelKeysTest, TheInputManagerHandsThePanelItsKeysWhileItIsShown) {
    Submit("first");
    Submit("second");
    ui->inputfield_command->SetText("draft");
    Tap(engine::KeyCode::Return);
    EXPECT_TRUE(ui->group_log->ActiveSelf());
    EXPECT_TRUE(ui->inputfield_command->isFocused());
    Tap(engine::KeyCode::UpArrow);
    EXPECT_EQ(ui->inputfield_command->text(), "first");
    Tap(engine::KeyCode::DownArrow);
    EXPECT_EQ(ui->inputfield_command->text(), "second");
    Tap(engine::KeyCode::Delete);
    EXPECT_EQ(ui->inputfield_command->text(), "");

    // Hidden: no key reaches it (Return would show the log group again).
    ui->group_log->SetActive(false);
    Panel().SetShow(false);
    Frame(0);
    Tap(engine::KeyCode::Return);
    EXPECT_FALSE(ui->group_log->ActiveSelf());
}

TEST_F(DebugPanelKeysTest, PhonesHaveNoPanelKeys) {
    // The bridge reads this configuration through its pointer, so the change applies to the next
    // key without a new bridge.
    bridge.runtime = PlatformHelper::RuntimePlatform::Android;
    Tap(engine::KeyCode::Return);
    EXPECT_FALSE(ui->group_log->ActiveSelf());
}

TEST_F(DebugPanelKeysTest, TheReleaseBuildTakesTheMappedKeysUnlessKeysAreBanned) {
    bridge.runtime = PlatformHelper::RuntimePlatform::WindowsRelease;
    // The first code names the default key and the second the key that now replaces it: F1 does
    // what Return did, and Return itself no longer opens the log group.
    OVKeyCodeConfig::Instance().SetKeyCodeConfig(static_cast<int>(engine::KeyCode::Return),
                                                 static_cast<int>(engine::KeyCode::F1));
    Tap(engine::KeyCode::Return);  // Return stands for F1 now
    EXPECT_FALSE(ui->group_log->ActiveSelf());
    // The two blocking flags are tried one at a time, each put back before the next, so each is
    // shown to stop the key alone. The group stays hidden until the last tap, which proves that F1
    // works once both are off.
    OVInputManager::Instance().BanKeyEvent = true;
    Tap(engine::KeyCode::F1);
    EXPECT_FALSE(ui->group_log->ActiveSelf());
    OVInputManager::Instance().BanKeyEvent = false;
    OVInputManager::Instance().InKeyCodeSetting = true;
    Tap(engine::KeyCode::F1);
    EXPECT_FALSE(ui->group_log->ActiveSelf());
    OVInputManager::Instance().InKeyCodeSetting = false;
    Tap(engine::KeyCode::F1);
    EXPECT_TRUE(ui->group_log->ActiveSelf());
    // Unmapped keys are their own defaults.
    ui->inputfield_command->SetText("x");
    // The F1 tap that showed the group also focused the input, which Delete needs before it clears
    // anything.
    Tap(engine::KeyCode::Delete);
    EXPECT_EQ(ui->inputfield_command->text(), "");
}

TEST_F(DebugPanelTest, StatusLineShowsTheCameraManagersFigures) {
    OVCameraManager::Instance().Distance = 12.34f;
    OVCameraManager::Instance().Zoom = 0.96f;
    OVCameraManager::Instance().Pitch = -30.06f;
    EXPECT_THAT(Panel().GetTextTop(), HasSubstr(" CamDist:12.3 CamZoom:1.0 CamPitch:-30.1 "));
}

TEST_F(DebugPanelTest, StatusLineReadsTheFiguresInTheirFormats) {
    // The frame rate is a static of the game, so it is saved here and put back as soon as the text
    // has been taken.
    const std::int64_t fps = OVGame::sLastFps;
    // A single digit shows the padding to two places, "07".
    OVGame::sLastFps = 7;
    OVCameraManager::Instance().Distance = 0;
    OVCameraManager::Instance().Zoom = 0;
    OVCameraManager::Instance().Pitch = 0;
    const std::string top = Panel().GetTextTop();
    OVGame::sLastFps = fps;
    EXPECT_THAT(top, StartsWith("FPS:07 CamDist:0.0 CamZoom:0.0 CamPitch:0.0 PosX:0.000 PosY:0.000 Height:0.000\n"
                                "Mem:"));
    EXPECT_THAT(top, HasSubstr("mb Lua:"));
    EXPECT_THAT(top, HasSubstr(" Asset:"));
    EXPECT_THAT(top, HasSubstr("mb \n"));

    // The panel's own refresh shows the process's memory: a running process holds some.
    EditCommand();
    Frame(0.05f);
    const std::string shown = ui->text_top->text();
    EXPECT_THAT(shown, StartsWith("FPS:"));
    const std::size_t at = shown.find("\nMem:");
    ASSERT_NE(at, std::string::npos) << shown;
    // The offset skips the five characters of the line break and "Mem:", and strtod stops at the
    // unit after the number.
    EXPECT_GT(std::strtod(shown.c_str() + at + 5, nullptr), 0.0) << shown;
}

// ---- the command fields' end of edit

// Types a line break into the field being edited in a frame where Return goes down, as a
// keyboard hands Return to the focused field.
class ReturnTypist : public engine::Behaviour {
public:
    void Update() override {
        // Holds just in the frame where the key goes down, so one press types one line break. With
        // no event system, no selection or a selected object that isn't an input field, nothing is
        // typed.
        if (!engine::Input::GetKeyDown(engine::KeyCode::Return)) return;
        engine::EventSystem* events = engine::EventSystem::current();
        engine::GameObject* go = events ? events->currentSelectedGameObject() : nullptr;
        if (auto* field = go ? go->GetComponent<engine::InputField>() : nullptr) field->TypeText("\n");
    }
};

class DebugPanelEditEndTest : public DebugPanelPlatformTest {
protected:
    void SetUp() override {
        DebugPanelPlatformTest::SetUp();
        engine::GameObject::Create("Typist")->AddComponent<ReturnTypist>();
        // The script records two routes of the same event 20: the global UIManager hook and a
        // listener on each of the three fields. Both append to CALLS, so a test sees whether an
        // end of edit got through and in which order.
        StartScripts({}, R"lua(
function UIManager.onUIObjectEvent(path, id) CALLS[#CALLS + 1] = "hook(" .. path .. ", " .. id .. ")" end
for _, name in ipairs({"inputfield_command", "inputfield_command2", "inputfield_other"}) do
    CS_GetUIObjectByPath("uidebug/group_log/" .. name):RegListener(20, function(node)
        CALLS[#CALLS + 1] = "end(" .. node:GetName() .. ")"
    end)
end
)lua");
        // Drops anything recorded while the scripts started.
        ClearCalls();
        // The fields sit under this group, which starts hidden, and they have to be active to take
        // the focus.
        ui->group_log->SetActive(true);
        Frame(0);
    }
};

// On the Windows editor and player, a command field's end of edit is passed on only when Return
// caused it, so clicking elsewhere gives no calls. The third field, the phones and the release
// build get the event after a click too.
TEST_F(DebugPanelEditEndTest, KeyboardPlatformsHearACommandFieldOnlyOnReturn) {
    using RP = PlatformHelper::RuntimePlatform;
    struct Case {
        RP platform;
        const char* field;
        bool byReturn;  // else a click elsewhere ends the edit
        bool delivered;
    } cases[] = {
        {RP::WindowsEditor, "inputfield_command", false, false},
        {RP::WindowsEditor, "inputfield_command2", false, false},
        {RP::WindowsPlayer, "inputfield_command", false, false},
        {RP::WindowsEditor, "inputfield_command", true, true},
        {RP::WindowsPlayer, "inputfield_command2", true, true},
        {RP::WindowsEditor, "inputfield_other", false, true},  // not a command field
        {RP::Android, "inputfield_command", false, true},
        {RP::IPhonePlayer, "inputfield_command2", false, true},
        {RP::WindowsRelease, "inputfield_command", false, true},
    };
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.byReturn ? " by Return on " : " by a click on ") +
                     std::to_string(static_cast<int>(c.platform)));
        bridge.runtime = c.platform;
        engine::GameObject* field = ui->group_log->GetTransform()->Find(c.field)->GetGameObject();
        // Clearing the selection first makes the next call a real change even when the previous
        // case used the same field, so a new edit begins.
        events->SetSelectedGameObject(nullptr);
        events->SetSelectedGameObject(field);
        ASSERT_TRUE(field->GetComponent<engine::InputField>()->isFocused());
        if (c.byReturn) {
            // The key must go down within a frame, as that is when ReturnTypist types the line
            // break that ends the edit.
            engine::Input::PressKey(engine::KeyCode::Return);
            Frame(0);
            engine::Input::ReleaseKey(engine::KeyCode::Return);
        } else {
            ASSERT_TRUE(events->Click({1, 1}));  // nothing there: the selection goes
        }
        Frame(0);
        // Makes sure the edit really ended, so that an empty call list means the event was held
        // back and not that the field was still being edited.
        ASSERT_FALSE(field->GetComponent<engine::InputField>()->isFocused());
        const std::string path = std::string("uidebug/group_log/") + c.field;
        if (c.delivered)
            EXPECT_THAT(Calls(), ElementsAre("hook(" + path + ", 20)", std::string("end(") + c.field + ")"));
        else
            EXPECT_THAT(Calls(), IsEmpty());
        // Each case compares the whole list, so calls left over from one would fail the next.
        ClearCalls();
    }
}

// ---- the automation dump tidy

class PocoDumpTest : public ovtest::FirstSceneTest {
protected:
    // Asks the archive manager for the path, so the tests use its writable folder and not a fixed
    // one.
    std::filesystem::path Folder() const { return OVArchiveManager::GetWritablePath(OVUIPocoLog::DumpFolder); }
    void Touch(const std::vector<std::string>& names) const {
        std::filesystem::create_directories(Folder());
        // Each stream is a temporary, so its file is written and closed before the next name is
        // handled.
        for (const auto& n : names) std::ofstream(Folder() / n) << "dump";
    }
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted as text, which puts
        // "ovuipoco10.log" before "ovuipoco2.log".
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Of the numbers 1, 2, 5 and 10 only 1 goes. "ovuipoco.log" and "other.log" carry no number, so
// they neither count towards the three nor get deleted.
TEST_F(PocoDumpTest, ReleaseKeepsTheThreeLargestNumbers) {
    Touch({"ovuipoco1.log", "ovuipoco2.log", "ovuipoco5.log", "ovuipoco10.log", "ovuipoco.log", "other.log"});
    EXPECT_TRUE(OVUIPocoLog::Instance().Init());
    OVUIPocoLog::Instance().Release();
    EXPECT_THAT(Left(), ElementsAre("other.log", "ovuipoco.log", "ovuipoco10.log", "ovuipoco2.log", "ovuipoco5.log"));
}

TEST_F(PocoDumpTest, FewerThanThreeDumpsOrNoFolderDeleteNothing) {
    OVUIPocoLog::Instance().Release();  // no folder yet: nothing to do, no fault
    Touch({"ovuipoco1.log", "ovuipoco2.log"});
    OVUIPocoLog::Instance().Release();
    EXPECT_THAT(Left(), ElementsAre("ovuipoco1.log", "ovuipoco2.log"));
}

// The longest accepted number is the largest signed 64-bit value; a digit run too big for that is
// refused rather than wrapped. A sign, a letter after the digits, another suffix or text before
// the prefix also makes the name no dump.
TEST(PocoDumpName, ReadsOnlyADigitRunBetweenPrefixAndSuffix) {
    struct Case {
        const char* name;
        bool ok;
        std::int64_t number;
    } cases[] = {
        {"ovuipoco12.log", true, 12}, {"ovuipoco9223372036854775807.log", true, 9223372036854775807LL},
        {"ovuipoco.log", false, 0},   {"ovuipoco-3.log", false, 0},
        {"ovuipoco3x.log", false, 0}, {"ovuipoco99999999999999999999.log", false, 0},  // beyond 64 bits
        {"ovuipoco3.txt", false, 0},  {"xovuipoco3.log", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t n = 0;
        EXPECT_EQ(OVUIPocoLog::DumpNumber(c.name, n), c.ok);
        // The number is compared only for accepted names; what a refused name leaves in it is not
        // part of the check.
        if (c.ok) {
            EXPECT_EQ(n, c.number);
        }
    }
}

}  // namespace
