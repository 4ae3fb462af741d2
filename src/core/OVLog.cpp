/*
 * Turns a log call into one finished line and hands it to the sink's own writer. The level
 * shortcuts go through Log(level, ...), which filters, has FormatMessage build the text and
 * MakeLine put the stamp and level before it, then calls the virtual Log(line) that a concrete
 * sink implements.
 */
#include "core/OVLog.h"

#include <cstdio>
#include <ctime>
#include <exception>

void OVLog::Log(OVLogLevel level, std::string_view strFormat, std::span<const engine::FormatArg> args) {
    // Tested before any formatting, so a dropped line costs next to nothing: with a minimum of
    // Warning (1), Info (0) stops here while Warning and Error pass.
    if (static_cast<std::int32_t>(level) < static_cast<std::int32_t>(m_MinLevel)) return;
    Log(MakeLine(level, FormatMessage(strFormat, args)));
}

void OVLog::LogInfo(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLogLevel::Info, strFormat, args);
}

void OVLog::LogWarn(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLogLevel::Warning, strFormat, args);
}

void OVLog::LogError(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLogLevel::Error, strFormat, args);
}

std::string OVLog::FormatMessage(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    // Without arguments the text is taken as it is, so that callers can log
    // script errors and exception texts that hold braces.
    if (args.empty()) return std::string(strFormat);
    try {
        return engine::FormatComposite(strFormat, args);
    } catch (const std::exception& e) {
        std::string out(strFormat);
        out += " (format error: ";
        out += e.what();
        out += ")";
        return out;
    } catch (...) {
        return std::string(strFormat) + " (format error: unknown error)";
    }
}

const char* OVLog::LevelText(OVLogLevel level) {
    const auto i = static_cast<std::int32_t>(level);
    // A value cast from outside 0 to 2 gives an empty text instead of reading past the end of
    // LevelString.
    return i >= 0 && i < 3 ? LevelString[i] : "";
}

std::string OVLog::MakeLine(OVLogLevel level, std::string_view message) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // If the conversion fails, the zeroed fields still give a well-formed stamp, 1900/01/00
    // 00:00:00.
    if (localtime_r(&now, &tm) == nullptr) tm = std::tm{};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line(stamp);
    line += ": ";
    line += LevelText(level);
    line += ": ";
    line += message;
    return line;
}
