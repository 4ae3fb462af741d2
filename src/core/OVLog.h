#pragma once
// A log sink. The manager hands every message to each sink; a sink formats the
// message itself (time stamp, level text, message) and writes the finished line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/Format.h"

class OVLog {
public:
    enum class OVLogLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };
    // Kinds of sinks; no operation looks at them.
    enum class OVLogType : std::int32_t { HostConsoleLog = 0, FileLog = 1 };

    // Level texts, indexed by level.
    static constexpr const char* LevelString[3] = {"INFO", "WARN", "ERROR"};

    virtual ~OVLog() = default;

    // Opens the sink; false means it cannot be used.
    virtual bool Init() = 0;
    // Closes the sink.
    virtual void Release() = 0;
    // Writes one finished line.
    virtual void Log(const std::string& strLog) = 0;
    // Hands the sink's log file(s) to the upload queue; most sinks have none.
    virtual void UploadLog(bool all) { (void)all; }

    // Lines below this level are left out by this sink (Info: every line).
    void SetMinLevel(OVLogLevel level) { m_MinLevel = level; }
    OVLogLevel GetMinLevel() const { return m_MinLevel; }

    // Formats the message (only when there are arguments), stamps it with the
    // local time and the level text and writes the line through Log(line);
    // nothing when the level is below the sink's minimum.
    void Log(OVLogLevel level, std::string_view strFormat, std::span<const engine::FormatArg> args = {});
    void LogInfo(std::string_view strFormat, std::span<const engine::FormatArg> args = {});
    void LogWarn(std::string_view strFormat, std::span<const engine::FormatArg> args = {});
    void LogError(std::string_view strFormat, std::span<const engine::FormatArg> args = {});

    // The message of a log call: the format unchanged without arguments,
    // otherwise the formatted text. A broken format never throws out of a log
    // call: the format is kept unchanged and the reason is appended as
    // " (format error: <reason>)".
    static std::string FormatMessage(std::string_view strFormat, std::span<const engine::FormatArg> args);

    // "yyyy/MM/dd HH:mm:ss: LEVEL: message" with the current local time.
    static std::string MakeLine(OVLogLevel level, std::string_view message);

    static const char* LevelText(OVLogLevel level);

private:
    OVLogLevel m_MinLevel = OVLogLevel::Info;
};
