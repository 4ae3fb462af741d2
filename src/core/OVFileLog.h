#pragma once
// The standard sink: a log file in the writable "tempdata" folder, named after
// its creation time, flushed after every line. At most the three newest log
// files are kept.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/OVLog.h"

class OVFileLog : public OVLog {
public:
    // File-name prefix under the writable folder.
    static constexpr const char* LogFileName = "tempdata/ovgame";

    OVFileLog() = default;
    ~OVFileLog() override;
    OVFileLog(const OVFileLog&) = delete;
    OVFileLog& operator=(const OVFileLog&) = delete;

    using OVLog::Log;

    // Opens a new file and writes "LogInit!" into it; answers whether a file is open.
    bool Init() override;
    // Closes the file and applies the three-file rule.
    void Release() override;
    void Log(const std::string& strLog) override;
    // Closes the current file, queues it (or every log file) for upload and opens a new one.
    void UploadLog(bool all) override;

    // Opens a new file named after the local time (no "LogInit!" line) and
    // applies the three-file rule.
    bool InitLogFile();
    // Deletes all but the three newest log files whose names carry a number.
    void DeleteOlderFile();
    void CloseFile();

    bool IsOpen() const { return m_Writer != nullptr; }
    const std::string& GetLogFile() const { return m_LogFile; }
    const std::string& GetNewFileTime() const { return m_newFileTime; }

protected:
    // The clock the file names are made from; tests replace it.
    virtual std::time_t Now() const { return std::time(nullptr); }

private:
    // Full paths of the files in the log folder matching "ovgame*.log", by name.
    static std::vector<std::string> ListLogFiles(const std::string& folder);

    std::string m_newFileTime;
    std::string m_LogFile;
    std::FILE* m_Writer = nullptr;
};
