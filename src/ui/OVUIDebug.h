#pragma once
// The debug panel ("uidebug", screen "ui/uidebug.ui"): a status line (frame rate, camera, player
// position, memory), a log view of the newest lines while the on-screen log sink is on, a command
// input with a history walked by the arrow keys, and a list of switch buttons. The panel's script
// table drives its other buttons and runs the commands; this class supplies the parts below.
//
// Threads: AddLogString (and AddErrorString) may be called from any thread; the line list and
// its refresh flag sit under one lock and belong to the process, not to a loaded screen, so a
// line logged before the panel exists is kept. Everything else runs on the main thread.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "ui/Monouidebug.h"
#include "ui/OVDlgBase.h"

class OVUIDebug : public OVDlgBase<Monouidebug> {
public:
    static constexpr const char* ResFile = "ui/uidebug.ui";
    static constexpr const char* LuaName = "uidebug";
    // The view keeps this many of the newest lines.
    static constexpr std::size_t MaxLogLines = 11;
    // More than this many commands and the oldest are dropped before a new one is stored.
    static constexpr std::size_t MaxHistory = 50;
    static constexpr float UpdateInterval = 0.05f;
    static constexpr float LogHeight = 230.0f;
    static constexpr float LogHeightStep = 350.0f;
    static constexpr float LogHeightMax = 1080.0f;
    // The label of the script heap's size in the status line.
    static constexpr const char* HeapLabel = "Lua:";

    // The panel of the process, registered with the UI manager on first use (main thread).
    static OVUIDebug& Instance();
    OVUIDebug();

    std::string GetLuaName() override { return LuaName; }
    void OnInit() override;
    void OnShow() override {}
    void OnHide() override {}
    void OnDestroy() override {}

    // Any thread. Keeps the newest MaxLogLines lines and marks the view for a rebuild.
    static void AddLogString(const std::string& str);
    // The line in red for the rich-text view.
    static void AddErrorString(const std::string& str);
    // A copy of the kept lines, oldest first.
    static std::vector<std::string> GetLogList();
    // Forgets every kept line (tests start from an empty view).
    static void ClearLogList();

    // The timer's step: rebuilds the log view (newest line first, each followed by a line break)
    // when the log group is shown and lines have arrived, then refreshes the status line when
    // it is shown.
    void UpdateLog();
    // The status line; its "Mem:" figure is the process's resident memory
    // (engine::Profiler::GetTotalAllocatedMemoryLong).
    std::string GetTextTop();

    void OnButtonInitLog();
    void OnButtonLogSize();
    void OnButtonTex2DPrint();
    // Stores the command input's text in the history unless it is there already.
    void OnSubmit();
    void OnSubmitInput(const std::string&) { OnSubmit(); }

    // Keys while the panel is shown.
    void DoKeyReturn();
    void DoKeyDelete();
    void DoKeyUp();
    void DoKeyDown();

    const std::vector<std::string>& History() const { return m_history; }
    int HistoryIndex() const { return m_historyIndex; }
    bool IsShowLog() const { return bIsShowLog; }
    // The "Voxel Height" switch: whether floor heights are asked to be drawn.
    bool IsVoxelDebugShow() const { return m_voxelDebugShow; }

private:
    bool IsEditing() const;
    void ShowHistoryEntry();

    std::string sb;
    std::vector<std::string> m_history;
    int m_historyIndex = 0;
    bool bIsShowLog = false;
    bool m_voxelDebugShow = false;
};
