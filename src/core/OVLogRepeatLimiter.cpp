/*
 * Decides which log lines are written and which are only counted, using a map of watched lines and
 * a queue of interval starts. Admit enters a new line in both; CollectDue walks the queue from the
 * front and either renews or ends each finished interval. Admit does not look at the time of a
 * line already watched, so CollectDue has to run first with the same time.
 */
#include "core/OVLogRepeatLimiter.h"

#include <utility>

std::string OVLogRepeatLimiter::Key(OVLog::OVLogLevel level, std::string_view message) {
    std::string key;
    key.reserve(message.size() + 1);
    // The level takes exactly one character, which FromKey relies on to split the key again:
    // Warning with "disk full" becomes "1disk full".
    key += static_cast<char>('0' + static_cast<int>(level));
    key += message;
    return key;
}

OVLogRepeatLimiter::Line OVLogRepeatLimiter::FromKey(const std::string& key, std::int64_t repeats) {
    Line line;
    line.level = static_cast<OVLog::OVLogLevel>(key[0] - '0');
    line.message = RepeatText(std::string_view(key).substr(1), repeats);
    return line;
}

std::string OVLogRepeatLimiter::RepeatText(std::string_view message, std::int64_t count) {
    std::string text(message);
    text += " (repeated ";
    text += std::to_string(count);
    text += count == 1 ? " time)" : " times)";
    return text;
}

void OVLogRepeatLimiter::Append(std::int64_t nowMs, std::string key) {
    // An empty queue has no earlier time to conflict with, so order is restored here after a clock
    // that went back.
    if (m_Order.empty()) m_InOrder = true;
    else if (nowMs < m_Order.back().first) m_InOrder = false;
    m_Order.emplace_back(nowMs, std::move(key));
}

void OVLogRepeatLimiter::CollectDue(std::int64_t nowMs, std::vector<Line>* due) {
    // Every interval began at or after the front's: none has ended before it. Stale entries at
    // the front are dropped by a later call, when its interval has ended.
    if (m_InOrder && !m_Order.empty() && nowMs - m_Order.front().first < m_IntervalMs) return;
    while (!m_Order.empty()) {
        auto& [since, key] = m_Order.front();
        auto it = m_Watched.find(key);
        if (it == m_Watched.end() || it->second.since != since) {
            m_Order.pop_front();  // stale: the interval was renewed or dropped
            continue;
        }
        // A clock that went back leaves the interval open rather than ending it early.
        if (nowMs - since < m_IntervalMs) break;
        // With an interval of 1000, a line first written at 0 and repeated at 200 and 900 is
        // reported at 1000 as repeated 2 times and watched anew from 1000. With no repeat by 2000
        // it is forgotten.
        if (it->second.repeats > 0) {
            if (due) due->push_back(FromKey(key, it->second.repeats));
            it->second = Watch{nowMs, 0};
            // Adding at the back of a deque leaves references to its elements valid, so key can be
            // moved out before the front entry is popped.
            Append(nowMs, std::move(key));
        } else {
            m_Watched.erase(it);
        }
        m_Order.pop_front();
    }
}

void OVLogRepeatLimiter::CollectAll(std::vector<Line>* due) {
    for (const auto& [since, key] : m_Order) {
        auto it = m_Watched.find(key);
        if (it == m_Watched.end() || it->second.since != since) continue;
        if (it->second.repeats > 0 && due) due->push_back(FromKey(key, it->second.repeats));
    }
    m_Order.clear();
    m_InOrder = true;
    m_Watched.clear();
}

bool OVLogRepeatLimiter::Admit(OVLog::OVLogLevel level, std::string_view message, std::int64_t nowMs) {
    if (m_IntervalMs <= 0) return true;
    std::string key = Key(level, message);
    auto it = m_Watched.find(key);
    if (it != m_Watched.end()) {
        ++it->second.repeats;
        return false;
    }
    // Checked after the lookup, so lines already watched are still counted when the table is full.
    if (m_Watched.size() >= MaxWatched) return true;
    m_Watched.emplace(key, Watch{nowMs, 0});
    Append(nowMs, std::move(key));
    return true;
}
