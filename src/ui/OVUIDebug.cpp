/*
 * Runs an in-game debug console: a bounded log view, a status header, a list of debug switches and
 * a command field with history. Log text may come from any thread and goes into a shared, locked
 * line buffer that only raises a refresh flag; a dialog timer started in OnInit later turns the
 * buffer into text for the widgets. The key handlers work on the loaded screen: return opens the
 * log group and moves the focus, and delete, up and down act only while the command field is being
 * edited. Widgets are looked up through GetRoot on each call, since the log and the history can
 * exist without a loaded screen.
 */
#include "ui/OVUIDebug.h"

#include "voxel/OVVoxelManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "core/OVMemoryManager.h"
#include "engine/core/Profiler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "lualib/LuaApi.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelManager.h"

namespace {

// The lines and their refresh flag: shared by every thread that logs, so both sit under one
// lock, and they outlive any loaded screen.
struct LogLines {
    // Not recursive: logging again on the same thread while holding it would deadlock.
    std::mutex lock;
    std::deque<std::string> lines;
    // Set by each change to the lines and cleared only by UpdateLog once it has rebuilt the text,
    // so changes made while the log group is hidden are not lost.
    bool needRefreshLog = false;
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// a thread may log before the dialog exists.
LogLines& Lines() {
    static LogLines s_lines;
    return s_lines;
}

// Appends one formatted piece of at most 255 characters. snprintf returns the length the full text
// would have had, so a 300-character result is clamped to the 255 that are really in the buffer; a
// negative result, an encoding error, appends nothing.
template <class... A>
void Append(std::string& out, const char* format, A... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0) out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

double Megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The script heap in bytes; 0 without a running interpreter.
std::int64_t ScriptHeapBytes() {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (!L) return 0;
    // Lua reports whole kilobytes and the remaining bytes separately: 2 KB and 100 bytes give 2 *
    // 1024 + 100 = 2148.
    return static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

// Without a platform helper the answer is false, so GetTextTop then includes the runtime memory
// statistics.
bool IsMobile() {
    if (!PlatformHelper::Instance()) return false;
    const auto runtime = PlatformHelper::Instance()->GetRuntimePlatform();
    return runtime == PlatformHelper::RuntimePlatform::Android ||
           runtime == PlatformHelper::RuntimePlatform::IPhonePlayer;
}

}  // namespace

OVUIDebug& OVUIDebug::Instance() {
    static const std::shared_ptr<OVUIDebug> s_instance = OVUIManager::CreateDlg<OVUIDebug>();
    return *s_instance;
}

OVUIDebug::OVUIDebug() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
}

// Wires the widgets of a newly loaded root. Each widget is optional, and the timer is started
// before the switch list is checked, so the log and header refresh even on a screen without that
// list.
void OVUIDebug::OnInit() {
    Monouidebug* ui = GetRoot();
    if (!ui) return;
    if (ui->group_log) ui->group_log->SetActive(false);
    if (ui->inputfield_command) ui->inputfield_command->onEndEdit += [this](const std::string& s) { OnSubmitInput(s); };
    if (ui->button_run) ui->button_run->onClick += [this] { OnSubmit(); };
    // A dialog timer goes with its dialog's unload, so every new root starts its own.
    StartTimer(
        UpdateInterval, [this] { UpdateLog(); }, false);
    if (!ui->uilist_switch) return;
    struct Item {
        const char* label;
        void (OVUIDebug::*action)();
    };
    // A null action marks the entry that flips the voxel debug flag instead of calling a method of
    // the dialog.
    static constexpr Item kItems[] = {
        {"Voxel Height", nullptr},
        {"UI Print Log", &OVUIDebug::OnButtonInitLog},
        {"Log Size", &OVUIDebug::OnButtonLogSize},
        {"UI Tex2D Print", &OVUIDebug::OnButtonTex2DPrint},
    };
    for (const Item& item : kItems) {
        engine::GameObject* go = ui->uilist_switch->AddListItem();
        if (!go) continue;
        if (auto* button = go->GetComponentInChildren<engine::Button>(true)) {
            auto action = item.action;
            if (action)
                button->onClick += [this, action] { (this->*action)(); };
            else
                button->onClick += [this] {
                    // The dialog keeps its own copy of the state and writes it to the manager on
                    // each click, so the first click after a change made elsewhere may leave the
                    // manager's flag as it was.
                    m_voxelDebugShow = !m_voxelDebugShow;
                    OVVoxelManager::DebugShow = m_voxelDebugShow;
                };
        }
        if (auto* label = go->GetComponentInChildren<engine::Text>(true)) label->SetText(item.label);
    }
}

// Callable from any thread. At the limit the oldest line is dropped before the new one is added,
// so the buffer never grows past MaxLogLines; the screen follows on a later tick.
void OVUIDebug::AddLogString(const std::string& str) {
    LogLines& l = Lines();
    std::lock_guard<std::mutex> lock(l.lock);
    if (l.lines.size() >= MaxLogLines) l.lines.pop_front();
    l.lines.push_back(str);
    l.needRefreshLog = true;
}

void OVUIDebug::AddErrorString(const std::string& str) { AddLogString("<color=#ff0000>" + str + "</color>"); }

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<std::string> OVUIDebug::GetLogList() {
    LogLines& l = Lines();
    std::lock_guard<std::mutex> lock(l.lock);
    return {l.lines.begin(), l.lines.end()};
}

void OVUIDebug::ClearLogList() {
    LogLines& l = Lines();
    std::lock_guard<std::mutex> lock(l.lock);
    l.lines.clear();
    // Without the flag the old text would stay on screen until the next line is logged.
    l.needRefreshLog = true;
}

// The timer tick. The log is rebuilt only when its group is visible and the lines have changed,
// while the header is refreshed on every tick in which it is active, whether or not the log group
// is open.
void OVUIDebug::UpdateLog() {
    Monouidebug* ui = GetRoot();
    if (!ui) return;
    if (ui->group_log && ui->group_log->ActiveSelf()) {
        bool rebuilt = false;
        {
            LogLines& l = Lines();
            std::lock_guard<std::mutex> lock(l.lock);
            if (l.needRefreshLog) {
                // GetTextTop reuses this same buffer, so the log text must be handed to its widget
                // before the header is built.
                sb.clear();
                // Newest line first: lines a, b, c become "c", "b", "a", each ending in a newline.
                for (auto it = l.lines.rbegin(); it != l.lines.rend(); ++it) {
                    sb += *it;
                    sb += '\n';
                }
                l.needRefreshLog = false;
                rebuilt = true;
            }
        }
        // The text is set outside the lock: the view may log while it lays itself out.
        if (rebuilt && ui->text_debuglog) ui->text_debuglog->SetText(sb);
    }
    if (ui->text_top && ui->text_top->GetGameObject()->ActiveSelf()) ui->text_top->SetText(GetTextTop());
}

// Builds the header in the shared buffer, overwriting whatever UpdateLog left there. Without a
// main actor the position reads as zero.
std::string OVUIDebug::GetTextTop() {
    sb.clear();
    Append(sb, "FPS:%02lld ", static_cast<long long>(OVGame::sLastFps));
    const OVCameraManager& cam = OVCameraManager::Instance();
    Append(sb, "CamDist:%.1f CamZoom:%.1f CamPitch:%.1f ", cam.Distance, cam.Zoom, cam.Pitch);
    engine::Vector3 pos{};
    if (const OVActorMain* player = OVActorManager::Instance().GetMainActor()) pos = player->Pos();
    // The engine's y axis is the height, so the label PosY shows z.
    Append(sb, "PosX:%.3f PosY:%.3f Height:%.3f", pos.x, pos.z, pos.y);
    sb += '\n';
    Append(sb, "Mem:%.1fmb ", Megabytes(engine::Profiler::GetTotalAllocatedMemoryLong()));
    Append(sb, "%s%.1fmb ", HeapLabel, Megabytes(ScriptHeapBytes()));
    OVAssetsManager& assets = OVAssetsManager::Instance();
    Append(sb, "Asset:%d UIMem:%.1fmb \n", static_cast<int>(assets.GetCachedCount()), Megabytes(assets.GetCachedMem()));
    if (!IsMobile()) sb += OVMemoryManager::Instance().GetRuntimeMemoryStatics();
    return sb;
}

// Toggles the log image. The flag flips even with no screen loaded, and each switch to visible
// sets the height back to LogHeight, undoing earlier size steps while keeping the width.
void OVUIDebug::OnButtonInitLog() {
    bIsShowLog = !bIsShowLog;
    Monouidebug* ui = GetRoot();
    if (ui && ui->image_log) ui->image_log->GetGameObject()->SetActive(bIsShowLog);
    if (!bIsShowLog) return;
    OVLogManager::Instance().InitUILog();
    if (ui && ui->image_log) {
        if (auto* rect = engine::RectTransform::Of(ui->image_log->GetGameObject())) {
            const engine::Vector2 size = rect->sizeDelta();
            rect->SetSizeDelta({size.x, LogHeight});
        }
    }
}

void OVUIDebug::OnButtonLogSize() {
    Monouidebug* ui = GetRoot();
    if (!ui || !ui->image_log) return;
    auto* rect = engine::RectTransform::Of(ui->image_log->GetGameObject());
    if (!rect) return;
    const engine::Vector2 size = rect->sizeDelta();
    float height = size.y + LogHeightStep;
    // Past the maximum the size wraps round to the starting height, so repeated clicks cycle
    // through the sizes.
    if (height > LogHeightMax) height = LogHeight;
    rect->SetSizeDelta({size.x, height});
}

void OVUIDebug::OnButtonTex2DPrint() { AddLogString(OVAssetsManager::Instance().GetCachedTex2DLog()); }

// Records the command field's text in the history. Text already stored is not added again and
// leaves both its place and the history index unchanged; a new entry becomes the current one.
void OVUIDebug::OnSubmit() {
    Monouidebug* ui = GetRoot();
    if (!ui || !ui->inputfield_command) return;
    while (m_history.size() > MaxHistory) m_history.erase(m_history.begin());
    const std::string& command = ui->inputfield_command->text();
    if (std::find(m_history.begin(), m_history.end(), command) != m_history.end()) return;
    m_history.push_back(command);
    m_historyIndex = static_cast<int>(m_history.size()) - 1;
}

bool OVUIDebug::IsEditing() const {
    Monouidebug* ui = GetRoot();
    return ui && ui->inputfield_command && ui->inputfield_command->isFocused();
}

// Opens the log group if it is hidden and, in the same press, goes on to the input field. While
// the field is being edited the key changes no focus; otherwise an unselected field is selected
// and activated, and one that is selected but not focused is deselected.
void OVUIDebug::DoKeyReturn() {
    Monouidebug* ui = GetRoot();
    if (!ui) return;
    if (ui->group_log && !ui->group_log->ActiveSelf()) ui->group_log->SetActive(true);
    if (!ui->inputfield_command || IsEditing()) return;
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* input = ui->inputfield_command->GetGameObject();
    // With no event system the field is still activated, and the else branch can rely on a
    // non-null pointer.
    if (!events || events->currentSelectedGameObject() != input) {
        if (events) events->SetSelectedGameObject(input);
        ui->inputfield_command->ActivateInputField();
    } else {
        events->SetSelectedGameObject(nullptr);
    }
}

void OVUIDebug::DoKeyDelete() {
    Monouidebug* ui = GetRoot();
    if (!ui || !ui->group_log || !ui->group_log->ActiveSelf() || !IsEditing()) return;
    ui->inputfield_command->SetText("");
}

// Needs a loaded screen with a command field: it does not check for them itself, and DoKeyUp and
// DoKeyDown do so through IsEditing before calling.
void OVUIDebug::ShowHistoryEntry() {
    Monouidebug* ui = GetRoot();
    if (m_history.empty() || m_historyIndex < 0 || m_historyIndex >= static_cast<int>(m_history.size())) return;
    // Setting the text leaves the caret after its end.
    ui->inputfield_command->SetText(m_history[static_cast<std::size_t>(m_historyIndex)]);
}

void OVUIDebug::DoKeyUp() {
    Monouidebug* ui = GetRoot();
    if (!ui || !ui->group_log || !ui->group_log->ActiveSelf() || !IsEditing()) return;
    if (m_history.empty()) return;
    // Stops at the oldest entry: from index 0, max(-1, 0) stays 0 and the same text is shown
    // again.
    m_historyIndex = std::max(m_historyIndex - 1, 0);
    ShowHistoryEntry();
}

void OVUIDebug::DoKeyDown() {
    Monouidebug* ui = GetRoot();
    if (!ui || !ui->group_log || !ui->group_log->ActiveSelf() || !IsEditing()) return;
    if (m_history.empty()) return;
    // Stops at the newest entry: with three entries, index 2 gives min(3, 2) = 2.
    m_historyIndex = std::min(m_historyIndex + 1, static_cast<int>(m_history.size()) - 1);
    ShowHistoryEntry();
}
