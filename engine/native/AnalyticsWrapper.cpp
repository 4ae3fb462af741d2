/*
 * Turns the texts of an event into native values and makes one static call with them, after the
 * platform check has let Android through.
 */
#include "engine/native/AnalyticsWrapper.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/native/NativeSide.h"

namespace engine {

namespace {

// Keeps an absent text apart from an empty one, which still crosses as a string.
NativeValue Text(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

}  // namespace

void AnalyticsWrapper::TrackKeyValueEvent(const std::optional<std::string>& eventId,
                                          const std::optional<std::string>& key,
                                          const std::optional<std::string>& value) {
    if (Application::platform() != RuntimePlatform::Android) return;
    Native().CallStatic(AndroidClass, AndroidTrackKeyValueEvent, {Text(eventId), Text(key), Text(value)},
                        NativeType::Void);
}

}  // namespace engine
