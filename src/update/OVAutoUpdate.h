#pragma once
// The start-up updater.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

#include <string>

class OVAutoUpdate {
public:
    static OVAutoUpdate& Instance();
    bool CheckUpdated();
    bool IsPatchDownloaded();
    void SdkLogEvent(const std::string& eventName);
};
