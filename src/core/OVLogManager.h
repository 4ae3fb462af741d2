#pragma once
// The client's one entry point for diagnostics. Every message goes to each
// installed sink in the order they were added; the fan-out, changes of the
// sink list and upload requests share one lock, so lines from different
// threads are written whole and never interleave. A repeat interval, when
// set, keeps a line repeated every frame from flooding every sink
// (OVLogRepeatLimiter).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/OVLog.h"
#include "core/OVLogRepeatLimiter.h"
#include "engine/text/Format.h"

class OVUILog;

class OVLogManager {
public:
    static OVLogManager& Instance();

    // Creates the file sink and installs it only when it opened a file;
    // answers whether it did.
    bool Init();
    // Installs the on-screen sink once; later calls do nothing.
    void InitUILog();
    // Asks every sink to hand its log file(s) to the upload queue.
    void UploadLog(bool all);
    // Installs a further sink after those installed before it (the player's
    // mirror of error lines on standard error); a null sink is ignored.
    void AddLog(std::shared_ptr<OVLog> sink);
    // Writes the counts of repeated lines still open, then releases every sink
    // and empties the list (the on-screen sink included).
    void Release();

    // With an interval above 0, a line (same level and text) that comes again
    // within the interval is counted instead of written, and the count goes out
    // once as "<line> (repeated N times)" when the interval is over. 0, the
    // default, writes every line; changing the interval writes the open counts.
    void SetRepeatInterval(std::int64_t intervalMs);
    // The clock of the repeat intervals, in milliseconds (the monotonic tick
    // unless replaced; tests drive it by hand).
    using MillisecondClock = std::function<std::int64_t()>;
    void SetClock(MillisecondClock clock);
    // Writes the counts whose interval is over. Counts also go out with the next
    // line logged; the player calls this every frame so that a count is never
    // held back by a quiet log.
    void FlushRepeats();

    // Accepts only argument lists whose every value makes a format argument.
    template <class... A>
    using FormatArgs = std::enable_if_t<(std::is_constructible_v<engine::FormatArg, A> && ...)>;

    // Log calls. Without arguments the text is written unchanged (braces and
    // all); with arguments it is composite-formatted. A log call never throws.
    template <class... A, class = FormatArgs<A...>>
    void LogInfo(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Info, strFormat, std::forward<A>(args)...);
    }
    template <class... A, class = FormatArgs<A...>>
    void LogWarn(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Warning, strFormat, std::forward<A>(args)...);
    }
    template <class... A, class = FormatArgs<A...>>
    void LogError(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Error, strFormat, std::forward<A>(args)...);
    }

    void LogInfo(std::string_view strFormat, std::span<const engine::FormatArg> args);
    void LogWarn(std::string_view strFormat, std::span<const engine::FormatArg> args);
    void LogError(std::string_view strFormat, std::span<const engine::FormatArg> args);

    void Log(OVLog::OVLogLevel level, std::string_view strFormat, std::span<const engine::FormatArg> args);

    // Texts of caught exceptions for log lines. DescribeException gives
    // "<type>: <what>" with the exception's demangled type (what a guard
    // writes); ExceptionMessage only what() of a std::exception. Either is
    // "unknown exception" for anything else (or no exception).
    static std::string DescribeException(std::exception_ptr e);
    static std::string ExceptionMessage(std::exception_ptr e);

    // The on-screen sink once installed, else null.
    std::shared_ptr<OVUILog> GetUILog() const;
    std::size_t LogCount() const;

private:
    OVLogManager() = default;

    template <class... A>
    void LogWith(OVLog::OVLogLevel level, std::string_view strFormat, A&&... args) {
        if constexpr (sizeof...(A) == 0) {
            Log(level, strFormat, {});
        } else {
            const engine::FormatArg list[] = {engine::FormatArg(std::forward<A>(args))...};
            Log(level, strFormat, std::span<const engine::FormatArg>(list));
        }
    }

    // Under the lock: the time of the repeat intervals, the counts that are
    // due, and one finished message to every sink.
    std::int64_t NowLocked() const;
    void WriteDueLocked(std::int64_t now);
    void WriteLocked(OVLog::OVLogLevel level, const std::string& message);

    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<OVLog>> m_Logs;
    std::shared_ptr<OVUILog> uilog;
    std::unique_ptr<OVLogRepeatLimiter> m_Repeats;
    MillisecondClock m_Clock;
};
