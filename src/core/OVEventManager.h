#pragma once
// The process-wide event queue every manager posts to and listens on.

#include "core/EventHandler.h"

class OVEventManager : public EventHandler {
public:
    static OVEventManager& Instance();

private:
    OVEventManager() = default;
};
