// Scripted input: what a script file may say, and how its frames reach the input state and the
// event system.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/ScriptFile.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Each refused text is loaded over a script that already holds one good frame, so a case checks
// both the message and that a failed Load replaces nothing.
TEST(InputScriptLoad, BadScriptsAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        // The whole message Load must give, or only its beginning when the text ends in ": ",
        // because what follows there is the JSON library's own wording.
        const char* reason;
    };
    // The index in a message is the entry's place in the file, even where the check runs in frame
    // order. In the last case frame 3 puts finger 2 down first, so the entry for frame 9 is the
    // one refused, and it is named frames[0] because it is written first. 4294967297 is 2^32 + 1,
    // which would pass as frame 1 if it were cut to 32 bits before the range check. 1e300 fits a
    // double but not the float an axis is kept in, while 1e999 does not even fit a double.
    const Case cases[] = {
        {"{\"frames\": [", "invalid JSON: "},
        {"[]", "the script must be a JSON object"},
        {"{}", "missing \"frames\""},
        {"{\"frames\": [], \"extra\": 1}", "script: unknown key \"extra\""},
        {"{\"frames\": {}}", "\"frames\" must be an array"},
        {"{\"frames\": [3]}", "frames[0] must be an object"},
        {"{\"frames\": [{\"keys_down\": [\"W\"]}]}", "frames[0]: missing \"frame\""},
        {"{\"frames\": [{\"frame\": 1, \"key_down\": [\"W\"]}]}", "frames[0]: unknown key \"key_down\""},
        {"{\"frames\": [{\"frame\": 0}]}", "frames[0]: \"frame\" must be a frame number from 1 (the first frame)"},
        {"{\"frames\": [{\"frame\": 1.5}]}", "frames[0]: \"frame\" must be a frame number from 1 (the first frame)"},
        {"{\"frames\": [{\"frame\": 4294967297}]}",
         "frames[0]: \"frame\" must be a frame number from 1 (the first frame)"},
        {"{\"frames\": [{\"frame\": 1}, {\"frame\": 2, \"keys_down\": \"W\"}]}",
         "frames[1]: \"keys_down\" must be an array"},
        {"{\"frames\": [{\"frame\": 1, \"keys_up\": [\"W\", \"Enter\"]}]}",
         "frames[0]: keys_up[1]: unknown key name \"Enter\""},
        {"{\"frames\": [{\"frame\": 1, \"keys_down\": [330]}]}",
         "frames[0]: keys_down[0] must be a key code from 0 to 329 or a key name"},
        {"{\"frames\": [{\"frame\": 1, \"keys_down\": [-1]}]}",
         "frames[0]: keys_down[0] must be a key code from 0 to 329 or a key name"},
        {"{\"frames\": [{\"frame\": 1, \"axes\": [1]}]}",
         "frames[0]: \"axes\" must be an object of axis names and values"},
        {"{\"frames\": [{\"frame\": 1, \"axes\": {\"Horizontal\": \"left\"}}]}",
         "frames[0]: axis \"Horizontal\" must be a number"},
        {"{\"frames\": [{\"frame\": 1, \"axes\": {\"Mouse X\": 1e300}}]}",
         "frames[0]: axis \"Mouse X\" must be a number"},
        // Beyond a double: the library's out_of_range, not its parse error, which went uncaught.
        {"{\"frames\": [{\"frame\": 1, \"axes\": {\"Mouse X\": 1e999}}]}",
         "invalid JSON: number overflow parsing '1e999'"},
        {"{\"frames\": [{\"frame\": -1e400}]}", "invalid JSON: number overflow parsing '-1e400'"},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": true}]}", "frames[0]: mouse must be an object"},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": {\"x\": 3}}]}", "frames[0]: mouse: missing \"y\""},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": {\"x\": 3, \"y\": null}}]}",
         "frames[0]: mouse: \"y\" must be a number of pixels"},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": {\"button\": 1}}]}", "frames[0]: mouse: unknown key \"button\""},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": {\"down\": 7}}]}",
         "frames[0]: mouse: \"down\" must be true, false, a button from 0 to 6 or a list of buttons"},
        {"{\"frames\": [{\"frame\": 1, \"mouse\": {\"up\": [0, \"right\"]}}]}",
         "frames[0]: mouse: \"up\" must be true, false, a button from 0 to 6 or a list of buttons"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": {}}]}", "frames[0]: \"touches\" must be an array"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"phase\": \"Began\", \"x\": 1, \"y\": 1}]}]}",
         "frames[0]: touches[0]: \"id\" must be a finger number from 0"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"id\": 0, \"phase\": \"began\", \"x\": 1, \"y\": 1}]}]}",
         "frames[0]: touches[0]: \"phase\" must be one of Began, Moved, Stationary, Ended, Canceled"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"id\": 0, \"phase\": \"Began\", \"x\": 1}]}]}",
         "frames[0]: touches[0]: missing \"y\""},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"id\": 0, \"phase\": \"Began\", \"x\": 1, \"y\": 1}, "
         "{\"id\": 0, \"phase\": \"Moved\", \"x\": 2, \"y\": 1}]}]}",
         "frames[0]: touches[1]: finger 0 appears twice in one frame"},
        // The order that counts is the frames', not the file's.
        {"{\"frames\": [{\"frame\": 5, \"touches\": [{\"id\": 2, \"phase\": \"Ended\", \"x\": 1, \"y\": 1}]}, "
         "{\"frame\": 6, \"touches\": [{\"id\": 2, \"phase\": \"Began\", \"x\": 1, \"y\": 1}]}]}",
         "frames[0]: touches[0]: finger 2 has not begun"},
        {"{\"frames\": [{\"frame\": 9, \"touches\": [{\"id\": 2, \"phase\": \"Began\", \"x\": 1, \"y\": 1}]}, "
         "{\"frame\": 3, \"touches\": [{\"id\": 2, \"phase\": \"Began\", \"x\": 1, \"y\": 1}]}]}",
         "frames[0]: touches[0]: finger 2 is already down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        // A known frame has to be in place first: with an empty script, the checks after the
        // refusal could not tell "kept" from "cleared". The null error pointer is part of the
        // contract too, as a caller may decline the message.
        ASSERT_TRUE(script.Load(R"({"frames": [{"frame": 2, "keys_down": ["W"]}]})", nullptr));
        std::string error;
        EXPECT_FALSE(script.Load(c.text, &error));
        // Only the truncated JSON case takes the prefix branch. The number overflow cases also
        // start with "invalid JSON: " but are compared in full.
        if (std::string(c.reason).ends_with(": "))
            EXPECT_TRUE(error.starts_with(c.reason)) << error;
        else
            EXPECT_EQ(error, c.reason);
        // The script loaded before stays.
        ASSERT_EQ(script.frames().size(), 1u);
        // 119 is the code of W, the key of the script loaded first.
        EXPECT_EQ(script.frames()[0].keysDown, std::vector<int>{119});
    }
}

// Covers the alternative spellings of a value: keys by name or by code, and buttons as true,
// false, a number or a list.
TEST(InputScriptLoad, ReadsEveryFormInFrameOrder) {
    InputScript script;
    std::string error;
    // The file lists frames 7, 2, 2 and the result must be 2, 2, 7. Finger 4 ends in the first
    // entry and begins in the second, which is accepted because touches are checked in frame
    // order.
    ASSERT_TRUE(script.Load(R"({"frames": [
        {"frame": 7, "keys_up": ["UpArrow", 13], "mouse": {"up": [0, 1]},
         "touches": [{"id": 4, "phase": "Ended", "x": 3, "y": 4}]},
        {"frame": 2, "keys_down": ["UpArrow", 13, "Mouse1"], "axes": {"Horizontal": -1, "Mouse X": 0.25},
         "mouse": {"x": 960.5, "y": 0, "down": true},
         "touches": [{"id": 4, "phase": "Began", "x": 1, "y": 2}]},
        {"frame": 2, "mouse": {"down": 2, "up": false}}
    ]})",
                            &error))
        << error;
    const auto& f = script.frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].frame, 2);
    // Names and numbers mix in one list and keep its order: UpArrow is 273, 13 is taken as it
    // stands, and Mouse1 is 323 + 1 = 324.
    EXPECT_EQ(f[0].keysDown, (std::vector<int>{273, 13, 324}));
    ASSERT_EQ(f[0].axes.size(), 2u);
    // "Horizontal" comes first both in the file and alphabetically, so this does not settle which
    // of the two orders Load keeps.
    EXPECT_EQ(f[0].axes[0], (std::pair<std::string, float>{"Horizontal", -1}));
    EXPECT_EQ(f[0].axes[1], (std::pair<std::string, float>{"Mouse X", 0.25f}));
    EXPECT_TRUE(f[0].hasMousePosition);
    EXPECT_EQ(f[0].mousePosition, (Vector2{960.5f, 0}));
    // "down": true is short for the left button, number 0.
    EXPECT_EQ(f[0].mouseDown, std::vector<int>{0});
    ASSERT_EQ(f[0].touches.size(), 1u);
    EXPECT_EQ(f[0].touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(f[0].touches[0].position, (Vector2{1, 2}));
    // The second entry of frame 2 stays after the first.
    EXPECT_EQ(f[1].frame, 2);
    // An entry may press a button without saying where. The flag tells that apart from a position
    // of (0, 0).
    EXPECT_FALSE(f[1].hasMousePosition);
    EXPECT_EQ(f[1].mouseDown, std::vector<int>{2});
    // "up": false means no button, the same as leaving the key out.
    EXPECT_TRUE(f[1].mouseUp.empty());
    EXPECT_EQ(f[2].frame, 7);
    EXPECT_EQ(f[2].keysUp, (std::vector<int>{273, 13}));
    EXPECT_EQ(f[2].mouseUp, (std::vector<int>{0, 1}));
    EXPECT_EQ(f[2].touches[0].phase, TouchPhase::Ended);
}

TEST(InputScriptLoad, FileErrorsNameTheFile) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("ov_input_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "input.json").string();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadFile opens it.
    std::ofstream(path) << R"({"frames": [{"frame": -3}]})";
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.LoadFile(path, &error));
    EXPECT_EQ(error, path + ": frames[0]: \"frame\" must be a frame number from 1 (the first frame)");
    // A file that cannot be opened has its own message with the path in quotes, not the "path:
    // reason" form used for bad content.
    EXPECT_FALSE(script.LoadFile((dir / "missing.json").string(), &error));
    EXPECT_EQ(error, "cannot open input script \"" + (dir / "missing.json").string() + "\"");
    std::filesystem::remove_all(dir);
}

TEST(InputScriptLoad, AJsonExceptionRaisedByAReaderRefusesTheFile) {
    // Every reader of a script file goes through LoadFile: whatever of the JSON library escapes
    // one is the file's refusal, naming the file.
    const auto dir = std::filesystem::temp_directory_path() / ("ov_script_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "script.json").string();
    std::ofstream(path) << R"({"frames": "none"})";
    std::string error;
    // The text is valid JSON, so parse succeeds and it is get<int>() on the string "none" that
    // throws. The reader leaves its error argument alone, so the message can only come from the
    // exception LoadFile catches.
    EXPECT_FALSE(scriptfile::LoadFile(
        path, "input script",
        [](const std::string& text, std::string*) { return nlohmann::json::parse(text).at("frames").get<int>() > 0; },
        &error));
    // The library starts its what() text with a bracketed exception name and number; the message
    // expected here has that part removed.
    EXPECT_EQ(error, path + ": type must be number, but is string");
    std::filesystem::remove_all(dir);
}

// A canvas with a button at the screen's centre, and a script played at each frame's start.
class InputScriptPlay : public uitest::UiFixture {
protected:
    // The hook goes on last, once the canvas, the button and a cleared input state are there for
    // the script to act on.
    void SetUp() override {
        UiFixture::SetUp();
        Input::ResetForTests();
        canvas = MakeCanvas();
        es = EventSystem::current();
        Image* image = MakeImage(canvas, "ok", 0, 0, 100, 40);  // screen x 590..690, y 340..380
        button = image->GetGameObject()->AddComponent<Button>();
        button->onClick += Delegate<void()>([this] { clicks.push_back(Time::frameCount()); });
        Engine::Instance().onFrameStart() += hook;
    }
    // The hook captures this and the engine is shared between tests, so it must come off before
    // the fixture is destroyed. EntriesDueAreAppliedOnce has already removed it by then, so this
    // removal must also work when the hook is no longer registered.
    void TearDown() override {
        Engine::Instance().onFrameStart() -= hook;
        Input::ResetForTests();
        UiFixture::TearDown();
    }
    // Loads the script and runs that many frames, the hook applying the entries due at each start.
    // Entries for later frames stay unapplied, so the count must reach the last frame a test cares
    // about. A failed ASSERT leaves only this helper, and the test goes on with its own checks.
    void Play(const std::string& text, int frames) {
        std::string error;
        ASSERT_TRUE(script.Load(text, &error)) << error;
        for (int i = 0; i < frames; ++i) Step();
    }

    GameObject* canvas = nullptr;
    EventSystem* es = nullptr;
    Button* button = nullptr;
    InputScript script;
    std::vector<int> clicks;  // the frames the button was clicked in
    // Kept as a field so that the very delegate added in SetUp can be handed to the removal. It
    // reads the frame count at the frame's start, when it already is the number of the frame
    // beginning.
    Delegate<void()> hook{[this] { script.ApplyUpTo(Time::frameCount()); }};
};

// The button spans x 590..690 and y 340..380. The press of frame 2 is released on it in frame 4,
// the first click. In frame 6 the press and release at (600, 350) share one entry and still make a
// click.
TEST_F(InputScriptPlay, AMouseClickOnTheButtonFiresItInTheReleaseFrame) {
    Play(R"({"frames": [
        {"frame": 2, "mouse": {"x": 640, "y": 360, "down": true}},
        {"frame": 3, "mouse": {"down": [0]}},
        {"frame": 4, "mouse": {"up": true}},
        {"frame": 6, "mouse": {"x": 600, "y": 350, "down": true, "up": true}},
        {"frame": 8, "mouse": {"x": 640, "y": 360, "down": 0}},
        {"frame": 9, "mouse": {"x": 10, "y": 10, "up": [0]}},
        {"frame": 10, "mouse": {"x": 640, "y": 360, "down": 1, "up": 1}}
    ]})",
         10);
    // Pressing the held button again is no new press; a press on the button released off it is
    // no click; the right button clicks nothing.
    EXPECT_EQ(clicks, (std::vector<int>{4, 6}));
    // The position is given in two numbers and read back as three, with z at 0.
    EXPECT_EQ(Input::mousePosition(), (Vector3{640, 360, 0}));
    // The mouse moved back over the button without pressing it.
    const PointerEventData* mouse = es->GetPointerData(-1);
    // Pointer -1 is the mouse's entry in the event system. Its position and hover follow the move
    // of frame 10, though the button pressed then is the right one.
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->position, (Vector2{640, 360}));
    EXPECT_EQ(mouse->pointerEnter.Get(), button->GetGameObject());
    // The press of frame 8 was let go in frame 9 away from the button, and must not linger as a
    // held press.
    EXPECT_FALSE(mouse->pointerPress);
}

// Finger 0 slides 5 pixels across and 1 up while staying on the button, and its lift in frame 3
// clicks. Finger 1 begins on the button but is cancelled, which gives no click.
TEST_F(InputScriptPlay, ATapOnTheButtonFiresIt) {
    Play(R"({"frames": [
        {"frame": 1, "touches": [{"id": 0, "phase": "Began", "x": 630, "y": 355}]},
        {"frame": 2, "touches": [{"id": 0, "phase": "Moved", "x": 635, "y": 356}]},
        {"frame": 3, "touches": [{"id": 0, "phase": "Ended", "x": 635, "y": 356}]},
        {"frame": 4, "touches": [{"id": 1, "phase": "Began", "x": 630, "y": 355}]},
        {"frame": 5, "touches": [{"id": 1, "phase": "Canceled", "x": 100, "y": 100}]}
    ]})",
         5);
    EXPECT_EQ(clicks, std::vector<int>{3});
    // A finger is still listed in the frame it ends in. Play stops at frame 5, so the cancelled
    // finger 1 is there to be read, while finger 0, ended in frame 3, is gone. One more frame
    // would empty the list.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

// Keys stay held from their down frame to their up frame; the script's states are those of the
// frame they name.
TEST_F(InputScriptPlay, KeysAreHeldFromDownToUp) {
    std::string error;
    ASSERT_TRUE(script.Load(R"({"frames": [
        {"frame": 2, "keys_down": ["W", "Return"], "axes": {"Horizontal": 1, "Mouse ScrollWheel": -0.5}},
        {"frame": 3, "keys_up": ["Return"]},
        {"frame": 5, "keys_up": ["W"], "keys_down": ["Space"]},
        {"frame": 5, "keys_up": ["Space"]}
    ]})",
                            &error))
        << error;
    std::string seen;
    // Steps by hand instead of through Play, because the key states have to be read after each
    // frame, before the next one replaces them.
    for (int frame = 1; frame <= 6; ++frame) {
        Step();
        seen += std::to_string(frame) + ":";
        // Each key adds three characters: went down, held, went up. In frame 5 Space gives "D-U":
        // its down and up come from two entries of the same frame, so both edges show and the key
        // is not held.
        for (KeyCode k : {KeyCode::W, KeyCode::Return, KeyCode::Space}) {
            seen += Input::GetKeyDown(k) ? "D" : "-";
            seen += Input::GetKey(k) ? "H" : "-";
            seen += Input::GetKeyUp(k) ? "U" : "-";
        }
        seen += " ";
        // The wheel is movement and reads 0 again in frame 3, while Horizontal keeps its value
        // with no later entry repeating it.
        EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), frame == 2 ? -0.5f : 0) << frame;
        EXPECT_EQ(Input::GetAxis("Horizontal"), frame >= 2 ? 1 : 0) << frame;
    }
    //        W   Return Space
    EXPECT_EQ(seen, "1:--------- 2:DH-DH---- 3:-H---U--- 4:-H------- 5:--U---D-U 6:--------- ");
}

// A host that starts late (or skips frames) gets every entry due, in order, once.
TEST_F(InputScriptPlay, EntriesDueAreAppliedOnce) {
    std::string error;
    ASSERT_TRUE(script.Load(R"({"frames": [
        {"frame": 1, "mouse": {"x": 640, "y": 360, "down": true}},
        {"frame": 2, "mouse": {"up": true}},
        {"frame": 3, "mouse": {"down": true, "up": true}}
    ]})",
                            &error))
        << error;
    // With the hook off, three frames pass without the script being applied, as for a host that
    // falls behind.
    Engine::Instance().onFrameStart() -= hook;
    for (int i = 0; i < 3; ++i) Step();
    // Entries 1 to 3 go in one after another: down, up, down, up, which is two clicks. No frame is
    // stepped afterwards, so the clicks must fire inside this call.
    script.ApplyUpTo(3);
    // The same frame number again finds nothing left to apply; replaying the entries would add
    // further clicks.
    script.ApplyUpTo(3);
    // Both clicks carry frame 3, the frame they were applied in, not the frames 2 and 3 that the
    // script names for the releases.
    EXPECT_EQ(clicks, (std::vector<int>{3, 3}));
}

}  // namespace
