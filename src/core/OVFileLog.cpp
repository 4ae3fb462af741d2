#include "core/OVFileLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/OVUploadManager.h"
#include "platform/PlatformHelper.h"

namespace {

constexpr const char* kLogFolder = "tempdata/";
constexpr const char* kClockFailure = "OVLogManager InitLogFile get DateTime ex:";
constexpr int kClockFailureCommand = 9999;
// A new file never replaces an existing one: when the stamp of this second is
// taken (a re-open within the same second, a clock set back), the next free
// second is used. The bound only stops a folder full of stamps from spinning.
constexpr int kMaxStampTries = 24 * 60 * 60;

// The text between the last "game" and the last ".log" read as a signed 64-bit
// whole number (white space around it and a leading sign allowed).
bool ParseLogNumber(const std::string& name, std::int64_t& out) {
    const auto game = name.rfind("game");
    const auto ext = name.rfind(".log");
    if (game == std::string::npos || ext == std::string::npos) return false;
    std::size_t begin = game + 4;
    std::size_t end = ext;
    if (begin >= end) return false;
    while (begin < end && std::isspace(static_cast<unsigned char>(name[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1]))) --end;
    bool plus = false;
    if (begin < end && name[begin] == '+') {
        plus = true;
        ++begin;
    }
    if (begin >= end) return false;
    const char* first = name.data() + begin;
    const char* last = name.data() + end;
    if (*first == '-' && plus) return false;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

}  // namespace

OVFileLog::~OVFileLog() { CloseFile(); }

bool OVFileLog::Init() {
    const bool ok = InitLogFile();
    LogInfo("LogInit!");
    return ok;
}

void OVFileLog::Release() {
    CloseFile();
    DeleteOlderFile();
}

void OVFileLog::Log(const std::string& strLog) {
    if (m_Writer == nullptr) return;
    std::fwrite(strLog.data(), 1, strLog.size(), m_Writer);
    std::fputc('\n', m_Writer);
    std::fflush(m_Writer);
}

void OVFileLog::UploadLog(bool all) {
    const bool wasOpen = m_Writer != nullptr;
    const std::string closed = m_LogFile;
    CloseFile();
    if (all) {
        if (PlatformHelper* platform = PlatformHelper::Instance()) {
            for (const std::string& path : ListLogFiles(platform->GetWritablePath(kLogFolder))) {
                OVUploadManager::Instance().AddFile(path);
            }
        }
    } else if (wasOpen) {
        // Only a file that was really open is queued; after a failed re-open
        // there is no file behind the old name.
        OVUploadManager::Instance().AddFile(closed);
    }
    InitLogFile();
}

void OVFileLog::CloseFile() {
    if (m_Writer == nullptr) return;
    std::fclose(m_Writer);
    m_Writer = nullptr;
}

bool OVFileLog::InitLogFile() {
    CloseFile();
    PlatformHelper* platform = PlatformHelper::Instance();
    if (platform == nullptr) return false;  // no writable folder known yet

    std::error_code ec;
    std::filesystem::create_directories(platform->GetWritablePath(kLogFolder), ec);

    std::time_t t = Now();
    for (int attempt = 0; attempt < kMaxStampTries; ++attempt, ++t) {
        std::tm tm{};
        errno = 0;
        const bool clockOk = localtime_r(&t, &tm) != nullptr;
        const int year = tm.tm_year + 1900;
        if (!clockOk || year < 0 || year > 9999) {
            const std::string reason = !clockOk ? (errno != 0 ? std::strerror(errno) : "the local time cannot be read")
                                                : "the year does not fit the time stamp";
            platform->SdkCommand(kClockFailureCommand, kClockFailure + reason);
            return false;
        }
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
        m_newFileTime = stamp;
        m_LogFile = platform->GetWritablePath(std::string(LogFileName) + stamp + ".log");

        // Exclusive create: an existing file (one queued for upload, say) is never truncated.
        m_Writer = std::fopen(m_LogFile.c_str(), "wx");
        if (m_Writer != nullptr) {
            DeleteOlderFile();
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void OVFileLog::DeleteOlderFile() {
    PlatformHelper* platform = PlatformHelper::Instance();
    if (platform == nullptr) return;
    const std::vector<std::string> files = ListLogFiles(platform->GetWritablePath(kLogFolder));
    if (files.size() < 3) return;

    std::vector<std::pair<std::int64_t, std::string>> numbered;
    for (const std::string& path : files) {
        std::int64_t number = 0;
        if (ParseLogNumber(std::filesystem::path(path).filename().string(), number)) {
            numbered.emplace_back(number, path);
        }
    }
    if (numbered.size() <= 3) return;
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (std::size_t i = 0; i + 3 < numbered.size(); ++i) {
        const std::string& path = numbered[i].second;
        // The file being written is never deleted, even when a clock set back
        // makes it look older than the others.
        if (m_Writer != nullptr && path == m_LogFile) continue;
        std::error_code ec;
        std::filesystem::remove(path, ec);  // a file that cannot be deleted is skipped
    }
}

std::vector<std::string> OVFileLog::ListLogFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return {};
    constexpr std::string_view prefix = "ovgame";
    constexpr std::string_view suffix = ".log";
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& n : names) paths.push_back(base + n);
    return paths;
}
