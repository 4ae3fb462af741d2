/*
 * Writes one log line for the first load of a name, when the config asks for it on the Windows
 * player or editor. Init closes an earlier record, reads the switch and opens the file; Log then
 * appends to it and End closes it. The open stream and the set of seen names come and go together.
 * Log tests both besides m_Open, because End drops them but leaves m_Open set.
 */
#include "resources/OVAssetsRecord.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "engine/text/NumberParse.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"

namespace {

// Single spaces separate, so two spaces between "RecordMode" and "1" give three fields, one of
// them empty, and ReadConfig ignores the line. The views point into the caller's text and must not
// outlive it.
std::vector<std::string_view> SplitOnSpace(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, space - start));
        start = space + 1;
    }
}

bool IsRecordingPlatform() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr) return false;
    const PlatformHelper::RuntimePlatform platform = bridge->GetRuntimePlatform();
    return platform == PlatformHelper::RuntimePlatform::WindowsEditor ||
           platform == PlatformHelper::RuntimePlatform::WindowsPlayer;
}

}  // namespace

OVAssetsRecord& OVAssetsRecord::Instance() {
    static OVAssetsRecord s_instance;
    return s_instance;
}

void OVAssetsRecord::ReadConfig() {
    const std::string text = OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(AssetsRecordCfgFile));
    std::int32_t mode = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> fields = SplitOnSpace(line);
        if (fields.size() != 2 || fields[0] != "RecordMode") continue;
        std::int32_t value = 0;
        // An unreadable number is logged and skipped, which keeps the mode of an earlier line:
        // "RecordMode 1" followed by "RecordMode x" still records.
        if (!engine::NumberParse::TryParseInt32(fields[1], value)) {
            OVLogManager::Instance().LogError("OVAssetsRecord.Init Cant Read record mode");
            continue;
        }
        mode = value;
    }
    m_Open = mode > 0;
}

bool OVAssetsRecord::Init() {
    // End has to run before m_Open is cleared: it returns early when the flag is false and would
    // leave the old stream open.
    End();
    m_Open = false;
    if (IsRecordingPlatform()) ReadConfig();
    if (!m_Open) return true;

    const std::string path = OVArchiveManager::GetWritablePath(AssetsRecordLogFile);
    // The log manager normally made the folder already; a record must not fail for want of it.
    std::error_code ec;
    // With the error code passed in, a folder that cannot be made does not throw here; the open
    // below fails instead.
    if (!path.empty()) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto writer = std::make_unique<std::ofstream>();
    if (!path.empty()) writer->open(path, std::ios::out | std::ios::trunc);
    if (path.empty() || !writer->is_open()) {
        m_Writer.reset();
        m_Open = false;
        return false;
    }
    m_Writer = std::move(writer);
    m_RecordedFiles = std::make_unique<std::set<std::string>>();
    return true;
}

void OVAssetsRecord::Log(const std::string& strFileName) {
    if (!m_Open || !m_Writer || !m_RecordedFiles) return;
    if (m_RecordedFiles->contains(strFileName)) return;
    *m_Writer << engine::Format("File {0} Time {1:F3}", strFileName, engine::Time::time()) << '\n';
    m_Writer->flush();
    m_RecordedFiles->insert(strFileName);
}

void OVAssetsRecord::End() {
    if (!m_Open) return;
    if (m_Writer) m_Writer->close();
    m_Writer.reset();
    m_RecordedFiles.reset();
}
