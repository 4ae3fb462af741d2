#pragma once
// The on-screen sink: hands every finished line to the debug panel's view
// (OVUIDebug::AddLogString) and keeps its own copy of the newest MaxLines lines for readers of
// the recent log; a line written when the copy is full drops the oldest one, so a sink that stays
// installed for the rest of the process holds a bounded amount of text. Lines come from any
// thread, so the copy has its own lock.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/OVLog.h"

class OVUILog : public OVLog {
public:
    using OVLog::Log;

    // The lines the copy keeps.
    static constexpr std::size_t MaxLines = 2048;

    bool Init() override { return true; }
    void Release() override {}
    void Log(const std::string& strLog) override;

    // A copy of the kept lines, oldest first.
    std::vector<std::string> GetLines() const;
    // How many lines are kept (at most MaxLines).
    std::size_t LineCount() const;

private:
    mutable std::mutex m_Lock;
    std::deque<std::string> m_Lines;
};
