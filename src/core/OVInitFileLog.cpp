/*
 * Keeps an open file and a set of names in step: Log adds a name to both, and End drops both
 * together, also on destruction and before each new Init.
 */
#include "core/OVInitFileLog.h"

#include <filesystem>
#include <system_error>

#include "platform/PlatformHelper.h"

OVInitFileLog& OVInitFileLog::Instance() {
    static OVInitFileLog s_instance;
    return s_instance;
}

OVInitFileLog::~OVInitFileLog() { End(); }

bool OVInitFileLog::Init() {
    End();
    PlatformHelper* platform = PlatformHelper::Instance();
    if (platform == nullptr) return false;
    std::error_code ec;
    // With the error code, a folder that cannot be made does not throw; it shows as a failed fopen
    // below.
    std::filesystem::create_directories(platform->GetWritablePath("tempdata/"), ec);
    m_Writer = std::fopen(platform->GetWritablePath("tempdata/initloadfiles.log").c_str(), "w");
    return m_Writer != nullptr;
}

void OVInitFileLog::Log(const std::string& strFileName) {
    if (m_Writer == nullptr) return;
    const auto slash = strFileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? strFileName : strFileName.substr(slash + 1);
    // Only the bare name is compared, so "a/x.txt" and "b/x.txt" share one line.
    if (!m_Names.insert(name).second) return;
    std::fwrite(name.data(), 1, name.size(), m_Writer);
    std::fputs("\r\n", m_Writer);
    std::fflush(m_Writer);
}

void OVInitFileLog::End() {
    if (m_Writer == nullptr) return;
    std::fclose(m_Writer);
    m_Writer = nullptr;
    m_Names.clear();
}
