// The host program's two script files on hostile text: the input script (InputScript) and the
// native-side script (RecordingNativeSide), both read through the shared script-file reader, from
// the text and from a file. Every input goes to both.
//
// Oracles. A refusal names its fault, and the file form answers as the text form with the path
// before the reason. Input script: its entries come out in frame order, file order within a
// frame; played as the host plays them (at the start of each frame, through the engine's frames,
// with an event system and a button on screen), each frame reads exactly the keys, buttons,
// axes, mouse position and fingers a plain replay of the entries gives. Native script: every
// call gets an answer of the type it asks for (a value of that type, or null where the type has
// one), the neutral value where no answer of the script applies, a failure exactly where the
// answer that applies is one; messages come out once each, in frame order and file order within
// a frame, never before their frame; every call made while the trace is open writes one line of
// JSON to it.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/native/NativeSide.h"
#include "engine/native/RecordingNativeSide.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fuzz/FuzzSupport.h"

namespace {

using nlohmann::json;
using namespace engine;

// ---- Input script ----

// What a plain replay of the entries says the input reads in the frame being played.
struct InputModel {
    struct Key {
        bool held = false, down = false, up = false;
    };
    std::map<int, Key> keys;
    std::map<std::string, std::pair<float, bool>> axes;  // value, set this frame
    Vector2 mouse;
    std::set<int> fingersDown;
    std::set<int> fingersListed;  // down, or lifted this frame

    void StartFrame() {
        for (auto& [code, k] : keys) k.down = k.up = false;
        for (auto& [name, a] : axes) a.second = false;
        fingersListed = fingersDown;
    }
    void Press(int code) {
        Key& k = keys[code];
        if (!k.held) k.held = k.down = true;
    }
    void Release(int code) {
        Key& k = keys[code];
        if (k.held) {
            k.held = false;
            k.up = true;
        }
    }
    void Apply(const InputScriptFrame& e) {
        if (e.hasMousePosition) mouse = e.mousePosition;
        for (const auto& [name, value] : e.axes) axes[name] = {value, true};
        for (int code : e.keysDown) Press(code);
        for (int code : e.keysUp) Release(code);
        for (int b : e.mouseDown) Press(static_cast<int>(KeyCode::Mouse0) + b);
        for (int b : e.mouseUp) Release(static_cast<int>(KeyCode::Mouse0) + b);
        for (const InputScriptTouch& t : e.touches) {
            fingersListed.insert(t.id);
            if (t.phase == TouchPhase::Began) fingersDown.insert(t.id);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) fingersDown.erase(t.id);
        }
    }
    bool Movement(const std::string& name) const {
        return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
    }
    void Check() const {
        for (const auto& [code, k] : keys) {
            OVFUZZ_CHECK(Input::GetKey(code) == k.held);
            OVFUZZ_CHECK(Input::GetKeyDown(code) == k.down);
            OVFUZZ_CHECK(Input::GetKeyUp(code) == k.up);
        }
        for (const auto& [name, a] : axes)
            OVFUZZ_CHECK(Input::GetAxis(name) == (Movement(name) && !a.second ? 0.0f : a.first));
        const Vector3 m = Input::mousePosition();
        OVFUZZ_CHECK(m.x == mouse.x && m.y == mouse.y);
        std::set<int> listed;
        const int n = Input::touchCount();
        for (int i = 0; i < n; ++i) {
            const Touch t = Input::GetTouch(i);
            OVFUZZ_CHECK(listed.insert(t.fingerId).second);
            const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            OVFUZZ_CHECK(lifted != (fingersDown.count(t.fingerId) > 0));
        }
        OVFUZZ_CHECK(listed == fingersListed);
    }
};

// Checks the model during the frame, after the frame-start hook applied its entries.
class InputProbe : public Behaviour {
public:
    InputModel* model = nullptr;
    int updates = 0;
    void Update() override {
        ++updates;
        if (model) model->Check();
    }
};

InputScript* g_Playing = nullptr;
int g_PlayUpTo = 0;

void PlayInputScript(const InputScript& script) {
    const std::vector<InputScriptFrame>& frames = script.frames();
    static const bool hooked = [] {
        Engine::Instance().onFrameStart() += [] {
            if (g_Playing) g_Playing->ApplyUpTo(g_PlayUpTo);
        };
        return true;
    }();
    (void)hooked;

    // A screen with a button under its centre, so that the pointer events find a target.
    Screen::SetResolution(1280, 720, false);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* button = GameObject::Create("Button", canvas);
    RectTransform::Of(button)->SetSizeDelta({400, 300});
    button->AddComponent<Image>();
    button->AddComponent<Button>();

    InputModel model;
    InputProbe* probe = GameObject::Create("probe")->AddComponent<InputProbe>();
    probe->model = &model;
    InputScript playing = script;
    g_Playing = &playing;
    // One engine frame per frame number of the script (and one between some of them, where
    // nothing is applied), at most a few dozen.
    std::size_t next = 0;
    for (int step = 0; next < frames.size() && step < 48; ++step) {
        const int frame = frames[next].frame;
        model.StartFrame();
        if (step % 5 == 4) {
            g_PlayUpTo = frame - 1;  // nothing is due yet
        } else {
            g_PlayUpTo = frame;
            for (; next < frames.size() && frames[next].frame == frame; ++next) model.Apply(frames[next]);
        }
        const int before = probe->updates;
        Engine::Instance().Step(1.0f / 30);
        OVFUZZ_CHECK(probe->updates == before + 1);
    }
    g_Playing = nullptr;
    ovfuzz::ClearWorld();
}

void InputScriptInput(const std::string& text, const std::string& path) {
    InputScript script;
    std::string error;
    const bool loads = script.Load(text, &error);
    InputScript fromFile;
    std::string fileError;
    OVFUZZ_CHECK(fromFile.LoadFile(path, &fileError) == loads);
    if (!loads) {
        OVFUZZ_CHECK(!error.empty() && fileError == path + ": " + error);
        return;
    }
    const std::vector<InputScriptFrame>& frames = script.frames();
    OVFUZZ_CHECK(frames.size() == fromFile.frames().size());
    // Frame order, and within a frame the order of the file: the entries of the document,
    // stably sorted by their frames, are the entries read.
    const json doc = json::parse(text, nullptr, false);
    OVFUZZ_CHECK(doc.is_object() && doc.contains("frames") && doc["frames"].is_array());
    const json& list = doc["frames"];
    OVFUZZ_CHECK(list.size() == frames.size());
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const json &fa = list[a]["frame"], &fb = list[b]["frame"];
        return fa < fb || (fa == fb && a < b);
    });
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const json& entry = list[order[i]];
        OVFUZZ_CHECK(entry["frame"] == frames[i].frame);
        OVFUZZ_CHECK(entry.value("keys_down", json::array()).size() == frames[i].keysDown.size());
        OVFUZZ_CHECK(entry.value("keys_up", json::array()).size() == frames[i].keysUp.size());
        OVFUZZ_CHECK(entry.value("touches", json::array()).size() == frames[i].touches.size());
        if (i > 0) OVFUZZ_CHECK(frames[i - 1].frame <= frames[i].frame);
    }
    PlayInputScript(script);
}

// ---- Native script ----

struct ScriptAnswer {
    std::optional<std::string> className;
    std::string method;
    bool error = false;
    int fromFrame = 0;
};

const NativeType kTypes[] = {NativeType::Void,   NativeType::Bool,  NativeType::Int,
                             NativeType::Long,   NativeType::Float, NativeType::Double,
                             NativeType::String, NativeType::Bytes, NativeType::Object};

// A value of the type asked for, or null where the type has a null.
bool OfType(const NativeValue& v, NativeType type) {
    const NativeType got = NativeTypeOf(v);
    switch (type) {
        case NativeType::Void:
            return got == NativeType::Void;
        case NativeType::String:
        case NativeType::Bytes:
        case NativeType::Object:
            return got == type || got == NativeType::Void;
        default:
            return got == type;
    }
}

void NativeScriptInput(const std::string& text, const std::string& path) {
    RecordingNativeSide side;
    std::string error;
    const bool loads = side.LoadScript(text, &error);
    RecordingNativeSide fromFile;
    std::string fileError;
    OVFUZZ_CHECK(fromFile.LoadScriptFile(path, &fileError) == loads);
    if (!loads) {
        OVFUZZ_CHECK(!error.empty() && fileError == path + ": " + error);
        OVFUZZ_CHECK(side.PendingMessageCount() == 0);
        return;
    }
    const json doc = json::parse(text, nullptr, false);
    OVFUZZ_CHECK(doc.is_object());

    std::vector<ScriptAnswer> answers;
    for (const json& a : doc.value("answers", json::array())) {
        ScriptAnswer s;
        if (a.contains("class") && a["class"].is_string()) s.className = a["class"].get<std::string>();
        s.method = a["method"].get<std::string>();
        s.error = a.contains("error");
        if (a.contains("from_frame")) s.fromFrame = a["from_frame"].get<int>();
        answers.push_back(std::move(s));
    }
    struct ScriptMessage {
        int frame;
        std::size_t index;  // in the file
        std::string entry, text;
    };
    std::vector<ScriptMessage> messages;
    for (const json& m : doc.value("messages", json::array()))
        messages.push_back(
            {m["frame"].get<int>(), messages.size(), m["entry"].get<std::string>(), m["text"].get<std::string>()});
    std::sort(messages.begin(), messages.end(), [](const ScriptMessage& a, const ScriptMessage& b) {
        return a.frame < b.frame || (a.frame == b.frame && a.index < b.index);
    });
    OVFUZZ_CHECK(side.PendingMessageCount() == messages.size());

    const std::string trace = ovfuzz::Scratch() + "/native-trace.jsonl";
    OVFUZZ_CHECK(side.OpenTrace(trace, nullptr));
    int frame = 0;
    side.SetFrameSource([&frame] { return frame; });

    // The frames the answers start at, and next to them.
    std::set<int> frames = {INT_MIN, 0, INT_MAX};
    for (const ScriptAnswer& a : answers) {
        if (frames.size() >= 6) break;
        frames.insert(a.fromFrame);
        if (a.fromFrame > INT_MIN) frames.insert(a.fromFrame - 1);
    }
    for (const ScriptMessage& m : messages) {
        if (frames.size() >= 8) break;
        frames.insert(m.frame);
    }

    // The answer the script gives a call, by its rules: the last listed whose method and class
    // match and whose frame has come.
    auto applies = [&](const std::string& cls, const std::string& method) -> const ScriptAnswer* {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it)
            if (it->method == method && it->fromFrame <= frame && (!it->className || *it->className == cls))
                return &*it;
        return nullptr;
    };
    std::size_t calls = 0;
    auto call = [&](const std::string& cls, const std::string& method, NativeType type, auto&& make) {
        const ScriptAnswer* answer = applies(cls, method);
        ++calls;
        try {
            const NativeValue v = make();
            OVFUZZ_CHECK(!answer || !answer->error);
            OVFUZZ_CHECK(OfType(v, type));
            if (!answer && type == NativeType::Object) {
                OVFUZZ_CHECK(!std::get<NativeObject>(v).IsNull());
            } else if (!answer) {
                OVFUZZ_CHECK(v == NeutralNativeValue(type));
            }
        } catch (const NativeError&) {
            OVFUZZ_CHECK(answer && answer->error);
        }
    };

    std::size_t handed = 0;
    int lastFrame = INT_MIN;
    std::size_t traced = 0;
    for (int f : frames) {
        frame = f;
        std::size_t asked = 0;
        for (const ScriptAnswer& a : answers) {
            if (++asked > 6) break;
            const std::string cls = a.className.value_or("com.orvane.game.Helper");
            // Each type asked once, through each of the five kinds of call in turn.
            for (std::size_t i = 0; i < std::size(kTypes); ++i) {
                const NativeType t = kTypes[i];
                const NativeObject target{7, cls};
                switch ((i + asked) % 5) {
                    case 0:
                        call(cls, a.method, t, [&] { return side.CallStatic(cls, a.method, {}, t); });
                        break;
                    case 1:
                        call(cls, a.method, t, [&] { return side.GetStaticField(cls, a.method, t); });
                        break;
                    case 2:
                        call(cls, a.method, t, [&] { return side.Invoke(target, a.method, {std::int32_t(1)}, t); });
                        break;
                    case 3:
                        call(cls, a.method, t, [&] { return side.GetField(target, a.method, t); });
                        break;
                    default:
                        call(side.activityClass(), a.method, t, [&] { return side.CallActivity(a.method, {}, t); });
                }
            }
            call(cls, a.method, NativeType::Object,
                 [&] { return side.CallStaticForObject(cls, a.method, {}, kAndroidActivityClass); });
            call(cls, a.method, NativeType::Object, [&] {
                return side.InvokeForObject(NativeObject{9, cls}, a.method, {}, "com.x.Y");
            });
            call(cls, a.method, NativeType::Object,
                 [&] { return side.GetStaticFieldObject(cls, a.method, "com.x.Y"); });
            // A null object fails whatever the script says.
            try {
                side.Invoke(NativeObject{}, a.method, {}, NativeType::Int);
                OVFUZZ_CHECK(false);
            } catch (const NativeError&) {
            }
            ++calls;
        }
        for (const NativeSide::Message& m : side.TakeMessages(f)) {
            OVFUZZ_CHECK(m.frame <= f && m.frame >= lastFrame);
            lastFrame = m.frame;
            OVFUZZ_CHECK(handed < messages.size());
            OVFUZZ_CHECK(m.frame == messages[handed].frame && m.entry == messages[handed].entry &&
                         m.text == messages[handed].text);
            ++handed;
        }
        OVFUZZ_CHECK(side.PendingMessageCount() == messages.size() - handed);
        // The trace is written in the first frame (it flushes every line, which is slow).
        if (traced == 0) {
            traced = calls;
            side.CloseTrace();
        }
    }
    OVFUZZ_CHECK(handed == messages.size());
    OVFUZZ_CHECK(side.Calls().size() == calls);
    std::ifstream in(trace, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        const json j = json::parse(line, nullptr, false);
        OVFUZZ_CHECK(j.is_object() && j.contains("frame") && j.contains("kind") && j.contains("result"));
        ++lines;
    }
    OVFUZZ_CHECK(lines == traced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string path = ovfuzz::Scratch() + "/script.json";
    ovfuzz::WriteFile(path, data, size);
    Input::ResetForTests();
    InputScriptInput(text, path);
    Input::ResetForTests();
    NativeScriptInput(text, path);
    return 0;
}
