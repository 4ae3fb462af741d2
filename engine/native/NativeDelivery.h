#pragma once
// Hands the native side's due text messages to the named scene object, as the
// engine's SendMessage does for messages sent from the phone's native side.

#include <string_view>

namespace engine {

// Delivers every message due at the current frame to the active object of
// that name; a message whose target is missing is dropped (answers how many
// were delivered).
int DeliverNativeMessages(std::string_view targetObject);

}  // namespace engine
