#pragma once
// The outside analytics library's wrapper: custom key-value events. On Android one static call
// into the native side; on every other platform nothing is sent. A failure of the native side
// (NativeError) reaches the caller.

#include <optional>
#include <string>

namespace engine {

class AnalyticsWrapper {
public:
    static constexpr const char* AndroidClass = "com.tarnwick.utils.AnalyticsWrapper";
    static constexpr const char* AndroidTrackKeyValueEvent = "trackKeyValueEvent";

    // One event with the one pair key = value; an absent text crosses as null.
    static void TrackKeyValueEvent(const std::optional<std::string>& eventId, const std::optional<std::string>& key,
                                   const std::optional<std::string>& value);
};

}  // namespace engine
