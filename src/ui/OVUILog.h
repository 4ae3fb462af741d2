#pragma once
// The on-screen sink: hands every finished line to the debug panel's view
// (OVUIDebug::AddLogString) and keeps its own copy of all of them for readers of
// the whole log. Lines come from any thread, so the copy has its own lock.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/OVLog.h"

class OVUILog : public OVLog {
public:
    using OVLog::Log;

    bool Init() override { return true; }
    void Release() override {}
    void Log(const std::string& strLog) override;

    // A copy of the lines, oldest first.
    std::vector<std::string> GetLines() const;
    std::size_t LineCount() const;

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};
