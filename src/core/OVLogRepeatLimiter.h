#pragma once
// Keeps a line that comes again and again (every frame, say) from flooding the
// log. The first time a line comes it is written; the same line (same level,
// same text) coming again within the interval is only counted. When the
// interval has passed, the count is written once as
// "<line> (repeated N times)" and a new interval begins, so a line repeated
// for ever costs one line per interval with its count. An interval in which
// the line did not come again ends silently, and the line is new again.
//
// Not thread-safe: the log manager calls it under its lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/OVLog.h"

class OVLogRepeatLimiter {
public:
    struct Line {
        OVLog::OVLogLevel level = OVLog::OVLogLevel::Info;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    // At most this many distinct lines are watched at once; beyond it new
    // lines are written without being watched (a flood of distinct lines is
    // not what the limiter is for, and its memory stays bounded).
    static constexpr std::size_t MaxWatched = 4096;

    explicit OVLogRepeatLimiter(std::int64_t intervalMs) : m_IntervalMs(intervalMs) {}

    std::int64_t GetInterval() const { return m_IntervalMs; }

    // The counts of intervals that ended by nowMs, appended to *due in the order
    // their intervals began. Call before Admit so a count comes before the lines
    // that follow it.
    void CollectDue(std::int64_t nowMs, std::vector<Line>* due);
    // Every count still open, whether its interval ended or not (the log closes).
    void CollectAll(std::vector<Line>* due);
    // Whether the line is written now; false when it is only counted.
    bool Admit(OVLog::OVLogLevel level, std::string_view message, std::int64_t nowMs);

    std::size_t WatchedCount() const { return m_Watched.size(); }

    static std::string RepeatText(std::string_view message, std::int64_t count);

private:
    struct Watch {
        std::int64_t since = 0;    // the interval began (the line or its count was written)
        std::int64_t repeats = 0;  // times the line came since, not written
    };
    // Level and text in one key.
    static std::string Key(OVLog::OVLogLevel level, std::string_view message);
    static Line FromKey(const std::string& key, std::int64_t repeats);

    std::int64_t m_IntervalMs;
    std::unordered_map<std::string, Watch> m_Watched;
    // Keys in the order their intervals began; a clock that never goes back
    // makes this also the order in which they end. An entry whose interval was
    // renewed is found stale (its time no longer matches) and skipped.
    std::deque<std::pair<std::int64_t, std::string>> m_Order;
    // Whether the times in m_Order never decrease from front to back (the clock has not gone
    // back since it was last empty): then no interval has ended while the front's has not,
    // which CollectDue, run every frame, answers without looking a key up.
    bool m_InOrder = true;
    void Append(std::int64_t nowMs, std::string key);
};
