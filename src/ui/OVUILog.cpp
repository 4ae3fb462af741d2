/*
 * Stores each line in a bounded queue under a lock and then passes it to the debug panel.
 */
#include "ui/OVUILog.h"

#include "ui/OVUIDebug.h"

void OVUILog::Log(const std::string& strLog) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Lines.size() >= MaxLines) m_Lines.pop_front();
        m_Lines.push_back(strLog);
    }
    // Done after the lock is released, so readers of the copy do not wait for the panel.
    OVUIDebug::AddLogString(strLog);
}

std::vector<std::string> OVUILog::GetLines() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return {m_Lines.begin(), m_Lines.end()};
}

std::size_t OVUILog::LineCount() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Lines.size();
}
